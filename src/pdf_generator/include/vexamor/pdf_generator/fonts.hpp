#pragma once
// The report's three fonts: Liberation Sans 2.1.5 Regular, Bold and Italic, compiled into the
// binary, with the widths tables and font descriptors the document carries.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "vexamor/result.hpp"

namespace vexamor::pdf {

enum class FontStyle { regular, bold, italic };

// The whole font file as published, byte for byte.
std::span<const std::uint8_t> embedded_font_file(FontStyle style);

// Advance widths of the codes 0..255 under the report's encoding, in thousandths of the text size.
using WidthsTable = std::array<int, 256>;

struct FontDescriptor {
    std::string font_name;
    int flags = 0;
    float italic_angle = 0;
    int ascent = 0;
    int descent = 0;
    int cap_height = 0;
    int avg_width = 0;
    int max_width = 0;
    int font_weight = 0;
    int x_height = 0;
    int stem_v = 0;
    std::array<int, 4> font_bbox{};
};

// What the report needs from the font files, read once from the embedded bytes.
struct ReportFonts {
    WidthsTable regular_widths{};  // used by the regular and the italic font
    WidthsTable bold_widths{};
    FontDescriptor italic_descriptor;
};

const Result<ReportFonts>& report_fonts();

// The regular and bold descriptors are fixed numbers of the report, not read from the files.
const FontDescriptor& regular_descriptor();
const FontDescriptor& bold_descriptor();

}  // namespace vexamor::pdf
