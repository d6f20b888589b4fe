// The report's fonts are subsets: only the glyphs the page shows, at their original glyph ids,
// under a tagged name, and poppler reads and draws them.
#include <gtest/gtest.h>

#include <sstream>
#include <hb.h>

#include <map>
#include <regex>
#include <set>

#include "shown_codes.hpp"
#include "test_support.hpp"
#include "vexamor/pdf_generator/report_writer.hpp"
#include "vexamor/pdf_generator/text_encoding.hpp"

namespace vexamor::pdf {
namespace {

using namespace vexamor::pdf::testing;

// A HarfBuzz face over font bytes that the caller keeps alive.
class FontFace {
public:
    // The blob points straight into the string's buffer, with no copy and no release callback, so
    // the string must outlive every call; face index 0 takes the first face in the file.
    explicit FontFace(const std::string& bytes)
        : blob_(hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr,
                               nullptr)),
          face_(hb_face_create(blob_, 0)),
          font_(hb_font_create(face_)) {}
    ~FontFace() {
        hb_font_destroy(font_);
        hb_face_destroy(face_);
        hb_blob_destroy(blob_);
    }
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Looks the code point up in the font's character map; nullopt means the font maps no glyph to
    // it, which is how a dropped character shows in a subset.
    std::optional<hb_codepoint_t> glyph(char32_t c) const {
        hb_codepoint_t g = 0;
        if (!hb_font_get_nominal_glyph(font_, c, &g)) return std::nullopt;
        return g;
    }
    // The outline's box; all zero for a glyph without an outline.
    std::array<int, 4> extents(hb_codepoint_t g) const {
        // The struct starts zeroed, so a glyph for which HarfBuzz reports no outline yields four
        // zeros.
        hb_glyph_extents_t e{};
        hb_font_get_glyph_extents(font_, g, &e);
        return {e.x_bearing, e.y_bearing, e.width, e.height};
    }

private:
    hb_blob_t* blob_;
    hb_face_t* face_;
    hb_font_t* font_;
};

// Runs qpdf on one object number: with no option the output holds the object's dictionary, and
// with --filtered-stream-data it holds the decoded stream bytes.
std::string show_object(const std::filesystem::path& pdf, int number, const char* option = "") {
    return run("qpdf --show-object=" + std::to_string(number) + " " + option + " " + shell_quote(pdf.string())).output;
}

// Returns the first token after the key and one space, or an empty string when the key is missing;
// the space keeps /Length from matching inside /Length1, and /BaseFont /XYZABC+Name gives
// /XYZABC+Name.
std::string dictionary_value(const std::string& dictionary, const std::string& key) {
    const std::regex pattern(key + R"( (\S+))");
    std::smatch m;
    return std::regex_search(dictionary, m, pattern) ? m[1].str() : std::string();
}

class FontSubsets : public ::testing::Test {
protected:
    void SetUp() override {
        PdfData d = sample_record();
        // Each string puts Croatian letters into a field printed in a different style, so each of
        // the three fonts must keep glyphs beyond ASCII.
        d.test_substance = "Šišmiš Žuta čaplja ćđ ČĆĐ";  // bold
        d.organism = "Đurđica žuta ŠČĆŽ";                 // italic
        d.concentration_unit = "mg/L čćžšđ ŽŠ";           // regular and bold
        std::ostringstream console;
        const auto written = generate_pdf_report(std::move(d), pdf, console);
        ASSERT_TRUE(written.ok()) << written.message();
    }

    // folder is declared first because pdf's initialiser reads folder.path(), and members are
    // initialised in declaration order.
    TemporaryFolder folder;
    std::filesystem::path pdf = folder.path() / "r.pdf";
};

TEST_F(FontSubsets, HoldExactlyTheGlyphsThePageShowsAtTheirOriginalIds) {
    // Object 8 is read as the page's decoded content stream; the result is looked up by font
    // resource name and tested per byte code below.
    const auto shown = shown_codes_by_font(show_object(pdf, 8, "--filtered-stream-data"));
    const struct {
        const char* resource;
        int font;
        int descriptor;
        int program;
        FontStyle style;
        const char* name;
        char32_t absent;  // printed nowhere in this font, nor part of a letter that is (Ž holds Z)
    } fonts[] = {
        {"F1", 1, 3, 5, FontStyle::regular, "LiberationSans", U'Q'},
        {"F2", 2, 4, 6, FontStyle::bold, "LiberationSans-Bold", U'q'},
        {"F3", 13, 14, 15, FontStyle::italic, "LiberationSans-Italic", U'Q'},
    };
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.name);
        const std::string base_font = dictionary_value(show_object(pdf, f.font), "/BaseFont");
        // The base font name must be six capital letters, a plus sign and the font's own name, and
        // the descriptor must carry the same tagged name.
        EXPECT_TRUE(std::regex_match(base_font, std::regex(std::string("/[A-Z]{6}\\+") + f.name))) << base_font;
        EXPECT_EQ(dictionary_value(show_object(pdf, f.descriptor), "/FontName"), base_font);

