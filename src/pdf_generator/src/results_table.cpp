/*
 * Turns an analysis's presentation into one ruled table and draws it through the page flow.
 * `results_of` walks every line twice, skipping the method's own line. The first pass picks the
 * third column's header. The second builds the rows: label-less lines become italic remark rows,
 * and each note either sits beside its value or becomes a numbered footnote. `draw_results` then
 * draws the rows in one of two ways. When asked, it splits them into two half-width columns of
 * balanced height, provided the taller column fits a page. Otherwise it draws one full-width
 * table. The footnotes follow, measured first and then drawn.
 */
#include "results_table.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "ruled_table.hpp"
#include "vexamor/presentation/catalogue.hpp"

namespace vexamor::pdf {

namespace {

namespace pr = vexamor::presentation;

// Point size of the table's text, also used to measure whether a note is short enough to sit
// beside its value.
constexpr double kFont = 6.8;
constexpr double kColumnGap = 10;
constexpr double kGap = 7;
constexpr double kShortNote = 105;  // points: about the width of a line's limits

// Writes each decimal digit as its Unicode superscript, so footnote 12 is marked "¹²".
std::string superscript(std::size_t number) {
    static const char* const digits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    const std::string decimal = std::to_string(number);
    std::string marked;
    for (char c : decimal) marked += digits[c - '0'];
    return marked;
}

// The screen's labels end in ":" before their value; in a column of their own they need none.
std::string column_label(std::string label) {
    while (!label.empty() && (label.back() == ' ' || label.back() == ':')) label.pop_back();
    return label;
}

// The footnote numbered n is footnotes[n - 1], matching the marks that the footnote lambda and
// footnotes_height produce.
struct Results {
    RuledTable table;
    std::vector<std::string> footnotes;  // numbered from 1 in this order
};

// The method's own line repeats the identification above the table.
bool repeats_identification(const pr::Line& line, const std::string& method) {
    // Both key and value must match; a method line naming a different method stays in the table.
    return line.key == "method" && line.value == method;
}

// A short note of one line that has no limits is printed beside its value, in the limits'
// column; any other note goes to a footnote, printed once however many lines it explains.
bool note_beside_value(Typesetter& type, const pr::Presentation& shown, const pr::Line& line) {
    // Notes of lines with limits and notes of label-less remark lines are never put beside a
    // value.
    if (line.note.empty() || !line.limits.empty() || (line.label.empty() && line.value.empty())) return false;
    // Counts every line in every section with exactly this note, this line included, so a count of
    // 1 means the note is not shared.
    std::size_t uses = 0;
    for (const pr::Section& section : shown.sections)
        for (const pr::Line& other : section.lines) uses += other.note == line.note ? 1 : 0;
    // Laid out at 1e6 points so it never wraps, the note's single-line width is compared with
    // kShortNote.
    return uses == 1 && Typesetter::width(type.layout(line.note, TextStyle{.size = kFont}, 1e6)) <= kShortNote;
}

Results results_of(Typesetter& type, const pr::Presentation& shown, const std::string& method,
                   pr::Language language) {
    Results results;
    // These flags choose the header's third column: "limits" when only limits occur, "note" when
    // only side notes occur, both together otherwise, and no third column when neither occurs.
    bool any_limits = false;
    bool any_note_beside = false;
    for (const pr::Section& section : shown.sections)
        for (const pr::Line& line : section.lines) {
            if (repeats_identification(line, method)) continue;
            any_limits = any_limits || !line.limits.empty();
            any_note_beside = any_note_beside || note_beside_value(type, shown, line);
        }

    RuledTable& table = results.table;
    table.font_size = kFont;
    table.padding_y = 1.1;
    table.header = {std::string(pr::text("report.results.quantity", language)),
                    std::string(pr::text("report.results.value", language))};
    if (any_limits || any_note_beside)
        table.header.emplace_back(pr::text(!any_note_beside ? "report.results.limits"
                                           : any_limits     ? "report.results.limits_or_note"
                                                            : "report.results.note",
                                           language));
    // These equal shares are placeholders: draw_results replaces them with content-based shares
    // before any drawing.
    table.column_shares.assign(table.header.size(), 1.0 / static_cast<double>(table.header.size()));

    // Looks the note up among the footnotes and appends it if it is new, then returns the
    // superscript of its 1-based position. Notes A, B, A are therefore marked ¹, ², ¹.
    const auto footnote = [&](const std::string& note) {
        auto found = std::find(results.footnotes.begin(), results.footnotes.end(), note);
        if (found == results.footnotes.end()) found = results.footnotes.insert(found, note);
        return superscript(static_cast<std::size_t>(found - results.footnotes.begin()) + 1);
    };
    for (const pr::Section& section : shown.sections) {
        std::vector<TableRow> rows;
        for (const pr::Line& line : section.lines) {
            if (repeats_identification(line, method)) continue;
            // A remark row has a single cell, and lay_row gives the last cell every remaining
            // column, so the remark spans the table.
            if (line.label.empty() && line.value.empty()) {
                // A remark of its own reads as a line of the table, not as a footnote.
                if (!line.note.empty()) rows.push_back(TableRow{{line.note}, false, {}, true});
                continue;
            }
            std::string label = column_label(line.label);
            const bool note_beside = note_beside_value(type, shown, line);
            if (!line.note.empty() && !note_beside) label += " " + footnote(line.note);
            // The line's mark follows the value in the same cell.
            TableRow row{{label, line.value + line.mark}};
            // A line without limits or a note beside lets its value run into their column.
            if (!line.limits.empty()) row.cells.push_back(line.limits);
            // note_beside_value requires empty limits, so a row gets at most one of these two
            // extra cells and never more than three cells.
            if (note_beside) row.cells.push_back(line.note);
            rows.push_back(std::move(row));
        }
        // A section whose lines were all skipped prints no heading either.
        if (rows.empty()) continue;
        if (!section.heading.empty()) table.rows.push_back(TableRow{{section.heading}, true});
        table.rows.insert(table.rows.end(), rows.begin(), rows.end());
    }
    return results;
}

// Half-open range [from, to); the copy keeps the header and column shares, so each column repeats
// the header.
RuledTable rows_between(const RuledTable& table, std::size_t from, std::size_t to) {
    RuledTable part = table;
    part.rows.assign(table.rows.begin() + static_cast<std::ptrdiff_t>(from),
                     table.rows.begin() + static_cast<std::ptrdiff_t>(to));
    return part;
}

// Where to end the left column so that the taller of the two (each with the header) is as short
// as it can be; a section's heading never ends a column. Answers the split and that height.
std::pair<std::size_t, double> balanced_split(Typesetter& type, const RuledTable& table, double width) {
    // With a header, heights[0] is the header's height and row i's height is heights[i + 1], hence
    // the `first` offset.
    const std::vector<double> heights = row_heights(type, table, width);
    const double header = table.header.empty() ? 0 : heights.front();
    const std::size_t first = table.header.empty() ? 0 : 1;
    double total = 0;
    for (std::size_t i = first; i < heights.size(); ++i) total += heights[i];
    // A split equal to rows.size() means one column, at the whole table's height.
    std::size_t best = table.rows.size();
    double best_height = header + total;
    double left = 0;
    // Trying each split keeps `left` as the height of rows [0, split). With header 10 and four
    // rows of 5, split 2 gives 10 + max(10, 10) = 20, which beats 30.
    for (std::size_t split = 1; split < table.rows.size(); ++split) {
        left += heights[first + split - 1];
        // Skipped when the left column would end on a spanning heading. `left` is still
        // accumulated first so later splits stay correct.
        if (table.rows[split - 1].spanning) continue;
        const double taller = header + std::max(left, total - left);
        if (taller < best_height) {
            best_height = taller;
            best = split;
        }
    }
    return {best, best_height};
}

// Lays each note with its number at 6.5 points across the content width and returns the summed
// height. It draws only when `draw` is set, so a single routine serves both measuring and drawing.
double footnotes_height(Typesetter& type, const std::vector<std::string>& notes, bool draw, double x, double y) {
    double height = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        auto layout = type.layout(superscript(i + 1) + " " + notes[i], TextStyle{.size = 6.5}, kContentWidth);
        if (draw) type.draw(layout, x, y + height);
        height += Typesetter::height(layout);
    }
    return height;
}

}  // namespace

