/*
 * Stores and reads the user's language choice as a one-line file named "language", in the same
 * application folder that holds settings.json. Loading reads only the first line and gives back
 * the code only when it is "hr" or "en"; anything else counts as no choice. Saving checks the code
 * first, then goes through settings_path, which creates the folder, and replaces the file whole
 * with synced durability.
 */
#include "vexamor/settings/language_choice.hpp"

#include <fstream>
#include <iterator>

#include "vexamor/file_writing.hpp"
#include "vexamor/presentation/language.hpp"
#include "vexamor/settings/settings.hpp"

namespace vexamor::settings {

namespace {

constexpr std::string_view file_name = "language";

bool is_language_code(const std::string& code) { return code == "hr" || code == "en"; }

}  // namespace

std::optional<std::string> load_language_choice(
    const Result<std::filesystem::path>& configuration_folder) {
    if (!configuration_folder) return std::nullopt;
    // Loading builds the path itself rather than calling settings_path, so a read never creates
    // the application folder; only saving does.
    const auto path = *configuration_folder / application_identifier / file_name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream file(path);
    std::string code;
    // getline drops the "\n" that saving appends, so a stored "hr\n" compares equal to "hr"; a
    // missing or empty first line gives an empty code, which is rejected.
    std::getline(file, code);
    return is_language_code(code) ? std::optional<std::string>(code) : std::nullopt;
}

Result<void> save_language_choice(const Result<std::filesystem::path>& configuration_folder,
                                  const std::string& code) {
    if (!is_language_code(code)) return fail("unknown language code '" + code + "'");
    // The language just chosen is the one its failure is told in.
    const auto language = presentation::language_named(code).value_or(presentation::Language::croatian);
    auto settings_file = settings_path(configuration_folder, language);
    if (!settings_file) return settings_file.failure();
    return files::replace_file(settings_file->parent_path() / file_name, code + "\n",
                               files::Durability::synced);
}

}  // namespace vexamor::settings
