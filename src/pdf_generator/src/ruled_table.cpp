#include "ruled_table.hpp"

#include <algorithm>

namespace vexamor::pdf {

namespace {

constexpr double kPadX = 3;
constexpr double kRule = 0.4;

struct LaidRow {
    std::vector<Layout> cells;
    std::vector<double> lefts;  // each cell's left edge from the table's
    std::vector<double> widths;
    double height = 0;
    bool shaded = false;
};

LaidRow lay_row(Typesetter& typesetter, const RuledTable& table, const TableRow& source, bool header,
                double width) {
    LaidRow row;
    row.shaded = header || source.spanning;
    const std::size_t columns = table.column_shares.size();
    std::size_t column = 0;
    double left = 0;
    for (std::size_t i = 0; column < columns; ++i) {
        const bool last_cell = source.spanning || i + 1 >= std::max<std::size_t>(source.cells.size(), 1);
        const std::size_t span = last_cell ? columns - column
                                           : std::max<std::size_t>(i < source.spans.size() ? source.spans[i] : 1, 1);
        double cell_width = 0;
        for (std::size_t c = column; c < std::min(column + span, columns); ++c)
            cell_width += width * table.column_shares[c];
        const bool bold = header || source.spanning || (table.label_columns && column % 2 == 0);
        const std::string& text = i < source.cells.size() ? source.cells[i] : std::string();
        row.cells.push_back(typesetter.layout(
            text, TextStyle{.size = table.font_size, .bold = bold, .italic = source.italic},
            cell_width - 2 * kPadX));
        row.lefts.push_back(left);
        row.widths.push_back(cell_width);
        row.height = std::max(row.height, Typesetter::height(row.cells.back()) + 2 * table.padding_y);
        left += cell_width;
        column += span;
    }
    return row;
}

LaidRow lay_header(Typesetter& typesetter, const RuledTable& table, double width) {
    return lay_row(typesetter, table, TableRow{table.header}, true, width);
}

std::vector<LaidRow> lay_rows(Typesetter& typesetter, const RuledTable& table, double width) {
    std::vector<LaidRow> rows;
    rows.reserve(table.rows.size());
    for (const TableRow& row : table.rows) rows.push_back(lay_row(typesetter, table, row, false, width));
    return rows;
}

void draw_row(PageFlow& flow, const LaidRow& row, double x, double width, double padding_y) {
    if (flow.drawing()) {
        cairo_t* cr = flow.cr();
        const double top = flow.y();
        if (row.shaded) {
            cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
            cairo_rectangle(cr, x, top, width, row.height);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
        cairo_set_line_width(cr, kRule);
        cairo_rectangle(cr, x, top, width, row.height);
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

std::vector<double> natural_widths(Typesetter& typesetter, const RuledTable& table) {
    const std::size_t columns = table.column_shares.size();
    std::vector<double> natural(columns, 2 * kPadX + 1);
    const auto measure = [&](const TableRow& row, bool header) {
        if (row.spanning) return;
        for (std::size_t i = 0; i < row.cells.size() && i < columns; ++i) {
            const bool spans_rest = i + 1 == row.cells.size() && i + 1 < columns;
            const bool spans_more = i < row.spans.size() && row.spans[i] > 1;
            if (spans_rest || spans_more) break;
            const bool bold = header || (table.label_columns && i % 2 == 0);
            auto layout = typesetter.layout(row.cells[i], TextStyle{.size = table.font_size, .bold = bold,
                                                                    .italic = row.italic}, 1e6);
            natural[i] = std::max(natural[i], Typesetter::width(layout) + 2 * kPadX + 0.5);
        }
    };
    if (!table.header.empty()) measure(TableRow{table.header}, true);
    for (const TableRow& row : table.rows) measure(row, false);

    return natural;
}

}  // namespace

std::vector<double> shares_by_content(Typesetter& typesetter, const RuledTable& table, double width) {
    const std::vector<double> natural = natural_widths(typesetter, table);
    double total = 0;
    for (double w : natural) total += w;
    std::vector<double> widths = natural;
    if (total <= width) {
        for (double& w : widths) w += (width - total) * w / total;
    } else {
        // The largest cap that fits: every column wider than it is cut down to it.
        double low = 0, high = width;
        for (int step = 0; step < 40; ++step) {
            const double cap = (low + high) / 2;
            double sum = 0;
            for (double w : natural) sum += std::min(w, cap);
            (sum <= width ? low : high) = cap;
        }
        double sum = 0;
        for (double& w : widths) sum += (w = std::min(w, low));
        widths.back() += width - sum;
    }
    std::vector<double> shares;
    for (double w : widths) shares.push_back(w / width);
    return shares;
}

double natural_width(Typesetter& typesetter, const RuledTable& table) {
    double total = 0;
    for (double w : natural_widths(typesetter, table)) total += w;
    return total;
}

double table_height(Typesetter& typesetter, const RuledTable& table, double width) {
    double height = 0;
    if (!table.header.empty())
        height += lay_header(typesetter, table, width).height;
    for (const LaidRow& row : lay_rows(typesetter, table, width)) height += row.height;
    return height;
}

void draw_table(PageFlow& flow, const RuledTable& table, double x, double width) {
    const std::vector<LaidRow> rows = lay_rows(flow.typesetter(), table, width);
    const bool has_header = !table.header.empty();
    const LaidRow header = has_header ? lay_header(flow.typesetter(), table, width) : LaidRow{};
    // The header never stands alone at the foot of a page.
    const double first_row = rows.empty() ? 0 : rows.front().height;
    flow.make_room(header.height + first_row);
    if (has_header) draw_row(flow, header, x, width, table.padding_y);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A section's heading keeps its first line with it.
        const double keep = rows[i].height +
                            (table.rows[i].spanning && i + 1 < rows.size() ? rows[i + 1].height : 0);
        if (!flow.fits(keep)) {
            flow.new_page();
            if (has_header) draw_row(flow, header, x, width, table.padding_y);
        }
        draw_row(flow, rows[i], x, width, table.padding_y);
    }
}

}  // namespace vexamor::pdf
