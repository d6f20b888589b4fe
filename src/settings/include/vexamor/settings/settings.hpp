#pragma once
// The settings store: keeps the main page's form (any JSON value, member order included) in
// settings.json inside the application's folder of the user's configuration folder.
// Console lines go to `console` (the application handle's console). Messages and console lines
// are written in `language`, the language of the call.

#include <filesystem>
#include <ostream>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vexamor/identity.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/result.hpp"

namespace vexamor::settings {

// Names the application's folder inside the user's configuration folder.
inline constexpr std::string_view application_identifier = identity::kApplicationId;

// The settings file's path; creates the application folder (and missing parents) on the way.
// `configuration_folder` is what the application handle answered.
Result<std::filesystem::path> settings_path(const Result<std::filesystem::path>& configuration_folder,
                                            presentation::Language language = presentation::Language::croatian);

// Replaces the stored state. The file is replaced whole or not at all: on any failure the
// previously stored state stays readable.
Result<void> save_settings(const Result<std::filesystem::path>& configuration_folder,
                           const nlohmann::ordered_json& state, std::ostream& console,
                           presentation::Language language = presentation::Language::croatian);

// The stored state, or no value when nothing is stored.
Result<std::optional<nlohmann::ordered_json>> load_settings(
    const Result<std::filesystem::path>& configuration_folder, std::ostream& console,
    presentation::Language language = presentation::Language::croatian);

}  // namespace vexamor::settings
