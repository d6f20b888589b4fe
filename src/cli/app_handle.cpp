/*
 * Implements the command-line handle: folders follow the user-folder rules in the locale language
 * read at construction, and help windows always fail with a localized message.
 */
#include "app_handle.hpp"

#include "vexamor/presentation/language.hpp"
#include "vexamor/user_folders.hpp"

namespace vexamor::cli {

CliAppHandle::CliAppHandle(std::ostream& console, std::ostream& diagnostics,
                           std::optional<std::uint64_t> seed)
    : console_(console),
      diagnostics_(diagnostics),
      language_(presentation::language_of_environment()) {
    if (seed) seed_ = engine::derived_seed(*seed, 0);
}

Result<std::filesystem::path> CliAppHandle::configuration_folder() const {
    return files::user_configuration_folder(language_);
}

Result<std::filesystem::path> CliAppHandle::data_folder() const {
    // Unlike the configuration folder, this lookup also takes the diagnostics stream, where the
    // fallback's line is written.
    return files::user_data_folder(diagnostics_, language_);
}

void CliAppHandle::open_help_window(std::function<void(Result<void>)> done) {
    done(fail(std::string(presentation::text("cli.no_windows", language_))));
}

}  // namespace vexamor::cli
