#pragma once
// The report's single-byte text code: Windows-1250 (Central European) built as WinAnsi with a
// /Differences array naming every glyph that differs, the encoder that maps Unicode text onto
// it, and the text width rule.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vexamor/pdf_generator/fonts.hpp"

namespace vexamor::pdf {

struct EncodingDifference {
    std::uint8_t code;
    std::string_view glyph_name;
    char32_t character;
};

// The /Differences pairs of the report's encoding, in the order the document lists them.
std::span<const EncodingDifference> encoding_differences();

// The Unicode character that a code selects under the report's encoding; 0 where none.
char32_t encoding_character(std::uint8_t code);

// UTF-8 text to one byte per character; characters without a place in the code become '?'.
std::string convert_to_cp1250(std::string_view utf8_text);

// Width of the text in points: table entries by code point (600 above 255) times size / 1000,
// in 32-bit floating point as the layout places runs with it.
float text_width(std::string_view utf8_text, const WidthsTable& widths, float size);

// Unicode characters of UTF-8 text; each byte of a malformed sequence becomes U+FFFD.
std::u32string decode_utf8(std::string_view utf8_text);

}  // namespace vexamor::pdf
