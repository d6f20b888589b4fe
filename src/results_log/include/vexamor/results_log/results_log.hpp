#pragma once
// The CSV results log: "log.csv" in the data folder that the application handle answers (the one
// rule shared with the reports and the menu). The log is append-only: the native side never
// rewrites or reads it, and an append that fails leaves it as it was.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "vexamor/result.hpp"

namespace vexamor::results_log {

// The log file's path in `data_folder` (what the application handle answered).
Result<std::filesystem::path> get_log_file_path(const Result<std::filesystem::path>& data_folder);

// True when the log file is a regular file holding at least one byte.
Result<bool> check_log_exists(const Result<std::filesystem::path>& data_folder);

// Bytes read at most when looking for the header line; a longer first line is answered cut here.
inline constexpr std::size_t log_header_read_limit = 64 * 1024;

// The log's first line without its line end ("\n" or "\r\n") and without a leading UTF-8
// byte-order mark, so the page can tell which layout an existing log has. No value when the log
// does not exist or is empty. Reads at most log_header_read_limit bytes and only from a regular
// file (a FIFO in the log's place never blocks the call); bytes that are not UTF-8 become U+FFFD.
Result<std::optional<std::string>> read_log_header(const Result<std::filesystem::path>& data_folder);

// Appends `content` exactly as given, whole or not at all, and answers the log's path. The page
// decides whether its content starts with the header line.
Result<std::string> save_log_csv(const Result<std::filesystem::path>& data_folder, std::string_view content);

}  // namespace vexamor::results_log
