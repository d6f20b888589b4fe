#pragma once
// A small reader for the few TrueType tables the report needs: head, hhea, hmtx, OS/2, post and
// the Windows Unicode cmap (format 4). Every read is bounds-checked.

#include <array>
#include <cstdint>
#include <span>

#include "vexamor/result.hpp"

namespace vexamor::pdf {

struct TrueTypeMetrics {
    int units_per_em = 0;
    std::array<int, 4> bbox{};  // head: xMin yMin xMax yMax
    int ascender = 0;           // hhea
    int descender = 0;          // hhea
    int advance_width_max = 0;  // hhea
    int average_width = 0;      // OS/2 xAvgCharWidth
    int weight_class = 0;       // OS/2 usWeightClass
    int x_height = 0;           // OS/2 sxHeight
    int cap_height = 0;         // OS/2 sCapHeight
    double italic_angle = 0;    // post, degrees
};

class TrueTypeFont {
public:
    static Result<TrueTypeFont> parse(std::span<const std::uint8_t> file);

    const TrueTypeMetrics& metrics() const { return metrics_; }
    // The glyph the Unicode character maps to, 0 (.notdef) when the font lacks it.
    std::uint16_t glyph_for(char32_t character) const;
    // Advance width in font units.
    int advance_width(std::uint16_t glyph) const;

private:
    std::span<const std::uint8_t> cmap_format4_;
    std::span<const std::uint8_t> hmtx_;
    int horizontal_metrics_count_ = 0;
    TrueTypeMetrics metrics_;
};

}  // namespace vexamor::pdf
