/*
 * Derives the metrics of the embedded fonts. The regular and bold width tables are read from the
 * TrueType files through the report encoding and then overridden for fixed ranges, and the italic
 * descriptor is computed from the italic file. The regular and bold descriptors are constant
 * values. report_fonts parses all three files once, on first use, and every later call returns
 * that cached result, including a failure.
 */
#include "vexamor/pdf_generator/fonts.hpp"

#include <array>
#include <cmath>
#include <cstdlib>

#include "truetype_reader.hpp"
#include "vexamor/pdf_generator/text_encoding.hpp"

namespace vexamor::pdf {

namespace {

// Codes whose widths are fixed by the report instead of read from the glyphs. Later rows win.
struct WidthOverride {
    int first;
    int last;
    int regular;
    int bold;
};
constexpr std::array<WidthOverride, 19> width_overrides{{
    {0, 31, 0, 0},
    {127, 127, 350, 350},
    {128, 159, 556, 556},
    {138, 138, 580, 620},
    {154, 154, 520, 560},
    {174, 174, 737, 737},
    {175, 175, 333, 333},
    {177, 177, 584, 584},
    {181, 181, 556, 611},
    {183, 183, 278, 278},
    {190, 190, 834, 834},
    {198, 198, 1000, 1000},
    {200, 200, 667, 667},
    {230, 230, 480, 520},
    {232, 232, 556, 556},
    {247, 247, 584, 584},
    {249, 252, 556, 620},
    {253, 253, 556, 620},
    {255, 255, 556, 620},
}};

// Font units to thousandths of the text size, to the nearest integer (halves away from zero).
int thousandths_rounded(int units, int units_per_em) {
    // Example: 1139 units at 2048 units per em is 556.15, rounded to 556.
    return static_cast<int>(std::lround(units * 1000.0 / units_per_em));
}

// Descriptor metrics in thousandths, cut toward zero as the fixed regular and bold values are.
int thousandths_truncated(int units, int units_per_em) {
    // Integer division truncates toward zero for negative values too: -434 units at 2048 per em is
    // -211.9, which becomes -211.
    return static_cast<int>(static_cast<long>(units) * 1000 / units_per_em);
}

// Each code goes through the encoding to its character, then to a glyph and its advance; codes
// with no character ask for character 0. The overrides then replace ranges in table order. For
// example, code 138 first gets 556 from the 128-159 row, then 580 (regular) or 620 (bold) from its
// own row.
WidthsTable widths_from(const TrueTypeFont& font, bool bold) {
    WidthsTable table{};
    const int units_per_em = font.metrics().units_per_em;
    for (int code = 0; code < 256; ++code) {
        const auto glyph = font.glyph_for(encoding_character(static_cast<std::uint8_t>(code)));
        table[code] = thousandths_rounded(font.advance_width(glyph), units_per_em);
    }
    for (const auto& o : width_overrides)
        for (int code = o.first; code <= o.last; ++code) table[code] = bold ? o.bold : o.regular;
    return table;
}

FontDescriptor italic_descriptor_from(const TrueTypeFont& font) {
    const TrueTypeMetrics& m = font.metrics();
    const auto scale = [&](int units) { return thousandths_truncated(units, m.units_per_em); };
    FontDescriptor d;
    d.font_name = "LiberationSans-Italic";
    d.flags = 32 | 64;  // nonsymbolic, italic
    d.italic_angle = static_cast<float>(m.italic_angle);
    d.ascent = scale(m.ascender);
    d.descent = scale(m.descender);
    d.cap_height = scale(m.cap_height);
    d.avg_width = scale(m.average_width);
    d.max_width = scale(m.advance_width_max);
    d.font_weight = m.weight_class;
    d.x_height = scale(m.x_height);
    // All other metrics are scaled from the italic file's units to thousandths with truncation,
    // the same rule the fixed descriptors follow.
    d.stem_v = regular_descriptor().stem_v;  // TrueType files carry no stem width; same weight
    d.font_bbox = {scale(m.bbox[0]), scale(m.bbox[1]), scale(m.bbox[2]), scale(m.bbox[3])};
    return d;
}

Result<ReportFonts> read_report_fonts() {
    auto regular = TrueTypeFont::parse(embedded_font_file(FontStyle::regular));
    if (!regular) return regular.failure();
    auto bold = TrueTypeFont::parse(embedded_font_file(FontStyle::bold));
    if (!bold) return bold.failure();
    auto italic = TrueTypeFont::parse(embedded_font_file(FontStyle::italic));
    if (!italic) return italic.failure();
    ReportFonts fonts;
    fonts.regular_widths = widths_from(*regular, false);
    fonts.bold_widths = widths_from(*bold, true);
    fonts.italic_descriptor = italic_descriptor_from(*italic);
    return fonts;
}

}  // namespace

// The function-local static is initialised exactly once, on the first call, even with concurrent
// callers; a parse failure is cached and returned just the same.
const Result<ReportFonts>& report_fonts() {
    static const Result<ReportFonts> fonts = read_report_fonts();
    return fonts;
}

// Fixed values, not read from the font files; italic_descriptor_from copies stem_v from here.
const FontDescriptor& regular_descriptor() {
    static const FontDescriptor d{"LiberationSans", 32, 0, 905, -211, 728, 564, 2665, 400, 519, 80,
                                  {-543, -303, 1301, 1007}};
    return d;
}

const FontDescriptor& bold_descriptor() {
    static const FontDescriptor d{"LiberationSans-Bold", 32, 0, 905, -211, 728, 600, 2665, 700, 519, 120,
                                  {-481, -376, 1304, 1033}};
    return d;
}

}  // namespace vexamor::pdf
