/*
 * Decodes standard base64 text (A-Z, a-z, 0-9, '+', '/', with '=' padding) into raw bytes, and
 * rejects malformed input instead of skipping it. A 256-entry table built at compile time maps
 * each byte to its 6-bit value or to a marker. decode_base64 packs every four symbols into three
 * bytes, then treats a padded last group on its own and checks it for stray bits.
 */
#include <array>

#include "vexamor/pdf_generator/chart_image.hpp"

namespace vexamor::pdf {

namespace {

constexpr int not_in_alphabet = -1;

// Every byte starts as not_in_alphabet, '=' included, so an '=' the decoder meets before the
// padding is reported as misplaced padding.
constexpr std::array<int, 256> make_alphabet_values() {
    std::array<int, 256> values{};
    values.fill(not_in_alphabet);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) values[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    return values;
}
constexpr std::array<int, 256> alphabet_values = make_alphabet_values();

// Names a bad byte in the error message: printable ASCII is quoted, anything else is given as its
// decimal value.
std::string describe_byte(unsigned char c) {
    if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    return "byte " + std::to_string(c);
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
    if (text.size() % 4 != 0)
        return fail("Invalid base64 length " + std::to_string(text.size()) + ": not a multiple of 4");
    std::size_t padding = 0;
    // Only the last two characters can be padding. For "QQ==", padding is 2 and symbols is 2; an
    // '=' earlier in the text fails inside the loop below.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    const std::size_t symbols = text.size() - padding;

    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < symbols; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int value = alphabet_values[c];
        if (value == not_in_alphabet) {
            if (c == '=') return fail("Invalid base64 padding at offset " + std::to_string(i));
            return fail("Invalid base64 symbol " + describe_byte(c) + " at offset " + std::to_string(i));
        }
        // Each symbol adds 6 bits, so after four symbols the group holds 24 bits, which are split
        // into three bytes, high byte first.
        group = group << 6 | static_cast<std::uint32_t>(value);
        if (i % 4 == 3) {
            out.push_back(static_cast<char>(group >> 16 & 0xFF));
            out.push_back(static_cast<char>(group >> 8 & 0xFF));
            out.push_back(static_cast<char>(group & 0xFF));
            group = 0;
        }
    }
    // A padded last group: 2 symbols carry 1 byte (4 spare bits), 3 symbols carry 2 bytes (2 spare).
    if (padding == 2) {
        if (group & 0x0F) return fail("Invalid base64 last symbol at offset " + std::to_string(symbols - 1) + ": stray bits");
        out.push_back(static_cast<char>(group >> 4 & 0xFF));
    } else if (padding == 1) {
        if (group & 0x03) return fail("Invalid base64 last symbol at offset " + std::to_string(symbols - 1) + ": stray bits");
        out.push_back(static_cast<char>(group >> 10 & 0xFF));
        out.push_back(static_cast<char>(group >> 2 & 0xFF));
    }
    return out;
}

}  // namespace vexamor::pdf
