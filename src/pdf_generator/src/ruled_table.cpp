#include "ruled_table.hpp"

#include <algorithm>

namespace vexamor::pdf {

namespace {

constexpr double kPadX = 3;
constexpr double kPadY = 1.3;
constexpr double kRule = 0.4;

struct LaidRow {
    std::vector<Layout> cells;
    std::vector<double> lefts;  // each cell's left edge from the table's
    std::vector<double> widths;
    double height = 0;
    bool shaded = false;
};

LaidRow lay_row(Typesetter& typesetter, const RuledTable& table, const std::vector<std::string>& cells,
                bool header, bool spanning, double width) {
    LaidRow row;
    row.shaded = header || spanning;
    double left = 0;
    const std::size_t columns = spanning ? 1 : table.column_shares.size();
    for (std::size_t i = 0; i < columns; ++i) {
        const double cell_width = spanning ? width : width * table.column_shares[i];
        const bool bold = header || spanning || (table.label_columns && i % 2 == 0);
        const std::string& text = i < cells.size() ? cells[i] : std::string();
        row.cells.push_back(typesetter.layout(
            text, TextStyle{.size = table.font_size, .bold = bold}, cell_width - 2 * kPadX));
        row.lefts.push_back(left);
        row.widths.push_back(cell_width);
        row.height = std::max(row.height, Typesetter::height(row.cells.back()) + 2 * kPadY);
        left += cell_width;
    }
    return row;
}

std::vector<LaidRow> lay_rows(Typesetter& typesetter, const RuledTable& table, double width) {
    std::vector<LaidRow> rows;
    rows.reserve(table.rows.size());
    for (const TableRow& row : table.rows)
        rows.push_back(lay_row(typesetter, table, row.cells, false, row.spanning, width));
    return rows;
}

void draw_row(PageFlow& flow, const LaidRow& row, double x, double width) {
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
            flow.typesetter().draw(row.cells[i], x + row.lefts[i] + kPadX, top + kPadY);
    }
    flow.advance(row.height);
}

}  // namespace

double table_height(Typesetter& typesetter, const RuledTable& table, double width) {
    double height = 0;
    if (!table.header.empty())
        height += lay_row(typesetter, table, table.header, true, false, width).height;
    for (const LaidRow& row : lay_rows(typesetter, table, width)) height += row.height;
    return height;
}

void draw_table(PageFlow& flow, const RuledTable& table, double x, double width) {
    const std::vector<LaidRow> rows = lay_rows(flow.typesetter(), table, width);
    const bool has_header = !table.header.empty();
    const LaidRow header = has_header ? lay_row(flow.typesetter(), table, table.header, true, false, width)
                                      : LaidRow{};
    // The header never stands alone at the foot of a page.
    const double first_row = rows.empty() ? 0 : rows.front().height;
    flow.make_room(header.height + first_row);
    if (has_header) draw_row(flow, header, x, width);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A section's heading keeps its first line with it.
        const double keep = rows[i].height +
                            (table.rows[i].spanning && i + 1 < rows.size() ? rows[i + 1].height : 0);
        if (!flow.fits(keep)) {
            flow.new_page();
            if (has_header) draw_row(flow, header, x, width);
        }
        draw_row(flow, rows[i], x, width);
    }
}

}  // namespace vexamor::pdf
