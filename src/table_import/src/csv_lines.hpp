#pragma once
// Splitting delimited text into rows of cells, with the line each row starts on.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/result.hpp"

namespace vexamor::table_import {

struct CsvRow {
    std::size_t line = 0;  // 1-based line of the text the row starts on
    std::vector<std::string> cells;  // quotes removed; unquoted cells trimmed of blanks
};

// The separator the header line uses: tab if it has one, else `;`, else `,`; none when the line
// has none of them outside quotes.
std::optional<char> header_separator(std::string_view text);

// Every row of `text` split at `separator`, blank rows (only separators and blanks) left out.
// A field in double quotes may hold the separator, line breaks and "" for a quote. Fails on a
// quote left open, naming the line it opened on. A leading UTF-8 byte order mark is skipped.
Result<std::vector<CsvRow>> split_rows(std::string_view text, char separator,
                                       presentation::Language language);

}  // namespace vexamor::table_import
