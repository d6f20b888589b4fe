/*
 * Maps Language to and from its two-letter code and picks a language from the POSIX locale
 * variables. Lookup follows the precedence LC_ALL, LC_MESSAGES, LANG. The first of these that is
 * set and non-empty decides alone, and a locale that is not Croatian, or no setting at all, yields
 * English.
 */
#include "vexamor/presentation/language.hpp"

#include <cstdlib>

namespace vexamor::presentation {

std::string_view language_code(Language language) {
    // Every value other than English maps to "hr".
    return language == Language::english ? "en" : "hr";
}

std::optional<Language> language_named(std::string_view code) {
    if (code == "hr") return Language::croatian;
    if (code == "en") return Language::english;
    return std::nullopt;
}

Language language_of_locale(const char* lc_all, const char* lc_messages, const char* lang) {
    for (const char* setting : {lc_all, lc_messages, lang}) {
        if (setting == nullptr || *setting == '\0') continue;
        const std::string_view locale(setting);
        // "hr" must stand alone or be followed by a territory, codeset or modifier separator:
        // "hr_HR.UTF-8" is Croatian, while "hrx" is English.
        const bool croatian = locale.substr(0, 2) == "hr" &&
                              (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' ||
                               locale[2] == '@');
        return croatian ? Language::croatian : Language::english;
    }
    return Language::english;
}

Language language_of_environment() {
    return language_of_locale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                              std::getenv("LANG"));
}

}  // namespace vexamor::presentation
