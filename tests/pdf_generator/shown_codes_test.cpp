// Reading back which codes each font shows, from the content stream the page writes.
#include <gtest/gtest.h>

#include "shown_codes.hpp"
#include "test_support.hpp"
#include "vexamor/pdf_generator/page_layout.hpp"
#include "vexamor/pdf_generator/text_encoding.hpp"

namespace vexamor::pdf {
namespace {

CodeSet codes(std::string_view bytes) {
    CodeSet set;
    for (const char c : bytes) set.set(static_cast<unsigned char>(c));
    return set;
}

TEST(ShownCodes, FollowTheSelectedFontThroughEscapesArraysAndSavedStates) {
    struct Case {
        const char* what;
        std::string content;
        // This is the map type shown_codes_by_font returns, so EXPECT_EQ can compare the two whole
        // maps.
        std::map<std::string, CodeSet, std::less<>> expected;
    };
    const Case cases[] = {
        {"one font per text object",
         "BT\n/F1 10 Tf\n50 750 Td\n(ab) Tj\nET\nBT\n/F2 14 Tf\n1 0 0 1 50 710 Tm\n(cd) Tj\nET\n",
         {{"F1", codes("ab")}, {"F2", codes("cd")}}},
        {"the font stays selected across text objects", "BT /F2 9 Tf (x) Tj ET BT 5 5 Td (y) Tj ET",
         {{"F2", codes("xy")}}},
        {"escapes and octal codes",
         R"(BT /F1 9 Tf (\(a\)\\\n\351\2327\0) Tj ET)",
         {{"F1", codes(std::string("()a\\\n\xE9\x9A" "7\0", 9))}}},
        {"balanced parentheses inside a string", "BT /F3 9 Tf (f(g)h) Tj ET", {{"F3", codes("f(g)h")}}},
        {"TJ arrays, hex strings, ' and \"",
         "BT /F1 9 Tf [(a) -120 <6263> 5 (d)] TJ (e) ' 1 2 (f) \" ET", {{"F1", codes("abcdef")}}},
        {"Q restores the font of its q", "BT /F1 9 Tf ET q BT /F2 9 Tf ET Q BT (z) Tj ET",
         {{"F1", codes("z")}}},
        {"strings before any font count for none", "BT (lost) Tj ET", {}},
        {"names and strings that are not shown", "/Im1 Do (unused) BT /F1 9 Tf ET % (comment) Tj\n",
         {}},
    };
    // The case's description goes into the failure message, so a mismatch names the case that
    // failed.
    for (const auto& c : cases) EXPECT_EQ(shown_codes_by_font(c.content), c.expected) << c.what;
}

// The expected map is rebuilt from the texts that testing::read_content finds on a real report
// page. The organism's Đ, ž and parentheses add encoded bytes and a balanced pair inside a string.
TEST(ShownCodes, MatchTheTextsOfTheReportPage) {
    PdfData d = testing::sample_record();
    d.organism = "Đurđica (žuta)";
    const auto& fonts = report_fonts();
    ASSERT_TRUE(fonts.ok());
    const std::string content = build_page_content(d, 600, 400, std::tm{}, fonts->bold_widths);
    std::map<std::string, CodeSet, std::less<>> expected;
    std::string font;
    for (const auto& item : testing::read_content(content).texts) {
        // The item's font text is cut at its first space, keeping only the name. An item without a
        // font keeps the previous one, just as a selected font stays in force.
        if (item.font) font = item.font->substr(0, item.font->find(' '));
        expected[font] |= codes(item.text);
    }
    EXPECT_EQ(shown_codes_by_font(content), expected);
    // F3's set must equal exactly the organism's encoded bytes, so the organism is the only text
    // shown in F3.
    EXPECT_EQ(shown_codes_by_font(content).at("F3"), codes(convert_to_cp1250("Đurđica (žuta)")));
}

}  // namespace
}  // namespace vexamor::pdf
