/*
 * Finds the configuration and data folders of the current user. The configuration folder comes
 * from XDG_CONFIG_HOME when that is absolute, otherwise HOME/.config, otherwise the home recorded
 * in the user database. For data, Documents/Vexamor is created and test-written first. When that
 * fails, the reason goes to `diagnostics` and .local/share/Vexamor is created instead. Every
 * user-facing failure text comes from presentation::text in the requested language.
 */
#include "vexamor/text_forms.hpp"

#include <cstdio>
#include <exception>

namespace vexamor::text {

std::string quoted_path(const std::filesystem::path& path) {
    const std::string& raw = path.native();
    std::string quoted;
    quoted.reserve(raw.size() + 2);
    quoted += '"';
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\t': quoted += "\\t"; break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                char escape[12];
                std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(byte));
                quoted += escape;
            } else {
                quoted += c;
            }
        }
    }
    quoted += '"';
    return quoted;
}

// Strips the library's "[json.exception.…] " prefix so only the description remains. Text without
// that prefix, or without a closing "] ", is returned whole.
std::string json_error_text(const nlohmann::json::exception& error) {
    std::string_view what = error.what();
    if (what.starts_with("[json.exception.")) {
        if (const auto end = what.find("] "); end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    return std::string(what);
}

namespace {

// Deepest nesting of arrays and objects in a JSON text, counting brackets outside strings.
// Malformed text may miscount; the parser rejects it afterwards anyway.
std::size_t nesting_depth(std::string_view text) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

Result<nlohmann::ordered_json> parse_json(std::string_view text) {
    // Too-deep text is refused before the parser ever sees it. nesting_depth ignores brackets
    // inside strings, so "[\"[[[\"]" counts as depth 1.
    if (nesting_depth(text) > max_json_nesting) {
        return fail("JSON nested deeper than " + std::to_string(max_json_nesting) + " levels");
    }
    try {
        return nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        return fail(json_error_text(error));
    } catch (const std::exception& error) {  // out of memory on a huge text
        return fail(error.what());
    }
}

// A lead byte fixes the sequence length and the allowed range of its second byte. C0, C1 and F5
// and above are never accepted. E0 needs a second byte of at least A0, which rejects overlong
// forms. ED allows at most 9F, which rejects surrogates. F4 allows at most 8F, which keeps values
// within U+10FFFF. Example: E0 80 80 fails at the second byte.
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (i < size) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) { ++i; continue; }
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) length = 2;
        else if (lead == 0xe0) { length = 3; low = 0xa0; }
        else if (lead >= 0xe1 && lead <= 0xec) length = 3;
        else if (lead == 0xed) { length = 3; high = 0x9f; }
        else if (lead >= 0xee && lead <= 0xef) length = 3;
        else if (lead == 0xf0) { length = 4; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3) length = 4;
        else if (lead == 0xf4) { length = 4; high = 0x8f; }
        else return false;
        // Checking the remaining length first keeps the reads of text[i + 1] and beyond inside the
        // text. A truncated final sequence returns false.
        if (size - i < length) return false;
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high) return false;
        for (std::size_t k = 2; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < 0x80 || next > 0xbf) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace vexamor::text
