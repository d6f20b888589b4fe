// The encoder, the text width rule and the number and string forms the page is written with.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vexamor/pdf_generator/fonts.hpp"
#include "vexamor/pdf_generator/number_format.hpp"
#include "vexamor/pdf_generator/pdf_objects.hpp"
#include "vexamor/pdf_generator/text_encoding.hpp"

namespace vexamor::pdf {
namespace {

TEST(Encoder, MapsEveryCharacterTheEncodingShowsAndTheRestToQuestionMark) {
    struct Case {
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {
        {"Šišmiš Žuta čaplja", "\x8A\x69\x9A\x6D\x69\x9A\x20\xAE\x75\x74\x61\x20\xE8\x61\x70\x6C\x6A\x61"},
        {"ĆćČčĐđŠšŽž", "\xC6\xE6\xC8\xE8\xD0\xF0\x8A\x9A\xAE\xBE"},
        {"Spearman–Kärber", "Spearman\x96K\xE4" "rber"},
        {"R² • ⚠ ✓", "R2 - ! +"},
        {"é ß µg/L 20 °C ±", "\xE9 \xDF \xB5" "g/L 20 \xB0" "C \xB1"},
        // Codes the Croatian letters took, and signs whose fixed width is not their own.
        // The rest of Windows-1250: Polish, Czech, Slovak, Hungarian, Romanian, Slovenian letters.
        {"Łódź Příliš ťuk Ő ő Ş ţ ľ Ă", "\xA3\xF3" "d\x9F P\xF8\xEDli\x9A \x9Duk \xD5 \xF5 \xAA \xFE \x9E \xC3"},
        {"— € … „“ ‰ ™ ®", "\x97 \x80 \x85 \x84\x93 \x89 \x99 \x8E"},
        // Not in the code page: Latin-1 letters whose codes Windows-1250 gives to others, emoji.
        {"¾ Æ È Ð æ è ð à ñ 😀", "? ? ? ? ? ? ? ? ? ?"},
        {"tab\tand (parens) \\", "tab\tand (parens) \\"},
        {"bad \xC3 byte", "bad ? byte"},  // a broken sequence is one unknown character per byte
    };
    for (const auto& c : cases) EXPECT_EQ(convert_to_cp1250(c.text), c.bytes) << c.text;
}

TEST(Encoder, EveryEncodedCroatianLetterIsTheCodeItsGlyphNameSitsAtInTheDifferences) {
    for (const auto& d : encoding_differences()) {
        std::string utf8;
        if (d.character < 0x800) {
            utf8 += static_cast<char>(0xC0 | (d.character >> 6));
            utf8 += static_cast<char>(0x80 | (d.character & 0x3F));
        }
        EXPECT_EQ(convert_to_cp1250(utf8), std::string(1, static_cast<char>(d.code))) << d.glyph_name;
    }
}

TEST(TextWidth, SumsTableEntriesByCodePointWith600AboveLatin1) {
    const auto& fonts = report_fonts();
    ASSERT_TRUE(fonts.ok()) << fonts.message();
    // The organism's label: 5779 thousandths in the bold table, 57.79 points at 10.
    EXPECT_FLOAT_EQ(text_width("Organizam: ", fonts->bold_widths, 10), 57.79f);
    EXPECT_EQ(50 + text_width("Organizam: ", fonts->bold_widths, 10), 107.79f);
    // Š is U+0160: not a table index, so 600, although it is encoded as 0x8A.
    EXPECT_FLOAT_EQ(text_width("Š", fonts->regular_widths, 10), 6.0f);
    // é is indexed by its code point 233 in the table.
    EXPECT_FLOAT_EQ(text_width("é", fonts->regular_widths, 1000), static_cast<float>(fonts->regular_widths[233]));
    EXPECT_FLOAT_EQ(text_width("", fonts->regular_widths, 10), 0.0f);
}

TEST(ToDecimals, RoundsTheExactValueTiesToEvenAndNamesNonFiniteValues) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {0.0625, 3, "0.062"},     // exact tie, to even
        {0.0625, 4, "0.0625"},
        {0.1875, 3, "0.188"},     // exact tie, to even upwards
        {2.675, 2, "2.67"},       // stored just below the tie
        {1.0, 4, "1.0000"},
        {11.72094, 4, "11.7209"},
        {-0.0, 4, "-0.0000"},
        {-0.00001, 4, "-0.0000"},
        {1e20, 1, "100000000000000000000.0"},
        {nan, 4, "NaN"},
        {inf, 1, "inf"},
        {-inf, 4, "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(to_decimals(c.value, c.decimals), c.text) << c.value;
}

TEST(PdfNumber, WholeNumbersAsIntegersOthersAsShortestFloatDecimal) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {{300, "300"}, {-5, "-5"}, {0, "0"}, {-0.0f, "0"}, {200.5f, "200.5"},
                          {0.48f, "0.48"}, {107.79f, "107.79"}, {1e-3f, "0.001"}, {3e7f, "30000000"}};
    for (const auto& c : cases) EXPECT_EQ(pdf_number(c.value), c.text) << c.value;
}

TEST(LiteralString, EscapesBackslashParenthesesAndNonPrintingBytes) {
    EXPECT_EQ(literal_string("a(b)c\\d").text, "(a\\(b\\)c\\\\d)");
    EXPECT_EQ(literal_string("x\ny\r\t").text, "(x\\ny\\r\\t)");
    EXPECT_EQ(literal_string(std::string("\x01" "1\x8A\x7F", 4)).text, "(\\0011\\212\\177)");
}

TEST(Names, WriteDelimitersAndBlanksAsHexEscapes) {
    EXPECT_EQ(name("LiberationSans-Bold").text, "/LiberationSans-Bold");
    EXPECT_EQ(name("a b/c").text, "/a#20b#2Fc");
}

}  // namespace
}  // namespace vexamor::pdf
