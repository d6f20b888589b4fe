#pragma once
// Where the user's files live. One rule per folder, in one place; the application handles answer
// with these (the shell's and vexamor-cli's alike). Failures and diagnostics are written in the
// `language` given, the language of the call.

#include <filesystem>
#include <ostream>
#include <string_view>

#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/result.hpp"

namespace vexamor::files {

// The user's configuration folder by the XDG rule: XDG_CONFIG_HOME when it is absolute, else
// HOME/.config (HOME from the user database when unset or empty). Without the application folder.
Result<std::filesystem::path> user_configuration_folder(
    presentation::Language language = presentation::Language::croatian);

// The data folder, which holds the results log and the reports and which the menu opens:
// HOME/Documents/Vexamor when it can be created and a new file made in it, else
// HOME/.local/share/Vexamor (created with its parents). The line saying why the first was passed
// over goes to `diagnostics`. Failure: "folders.no_home" when HOME is unset or not UTF-8, or
// "folders.fallback_not_created" with the system's text.
Result<std::filesystem::path> user_data_folder(
    std::ostream& diagnostics, presentation::Language language = presentation::Language::croatian);

// The two places the data folder can be, without creating either: HOME/Documents/Vexamor and
// HOME/.local/share/Vexamor. Failure: "folders.no_home" as above.
struct DataFolderChoices {
    std::filesystem::path first_choice;
    std::filesystem::path fallback;
};
Result<DataFolderChoices> data_folder_choices(
    presentation::Language language = presentation::Language::croatian);

// Proves that a new file can be made in `folder`: creates an empty file under a fresh name
// starting with `prefix` (never following a link, never opening an existing file) and removes it.
// Failure: the system's text for the refused creation.
Result<void> probe_writable(const std::filesystem::path& folder, std::string_view prefix);

}  // namespace vexamor::files
