/*
 * Places a chart's parts in a width × height rectangle and draws its texts, measuring each with
 * the same unhinted Pango layout that later shows it. lay_out picks a font size from the width,
 * then works upward from the bottom: legend rows, x title, x labels, then the plot. A vertical
 * title too long for the plot is shrunk, then wrapped, and the placement run again. Frame::x and
 * Frame::y map values through axis_position, which gives NaN for what an axis cannot hold.
 */
#include "chart_layout.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vexamor::presentation::chart_layout {

namespace {

constexpr const char* font_family = "Liberation Sans";

struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutDeleter>;

// Unhinted metrics: the same text takes the same room on a PDF page, in an SVG and in a PNG.
Layout make_layout(cairo_t* cr, const std::string& text, double size, bool bold, double wrap_width) {
    Layout layout(pango_cairo_create_layout(cr));
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    PangoContext* context = pango_layout_get_context(layout.get());
    pango_cairo_context_set_font_options(context, options);
    // Unrounded glyph positions go with the unhinted metrics; the layout is told its context
    // changed so it picks up both.
    pango_context_set_round_glyph_positions(context, FALSE);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout.get());
    PangoFontDescription* description = pango_font_description_from_string(font_family);
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout.get(), description);
    pango_font_description_free(description);
    // Only a positive width wraps, breaking at words and inside a word longer than the width.
    if (wrap_width > 0) {
        pango_layout_set_width(layout.get(), static_cast<int>(wrap_width * PANGO_SCALE));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
    return layout;
}

Extent extent_of(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // Logical extents include line spacing; Pango units are divided by PANGO_SCALE. The first
    // line's height lets a legend swatch line up with it.
    Extent extent{static_cast<double>(logical.width) / PANGO_SCALE,
                  static_cast<double>(logical.height) / PANGO_SCALE, 0};
    PangoLayoutLine* first = pango_layout_get_line_readonly(layout, 0);
    if (first) {
        PangoRectangle line;
        pango_layout_line_get_extents(first, nullptr, &line);
        extent.first_line_height = static_cast<double>(line.height) / PANGO_SCALE;
    }
    return extent;
}

double axis_position(const Axis& axis, double value, double start, double end) {
    if (axis.logarithmic) {
        // Example: from 0.1 and to 100 place value 1 at t = (0 + 1) / (2 + 1) = 1/3 of the way
        // from start to end; a non-positive value or axis end, or an empty range, gives NaN.
        if (!(value > 0) || !(axis.from > 0) || !(axis.to > axis.from)) return std::nan("");
        const double t = (std::log10(value) - std::log10(axis.from)) /
                         (std::log10(axis.to) - std::log10(axis.from));
        return start + t * (end - start);
    }
    if (!std::isfinite(value) || !(axis.to > axis.from)) return std::nan("");
    return start + (value - axis.from) / (axis.to - axis.from) * (end - start);
}

// The legend's entries in rows under the plot, as many to a row as fit; an entry wider than the
// row wraps inside it.
std::vector<LegendPlace> place_legend(cairo_t* cr, const ChartModel& chart, double font, double left,
                                      double row_width, double& height) {
    std::vector<LegendPlace> places;
    const double swatch = font * 2.8;
    const double gap = font * 1.6;
    const double line_gap = font * 0.35;
    double x = 0, y = 0, row_height = 0;
    for (std::size_t i = 0; i < chart.legend.size(); ++i) {
        Extent text = measure(cr, chart.legend[i].text, font, false);
        double wrap = -1;
        // An entry too wide for a whole row is measured again, wrapped at the room left after its
        // swatch, and keeps that wrap width for drawing.
        if (swatch + text.width > row_width) {
            wrap = row_width - swatch;
            text = measure(cr, chart.legend[i].text, font, false, wrap);
        }
        const double entry_width = swatch + text.width;
        // A new row starts only after at least one entry. Example: row 300, font 10 (swatch 28,
        // gap 16): entries of 128 sit at 0 and 144; a third would end at 416 and starts a row.
        if (x > 0 && x + entry_width > row_width) {
            x = 0;
            y += row_height + line_gap;
            row_height = 0;
        }
        // y is relative to the legend's top; lay_out adds that top afterwards.
        places.push_back({i, left + x, y, text.first_line_height / 2, wrap});
        x += entry_width + gap;
        row_height = std::max(row_height, text.height);
    }
    height = places.empty() ? 0 : y + row_height;
    return places;
}

}  // namespace

double Frame::x(double value) const { return axis_position(x_axis, value, left, right); }
double Frame::y(double value) const { return axis_position(y_axis, value, bottom, top); }

Extent measure(cairo_t* cr, const std::string& text, double size, bool bold, double wrap_width) {
    return extent_of(make_layout(cr, text, size, bold, wrap_width).get());
}

