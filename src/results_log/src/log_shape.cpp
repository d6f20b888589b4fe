#include "log_shape.hpp"

#include <array>
#include <cctype>
#include <vector>

namespace vexamor::results_log::shape {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

constexpr std::array<std::string_view, older_layout_columns> older_columns{
    "Timestamp", "Test Substance", "Organism", "Test Date", "Test Duration (hours)", "Method",
    "Concentration Unit", "Effect Unit", "LC50/EC50", "EC10", "EC90", "LOEC", "NOEC", "MATC", "Slope",
    "Intercept", "R-squared", "BMC10", "BMCL10", "BMCU10", "BMC20", "BMCL20", "BMCU20", "POD", "PNEC Aquatic",
    "PNEC Terrestrial", "PNEC Sediment"};

constexpr std::array<std::string_view, timed_layout_columns - older_layout_columns> later_columns{
    "LC50 Lower CI", "LC50 Upper CI", "EC10 Lower CI", "EC10 Upper CI", "EC90 Lower CI", "EC90 Upper CI",
    "Chi-squared", "Chi-squared df", "Chi-squared p", "Control Total", "Control Dead", "Control Mortality",
    "Control Valid", "NOEC/LOEC Test", "Trim", "Observation Time (h)", "Endpoint"};

// The raw data lines of an entry, in order, each followed by its values.
constexpr std::array<std::string_view, 3> data_labels{"Concentrations:,", "Total Organisms:,", "Dead Organisms:,"};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view field) {
    while (!field.empty() && is_blank(field.front())) field.remove_prefix(1);
    while (!field.empty() && is_blank(field.back())) field.remove_suffix(1);
    return field;
}

// A CSV line's fields, quotes removed ("" inside quotes is one quote) and blanks around each
// field dropped.
std::vector<std::string> fields_of(std::string_view line) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && trimmed(field).empty()) {
            field.clear();
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back(trimmed(field));
            field.clear();
        } else {
            field += c;
        }
    }
    fields.emplace_back(trimmed(field));
    return fields;
}

bool fields_are(const std::vector<std::string>& fields, std::size_t count) {
    if (fields.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view expected = i < older_columns.size() ? older_columns[i] : later_columns[i - older_columns.size()];
        if (fields[i] != expected) return false;
    }
    return true;
}

LogLayout layout_of(std::string_view line) {
    const auto fields = fields_of(line);
    if (fields_are(fields, older_layout_columns)) return LogLayout::older;
    if (fields_are(fields, full_layout_columns)) return LogLayout::full;
    if (fields_are(fields, timed_layout_columns)) return LogLayout::timed;
    return LogLayout::unknown;
}

}  // namespace

std::vector<std::string_view> columns_of_layout(std::size_t count) {
    std::vector<std::string_view> columns;
    for (std::size_t i = 0; i < count && i < timed_layout_columns; ++i)
        columns.push_back(i < older_columns.size() ? older_columns[i] : later_columns[i - older_columns.size()]);
    return columns;
}

namespace {

// Whether `line` (possibly cut off) is the beginning of a header line of either layout.
bool begins_a_header(std::string_view line) {
    std::string full(older_columns[0]);
    for (std::size_t i = 1; i < timed_layout_columns; ++i) {
        full += ',';
        full += i < older_columns.size() ? older_columns[i] : later_columns[i - older_columns.size()];
    }
    return !line.empty() && std::string_view(full).starts_with(line);
}

// The lines of `bytes` split at line feeds outside quotes (a quoted text may hold a line break),
// each without its "\r\n" or "\n"; `ended` tells whether the last one had its line end.
struct Lines {
    std::vector<std::string_view> lines;
    bool ended = false;
};

Lines lines_of(std::string_view bytes) {
    Lines result;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '"') quoted = !quoted;
        if (bytes[i] != '\n' || quoted) continue;
        std::string_view line = bytes.substr(start, i - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        result.lines.push_back(line);
        start = i + 1;
    }
    std::string_view rest = bytes.substr(start);
    if (rest.ends_with('\r')) rest.remove_suffix(1);
    // A lone CR is a line end cut before its LF.
    result.ended = rest.empty();
    if (!result.ended) result.lines.push_back(rest);
    return result;
}

