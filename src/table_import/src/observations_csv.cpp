/*
 * Turns the text of a replicate-vessel table into an ObservationTable: the observation times, plus
 * one VesselObservation per data row. read_observations_csv picks the separator from the header
 * and splits the text into rows that carry their line numbers. It then gives the rows to a
 * TableReader, which reads the header into times and column names and each later row into a
 * vessel. Reading stops at the first cell that fails, and every refusal is a catalogue message in
 * the caller's language with the line, column and cell filled in. to_json writes the finished
 * table back out in the JSON form an analysis takes.
 */
#include "vexamor/table_import/observations_csv.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "csv_lines.hpp"
#include "vexamor/presentation/catalogue.hpp"

namespace vexamor::table_import {
namespace {

using presentation::Placeholders;
using presentation::text;

// Observation-time columns start at index 3, right after these three.
constexpr std::size_t fixed_columns = 3;  // concentration, vessel, exposed
// Counts above 2^53 are not exact as the analyses' doubles; the analyses refuse them too.
constexpr std::uint64_t largest_count = std::uint64_t{1} << 53;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal: digits with at most one decimal point or comma, an optional exponent.
bool is_plain_decimal(std::string_view cell) {
    std::size_t i = 0;
    if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < cell.size() && is_digit(cell[i])) ++i, ++digits;
    if (i < cell.size() && (cell[i] == '.' || cell[i] == ',')) {
        ++i;
        while (i < cell.size() && is_digit(cell[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < cell.size() && (cell[i] == 'e' || cell[i] == 'E')) {
        ++i;
        if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) ++i;
        const std::size_t exponent_start = i;
        while (i < cell.size() && is_digit(cell[i])) ++i;
        if (i == exponent_start) return false;
    }
    return i == cell.size();
}

// Written with a digit 1–9 before any exponent: not zero as written.
bool written_nonzero(std::string_view cell) {
    // The scan stops at the exponent, so "0e5" and "0,0" count as a written zero while "0,001"
    // does not.
    for (const char c : cell) {
        if (c == 'e' || c == 'E') return false;
        if (c >= '1' && c <= '9') return true;
    }
    return false;
}

// The number a cell reads as ("1,5" and "1.5" both read 1.5), or nullopt.
std::optional<double> read_decimal(std::string_view cell) {
    if (!is_plain_decimal(cell)) return std::nullopt;
    // from_chars knows only the decimal point, so a copy has its comma turned into one;
    // is_plain_decimal has already allowed at most one.
    std::string point(cell);
    for (char& c : point) {
        if (c == ',') c = '.';
    }
    // Steps past a leading plus sign, which from_chars does not accept.
    const char* first = point.data() + (point.front() == '+' ? 1 : 0);
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, point.data() + point.size(), value);
    // With an exponent, the sign after 'e' decides: 1e-400 reads as 0 and 1e400 as infinity.
    // Without one, only the integer part counts: "0,000…01" with hundreds of zeros reads as 0, and
    // a 1 followed by 400 digits reads as infinity. point[exponent + 1] always exists, because
    // is_plain_decimal demanded digits after 'e'.
    if (error == std::errc::result_out_of_range) {
        // Too small reads as 0 (refused where 0 was not written); too large as infinity.
        const std::size_t exponent = point.find_first_of("eE");
        const bool tiny = exponent == std::string::npos ? !written_nonzero(
                                                               point.substr(0, point.find('.')))
                                                         : point[exponent + 1] == '-';
        return tiny ? 0.0 : HUGE_VAL;
    }
    // Any character that from_chars leaves unread means the cell is refused.
    if (error != std::errc() || end != point.data() + point.size()) return std::nullopt;
    return value;
}

// "24 h", "24h", "24", "1,5 h", "96 sati": the hours a header cell names.
std::optional<double> read_hours(std::string cell) {
    // At most one suffix is stripped. "sata" is tried before "sat", so "2 sata" loses the whole
    // word. A suffix must leave something in front of it, so a cell of just "h" is kept as it is
    // and then fails as a number.
    for (const std::string_view suffix : {"sati", "sata", "sat", "h", "H"}) {
        if (cell.size() > suffix.size() && cell.ends_with(suffix)) {
            cell.resize(cell.size() - suffix.size());
            break;
        }
    }
    while (!cell.empty() && cell.back() == ' ') cell.pop_back();
    // Once the spaces between number and unit are gone, the cell reads like any decimal, so "1,5
    // h" gives 1.5.
    return read_decimal(cell);
}

class TableReader {
public:
    explicit TableReader(presentation::Language language) : language_(language) {}

