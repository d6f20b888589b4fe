// One drawing routine for every chart, whatever the surface: the report's PDF page, the page's
// SVG, a PNG. Vectors only; texts laid out by Pango, so any unit (µg/L, CuSO₄) draws as typed.

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "chart_layout.hpp"

namespace vexamor::presentation {

namespace {

using namespace chart_layout;

// Unpacks a 0xRRGGBB integer into Cairo's 0–1 channels; 0x6c757d gives 108/255, 117/255, 125/255.
void set_colour(cairo_t* cr, std::uint32_t rgb, double alpha = 1.0) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                          (rgb & 0xff) / 255.0, alpha);
}

void stroke_line(cairo_t* cr, double x1, double y1, double x2, double y2) {
    // Frame positions are NaN where a logarithmic axis cannot place a value, so a segment with any
    // such end is skipped rather than handed to Cairo.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

void dashed(cairo_t* cr, double on, double off) {
    const double pattern[] = {on, off};
    cairo_set_dash(cr, pattern, 2, 0);
}

void circle(cairo_t* cr, double x, double y, double r, std::uint32_t fill) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // A new sub-path keeps the arc from being joined by a line to whatever current point the path
    // had.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    set_colour(cr, fill);
    // Filling with preserve keeps the outline for the white stroke that follows, which sets
    // overlapping markers apart.
    cairo_fill_preserve(cr);
    set_colour(cr, 0xffffff);
    cairo_set_line_width(cr, r * 0.35);
    cairo_stroke(cr);
}

// Like circle but a rhombus of half-diagonal r, the shape used for effect levels in the plot and
// in the legend.
void diamond(cairo_t* cr, double x, double y, double r, std::uint32_t fill) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    cairo_move_to(cr, x, y - r);
    cairo_line_to(cr, x + r, y);
    cairo_line_to(cr, x, y + r);
    cairo_line_to(cr, x - r, y);
    cairo_close_path(cr);
    set_colour(cr, fill);
    cairo_fill_preserve(cr);
    set_colour(cr, 0xffffff);
    cairo_set_line_width(cr, r * 0.25);
    cairo_stroke(cr);
}

// A vertical 95 % interval with end caps.
void whisker(cairo_t* cr, const Frame& frame, double x, double lower, double upper, std::uint32_t rgb) {
    // frame.y maps larger values upward, so the upper limit lies above the lower one; a cap is
    // drawn at each end.
    const double y1 = frame.y(lower), y2 = frame.y(upper);
    if (!std::isfinite(x) || !std::isfinite(y1) || !std::isfinite(y2)) return;
    const double cap = frame.font * 0.35;
    set_colour(cr, rgb);
    cairo_set_line_width(cr, std::max(1.0, frame.font * 0.1));
    stroke_line(cr, x, y1, x, y2);
    stroke_line(cr, x - cap, y1, x + cap, y1);
    stroke_line(cr, x - cap, y2, x + cap, y2);
}

// Clips to the plot rectangle grown by `bleed` on every side.
void clip_to_plot(cairo_t* cr, const Frame& frame, double bleed) {
    cairo_rectangle(cr, frame.left - bleed, frame.top - bleed, frame.right - frame.left + 2 * bleed,
                    frame.bottom - frame.top + 2 * bleed);
    cairo_clip(cr);
}

void draw_grid(cairo_t* cr, const Frame& frame, const ChartModel& chart) {
    set_colour(cr, 0xe3e3e3);
    cairo_set_line_width(cr, 0.6);
    for (const Tick& tick : chart.x.ticks) stroke_line(cr, frame.x(tick.at), frame.top, frame.x(tick.at), frame.bottom);
    for (const Tick& tick : chart.y.ticks) stroke_line(cr, frame.left, frame.y(tick.at), frame.right, frame.y(tick.at));
}

void draw_control(cairo_t* cr, const Frame& frame, const ControlMark& control) {
    // The control's limits become a faint band across the whole plot and its observed proportion a
    // dashed line; the dash is cleared afterwards so later strokes are solid.
    const double top = frame.y(control.upper), bottom = frame.y(control.lower);
    set_colour(cr, colour_of_control, 0.12);
    cairo_rectangle(cr, frame.left, top, frame.right - frame.left, bottom - top);
    cairo_fill(cr);
    set_colour(cr, colour_of_control);
    cairo_set_line_width(cr, std::max(1.0, frame.font * 0.12));
    dashed(cr, frame.font * 0.5, frame.font * 0.3);
    stroke_line(cr, frame.left, frame.y(control.proportion), frame.right, frame.y(control.proportion));
    cairo_set_dash(cr, nullptr, 0, 0);
}

