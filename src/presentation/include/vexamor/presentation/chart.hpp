#pragma once
// The dose–response chart as one model built from a record and drawn by one cairo routine: on
// the report's PDF page as vectors and on an SVG or PNG surface for the page.

#include <cairo.h>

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

// An observed group: its proportion affected with its binomial 95 % interval.
struct ChartPoint {
    double concentration = 0;
    double proportion = 0;
    double lower = 0;
    double upper = 0;
};

// An effect level read off the fit: ECp with its 95 % limits where they exist.
struct ChartLevel {
    int p = 50;
    double value = 0;
    std::optional<double> lower;
    std::optional<double> upper;
    std::string label;
};

struct LegendEntry {
    std::string key;  // "observed", "curve", "level", "limits", "control"
    std::string text;
};

struct ChartModel {
    Axis x;
    Axis y;
    std::vector<ChartPoint> points;
    std::vector<std::pair<double, double>> curve;  // (concentration, proportion)
    std::vector<ChartLevel> levels;
    std::optional<double> control_proportion;
    std::vector<LegendEntry> legend;
};

ChartModel dose_response_chart(const Form& form, std::string_view command,
                               const nlohmann::ordered_json& record,
                               Language language = Language::croatian);

// Draws the chart into the rectangle (0, 0)–(width, height) of `cr`'s user space.
void draw_chart(cairo_t* cr, const ChartModel& chart, double width, double height);

std::string chart_svg(const ChartModel& chart, double width, double height);
std::vector<unsigned char> chart_png(const ChartModel& chart, int width, int height);

nlohmann::ordered_json to_json(const ChartModel& chart);

}  // namespace vexamor::presentation
