#pragma once
// Cuts a TrueType font program down to the glyphs a page shows, through HarfBuzz's subsetter.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vexamor::pdf {

// The font with only the glyphs of `characters` (and .notdef) left. Glyph ids stay where they
// were, so the font's cmap, the encoding's glyph names and the widths tables keep pointing at the
// same glyphs; the layout tables (GSUB, GPOS, GDEF, kern) are dropped, a PDF viewer places each
// glyph by /Widths. Nothing when the subsetter fails (the caller then embeds the whole font).
std::optional<std::string> subset_font(std::span<const std::uint8_t> font, std::span<const char32_t> characters);

// Six capital letters naming one subset ("ABCDEF" in "ABCDEF+LiberationSans"): the same
// characters give the same tag, different characters almost always a different one.
std::string subset_tag(std::string_view font_name, std::span<const char32_t> characters);

}  // namespace vexamor::pdf
