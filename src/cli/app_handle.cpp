#include "app_handle.hpp"

#include "vexamor/user_folders.hpp"

namespace vexamor::cli {

CliAppHandle::CliAppHandle(std::ostream& console, std::ostream& diagnostics,
                           std::optional<std::uint64_t> seed)
    : console_(console), diagnostics_(diagnostics) {
    if (seed) seed_ = engine::derived_seed(*seed, 0);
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

}  // namespace vexamor::cli
