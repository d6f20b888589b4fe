// The embedded fonts, their widths tables and the italic descriptor read from the italic file.
#include <gtest/gtest.h>

#include "test_support.hpp"
#include "vexamor/pdf_generator/fonts.hpp"

namespace vexamor::pdf {
namespace {

// Compares each embedded font with the installed file of the same name byte by byte; the size
// check reports a plain number first when the two differ.
TEST(EmbeddedFonts, AreThePublishedLiberationSansFilesByteForByte) {
    const struct {
        FontStyle style;
        const char* file;
        std::size_t size;
    } fonts[] = {{FontStyle::regular, "LiberationSans-Regular.ttf", 410712},
                 {FontStyle::bold, "LiberationSans-Bold.ttf", 414456},
                 {FontStyle::italic, "LiberationSans-Italic.ttf", 415816}};
    for (const auto& f : fonts) {
        const auto embedded = embedded_font_file(f.style);
        const std::string installed = testing::read_file(std::string("/usr/share/fonts/truetype/liberation2/") + f.file);
        EXPECT_EQ(embedded.size(), f.size) << f.file;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(embedded.data()), embedded.size()), installed) << f.file;
    }
}

TEST(WidthsTables, ReadGlyphAdvancesWhereTheReportFixesNoValue) {
    // A failure to load the fonts stops the test with the loader's message.
    const auto& fonts = report_fonts();
    ASSERT_TRUE(fonts.ok()) << fonts.message();
    const auto& regular = fonts->regular_widths;
    const auto& bold = fonts->bold_widths;
    struct Case {
        int code;
        int regular;
        int bold;
    };
    // Widths are in thousandths of the em, indexed by single-byte code; codes 0 and 31 must read
    // zero, while 208 and 240 take the advance of their glyph.
    const Case cases[] = {
        {32, 278, 278},   {65, 667, 722},  {97, 556, 556},  {105, 222, 278}, {109, 833, 889},
        {208, 722, 722},  // Dcroat, read from the glyph
        {240, 556, 611},  // dcroat, read from the glyph
        {160, 278, 278},  // no-break space
        {0, 0, 0},        {31, 0, 0},      {127, 350, 350}, {128, 556, 556}, {138, 580, 620},
        {154, 520, 560},  {174, 737, 737}, {190, 834, 834}, {198, 1000, 1000}, {230, 480, 520},
        {255, 556, 620},
    };
    // Regular and bold must differ where the cases say, for example code 65 at 667 against 722.
    for (const auto& c : cases) {
        EXPECT_EQ(regular[c.code], c.regular) << "code " << c.code;
        EXPECT_EQ(bold[c.code], c.bold) << "code " << c.code;
    }
}

TEST(ItalicDescriptor, CarriesTheItalicFilesOwnMetrics) {
    const auto& fonts = report_fonts();
    ASSERT_TRUE(fonts.ok()) << fonts.message();
    const FontDescriptor& italic = fonts->italic_descriptor;
    EXPECT_EQ(italic.font_name, "LiberationSans-Italic");
    // 96 is 32 for the nonsymbolic flag plus 64 for the italic flag.
    EXPECT_EQ(italic.flags, 96);  // nonsymbolic and italic
    EXPECT_FLOAT_EQ(italic.italic_angle, -12.0f);
    EXPECT_EQ(italic.font_weight, 400);
    // The same vertical metrics family as the upright fonts, a slanted bounding box of its own.
    EXPECT_EQ(italic.ascent, regular_descriptor().ascent);
    EXPECT_EQ(italic.descent, regular_descriptor().descent);
    EXPECT_NE(italic.font_bbox, regular_descriptor().font_bbox);
    // Index 0 is the box's left edge and index 2 its right edge, in thousandths of the em; the
    // italic box must reach left of the origin and past 1000 on the right.
    EXPECT_LT(italic.font_bbox[0], 0);
    EXPECT_GT(italic.font_bbox[2], 1000);
}

}  // namespace
}  // namespace vexamor::pdf
