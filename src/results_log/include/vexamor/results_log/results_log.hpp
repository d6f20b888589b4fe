#pragma once
// The CSV results log: "log.csv" in HOME/Documents/Vexamor (or HOME/.local/share/Vexamor when the
// first folder cannot be created). The log is append-only: the native side never rewrites,
// truncates or reads it. The fallback line goes to `diagnostics` (standard error).

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "vexamor/result.hpp"

namespace vexamor::results_log {

// The log file's path, chosen anew on every call; creates the chosen folder.
Result<std::filesystem::path> get_log_file_path(std::ostream& diagnostics = std::cerr);

// True when the log file exists and holds at least one byte.
Result<bool> check_log_exists(std::ostream& diagnostics = std::cerr);

// Bytes read at most when looking for the header line; a longer first line is answered cut here.
inline constexpr std::size_t log_header_read_limit = 64 * 1024;

// The log's first line without its line end ("\n" or "\r\n") and without a leading UTF-8
// byte-order mark, so the page can tell which layout an existing log has. No value when the log
// does not exist or is empty. Reads at most log_header_read_limit bytes and only from a regular
// file (a FIFO in the log's place never blocks the call); bytes that are not UTF-8 become U+FFFD.
Result<std::optional<std::string>> read_log_header(std::ostream& diagnostics = std::cerr);

// Appends `content` exactly as given and answers the log's path. The page decides whether its
// content starts with the header line; the flag is received and deliberately not used.
Result<std::string> save_log_csv(std::string_view content, bool needs_header,
                                 std::ostream& diagnostics = std::cerr);

}  // namespace vexamor::results_log
