#include "vexamor/pdf_generator/text_encoding.hpp"

#include <array>

namespace vexamor::pdf {

namespace {

// The Croatian letters first, at the codes and in the order the report has always used (Ž and ž
// at 0xAE and 0xBE); then the rest of Windows-1250 where it differs from WinAnsi. The sign ® and
// the letter ľ, whose Windows-1250 codes the Croatian Ž and ž hold, move to 0x8E and 0x9E.
// Every glyph name is an Adobe Glyph List name, so viewers and text extraction find the letter.
constexpr std::array<EncodingDifference, 58> differences{{
    {138, "Scaron", U'\u0160'},
    {154, "scaron", U'\u0161'},
    {198, "Cacute", U'\u0106'},
    {200, "Ccaron", U'\u010C'},
    {208, "Dcroat", U'\u0110'},
    {174, "Zcaron", U'\u017D'},
    {230, "cacute", U'\u0107'},
    {232, "ccaron", U'\u010D'},
    {240, "dcroat", U'\u0111'},
    {190, "zcaron", U'\u017E'},
    {140, "Sacute", U'\u015A'},
    {141, "Tcaron", U'\u0164'},
    {142, "registered", U'\u00AE'},
    {143, "Zacute", U'\u0179'},
    {156, "sacute", U'\u015B'},
    {157, "tcaron", U'\u0165'},
    {158, "lcaron", U'\u013E'},
    {159, "zacute", U'\u017A'},
    {161, "caron", U'\u02C7'},
    {162, "breve", U'\u02D8'},
    {163, "Lslash", U'\u0141'},
    {165, "Aogonek", U'\u0104'},
    {170, "Scedilla", U'\u015E'},
    {175, "Zdotaccent", U'\u017B'},
    {178, "ogonek", U'\u02DB'},
    {179, "lslash", U'\u0142'},
    {185, "aogonek", U'\u0105'},
    {186, "scedilla", U'\u015F'},
    {188, "Lcaron", U'\u013D'},
    {189, "hungarumlaut", U'\u02DD'},
    {191, "zdotaccent", U'\u017C'},
    {192, "Racute", U'\u0154'},
    {195, "Abreve", U'\u0102'},
    {197, "Lacute", U'\u0139'},
    {202, "Eogonek", U'\u0118'},
    {204, "Ecaron", U'\u011A'},
    {207, "Dcaron", U'\u010E'},
    {209, "Nacute", U'\u0143'},
    {210, "Ncaron", U'\u0147'},
    {213, "Ohungarumlaut", U'\u0150'},
    {216, "Rcaron", U'\u0158'},
    {217, "Uring", U'\u016E'},
    {219, "Uhungarumlaut", U'\u0170'},
    {222, "Tcommaaccent", U'\u0162'},
    {224, "racute", U'\u0155'},
    {227, "abreve", U'\u0103'},
    {229, "lacute", U'\u013A'},
    {234, "eogonek", U'\u0119'},
    {236, "ecaron", U'\u011B'},
    {239, "dcaron", U'\u010F'},
    {241, "nacute", U'\u0144'},
    {242, "ncaron", U'\u0148'},
    {245, "ohungarumlaut", U'\u0151'},
    {248, "rcaron", U'\u0159'},
    {249, "uring", U'\u016F'},
    {251, "uhungarumlaut", U'\u0171'},
    {254, "tcommaaccent", U'\u0163'},
    {255, "dotaccent", U'\u02D9'},
}};

// WinAnsi codes 128..159; 0 marks the five codes the encoding leaves undefined.
constexpr std::array<char32_t, 32> win_ansi_high{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Characters that print as a stand-in: outside the code page, or (the bullet) shown plainly.
struct Substitute {
    char32_t character;
    char byte;
};
constexpr std::array<Substitute, 4> substitutes{{
    {U'\u00B2', '2'},  // superscript two, as in R²
    {U'\u2022', '-'},  // bullet
    {U'\u26A0', '!'},  // warning sign
    {U'\u2713', '+'},  // check mark
}};

char encode_character(char32_t c) {
    if (c < 0x80) return static_cast<char>(c);
    for (const auto& s : substitutes)
        if (s.character == c) return s.byte;
    // The first code whose character this is: the Croatian Ž keeps 0xAE, not WinAnsi's 0x8E.
    for (const auto& d : differences)
        if (d.character == c) return static_cast<char>(d.code);
    for (int code = 0x80; code <= 0xFF; ++code)
        if (encoding_character(static_cast<std::uint8_t>(code)) == c) return static_cast<char>(code);
    return '?';
}

}  // namespace

std::span<const EncodingDifference> encoding_differences() { return differences; }

char32_t encoding_character(std::uint8_t code) {
    for (const auto& d : differences)
        if (d.code == code) return d.character;
    if (code >= 128 && code < 160) return win_ansi_high[code - 128];
    return code;
}

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2
                           : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = c << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        if (valid && ((length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
                      (length == 4 && (c < 0x10000 || c > 0x10FFFF))))
            valid = false;
        if (!valid) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(c);
        i += length;
    }
    return out;
}

std::string convert_to_cp1250(std::string_view utf8_text) {
    std::string out;
    for (const char32_t c : decode_utf8(utf8_text)) out.push_back(encode_character(c));
    return out;
}

float text_width(std::string_view utf8_text, const WidthsTable& widths, float size) {
    float sum = 0;
    for (const char32_t c : decode_utf8(utf8_text))
        sum += static_cast<float>(c < 256 ? widths[c] : 600);
    return sum * size / 1000.0f;
}

}  // namespace vexamor::pdf
