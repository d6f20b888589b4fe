#pragma once
// vexamor-cli's application handle: the user folders by the same rules as the desktop application,
// no windows, the bootstrap generator seeded by --seed when given, and the console and diagnostics
// streams the subcommand chose.

#include <cstdint>
#include <optional>
#include <ostream>

#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::cli {

class CliAppHandle final : public bridge::AppHandle {
public:
    // With a seed, every least-squares bootstrap of this handle draws from one generator seeded
    // with it, so a run repeats exactly; without, from the thread's entropy-seeded generator.
    // `console` takes the commands' own console lines, `diagnostics` the developer's notes; both
    // must outlive the handle.
    CliAppHandle(std::ostream& console, std::ostream& diagnostics,
                 std::optional<std::uint64_t> seed = std::nullopt);

    Result<std::filesystem::path> configuration_folder() const override;
    Result<std::filesystem::path> data_folder() const override;
    void open_help_window(std::function<void(Result<void>)> done) override;
    engine::BootstrapGenerator* bootstrap_generator() override;
    std::ostream& console() const override { return console_; }
    std::ostream& diagnostics() const override { return diagnostics_; }

private:
    std::ostream& console_;
    std::ostream& diagnostics_;
    std::optional<engine::BootstrapGenerator> generator_;
};

}  // namespace vexamor::cli
