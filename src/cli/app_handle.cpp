#include "app_handle.hpp"

#include "vexamor/user_folders.hpp"

namespace vexamor::cli {

CliAppHandle::CliAppHandle(std::ostream& console, std::ostream& diagnostics,
                           std::optional<std::uint64_t> seed)
    : console_(console), diagnostics_(diagnostics) {
    if (seed) generator_ = engine::seeded_bootstrap_generator(*seed);
}

Result<std::filesystem::path> CliAppHandle::configuration_folder() const {
    return files::user_configuration_folder();
}

Result<std::filesystem::path> CliAppHandle::data_folder() const {
    return files::user_data_folder(diagnostics_);
}

void CliAppHandle::open_help_window(std::function<void(Result<void>)> done) {
    done(fail("Prozori su dostupni samo u desktop aplikaciji Vexamor."));
}

engine::BootstrapGenerator* CliAppHandle::bootstrap_generator() {
    return generator_ ? &*generator_ : nullptr;
}

}  // namespace vexamor::cli
