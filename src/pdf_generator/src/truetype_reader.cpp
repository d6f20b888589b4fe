/*
 * Parses a TrueType file held in memory. It finds tables through the file's table directory, reads
 * fixed metrics from head, hhea, OS/2 and post, and keeps spans into the Windows Unicode format 4
 * cmap subtable and into hmtx. The font holds views, not copies, so the parsed bytes must outlive
 * it. glyph_for walks the kept cmap's segments, and advance_width indexes the kept hmtx. Both rely
 * on the sizes that parse checked.
 */
#include "truetype_reader.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace vexamor::pdf {

namespace {

// Big-endian reads within one table; out of range reads report failure instead of reading past it.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Written as a subtraction so that offset + count can never overflow size_t.
    bool has(std::size_t offset, std::size_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    std::uint16_t u16(std::size_t offset) const {
        return static_cast<std::uint16_t>(bytes_[offset] << 8 | bytes_[offset + 1]);
    }
    std::int16_t i16(std::size_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
    std::uint32_t u32(std::size_t offset) const {
        return static_cast<std::uint32_t>(u16(offset)) << 16 | u16(offset + 2);
    }
    std::span<const std::uint8_t> sub(std::size_t offset, std::size_t count) const {
        return bytes_.subspan(offset, count);
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// `tag` must hold at least four characters. Each 16-byte directory record holds a tag, a checksum,
// an offset and a length, starting after the 12-byte file header whose table count sits at offset
// 4.
std::optional<std::span<const std::uint8_t>> find_table(const Reader& file, std::string_view tag) {
    if (!file.has(0, 12)) return std::nullopt;
    const std::size_t table_count = file.u16(4);
    for (std::size_t i = 0; i < table_count; ++i) {
        const std::size_t record = 12 + 16 * i;
        if (!file.has(record, 16)) return std::nullopt;
        // Packs the four tag characters big-endian, first character in the high byte, so the tag
        // compares against the record as one u32.
        const std::uint32_t wanted = static_cast<std::uint32_t>(tag[0]) << 24 |
                                     static_cast<std::uint32_t>(tag[1]) << 16 |
                                     static_cast<std::uint32_t>(tag[2]) << 8 |
                                     static_cast<std::uint32_t>(tag[3]);
        if (file.u32(record) != wanted) continue;
        const std::size_t offset = file.u32(record + 8);
        const std::size_t length = file.u32(record + 12);
        // A matching tag whose range runs past the file ends the search rather than trying later
        // records.
        if (!file.has(offset, length)) return std::nullopt;
        return file.sub(offset, length);
    }
    return std::nullopt;
}

// The (platform 3, encoding 1) subtable in format 4: the Windows Unicode BMP map.
std::optional<std::span<const std::uint8_t>> find_unicode_cmap(std::span<const std::uint8_t> cmap) {
    const Reader table(cmap);
    // The cmap header holds a version, then the record count at offset 2. Each 8-byte encoding
    // record holds platform, encoding and a u32 offset from the cmap start.
    if (!table.has(0, 4)) return std::nullopt;
    const std::size_t count = table.u16(2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = 4 + 8 * i;
        if (!table.has(record, 8)) return std::nullopt;
        if (table.u16(record) != 3 || table.u16(record + 2) != 1) continue;
        const std::size_t offset = table.u32(record + 4);
        // Subtables of any other format are skipped. Format 4 keeps its own u16 length at offset 2
        // of the subtable.
        if (!table.has(offset, 4) || table.u16(offset) != 4) continue;
        const std::size_t length = table.u16(offset + 2);
        if (!table.has(offset, length)) return std::nullopt;
        return table.sub(offset, length);
    }
    return std::nullopt;
}

}  // namespace

Result<TrueTypeFont> TrueTypeFont::parse(std::span<const std::uint8_t> bytes) {
    const Reader file(bytes);
    const auto head = find_table(file, "head");
    const auto hhea = find_table(file, "hhea");
    const auto hmtx = find_table(file, "hmtx");
    const auto os2 = find_table(file, "OS/2");
    const auto post = find_table(file, "post");
    const auto cmap = find_table(file, "cmap");
    if (!head || !hhea || !hmtx || !os2 || !post || !cmap) return fail("font file lacks a required table");
    const Reader h(*head), hh(*hhea), os(*os2), p(*post);
    // Each bound is the end of the last field read below: head up to 54, hhea through
    // numberOfHMetrics at 34, OS/2 through sCapHeight at 88, post through italicAngle at 4.
    if (!h.has(0, 54) || !hh.has(0, 36) || !os.has(0, 90) || !p.has(0, 8))
        return fail("font file has a truncated table");
    const auto unicode_map = find_unicode_cmap(*cmap);
    if (!unicode_map) return fail("font file has no Windows Unicode character map");

    TrueTypeFont font;
    font.cmap_format4_ = *unicode_map;
    font.hmtx_ = *hmtx;
    // Each full hmtx entry is 4 bytes (advance, then left side bearing). Zero entries would leave
    // advance_width no index to fall back to.
    font.horizontal_metrics_count_ = hh.u16(34);
    if (font.horizontal_metrics_count_ == 0 ||
        static_cast<std::size_t>(font.horizontal_metrics_count_) * 4 > hmtx->size())
        return fail("font file has an inconsistent hmtx table");

    TrueTypeMetrics& m = font.metrics_;
    m.units_per_em = h.u16(18);
    if (m.units_per_em == 0) return fail("font file has no units per em");
    m.bbox = {h.i16(36), h.i16(38), h.i16(40), h.i16(42)};
    m.ascender = hh.i16(4);
    m.descender = hh.i16(6);
    m.advance_width_max = hh.u16(10);
    m.average_width = os.i16(2);
    m.weight_class = os.u16(4);
    // sxHeight and sCapHeight exist only from OS/2 version 2 on. Older tables report 0.
    m.x_height = os.u16(0) >= 2 ? os.i16(86) : 0;
    m.cap_height = os.u16(0) >= 2 ? os.i16(88) : 0;
    // 16.16 fixed point read as signed. For example, 0xFFF40000 is -786432, and -786432 / 65536
    // gives -12.0 degrees.
    m.italic_angle = static_cast<std::int32_t>(p.u32(4)) / 65536.0;
    return font;
}

std::uint16_t TrueTypeFont::glyph_for(char32_t character) const {
    // Format 4 maps only the Basic Multilingual Plane.
    if (character > 0xFFFF) return 0;
    const Reader table(cmap_format4_);
    if (!table.has(0, 14)) return 0;
    // The header stores twice the segment count. After it come endCode[], a 2-byte pad,
    // startCode[], idDelta[] and idRangeOffset[], each segments × 2 bytes.
    const std::size_t segments = table.u16(6) / 2;
    const std::size_t ends = 14;
    const std::size_t starts = ends + 2 * segments + 2;
    const std::size_t deltas = starts + 2 * segments;
    const std::size_t range_offsets = deltas + 2 * segments;
    // Checking the last array also covers the three before it.
    if (!table.has(range_offsets, 2 * segments)) return 0;
    for (std::size_t i = 0; i < segments; ++i) {
        // Segments are scanned in endCode order. The first whose end reaches the character is the
        // only one that can hold it.
        if (character > table.u16(ends + 2 * i)) continue;
        const std::uint16_t start = table.u16(starts + 2 * i);
        if (character < start) return 0;
        const std::uint16_t delta = table.u16(deltas + 2 * i);
        const std::size_t range_offset = table.u16(range_offsets + 2 * i);
        // The delta wraps modulo 65536. For character 0x41 with delta 0xFFE3, 65 + 65507 = 65572,
        // which truncates to glyph 36.
        if (range_offset == 0) return static_cast<std::uint16_t>(character + delta);
        // idRangeOffset counts bytes from its own slot to the glyph index entry.
        const std::size_t slot = range_offsets + 2 * i + range_offset + 2 * (character - start);
        if (!table.has(slot, 2)) return 0;
        const std::uint16_t glyph = table.u16(slot);
        return glyph == 0 ? 0 : static_cast<std::uint16_t>(glyph + delta);
    }
    return 0;
}

int TrueTypeFont::advance_width(std::uint16_t glyph) const {
    const Reader table(hmtx_);
    // Glyphs past the last full entry share its advance. With 3 entries, glyph 10 reads entry 2,
    // at byte 8, which parse has shown lies inside hmtx.
    const std::size_t entry = std::min<std::size_t>(glyph, horizontal_metrics_count_ - 1);
    return table.u16(4 * entry);
}

}  // namespace vexamor::pdf
