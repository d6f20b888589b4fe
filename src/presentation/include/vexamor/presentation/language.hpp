#pragma once
// Which language a person reads: chosen from the desktop locale unless the user picked one.

#include <optional>
#include <string_view>

#include "vexamor/presentation/catalogue.hpp"

namespace vexamor::presentation {

// "hr" or "en": how a language is written in settings, requests and the page's lang attribute.
std::string_view language_code(Language language);

// The language a code names ("hr", "en"); nullopt for anything else.
std::optional<Language> language_named(std::string_view code);

// The language of a POSIX locale environment: the first of LC_ALL, LC_MESSAGES and LANG that is
// set and not empty decides, as gettext reads them; Croatian when it names hr ("hr_HR.UTF-8",
// "hr"), English for anything else, an unset environment included.
Language language_of_locale(const char* lc_all, const char* lc_messages, const char* lang);

// language_of_locale over this process's environment.
Language language_of_environment();

}  // namespace vexamor::presentation
