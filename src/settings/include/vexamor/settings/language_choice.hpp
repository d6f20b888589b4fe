#pragma once
// The language the user picked in the menu, kept beside the remembered form: a file "language"
// in the application's configuration folder holding "hr" or "en". Without it the desktop locale
// decides.

#include <filesystem>
#include <optional>
#include <string>

#include "vexamor/result.hpp"

namespace vexamor::settings {

// The stored code, or nothing when none is stored or the file holds anything else.
std::optional<std::string> load_language_choice(
    const Result<std::filesystem::path>& configuration_folder);

// Replaces the stored choice whole; `code` is "hr" or "en".
Result<void> save_language_choice(const Result<std::filesystem::path>& configuration_folder,
                                  const std::string& code);

}  // namespace vexamor::settings
