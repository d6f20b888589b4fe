#pragma once
// Reading what a log's bytes say about it: which column layout its header line has, which line
// end it uses, and whether its last entry is complete. Pure functions over bytes; the file work
// is in results_log.cpp.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vexamor/results_log/results_log.hpp"

namespace vexamor::results_log::shape {

struct Header {
    LogLayout layout = LogLayout::none;
    std::string line_end = "\n";
    // Where the header line starts (after a byte-order mark and blank lines) and where the line
    // after it starts; both the size of the prefix for a log without a header.
    std::size_t start = 0;
    std::size_t end = 0;
    // The header line is complete but its line end is missing (nothing follows it).
    bool unterminated = false;
    // The bytes from `start` on are the beginning of a header line, cut off.
    bool cut_off = false;
};

// The first `count` column names of the newest layout (every older layout is a prefix of it).
std::vector<std::string_view> columns_of_layout(std::size_t count);

// The header of a log that begins with `prefix`; `whole_file` tells whether the prefix is the
// whole log (a header line may end with the file).
Header read_header(std::string_view prefix, bool whole_file);

// What the bytes after the last complete entry are.
enum class Tail {
    complete,      // nothing, or the log ends with a blank line
    torn,          // the start of an entry, cut off: to be cut back
    unterminated,  // a whole entry whose blank line (or last line end) is missing
    foreign,       // text of another kind: kept; only a missing line end is added
};

// Classifies `tail`, the bytes after the last blank line (or after the header line when the log
// has no blank line yet). `columns` is the layout's column count (0: unknown layout).
Tail classify_tail(std::string_view tail, std::size_t columns);

// What an unterminated entry `tail` lacks to end with its blank line in the log's `line_end`.
std::string missing_entry_end(std::string_view tail, std::string_view line_end);

// The offset just after the last blank line in `bytes` ("\n\n" or "\n\r\n"), or npos.
std::size_t after_last_blank_line(std::string_view bytes);

}  // namespace vexamor::results_log::shape
