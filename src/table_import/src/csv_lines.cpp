/*
 * Splits delimited text into rows of cells in one pass, and picks the separator from the header
 * line. header_separator looks only at the first line that has anything on it and ignores
 * separators inside quotes. split_rows drops a leading byte order mark and hands the text to a
 * Splitter. The Splitter gathers characters into the current cell, ends a cell at the separator
 * and a row at CR, LF or CRLF, and records the line each row starts on so that later messages can
 * name it. A Splitter is used once: its rows, current cell and quote flags all belong to a single
 * split call.
 */
#include "csv_lines.hpp"

#include "vexamor/presentation/catalogue.hpp"

namespace vexamor::table_import {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The mark is dropped only at the very start; anywhere else its bytes stay in the text as ordinary
// characters.
std::string_view without_byte_order_mark(std::string_view text) {
    if (text.substr(0, byte_order_mark.size()) == byte_order_mark)
        text.remove_prefix(byte_order_mark.size());
    return text;
}

// With ';' as separator, the cell " 24 h\t" becomes "24 h". In a tab-separated table a tab has
// already ended the cell before trimming is reached.
std::string trimmed(std::string_view cell, char separator) {
    // A tab is the separator of a tab-separated table and never trimmed as a blank there.
    auto blank = [separator](char c) { return c == ' ' || (c == '\t' && separator != '\t'); };
    while (!cell.empty() && blank(cell.front())) cell.remove_prefix(1);
    while (!cell.empty() && blank(cell.back())) cell.remove_suffix(1);
    return std::string(cell);
}

// A cell of only spaces and tabs counts as empty, so a row like ";;" or "  ;  " is dropped whole.
// This applies to quoted cells as well, even though they are not trimmed.
bool all_empty(const std::vector<std::string>& cells) {
    for (const std::string& cell : cells) {
        if (cell.find_first_not_of(" \t") != std::string::npos) return false;
    }
    return true;
}

// One pass over the text: a small state machine for quoted fields that may span lines.
class Splitter {
public:
    Splitter(char separator, presentation::Language language) : separator_(separator), language_(language) {}

    Result<std::vector<CsvRow>> split(std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (quoted_) {
                // Inside quotes a doubled quote is one literal quote and a single quote closes the
                // field. Anything after the closing quote, up to the separator, still joins the
                // same cell, so "a"b reads as ab.
                if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                    cell_ += '"';
                    ++i;
                } else if (c == '"') {
                    quoted_ = false;
                } else {
                    // Line feeds inside a quoted field advance line_, so rows after a multi-line
                    // field still report their true starting line.
                    if (c == '\n') ++line_;
                    cell_ += c;
                }
                continue;
            }
            // A quote opens a field only when nothing but blanks comes before it in the cell, and
            // those blanks are thrown away. A quote later in an unquoted cell, as in 5"x, stays a
            // literal character.
            if (c == '"' && cell_.find_first_not_of(" \t") == std::string::npos) {
                quoted_ = true;
                was_quoted_ = true;
                quote_line_ = line_;
                cell_.clear();
            } else if (c == separator_) {
                end_cell();
            } else if (c == '\r' || c == '\n') {
                // CRLF counts as one break, and a lone CR or LF also ends the row.
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                end_row();
                ++line_;
                // The next row starts on the line after the break.
                row_line_ = line_;
            } else {
                cell_ += c;
            }
        }
        // Reaching the end of the text inside quotes is refused, naming the line where the quote
        // opened, not the last line.
        if (quoted_) {
            return fail(presentation::text("import.csv.open_quote",
                                           {{"line", std::to_string(quote_line_)}}, language_));
        }
        // Closes the last row. When the text ends with a line break, this row is a single empty
        // cell and all_empty drops it.
        end_row();
        return std::move(rows_);
    }

private:
    void end_cell() {
        // Quoted cells keep their blanks exactly as written.
        cells_.push_back(was_quoted_ ? cell_ : trimmed(cell_, separator_));
        cell_.clear();
        was_quoted_ = false;
    }

    void end_row() {
        end_cell();
        if (!all_empty(cells_)) rows_.push_back(CsvRow{row_line_, std::move(cells_)});
        cells_.clear();
    }

    char separator_;
    presentation::Language language_;
    std::vector<CsvRow> rows_;
    std::vector<std::string> cells_;
    std::string cell_;
    bool quoted_ = false;
    bool was_quoted_ = false;
    std::size_t line_ = 1;
    std::size_t row_line_ = 1;
    std::size_t quote_line_ = 1;
};

}  // namespace

// Blank-only lines before the header are skipped. If every line is blank, line stays empty and the
// answer is nullopt.
std::optional<char> header_separator(std::string_view text) {
    text = without_byte_order_mark(text);
    // The first line with anything on it is the header.
    std::size_t start = 0;
    std::string_view line;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        line = text.substr(start, end - start);
        if (line.find_first_not_of(" \t") != std::string_view::npos) break;
        line = {};
        start = end + 1;
    }
    bool quoted = false;
    bool semicolon = false;
    bool comma = false;
    for (const char c : line) {
        // Quotes toggle, so a separator inside a quoted column name does not count.
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        // A tab outside quotes decides at once. Otherwise ';' wins over ',', so a header like
        // a;b;c;1,5 h picks ';'.
        if (c == '\t') return '\t';
        semicolon = semicolon || c == ';';
        comma = comma || c == ',';
    }
    if (semicolon) return ';';
    if (comma) return ',';
    return std::nullopt;
}

Result<std::vector<CsvRow>> split_rows(std::string_view text, char separator,
                                       presentation::Language language) {
    return Splitter(separator, language).split(without_byte_order_mark(text));
}

}  // namespace vexamor::table_import
