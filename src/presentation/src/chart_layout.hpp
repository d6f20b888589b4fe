#pragma once
// Where a chart's parts go in a width × height rectangle: the plot, its two scales, the axis
// titles and the legend's rows, measured with the same Pango layouts that draw the texts.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vexamor/presentation/chart.hpp"

namespace vexamor::presentation::chart_layout {

inline constexpr std::uint32_t colour_of_control = 0x6c757d;

enum class Anchor { top_left, top_centre, right_middle, centre };

struct LegendPlace {
    std::size_t entry = 0;
    double x = 0;
    double y = 0;                  // top of the entry's text
    double first_line_middle = 0;  // from y to the middle of its first line, for the swatch
    double text_width = -1;        // wrap width; -1 leaves the text on one line
};

struct Frame {
    double font = 10;  // the tick and legend text size; titles are a little larger
    double left = 0, right = 0, top = 0, bottom = 0;
    double x_title_top = 0;
    double y_title_left = 0;
    // The vertical title's size and the plot's height it wraps at, so that it never runs past the plot.
    double y_title_size = 0;
    double y_title_wrap = -1;
    std::vector<LegendPlace> legend;
    Axis x_axis;
    Axis y_axis;

    // Positions in the rectangle of a value on each axis; NaN where a log axis cannot place it.
    double x(double value) const;
    double y(double value) const;
};

Frame lay_out(cairo_t* cr, const ChartModel& chart, double width, double height);

// Draws `text` in Liberation Sans at `size` user units, placed by `anchor` at (x, y); wraps at
// `wrap_width` when it is positive.
void show_text(cairo_t* cr, const std::string& text, double size, bool bold, std::uint32_t rgb,
               double x, double y, Anchor anchor, double wrap_width = -1);

// The logical width and height `text` takes.
struct Extent {
    double width = 0;
    double height = 0;
    double first_line_height = 0;
};
Extent measure(cairo_t* cr, const std::string& text, double size, bool bold, double wrap_width = -1);

}  // namespace vexamor::presentation::chart_layout