    // The header must be read first, because every row's width is checked against names_. The row
    // limit counts only the rows after the header: 5000 vessels pass and 5001 do not.
    Result<ObservationTable> read(const std::vector<CsvRow>& rows) {
        if (rows.empty()) return fail(std::string(text("import.csv.empty")));
        if (auto header = read_header(rows.front()); !header) return header.failure();
        if (rows.size() - 1 > max_vessel_rows)
            return fail(text("import.csv.too_many_rows",
                             {{"limit", std::to_string(max_vessel_rows)}}));
        for (std::size_t r = 1; r < rows.size(); ++r) {
            if (auto row = read_row(rows[r]); !row) return row.failure();
        }
        // Refuses a header with nothing under it; blank rows never get this far, since split_rows
        // already dropped them.
        if (table_.groups.empty()) return fail(std::string(text("import.csv.no_rows")));
        return std::move(table_);
    }

private:
    // Every refusal in the language of the person who gave the table.
    std::string text(std::string_view id) const { return std::string(presentation::text(id, language_)); }
    std::string text(std::string_view id, const Placeholders& values) const {
        return presentation::text(id, values, language_);
    }

    Result<void> read_header(const CsvRow& header) {
        std::vector<std::string> cells = header.cells;
        while (!cells.empty() && cells.back().empty()) cells.pop_back();
        // At least one time column is required, so three cells or fewer means no times.
        if (cells.size() <= fixed_columns) return fail(std::string(text("import.csv.no_times")));
        // A first cell that reads as a number means the text starts with data, not with a header.
        if (read_decimal(cells.front()))
            return fail(text("import.csv.header_is_data", {{"cell", cells.front()}}));
        if (cells.size() - fixed_columns > max_times)
            return fail(text("import.csv.too_many_times", {{"limit", std::to_string(max_times)}}));
        // names_ keeps the trimmed header; row widths are matched against it and row messages name
        // columns by it.
        names_ = cells;
        for (std::size_t c = fixed_columns; c < cells.size(); ++c) {
            const std::optional<double> hours = read_hours(cells[c]);
            // Header messages give 1-based column numbers, so the first time column is reported as
            // column 4.
            const Placeholders where{{"column", std::to_string(c + 1)}, {"cell", cells[c]}};
            if (!hours || !std::isfinite(*hours) || *hours <= 0.0)
                return fail(text("import.csv.bad_time", where));
            // Times must strictly increase: 24 h followed by 24 h, or 48 h followed by 24 h, is
            // refused and both cells are named.
            if (!table_.times.empty() && *hours <= table_.times.back())
                return fail(text("import.csv.time_order",
                                 {{"column", std::to_string(c + 1)}, {"cell", cells[c]},
                                  {"previous", cells[c - 1]}}));
            table_.times.push_back(*hours);
        }
        return {};
    }

    Placeholders cell_place(const CsvRow& row, std::size_t column) const {
        return {{"line", std::to_string(row.line)}, {"column", names_[column]},
                {"cell", row.cells[column]}};
    }