void show_text(cairo_t* cr, const std::string& text, double size, bool bold, std::uint32_t rgb,
               double x, double y, Anchor anchor, double wrap_width) {
    if (text.empty() || !std::isfinite(x) || !std::isfinite(y)) return;
    Layout layout = make_layout(cr, text, size, bold, wrap_width);
    const Extent extent = extent_of(layout.get());
    double left = x, top = y;
    // A wrapped, top-centred text is aligned centre within its wrap width, so it is shifted by
    // half that width rather than half its widest line.
    const bool centred_lines = anchor == Anchor::top_centre && wrap_width > 0;
    if (centred_lines) pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
    switch (anchor) {
    case Anchor::top_left: break;
    case Anchor::top_centre: left -= centred_lines ? wrap_width / 2 : extent.width / 2; break;
    case Anchor::right_middle: left -= extent.width; top -= extent.height / 2; break;
    case Anchor::centre: left -= extent.width / 2; top -= extent.height / 2; break;
    }
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                         (rgb & 0xff) / 255.0);
    cairo_move_to(cr, left, top);
    // The layout is updated to the current transform, which matters for the rotated y title.
    pango_cairo_update_layout(cr, layout.get());
    pango_cairo_show_layout(cr, layout.get());
    // Clears the current point left by cairo_move_to, so the next drawing does not start from the
    // text's origin.
    cairo_new_path(cr);
}

Frame lay_out(cairo_t* cr, const ChartModel& chart, double width, double height) {
    Frame frame;
    frame.x_axis = chart.x;
    frame.y_axis = chart.y;
    // Readable at the report's size (about 480 pt wide: 10.7 pt) and on the screen alike.
    frame.font = std::clamp(width / 45.0, 9.0, 13.0);
    const double font = frame.font;
    const double pad = font * 0.8;
    const double tick = font * 0.35;
    const double title = font * 1.1;

    double widest_y_label = 0;
    for (const Tick& t : chart.y.ticks) widest_y_label = std::max(widest_y_label, measure(cr, t.label, font, false).width);
    const double x_label_height = measure(cr, "0", font, false).height;
    const double title_height = measure(cr, "Kg", title, true).height;
    double last_x_label = 0;
    if (!chart.x.ticks.empty()) last_x_label = measure(cr, chart.x.ticks.back().label, font, false).width;

    frame.y_title_left = pad;
    frame.top = pad + font * 0.5;
    // The right margin leaves room for half the last x tick label, since labels are centred on
    // their ticks.
    frame.right = width - pad - std::max(font * 0.5, last_x_label / 2);
    frame.y_title_size = title;
    // The left edge clears the y title's thickness, a gap and the widest y label; the legend gets
    // the row to the right of that edge, and the x title and labels sit above it.
    const auto place_below_plot = [&](double y_title_height) {
        frame.left = pad + y_title_height + font * 0.6 + widest_y_label + tick * 1.8;
        double legend_height = 0;
        frame.legend = place_legend(cr, chart, font, frame.left, width - frame.left - pad, legend_height);
        const double legend_top = height - pad - legend_height;
        frame.x_title_top = legend_top - (legend_height > 0 ? font * 0.9 : 0) - title_height;
        frame.bottom = frame.x_title_top - font * 0.4 - x_label_height - tick * 1.5;
        for (LegendPlace& place : frame.legend) place.y += legend_top;
        // A rectangle too small for its legend still keeps a plot, the legend running off the bottom.
        const double least_plot = height * 0.35;
        // Example: height 300 keeps at least 105 for the plot, pushing the x title and legend down
        // by the shortfall.
        if (frame.bottom - frame.top < least_plot) {
            const double shift = least_plot - (frame.bottom - frame.top);
            frame.bottom += shift;
            frame.x_title_top += shift;
            for (LegendPlace& place : frame.legend) place.y += shift;
        }
    };
    place_below_plot(title_height);
    // A vertical title longer than the plot is set a little smaller, and wrapped onto a second
    // line beside the first when that is not enough; the plot moves right to make room.
    const double plot_height = frame.bottom - frame.top;
    const double y_title_width = measure(cr, chart.y.title, title, true).width;
    if (y_title_width > plot_height && plot_height > 0) {
        // Example: font 10, title 11, plot 200 and title width 300 give 11 × 200 / 300 = 7.33,
        // raised to the floor of 9.
        frame.y_title_size = std::max(font * 0.9, title * plot_height / y_title_width);
        if (measure(cr, chart.y.title, frame.y_title_size, true).width > plot_height) {
            const double wrapped = measure(cr, chart.y.title, frame.y_title_size, true, plot_height).height;
            // The wrapped title's height is its thickness on its side, so the plot moves right by
            // it; the narrower legend row can change the plot's height, so the wrap width is read
            // after this pass.
            place_below_plot(wrapped);
            frame.y_title_wrap = frame.bottom - frame.top;
        }
    }
    return frame;
}

}  // namespace vexamor::presentation::chart_layout
