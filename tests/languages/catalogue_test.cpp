// Every id has a text in both catalogues, and the texts take the same placeholders.

#include <algorithm>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "vexamor/presentation/catalogue.hpp"

namespace vexamor::presentation {
namespace {

// The string_views are copied into owned strings. The set merges any repeated ids, so duplicates
// are checked separately in IdsAreUniqueWithinALanguage.
std::set<std::string> ids_of(Language language) {
    std::set<std::string> ids;
    for (std::string_view id : catalogue_ids(language)) ids.emplace(id);
    return ids;
}

// The {name} placeholders of a text; braces around anything but a name (a JSON example such as
// {"command": ...}) are text.
std::multiset<std::string> placeholders_of(std::string_view text) {
    // Only lowercase letters and underscores may appear between the braces. "Error: {message}"
    // yields message, while {"command": …} fails at the quote and stays text.
    static const std::regex placeholder(R"(\{([a-z_]+)\})");
    // A multiset counts repeats, so a placeholder used twice in one language but once in the other
    // makes the two sets unequal.
    std::multiset<std::string> names;
    // The copy is needed because std::sregex_iterator iterates over std::string, not over a
    // string_view.
    const std::string copy(text);
    for (std::sregex_iterator it(copy.begin(), copy.end(), placeholder), end; it != end; ++it)
        names.emplace((*it)[1]);
    return names;
}

TEST(Catalogues, EveryIdHasATextInBothLanguages) {
    const auto croatian = ids_of(Language::croatian);
    const auto english = ids_of(Language::english);
    for (const std::string& id : croatian)
        EXPECT_TRUE(english.contains(id)) << "no English text for " << id;
    for (const std::string& id : english)
        EXPECT_TRUE(croatian.contains(id)) << "no Croatian text for " << id;
    // Once the two containment loops pass, both languages hold the same ids, so walking the
    // Croatian ids alone covers all of them.
    for (const std::string& id : croatian) {
        EXPECT_FALSE(text(id, Language::croatian).empty()) << "empty Croatian text for " << id;
        EXPECT_FALSE(text(id, Language::english).empty()) << "empty English text for " << id;
    }
}

TEST(Catalogues, BothLanguagesTakeTheSamePlaceholders) {
    for (std::string_view id : catalogue_ids(Language::croatian)) {
        EXPECT_EQ(placeholders_of(text(id, Language::croatian)),
                  placeholders_of(text(id, Language::english)))
            << id;
    }
}

TEST(Catalogues, EachLanguageReadsItsOwnCatalogue) {
    EXPECT_EQ(text("menu.open_data", Language::croatian), "Otvori mapu s podacima…");
    EXPECT_EQ(text("menu.open_data", Language::english), "Open Data Folder…");
    // The map overload fills the {message} placeholder with the given value.
    EXPECT_EQ(text("message.error", {{"message", "x"}}, Language::english), "Error: x");
}

TEST(Catalogues, IdsAreUniqueWithinALanguage) {
    for (Language language : {Language::croatian, Language::english}) {
        // The ids are sorted so that any duplicate ends up next to its twin, where adjacent_find
        // can detect it.
        auto ids = catalogue_ids(language);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    }
}

}  // namespace
}  // namespace vexamor::presentation