void draw_results(PageFlow& flow, const pr::Presentation& shown, const std::string& method, bool side_by_side) {
    Results results = results_of(flow.typesetter(), shown, method, flow.language());
    // With no rows, nothing is drawn, not even the trailing gap.
    if (results.table.rows.empty()) return;
    Typesetter& type = flow.typesetter();
    RuledTable& table = results.table;

    const double half = (kContentWidth - kColumnGap) / 2;
    if (side_by_side) table.column_shares = shares_by_content(type, table, half);
    // Without side_by_side, the split is rows.size(), so two_columns is false.
    const auto [split, two_tall] = side_by_side ? balanced_split(type, table, half)
                                                : std::pair<std::size_t, double>{table.rows.size(), 0};
    // Two columns are used only when a real split exists and the taller column fits within a
    // page's printable height.
    const bool two_columns = split < table.rows.size() && two_tall <= kPageHeight - kFooterHeight - kMarginTop;
    if (two_columns) {
        const RuledTable left = rows_between(table, 0, split);
        const RuledTable right = rows_between(table, split, table.rows.size());
        // Room is made for the taller column so both columns start at the same y.
        flow.make_room(two_tall);
        const double top = flow.y();
        draw_table(flow, left, kMarginLeft, half);
        // Moves the flow back up to the left column's top so the right column starts level with
        // it.
        flow.advance(top - flow.y());
        draw_table(flow, right, kMarginLeft + half + kColumnGap, half);
        // Leaves the flow below the taller of the two columns.
        flow.advance(top + two_tall - flow.y());
    } else {
        // Side-by-side shares were computed for a half width, so they are recomputed for the full
        // width.
        table.column_shares = shares_by_content(type, table, kContentWidth);
        draw_table(flow, table, kMarginLeft, kContentWidth);
    }
    if (!results.footnotes.empty()) {
        flow.advance(2);
        // The notes are measured without drawing so the room made for them covers the whole block
        // before they are drawn.
        const double notes = footnotes_height(type, results.footnotes, false, 0, 0);
        flow.make_room(notes);
        footnotes_height(type, results.footnotes, flow.drawing(), kMarginLeft, flow.y());
        flow.advance(notes);
    }
    flow.advance(kGap);
}

}  // namespace vexamor::pdf
