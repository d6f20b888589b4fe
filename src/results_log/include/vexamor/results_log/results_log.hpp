#pragma once
// The CSV results log: "log.csv" in the data folder that the application handle answers (the one
// rule shared with the reports and the menu). The log is append-only: an entry is appended whole
// or not at all, and an append that fails leaves the log as it was. Before appending, a log whose
// last entry was cut off (a process killed mid-append) is cut back to its last complete entry,
// the cut bytes kept in "log.csv.torn-<time>.csv" beside it, and a missing line end is added.
// Refusals and notes are written in the `language` given, the language of the call.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/result.hpp"

namespace vexamor::results_log {

// The log file's path in `data_folder` (what the application handle answered).
Result<std::filesystem::path> get_log_file_path(const Result<std::filesystem::path>& data_folder);

// True when the log file is a regular file holding at least one byte.
Result<bool> check_log_exists(const Result<std::filesystem::path>& data_folder,
                              presentation::Language language = presentation::Language::croatian);

// Bytes read at most when looking for the header line; a longer first line is answered cut here.
inline constexpr std::size_t log_header_read_limit = 64 * 1024;

// The log's first line without its line end ("\n" or "\r\n") and without a leading UTF-8
// byte-order mark, so the page can tell which layout an existing log has. No value when the log
// does not exist or is empty. Reads at most log_header_read_limit bytes and only from a regular
// file (a FIFO in the log's place never blocks the call); bytes that are not UTF-8 become U+FFFD.
Result<std::optional<std::string>> read_log_header(const Result<std::filesystem::path>& data_folder,
                                                   presentation::Language language = presentation::Language::croatian);

// The column layouts a log can have: the older one of 27 columns, the full one of 42, and the
// timed one of 44 that adds the observation time and the endpoint. A log keeps the layout its
// header line set; a new log starts in the timed one.
enum class LogLayout {
    none,     // no header yet (no log, an empty one, or only a byte-order mark and blank lines)
    older,
    full,
    timed,
    unknown,  // a first line that is none of the layouts: never appended to
};
inline constexpr std::size_t older_layout_columns = 27;
inline constexpr std::size_t full_layout_columns = 42;
inline constexpr std::size_t timed_layout_columns = 44;

// The header's column names of `layout`, in order (none for none and unknown).
std::vector<std::string_view> layout_columns(LogLayout layout);

// "none", "older", "full", "timed", "unknown"; and back (no value for any other text).
std::string_view layout_name(LogLayout layout);
std::optional<LogLayout> layout_named(std::string_view name);

// What the next entry must look like: the log's layout, recognised by its header's columns
// (blanks around names, quotes, a byte-order mark, blank lines before it and CRLF line ends
// tolerated), and its line end ("\r\n" when the header line ends so, else "\n").
struct LogFormat {
    LogLayout layout = LogLayout::none;
    std::string line_end = "\n";
};

// The format of the log as the next append will find it (a cut-off entry already cut back).
// Failure: a message when the log cannot be read, and for a header of neither layout.
Result<LogFormat> read_log_format(const Result<std::filesystem::path>& data_folder,
                                  presentation::Language language = presentation::Language::croatian);

// An append's outcome: the log's path, and what the user should be told besides (an entry cut
// off earlier and kept aside; this entry going to another log than the earlier ones).
struct Appended {
    std::string path;
    std::vector<std::string> notes;
};

// Appends an entry that the page composed for `composed_for` (a header line first when that is
// none). Refused, with nothing written, when the log's layout is unknown or no longer that one.
Result<Appended> append_log_entry(const Result<std::filesystem::path>& data_folder, std::string_view entry,
                                  LogLayout composed_for,
                                  presentation::Language language = presentation::Language::croatian);

// Appends `content` exactly as given (after mending the log's end as above), whole or not at all.
Result<Appended> save_log_csv(const Result<std::filesystem::path>& data_folder, std::string_view content,
                              presentation::Language language = presentation::Language::croatian);

}  // namespace vexamor::results_log