// Whether `line` begins like a record line: "YYYY-MM-DD HH:MM:SS," (or a beginning of that).
bool begins_a_record(std::string_view line) {
    constexpr std::string_view pattern = "0000-00-00 00:00:00,";
    if (line.empty()) return false;
    for (std::size_t i = 0; i < line.size() && i < pattern.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(line[i])) != 0;
        if (pattern[i] == '0' ? !digit : line[i] != pattern[i]) return false;
    }
    return true;
}

std::size_t values_in(std::string_view data_line) {
    std::size_t commas = 0;
    for (const char c : data_line) commas += c == ',';
    return commas;
}

}  // namespace

Header read_header(std::string_view prefix, bool whole_file) {
    Header header;
    std::size_t at = prefix.starts_with(byte_order_mark) ? byte_order_mark.size() : 0;
    // Blank lines before the header are skipped.
    for (;;) {
        std::size_t next = at;
        while (next < prefix.size() && is_blank(prefix[next])) ++next;
        if (next < prefix.size() && prefix[next] == '\n') {
            at = next + 1;
            continue;
        }
        if (next == prefix.size() && whole_file) at = next;
        break;
    }
    header.start = header.end = at;
    if (at == prefix.size()) return header;  // nothing but a mark and blank lines: no header yet

    const std::size_t line_end = prefix.find('\n', at);
    std::string_view line = prefix.substr(at, line_end == std::string_view::npos ? std::string_view::npos : line_end - at);
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
        if (line_end != std::string_view::npos) header.line_end = "\r\n";
    }
    header.layout = line_end == std::string_view::npos && !whole_file ? LogLayout::unknown : layout_of(line);
    header.end = line_end == std::string_view::npos ? prefix.size() : line_end + 1;
    if (line_end == std::string_view::npos && whole_file) {
        header.unterminated = header.layout != LogLayout::unknown;
        header.cut_off = header.layout == LogLayout::unknown && begins_a_header(line);
    }
    return header;
}

std::size_t after_last_blank_line(std::string_view bytes) {
    for (std::size_t i = bytes.size(); i >= 2; --i) {
        if (bytes[i - 1] != '\n') continue;
        if (bytes[i - 2] == '\n') return i;
        if (i >= 3 && bytes[i - 2] == '\r' && bytes[i - 3] == '\n') return i;
    }
    return std::string_view::npos;
}

Tail classify_tail(std::string_view tail, std::size_t columns) {
    if (tail.empty()) return Tail::complete;
    const Lines split = lines_of(tail);
    const auto& lines = split.lines;
    // An entry is a record line, three data lines and a blank line; the blank line would end it.
    if (lines.size() > 4 || !begins_a_record(lines[0])) return Tail::foreign;
    const bool last_line_whole = split.ended;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view label = data_labels[i - 1];
        const bool cut_in_label = i + 1 == lines.size() && !last_line_whole && label.starts_with(lines[i]);
        if (!lines[i].starts_with(label) && !cut_in_label) return Tail::foreign;
    }
    // Whole when all four lines are there, each data line has as many values as the others and
    // the record line as many fields as the layout has columns; the last line end may be missing.
    if (lines.size() == 4 && values_in(lines[1]) == values_in(lines[2]) &&
        values_in(lines[2]) == values_in(lines[3]) && (columns == 0 || fields_of(lines[0]).size() == columns)) {
        return Tail::unterminated;
    }
    return Tail::torn;
}

std::string missing_entry_end(std::string_view tail, std::string_view line_end) {
    const std::size_t content_end = tail.find_last_not_of("\r\n");
    const std::string_view present = tail.substr(content_end == std::string_view::npos ? 0 : content_end + 1);
    const std::string whole_end = std::string(line_end) + std::string(line_end);
    if (std::string_view(whole_end).starts_with(present)) return whole_end.substr(present.size());
    return (present.ends_with('\r') ? "\n" : "") + std::string(line_end);
}

}  // namespace vexamor::results_log::shape
