#pragma once
// The dose–response chart as one model built from a record and drawn by one cairo routine: on
// the report's PDF page as vectors and on an SVG or PNG surface for the page. The same model
// carries the time–response charts of a test observed at several times.

#include <cairo.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/presentation/form.hpp"

namespace vexamor::presentation {

struct Tick {
    double at = 0;
    std::string label;
};

struct Axis {
    std::string title;
    double from = 0;
    double to = 1;
    bool logarithmic = false;
    std::vector<Tick> ticks;
};

// A plotted value with its 95 % interval along the vertical axis where it has one: an observed
// proportion with its binomial limits, or an LC50 with its limits at one observation time.
struct ChartPoint {
    double x = 0;
    double y = 0;
    std::optional<double> lower;
    std::optional<double> upper;
};

enum class SeriesStyle {
    markers,        // points with their intervals
    line,           // a smooth curve (the fitted model)
    dashed_line,    // the same curve where it is extrapolated, or a reference level
    line_markers,   // points joined in order (a value followed over time)
};

struct Series {
    std::string key;   // "observed", "curve", "lc50", "concentration"
    std::string label; // the legend's text; empty keeps the series out of the legend
    SeriesStyle style = SeriesStyle::markers;
    std::uint32_t colour = 0x000000;  // 0xRRGGBB
    std::vector<ChartPoint> points;
};

// An effect level read off the fit: ECp with its 95 % limits where they exist, drawn as a
// marker at `height` (on the curve) with the limits as a horizontal bar.
struct ChartLevel {
    int p = 50;
    double value = 0;
    std::optional<double> lower;
    std::optional<double> upper;
    double height = 0.5;
    std::uint32_t colour = 0x000000;
    std::string label;
};

// The untreated control's observed proportion with its binomial limits, drawn as a band across
// the plot: a log axis has no place for concentration 0.
struct ControlMark {
    double proportion = 0;
    double lower = 0;
    double upper = 0;
    std::string label;
};

struct LegendEntry {
    std::string key;  // "observed", "curve", "level", "control", "concentration"
    std::string text;
    SeriesStyle style = SeriesStyle::markers;
    std::uint32_t colour = 0x000000;
};

struct ChartModel {
    Axis x;
    Axis y;
    std::vector<Series> series;
    std::vector<ChartLevel> levels;
    std::optional<ControlMark> control;
    std::vector<LegendEntry> legend;
    std::string note;  // said in the plot when there is nothing to draw
};

// One tested group as counted: what an observed proportion and its binomial limits come from.
struct CountedGroup {
    double concentration = 0;
    std::uint64_t exposed = 0;
    std::uint64_t affected = 0;
};

// The groups an analysis was given (its "data" argument: {"concentrations", "total_organisms",
// "dead_organisms"}, or the three lists as an array), pooled by concentration, lowest first.
// Anything unreadable gives no groups.
std::vector<CountedGroup> counted_groups(const nlohmann::ordered_json& data);

// The chart of `record`, which `command` answered, with the groups it was computed from (the
// observed proportions and their binomial limits). Without them only a Spearman–Kärber record
// shows its groups (without limits): a line's transformed points are not what was observed.
ChartModel dose_response_chart(const Form& form, std::string_view command,
                               const nlohmann::ordered_json& record,
                               Language language = Language::croatian);
ChartModel dose_response_chart(const Form& form, std::string_view command,
                               const nlohmann::ordered_json& record,
                               const std::vector<CountedGroup>& groups,
                               Language language = Language::croatian);

// One observation time of an observations answer, with its pooled groups where they are known.
struct TimedRecord {
    double time = 0;
    const nlohmann::ordered_json* record = nullptr;  // null: the time could not be analysed
    std::vector<CountedGroup> groups;
};

// For a test observed at several times: (a) the LC50/EC50 with its limits against time and
// (b) the proportion affected at each concentration against time, one series per concentration.
std::vector<ChartModel> time_response_charts(const Form& form, std::string_view command,
                                             const std::vector<TimedRecord>& times,
                                             Language language = Language::croatian);
// The same from the observations answer {"endpoint", "times": [{"time", "result"}, …]} alone.
std::vector<ChartModel> time_response_charts(const Form& form, std::string_view command,
                                             const nlohmann::ordered_json& answer,
                                             Language language = Language::croatian);

// Draws the chart into the rectangle (0, 0)–(width, height) of `cr`'s user space.
void draw_chart(cairo_t* cr, const ChartModel& chart, double width, double height);

// An SVG document of width × height px; empty when cairo fails.
std::string chart_svg(const ChartModel& chart, double width, double height);
// A PNG file of width × height pixels on white; empty when cairo fails.
std::vector<unsigned char> chart_png(const ChartModel& chart, int width, int height);

nlohmann::ordered_json to_json(const ChartModel& chart);

}  // namespace vexamor::presentation