void draw_path(cairo_t* cr, const Frame& frame, const Series& series, double width) {
    // `open` tracks whether a sub-path is in progress: a point that cannot be placed breaks the
    // path, so the parts on either side are not joined across the gap.
    bool open = false;
    for (const ChartPoint& point : series.points) {
        const double x = frame.x(point.x), y = frame.y(point.y);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            open = false;
            continue;
        }
        if (open) cairo_line_to(cr, x, y);
        else cairo_move_to(cr, x, y);
        open = true;
    }
    set_colour(cr, series.colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void draw_series(cairo_t* cr, const Frame& frame, const Series& series) {
    // Plain and dashed lines stop after their path; markers draw no path; line_markers draws a
    // thinner path and then, like markers, whiskers followed by circles so each dot sits over its
    // interval.
    const double width = std::max(1.2, frame.font * 0.2);
    if (series.style == SeriesStyle::line) draw_path(cr, frame, series, width);
    if (series.style == SeriesStyle::dashed_line) {
        dashed(cr, frame.font * 0.6, frame.font * 0.4);
        draw_path(cr, frame, series, width);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    if (series.style == SeriesStyle::line_markers) draw_path(cr, frame, series, width * 0.7);
    if (series.style == SeriesStyle::line) return;
    if (series.style == SeriesStyle::dashed_line) return;
    for (const ChartPoint& point : series.points)
        if (point.lower && point.upper) whisker(cr, frame, frame.x(point.x), *point.lower, *point.upper, series.colour);
    for (const ChartPoint& point : series.points)
        circle(cr, frame.x(point.x), frame.y(point.y), frame.font * 0.38, series.colour);
}

// The end of a limits bar: a cross tick, or an arrow head pointing out (-1 left, 1 right) where
// the limit lies beyond the axis.
void bar_end(cairo_t* cr, double x, double y, double cap, int beyond) {
    // Example: beyond = -1 strokes from (x + cap, y - cap) to (x, y) to (x + cap, y + cap), a head
    // whose tip points left.
    if (beyond == 0) {
        stroke_line(cr, x, y - cap, x, y + cap);
        return;
    }
    stroke_line(cr, x - beyond * cap, y - cap, x, y);
    stroke_line(cr, x, y, x - beyond * cap, y + cap);
}

// A level: its limits as a horizontal bar on its height, an open end where a limit lies beyond
// the axis, a dashed drop to the concentration axis and a diamond at the value.
void draw_level(cairo_t* cr, const Frame& frame, const ChartLevel& level) {
    const double y = frame.y(level.height);
    const double x = frame.x(level.value);
    const double cap = frame.font * 0.4;
    set_colour(cr, level.colour);
    if (level.lower && level.upper) {
        const double left = frame.x(*level.lower), right = frame.x(*level.upper);
        // The bar is clamped to the plot; each end keeps its true position only when inside,
        // otherwise it is drawn at the frame edge as an arrow head.
        const double shown_left = std::max(frame.left, left), shown_right = std::min(frame.right, right);
        cairo_set_line_width(cr, std::max(1.5, frame.font * 0.22));
        stroke_line(cr, shown_left, y, shown_right, y);
        cairo_set_line_width(cr, std::max(1.2, frame.font * 0.15));
        bar_end(cr, left >= frame.left ? left : frame.left, y, cap, left >= frame.left ? 0 : -1);
        bar_end(cr, right <= frame.right ? right : frame.right, y, cap, right <= frame.right ? 0 : 1);
    }
    cairo_set_line_width(cr, std::max(0.8, frame.font * 0.1));
    dashed(cr, frame.font * 0.35, frame.font * 0.3);
    stroke_line(cr, x, y, x, frame.bottom);
    cairo_set_dash(cr, nullptr, 0, 0);
    // The diamond is drawn last so it covers the bar and the drop.
    diamond(cr, x, y, frame.font * 0.55, level.colour);
}

void draw_axes(cairo_t* cr, const Frame& frame, const ChartModel& chart) {
    const double tick = frame.font * 0.35;
    set_colour(cr, 0x333333);
    cairo_set_line_width(cr, 1.0);
    stroke_line(cr, frame.left, frame.top, frame.left, frame.bottom);
    stroke_line(cr, frame.left, frame.bottom, frame.right, frame.bottom);
    for (const Tick& t : chart.x.ticks) {
        const double x = frame.x(t.at);
        // show_text sets its own source colour, so the axis colour is set again before each tick
        // mark.
        set_colour(cr, 0x333333);
        stroke_line(cr, x, frame.bottom, x, frame.bottom + tick);
        show_text(cr, t.label, frame.font, false, 0x444444, x, frame.bottom + tick * 1.5, Anchor::top_centre);
    }
    for (const Tick& t : chart.y.ticks) {
        const double y = frame.y(t.at);
        set_colour(cr, 0x333333);
        stroke_line(cr, frame.left - tick, y, frame.left, y);
        show_text(cr, t.label, frame.font, false, 0x444444, frame.left - tick * 1.8, y, Anchor::right_middle);
    }
    const double title = frame.font * 1.1;
    show_text(cr, chart.x.title, title, true, 0x222222, (frame.left + frame.right) / 2,
              frame.x_title_top, Anchor::top_centre);
    cairo_save(cr);
    // The y title is drawn in a frame turned a quarter anticlockwise about the middle of the
    // plot's height, so it reads bottom to top; it wraps at y_title_wrap, which stays -1 unless
    // the layout needed a second line.
    cairo_translate(cr, frame.y_title_left, (frame.top + frame.bottom) / 2);
    cairo_rotate(cr, -M_PI / 2);
    show_text(cr, chart.y.title, frame.y_title_size, true, 0x222222, 0, 0, Anchor::top_centre, frame.y_title_wrap);
    cairo_restore(cr);
}

void draw_swatch(cairo_t* cr, const LegendEntry& entry, double x, double y, double size) {
    // The swatch is 2.2 font sizes wide, within the 2.8 the legend leaves before each entry's
    // text.
    const double w = size * 2.2;
    set_colour(cr, entry.colour);
    cairo_set_line_width(cr, std::max(1.2, size * 0.2));
    if (entry.style == SeriesStyle::dashed_line) dashed(cr, size * 0.45, size * 0.3);
    if (entry.style != SeriesStyle::markers) stroke_line(cr, x, y, x + w, y);
    cairo_set_dash(cr, nullptr, 0, 0);
    // Level entries get the diamond the plot uses for levels; markers and line_markers entries get
    // a circle.
    if (entry.key == "level") diamond(cr, x + w / 2, y, size * 0.55, entry.colour);
    else if (entry.style == SeriesStyle::markers || entry.style == SeriesStyle::line_markers)
        circle(cr, x + w / 2, y, size * 0.38, entry.colour);
}

void draw_legend(cairo_t* cr, const Frame& frame, const ChartModel& chart) {
    for (const LegendPlace& place : frame.legend) {
        const LegendEntry& entry = chart.legend[place.entry];
        // The swatch sits on the middle of the entry's first line, so a wrapped entry keeps it
        // beside that line.
        draw_swatch(cr, entry, place.x, place.y + place.first_line_middle, frame.font);
        show_text(cr, entry.text, frame.font, false, 0x222222, place.x + frame.font * 2.8, place.y,
                  Anchor::top_left, place.text_width);
    }
}

}  // namespace

void draw_chart(cairo_t* cr, const ChartModel& chart, double width, double height) {
    // A null context or a width or height that is not positive, NaN included, draws nothing.
    if (!cr || !(width > 0) || !(height > 0)) return;
    // Everything up to the final restore, clips included, is undone for the caller.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    set_colour(cr, 0xffffff);
    cairo_paint(cr);
    // The white paint is clipped to the chart rectangle; the layout then fixes every position the
    // steps below use.
    const Frame frame = lay_out(cr, chart, width, height);
    draw_grid(cr, frame, chart);

    cairo_save(cr);
    // Curves are clipped exactly to the plot, so extrapolated parts end at the frame.
    clip_to_plot(cr, frame, 0);
    if (chart.control) draw_control(cr, frame, *chart.control);
    for (const Series& series : chart.series)
        if (series.style == SeriesStyle::line || series.style == SeriesStyle::dashed_line)
            draw_series(cr, frame, series);
    cairo_restore(cr);

    cairo_save(cr);
    // Levels and markers get a bleed of 0.6 font sizes so diamonds and dots centred on an edge are
    // not cut in half.
    clip_to_plot(cr, frame, frame.font * 0.6);
    for (const ChartLevel& level : chart.levels) draw_level(cr, frame, level);
    for (const Series& series : chart.series)
        if (series.style == SeriesStyle::markers || series.style == SeriesStyle::line_markers)
            draw_series(cr, frame, series);
    cairo_restore(cr);

    draw_axes(cr, frame, chart);
    draw_legend(cr, frame, chart);
    // With neither series nor levels, the chart's note is centred in the empty plot.
    if (chart.series.empty() && chart.levels.empty())
        show_text(cr, chart.note, frame.font * 1.1, false, 0x666666,
                  (frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2, Anchor::centre);
    cairo_restore(cr);
}

}  // namespace vexamor::presentation
