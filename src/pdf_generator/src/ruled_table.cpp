/*
 * Lays out and draws RuledTables through a PageFlow, using a Typesetter for text and cairo for
 * shading and rules. `lay_row` turns each TableRow into cell layouts with left offsets, widths and
 * a height. `draw_row` paints a laid row and advances the flow. `column_widths` measures the
 * unwrapped and least widths of single-column cells, which `shares_by_content` converts to column
 * shares for a given width. `draw_table` lays out all rows once and keeps the header with the
 * first row. When a row does not fit, it turns the page and repeats the header. `row_heights` and
 * `table_height` use the same layout, so their measurements match what is drawn.
 */
#include "ruled_table.hpp"

#include <algorithm>

namespace vexamor::pdf {

namespace {

// Horizontal padding on each side of a cell; text is laid out at the cell width minus twice this.
constexpr double kPadX = 3;
// Line width of the border and column rules, in points.
constexpr double kRule = 0.4;

struct LaidRow {
    std::vector<Layout> cells;
    std::vector<double> lefts;  // each cell's left edge from the table's
    std::vector<double> widths;
    double height = 0;
    bool shaded = false;
};

// The loop runs until every column is covered, not until the cells run out; a column with no cell
// gets an empty layout.
LaidRow lay_row(Typesetter& typesetter, const RuledTable& table, const TableRow& source, bool header,
                double width) {
    LaidRow row;
    row.shaded = header || source.spanning;
    const std::size_t columns = table.column_shares.size();
    std::size_t column = 0;
    double left = 0;
    for (std::size_t i = 0; column < columns; ++i) {
        // A spanning row's cell, and the last given cell (the first when there are none), takes
        // every remaining column.
        const bool last_cell = source.spanning || i + 1 >= std::max<std::size_t>(source.cells.size(), 1);
        // With 3 columns, cells {"a","b"} and no spans, "a" takes column 0 and "b" columns 1–2. A
        // span of 0 counts as 1.
        const std::size_t span = last_cell ? columns - column
                                           : std::max<std::size_t>(i < source.spans.size() ? source.spans[i] : 1, 1);
        double cell_width = 0;
        // The min clamps a span that would run past the table's last column.
        for (std::size_t c = column; c < std::min(column + span, columns); ++c)
            cell_width += width * table.column_shares[c];
        // Header cells, headings, and with label_columns the cells starting on columns 0, 2, … are
        // set in bold.
        const bool bold = header || source.spanning || (table.label_columns && column % 2 == 0);
        const std::string& text = i < source.cells.size() ? source.cells[i] : std::string();
        row.cells.push_back(typesetter.layout(
            text, TextStyle{.size = table.font_size, .bold = bold, .italic = source.italic},
            cell_width - 2 * kPadX));
        row.lefts.push_back(left);
        row.widths.push_back(cell_width);
        // The row is as tall as its tallest cell plus padding above and below.
        row.height = std::max(row.height, Typesetter::height(row.cells.back()) + 2 * table.padding_y);
        left += cell_width;
        column += span;
    }
    return row;
}

// The header is laid out as a row with one cell per header text, bold and shaded.
LaidRow lay_header(Typesetter& typesetter, const RuledTable& table, double width) {
    return lay_row(typesetter, table, TableRow{table.header}, true, width);
}

std::vector<LaidRow> lay_rows(Typesetter& typesetter, const RuledTable& table, double width) {
    std::vector<LaidRow> rows;
    rows.reserve(table.rows.size());
    for (const TableRow& row : table.rows) rows.push_back(lay_row(typesetter, table, row, false, width));
    return rows;
}

// When the flow only measures, nothing is painted, but the flow still advances by the row's
// height.
void draw_row(PageFlow& flow, const LaidRow& row, double x, double width, double padding_y) {
    if (flow.drawing()) {
        cairo_t* cr = flow.cr();
        const double top = flow.y();
        // The shading is filled first so the rules and text paint over it.
        if (row.shaded) {
            cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
            cairo_rectangle(cr, x, top, width, row.height);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
        cairo_set_line_width(cr, kRule);
        cairo_rectangle(cr, x, top, width, row.height);
        // Rules start at the second cell because the first cell's left edge is the rectangle's
        // side.
        for (std::size_t i = 1; i < row.lefts.size(); ++i) {
            cairo_move_to(cr, x + row.lefts[i], top);
            cairo_line_to(cr, x + row.lefts[i], top + row.height);
        }
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (std::size_t i = 0; i < row.cells.size(); ++i)
            flow.typesetter().draw(row.cells[i], x + row.lefts[i] + kPadX, top + padding_y);
    }
    flow.advance(row.height);
}

// Each column's width with nothing wrapped, and the least it takes with its header wrapped at
// spaces (a header may take two lines; a value should not).
struct ColumnWidths {
    std::vector<double> full;
    std::vector<double> least;
};

// Each column starts at the padding plus one point, so even an empty column keeps some width.
ColumnWidths column_widths(Typesetter& typesetter, const RuledTable& table) {
    const std::size_t columns = table.column_shares.size();
    ColumnWidths widths{std::vector<double>(columns, 2 * kPadX + 1), std::vector<double>(columns, 2 * kPadX + 1)};
    // Laid out at 1e6 points so nothing wraps, with 0.5 points of slack added to the padding.
    const auto text_width = [&](const std::string& text, TextStyle style) {
        return Typesetter::width(typesetter.layout(text, style, 1e6)) + 2 * kPadX + 0.5;
    };
    const auto measure = [&](const TableRow& row, bool header) {
        // Spanning rows are never measured; their text wraps within whatever width the other
        // columns give.
        if (row.spanning) return;
        for (std::size_t i = 0; i < row.cells.size() && i < columns; ++i) {
            // Measuring stops at the first cell that takes more than one column, whether by being
            // the last cell short of the columns or by its span. That cell and any after it do not
            // widen single columns.
            const bool spans_rest = i + 1 == row.cells.size() && i + 1 < columns;
            const bool spans_more = i < row.spans.size() && row.spans[i] > 1;
            if (spans_rest || spans_more) break;
            const TextStyle style{.size = table.font_size,
                                  .bold = header || (table.label_columns && i % 2 == 0),
                                  .italic = row.italic};
            const double full = text_width(row.cells[i], style);
            widths.full[i] = std::max(widths.full[i], full);
            double least = full;
            // For a header the least width is its widest space-separated word, so "Lower limit"
            // needs only the wider of "Lower" and "limit".
            if (header) {
                least = 0;
                std::size_t from = 0;
                while (from <= row.cells[i].size()) {
                    const std::size_t space = std::min(row.cells[i].find(' ', from), row.cells[i].size());
                    least = std::max(least, text_width(row.cells[i].substr(from, space - from), style));
                    from = space + 1;
                }
            }
            widths.least[i] = std::max(widths.least[i], least);
        }
    };
    if (!table.header.empty()) measure(TableRow{table.header}, true);
    for (const TableRow& row : table.rows) measure(row, false);
    // Keeps full ≥ least in every column, which the shares computation relies on.
    for (std::size_t i = 0; i < columns; ++i) widths.full[i] = std::max(widths.full[i], widths.least[i]);
    return widths;
}

double sum_of(const std::vector<double>& values) {
    double sum = 0;
    for (double value : values) sum += value;
    return sum;
}

}  // namespace

// Starting from the unwrapped widths, the three branches below cover the cases where they fit,
// where only the headers need to wrap, and where even the least widths do not fit.
std::vector<double> shares_by_content(Typesetter& typesetter, const RuledTable& table, double width) {
    const ColumnWidths natural = column_widths(typesetter, table);
    const double full = sum_of(natural.full);
    const double least = sum_of(natural.least);
    std::vector<double> widths = natural.full;
    // Spare room is shared in proportion to the full widths: full widths 40 and 60 at width 200
    // become 80 and 120.
    if (full <= width) {
        for (double& w : widths) w += (width - full) * w / full;
    } else if (least <= width) {
        // The headers wrap, each column given back as much of its full width as there is room for.
        for (std::size_t i = 0; i < widths.size(); ++i)
            widths[i] = natural.least[i] + (width - least) * (natural.full[i] - natural.least[i]) / (full - least);
    } else {
        // The largest cap that fits: every column wider than it is cut down to it.
        double low = 0, high = width;
        // Forty halvings of [0, width] leave `low` as the largest cap, within a negligible margin,
        // at which the capped least widths still fit.
        for (int step = 0; step < 40; ++step) {
            const double cap = (low + high) / 2;
            double sum = 0;
            for (double w : natural.least) sum += std::min(w, cap);
            (sum <= width ? low : high) = cap;
        }
        for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = std::min(natural.least[i], low);
        // The remainder left by the bisection goes to the last column so the widths sum exactly to
        // `width`.
        widths.back() += width - sum_of(widths);
    }
    std::vector<double> shares;
    for (double w : widths) shares.push_back(w / width);
    return shares;
}

double natural_width(Typesetter& typesetter, const RuledTable& table) {
    return sum_of(column_widths(typesetter, table).full);
}

// Uses the same lay_row as draw_table, so these heights equal the drawn ones at the same width and
// shares.
std::vector<double> row_heights(Typesetter& typesetter, const RuledTable& table, double width) {
    std::vector<double> heights;
    if (!table.header.empty()) heights.push_back(lay_header(typesetter, table, width).height);
    for (const LaidRow& row : lay_rows(typesetter, table, width)) heights.push_back(row.height);
    return heights;
}

double table_height(Typesetter& typesetter, const RuledTable& table, double width) {
    double height = 0;
    if (!table.header.empty())
        height += lay_header(typesetter, table, width).height;
    for (const LaidRow& row : lay_rows(typesetter, table, width)) height += row.height;
    return height;
}

// Rows and header are laid out once, and the header's layout is reused on every page it is
// repeated on.
void draw_table(PageFlow& flow, const RuledTable& table, double x, double width) {
    const std::vector<LaidRow> rows = lay_rows(flow.typesetter(), table, width);
    const bool has_header = !table.header.empty();
    const LaidRow header = has_header ? lay_header(flow.typesetter(), table, width) : LaidRow{};
    // The header never stands alone at the foot of a page.
    const double first_row = rows.empty() ? 0 : rows.front().height;
    // Asks the flow for room for the header together with the first row before drawing either.
    flow.make_room(header.height + first_row);
    if (has_header) draw_row(flow, header, x, width, table.padding_y);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A section's heading keeps its first line with it.
        const double keep = rows[i].height +
                            (table.rows[i].spanning && i + 1 < rows.size() ? rows[i + 1].height : 0);
        if (!flow.fits(keep)) {
            flow.new_page();
            // On a new page the header is drawn again before the row that did not fit.
            if (has_header) draw_row(flow, header, x, width, table.padding_y);
        }
        draw_row(flow, rows[i], x, width, table.padding_y);
    }
}

}  // namespace vexamor::pdf
