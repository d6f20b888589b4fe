#include "app_handle.hpp"

#include "vexamor/settings/settings.hpp"

namespace vexamor::cli {

CliAppHandle::CliAppHandle(std::optional<std::uint64_t> seed) {
    if (seed) generator_ = engine::seeded_bootstrap_generator(*seed);
}

Result<std::filesystem::path> CliAppHandle::configuration_folder() const {
    return settings::user_configuration_folder();
}

void CliAppHandle::open_help_window(std::function<void(Result<void>)> done) {
    done(fail("Prozori su dostupni samo u desktop aplikaciji Vexamor."));
}

engine::BootstrapGenerator* CliAppHandle::bootstrap_generator() {
    return generator_ ? &*generator_ : nullptr;
}

}  // namespace vexamor::cli