    Result<void> read_row(const CsvRow& row) {
        // Empty cells past the header's width are ignored. With a five-name header, the row
        // 1;A;10;2;3;; has width 5. Empty cells inside the width stay and are later reported as
        // missing.
        std::size_t width = row.cells.size();
        while (width > names_.size() && row.cells[width - 1].empty()) --width;
        if (width != names_.size())
            return fail(text("import.csv.row_width", {{"line", std::to_string(row.line)},
                                                      {"count", std::to_string(width)},
                                                      {"expected", std::to_string(names_.size())}}));
        engine::VesselObservation vessel;
        auto concentration = read_concentration(row);
        if (!concentration) return concentration.failure();
        vessel.concentration = *concentration;
        // The vessel label is kept as plain text; a repeated label is not checked here.
        vessel.vessel = row.cells[1];
        if (vessel.vessel.empty())
            return fail(text("import.csv.no_vessel", {{"line", std::to_string(row.line)}}));
        auto exposed = read_count(row, 2);
        if (!exposed) return exposed.failure();
        vessel.exposed = *exposed;
        // One affected count per time column, in header order.
        for (std::size_t c = fixed_columns; c < names_.size(); ++c) {
            auto affected = read_count(row, c);
            if (!affected) return affected.failure();
            vessel.affected.push_back(*affected);
        }
        table_.groups.push_back(std::move(vessel));
        return {};
    }

    Result<double> read_concentration(const CsvRow& row) const {
        const std::string& cell = row.cells[0];
        // The checks run in a fixed order. An empty cell is reported as missing, not as "not a
        // number", and an overflowing value is reported as too large before any zero or sign
        // check.
        const std::optional<double> value = read_decimal(cell);
        if (cell.empty()) return fail(text("import.csv.missing", cell_place(row, 0)));
        if (!value) return fail(text("import.csv.not_number", cell_place(row, 0)));
        if (!std::isfinite(*value)) return fail(text("import.csv.too_large", cell_place(row, 0)));
        // A zero not written as zero (too small, or -0) would silently join the control.
        if (*value == 0.0 && (written_nonzero(cell) || std::signbit(*value)))
            return fail(text("import.csv.reads_as_zero", cell_place(row, 0)));
        // Only strictly negative values reach this check, since -0 was already refused as reading
        // zero.
        if (*value < 0.0) return fail(text("import.csv.negative", cell_place(row, 0)));
        return *value;
    }

    Result<std::uint64_t> read_count(const CsvRow& row, std::size_t column) const {
        const std::string& cell = row.cells[column];
        if (cell.empty()) return fail(text("import.csv.missing", cell_place(row, column)));
        // Only digits are allowed, so a sign, point, comma or exponent makes the cell not a count:
        // "10,0" and "+5" are both refused.
        for (const char c : cell) {
            if (!is_digit(c)) return fail(text("import.csv.not_count", cell_place(row, column)));
        }
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
        // An overflow past the 64-bit range and any value above 2^53 both end up as too large.
        if (error != std::errc() || end != cell.data() + cell.size() || value > largest_count)
            return fail(text("import.csv.count_too_large", cell_place(row, column)));
        return value;
    }

    presentation::Language language_;
    // The header's cells, set by read_header; every row check depends on them.
    std::vector<std::string> names_;
    // Built up row by row and moved out at the end of read, so each TableReader serves a single
    // read.
    ObservationTable table_;
};

}  // namespace

Result<ObservationTable> read_observations_csv(std::string_view csv, presentation::Language language) {
    // A header with no separator cannot hold any time columns, so all that is left is to choose
    // which refusal to give.
    const std::optional<char> separator = header_separator(csv);
    if (!separator) {
        // Text made only of blanks, line breaks and the byte order mark's bytes is reported as
        // empty; anything else is reported as having no times.
        if (csv.find_first_not_of(" \t\r\n\xEF\xBB\xBF") == std::string_view::npos)
            return fail(std::string(text("import.csv.empty", language)));
        return fail(std::string(text("import.csv.no_times", language)));
    }
    auto rows = split_rows(csv, *separator, language);
    if (!rows) return rows.failure();
    return TableReader(language).read(*rows);
}

nlohmann::ordered_json to_json(const ObservationTable& table) {
    // Groups keep file order, and each affected list keeps the order of times, so affected[i]
    // pairs with times[i].
    nlohmann::ordered_json groups = nlohmann::ordered_json::array();
    for (const engine::VesselObservation& vessel : table.groups) {
        groups.push_back({{"concentration", vessel.concentration},
                          {"vessel", vessel.vessel},
                          {"exposed", vessel.exposed},
                          {"affected", vessel.affected}});
    }
    return {{"times", table.times}, {"groups", std::move(groups)}};
}

}  // namespace vexamor::table_import
