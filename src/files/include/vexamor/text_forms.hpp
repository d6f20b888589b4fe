#pragma once
// Text forms shared by the file-backed modules and the command bridge: how a path is quoted in a
// console line or message, how JSON text is read safely, and what a JSON error says.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vexamor/result.hpp"

namespace vexamor::text {

// A path in double quotes, with a backslash before quotes and backslashes and control
// characters written as escapes (\n, \r, \t, \u{1b}).
std::string quoted_path(const std::filesystem::path& path);

// The JSON library's error text without its "[json.exception....] " tag.
std::string json_error_text(const nlohmann::json::exception& error);

// Values nested deeper than this are refused when read: writing, copying and comparing JSON
// recurse once per level, and a hostile text must not exhaust the stack.
inline constexpr std::size_t max_json_nesting = 512;

// Parses one JSON value (surrounding whitespace allowed, nothing else after it). The failure text
// is the reader's description, with line and column.
Result<nlohmann::ordered_json> parse_json(std::string_view text);

// True when `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

}  // namespace vexamor::text
