// Every program message the manuals quote is one the program really shows: each quote names its
// message id, and its text is the catalogue's text in the manual's language, with a {value} of
// the catalogue standing for the example value the manual shows.

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "vexamor/presentation/catalogue.hpp"

namespace vexamor::presentation {
namespace {

std::string read_file(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The catalogue text as a pattern: literal apart from each {placeholder}, which matches any text.
std::regex pattern_of(std::string_view text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    static const std::regex placeholder(R"(\\\{[a-z_]+\\\})");
    const std::string literal = std::regex_replace(std::string(text), special, R"(\$&)");
    return std::regex(std::regex_replace(literal, placeholder, ".+"));
}

std::string collapse_spaces(const std::string& text) {
    return std::regex_replace(text, std::regex(R"(\s+)"), " ");
}

struct Manual {
    const char* file;
    Language language;
};

TEST(ManualMessages, EveryQuotedMessageIsTheCataloguesText) {
    const Manual manuals[] = {{"help.html", Language::croatian},
                              {"help-en.html", Language::english}};
    const std::regex quote(R"re(<q class="message"( data-message="([^"]*)")?>([^<]*)</q>)re");
    for (const Manual& manual : manuals) {
        const std::string page = read_file(std::string(VEXAMOR_UI_DIR) + "/" + manual.file);
        ASSERT_FALSE(page.empty()) << manual.file;
        int quoted = 0;
        for (std::sregex_iterator it(page.begin(), page.end(), quote), end; it != end; ++it) {
            ++quoted;
            const std::string id = (*it)[2];
            const std::string shown = collapse_spaces((*it)[3]);
            ASSERT_FALSE(id.empty()) << manual.file << ": a quote without its message id: "
                                     << shown;
            const std::string_view text = presentation::text(id, manual.language);
            ASSERT_NE(text, id) << manual.file << ": no message " << id;
            EXPECT_TRUE(std::regex_match(shown, pattern_of(text)))
                << manual.file << ": " << shown << "\n  is not the message " << id << ": " << text;
        }
        EXPECT_GE(quoted, 5) << manual.file;
        // A message quoted some other way would escape the check.
        EXPECT_EQ(page.find("<q>"), std::string::npos) << manual.file;
    }
}

}  // namespace
}  // namespace vexamor::presentation
