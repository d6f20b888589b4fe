#pragma once
// A ruled table that flows over pages: a row is never split, and a table continued on a new page
// repeats its header first.

#include <string>
#include <vector>

#include "page_flow.hpp"

namespace vexamor::pdf {

struct TableRow {
    std::vector<std::string> cells;
    bool spanning = false;  // one bold cell across all columns (a section's heading)
    // How many columns each cell takes (empty: one each); the last cell takes what is left.
    std::vector<std::size_t> spans;
    bool italic = false;
};

struct RuledTable {
    std::vector<std::string> header;  // empty: no header row
    std::vector<double> column_shares;  // of the table's width, summing to 1
    std::vector<TableRow> rows;
    double font_size = 7;
    double padding_y = 1.3;
    bool label_columns = false;  // columns 0, 2, … hold labels, set in bold
};

// Column shares for `table` at `width` sized to what the columns hold: each as wide as its widest
// one-column cell (header included) with the room left shared out, or, when that is too wide, the
// widest columns narrowed alike until it fits (their text wraps).
std::vector<double> shares_by_content(Typesetter& typesetter, const RuledTable& table, double width);

// The width the table takes with no cell wrapped.
double natural_width(Typesetter& typesetter, const RuledTable& table);

// Each row's height at `width`, the header's first when there is one.
std::vector<double> row_heights(Typesetter& typesetter, const RuledTable& table, double width);

// Height of the whole table at `width`, as drawn when it fits where it starts.
double table_height(Typesetter& typesetter, const RuledTable& table, double width);

// Draws the table at the flow's position from `x`, `width` wide, turning pages as needed.
void draw_table(PageFlow& flow, const RuledTable& table, double x, double width);

}  // namespace vexamor::pdf