        const std::string program = show_object(pdf, f.program, "--filtered-stream-data");
        const auto whole = embedded_font_file(f.style);
        const std::string original(reinterpret_cast<const char*>(whole.data()), whole.size());
        // The subset must be under a tenth of the whole file, and /Length1 must equal the decoded
        // program's length.
        EXPECT_LT(program.size(), original.size() / 10);
        EXPECT_EQ(dictionary_value(show_object(pdf, f.program), "/Length1"), std::to_string(program.size()));

        const FontFace subset(program), full(original);
        ASSERT_TRUE(shown.count(f.resource));
        std::set<char32_t> characters;
        // Each byte code shown with this font is turned back into its character through the
        // report's encoding; the set drops repeats.
        for (int code = 0; code < 256; ++code)
            if (shown.at(f.resource).test(code)) characters.insert(encoding_character(static_cast<std::uint8_t>(code)));
        EXPECT_GT(characters.size(), 10u);
        // Each shown character must map to the same glyph id in the subset as in the full font and
        // keep the same outline box, so ids were not renumbered.
        for (const char32_t c : characters) {
            const auto kept = subset.glyph(c);
            ASSERT_TRUE(kept.has_value()) << "U+" << std::hex << static_cast<unsigned>(c);
            EXPECT_EQ(kept, full.glyph(c)) << "U+" << std::hex << static_cast<unsigned>(c);
            EXPECT_EQ(subset.extents(*kept), full.extents(*kept)) << "U+" << std::hex << static_cast<unsigned>(c);
        }
        // The absent character has a glyph in the full font but no mapping in the subset, and that
        // glyph id in the subset has an empty box: its slot stays while its outline is gone.
        ASSERT_FALSE(characters.count(f.absent));
        EXPECT_FALSE(subset.glyph(f.absent).has_value());
        const auto dropped = full.glyph(f.absent);
        ASSERT_TRUE(dropped.has_value());
        EXPECT_EQ(subset.extents(*dropped), (std::array<int, 4>{0, 0, 0, 0}));
    }
}

TEST_F(FontSubsets, PopplerListsThemAsEmbeddedSubsetsAndDrawsWithoutComplaint) {
    const auto fonts = run("pdffonts " + shell_quote(pdf.string()));
    ASSERT_EQ(fonts.exit_code, 0) << fonts.output;
    // name, type, encoding, embedded, subset, unicode map
    const std::regex subset_line(R"([A-Z]{6}\+LiberationSans\S*\s+TrueType\s+Custom\s+yes\s+yes\s+no)");
    // Counts lines naming a tagged LiberationSans font that is TrueType, custom-encoded, embedded,
    // a subset and without a Unicode map; exactly three must match.
    const auto subsets = std::distance(std::sregex_iterator(fonts.output.begin(), fonts.output.end(), subset_line),
                                       std::sregex_iterator());
    EXPECT_EQ(subsets, 3) << fonts.output;

    const auto drawn = run("pdftoppm -r 30 -png " + shell_quote(pdf.string()) + " " +
                           shell_quote((folder.path() / "page").string()));
    EXPECT_EQ(drawn.exit_code, 0);
    // Rendering at 30 dpi must exit with 0 and put nothing into run's output, so poppler printed
    // no warning.
    EXPECT_EQ(drawn.output, "");
}

TEST_F(FontSubsets, TextReadsBackWithTheCroatianLettersOfEveryFont) {
    const auto text = run("pdftotext -layout " + shell_quote(pdf.string()) + " -");
    ASSERT_EQ(text.exit_code, 0) << text.output;
    for (const char* expected : {"Tvar: Šišmiš Žuta čaplja ćđ ČĆĐ", "Organizam: Đurđica žuta ŠČĆŽ",
                                 "Jedinica: mg/L čćžšđ ŽŠ", "LC50/EC50: 4.0000 mg/L čćžšđ ŽŠ",
                                 "Izvještaj o akutnoj toksičnosti", "Generirano pomoću Vexamora"})
        EXPECT_NE(text.output.find(expected), std::string::npos) << expected << "\n" << text.output;
}

}  // namespace
}  // namespace vexamor::pdf
