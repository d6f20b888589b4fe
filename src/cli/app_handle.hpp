#pragma once
// vexamor-cli's application handle: the user folders by the same rules as the desktop application,
// no windows, and the bootstrap generator seeded by --seed when given.

#include <cstdint>
#include <optional>

#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::cli {

class CliAppHandle final : public bridge::AppHandle {
public:
    // With a seed, every least-squares bootstrap of this handle draws from one generator seeded
    // with it, so a run repeats exactly; without, from the thread's entropy-seeded generator.
    explicit CliAppHandle(std::optional<std::uint64_t> seed = std::nullopt);

    Result<std::filesystem::path> configuration_folder() const override;
    Result<std::filesystem::path> data_folder() const override;
    void open_help_window(std::function<void(Result<void>)> done) override;
    engine::BootstrapGenerator* bootstrap_generator() override;

private:
    std::optional<engine::BootstrapGenerator> generator_;
};

}  // namespace vexamor::cli
