#pragma once
// vexamor-cli's application handle: the user folders by the same rules as the desktop application,
// no windows, the bootstrap seed from --seed when given, and the console and diagnostics
// streams the subcommand chose.

#include <cstdint>
#include <optional>
#include <ostream>

#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::cli {

class CliAppHandle final : public bridge::AppHandle {
public:
    // With a seed, the least-squares bootstrap draws with the seed of the run's first request
    // (derived_seed(seed, 0)); without, with the seed the request itself gives.
    // `console` takes the commands' own console lines, `diagnostics` the developer's notes; both
    // must outlive the handle.
    CliAppHandle(std::ostream& console, std::ostream& diagnostics,
                 std::optional<std::uint64_t> seed = std::nullopt);

    Result<std::filesystem::path> configuration_folder() const override;
    Result<std::filesystem::path> data_folder() const override;
    void open_help_window(std::function<void(Result<void>)> done) override;
    std::optional<std::uint64_t> bootstrap_seed() const override { return seed_; }
    std::ostream& console() const override { return console_; }
    std::ostream& diagnostics() const override { return diagnostics_; }
    // The locale's language (LC_ALL, LC_MESSAGES, LANG), read once when the handle is made.
    presentation::Language language() const override { return language_; }

private:
    std::ostream& console_;
    std::ostream& diagnostics_;
    std::optional<std::uint64_t> seed_;
    presentation::Language language_;
};

}  // namespace vexamor::cli
