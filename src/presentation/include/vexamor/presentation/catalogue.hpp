#pragma once
// Every text a person reads, by stable message id, from one catalogue per language (po/<lang>.po,
// compiled into the program). Placeholders are written {name}.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexamor::presentation {

enum class Language { croatian, english };

// The text of `id` in `language`; an id the catalogue lacks gives the id itself, so a missing
// text shows up as such instead of as an empty line (a test keeps every catalogue complete).
std::string_view text(std::string_view id, Language language = Language::croatian);

using Placeholders = std::vector<std::pair<std::string_view, std::string>>;

// The text of `id` with each {name} replaced by its value; an unknown {name} stays as written.
std::string text(std::string_view id, const Placeholders& values,
                 Language language = Language::croatian);

// Every id the language's catalogue holds, in catalogue order (for the catalogue's own tests).
std::vector<std::string_view> catalogue_ids(Language language);

}  // namespace vexamor::presentation
