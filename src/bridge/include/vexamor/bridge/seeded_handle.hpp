#pragma once
// An application handle that answers like another one but draws the bootstrap with a seed of its
// own: a report re-runs its analysis with the seed it embedded, and verify re-runs it the same way.

#include <cstdint>
#include <optional>

#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::bridge {

class SeededAppHandle final : public AppHandle {
public:
    SeededAppHandle(AppHandle& app, std::optional<std::uint64_t> seed) : app_(app), seed_(seed) {}

    Result<std::filesystem::path> configuration_folder() const override {
        return app_.configuration_folder();
    }
    Result<std::filesystem::path> data_folder() const override { return app_.data_folder(); }
    void open_help_window(std::function<void(Result<void>)> done) override {
        app_.open_help_window(std::move(done));
    }
    std::optional<std::uint64_t> bootstrap_seed() const override { return seed_; }
    std::ostream& console() const override { return app_.console(); }
    std::ostream& diagnostics() const override { return app_.diagnostics(); }

private:
    AppHandle& app_;
    std::optional<std::uint64_t> seed_;
};

}  // namespace vexamor::bridge
