// The dose–response chart of one record: observed proportions affected with their exact binomial
// limits against log concentration, the fitted curve on the same scale, the effect levels with
// their limits on the curve, and the control.

#include <algorithm>
#include <cmath>
#include <map>

#include <boost/math/distributions/normal.hpp>

#include "chart_parts.hpp"
#include "vexamor/presentation/numbers.hpp"

namespace vexamor::presentation {

namespace {

using namespace chart_parts;

// How far the concentration axis may reach beyond the tested range to show an estimate or its
// limits: one decade. A limit further out is drawn to the frame with an open end.
constexpr double reach_beyond_tested = 10.0;
constexpr int curve_steps = 160;

enum class Family { probit, logit, weibull, none };

struct MethodShape {
    Family family = Family::none;
    bool likelihood = false;
};

MethodShape shape_of(std::string_view command) {
    const bool ml = command.ends_with("_ml");
    if (command == "calculate_lc50" || command == "calculate_probit_ml")
        return {Family::probit, ml};
    if (command == "calculate_logit" || command == "calculate_logit_ml")
        return {Family::logit, ml};
    if (command == "calculate_weibull" || command == "calculate_weibull_ml")
        return {Family::weibull, ml};
    return {};
}

// The proportion (after the control correction) at a value on the line's own scale: the
// least-squares scales, which the likelihood records draw their line on as well.
double proportion_on_line(Family family, double value) {
    switch (family) {
    case Family::probit: return boost::math::cdf(boost::math::normal(), value - 5.0);
    case Family::logit: return 1.0 / (1.0 + std::exp(-value));
    case Family::weibull: return std::exp(-std::exp(-value));
    case Family::none: break;
    }
    return std::nan("");
}

// The response of the untreated organisms the method corrects for: the likelihood fit's own
// estimate, else the control's observed mortality (Abbott's correction in the other methods).
double background_of(const Json& record, const MethodShape& shape) {
    if (shape.likelihood) return number(record, "natural_mortality").value_or(0.0);
    const auto control = record.find("control");
    if (control == record.end() || !control->is_object()) return 0.0;
    return number(*control, "mortality").value_or(0.0);
}

// Observed proportions from the record alone, without counts and so without limits: only the
// Spearman–Kärber records keep the groups' observed proportions. A line's points cannot be turned
// back into them (a group with none or all affected was moved to 1/(2n) before the transform),
// and a chart must not show a proportion nobody observed.
std::vector<ChartPoint> points_from_record(const Json& record, const MethodShape& shape) {
    std::vector<ChartPoint> points;
    const auto list = record.find("mortality_data");
    if (shape.family != Family::none || list == record.end() || !list->is_array()) return points;
    for (const Json& entry : *list) {
        const auto concentration = number(entry, "concentration");
        const auto p = number(entry, "mortality");
        if (concentration && *concentration > 0 && p) points.push_back({*concentration, *p, {}, {}});
    }
    std::sort(points.begin(), points.end(),
              [](const ChartPoint& a, const ChartPoint& b) { return a.x < b.x; });
    return points;
}

std::vector<ChartPoint> points_from_counts(const std::vector<CountedGroup>& groups) {
    std::vector<ChartPoint> points;
    for (const CountedGroup& group : groups) {
        const Interval limits = clopper_pearson(group.affected, group.exposed);
        points.push_back({group.concentration,
                          static_cast<double>(group.affected) / static_cast<double>(group.exposed),
                          limits.lower, limits.upper});
    }
    return points;
}

// The fitted line on its own scale, value = a + b ln c, from the record's chart line (its
// ends: the line is straight in ln c).
struct Line {
    double a = 0;
    double b = 0;
    double low = 0;   // the tested range the record drew it over
    double high = 0;
};

std::optional<Line> fitted_line(const Json& record) {
    const auto pairs = record.find("regression_line");
    if (pairs == record.end() || !pairs->is_array() || pairs->size() < 2) return std::nullopt;
    const Json& first = pairs->front();
    const Json& last = pairs->back();
    auto read = [](const Json& pair, std::size_t i) -> std::optional<double> {
        if (!pair.is_array() || pair.size() < 2 || !pair[i].is_number()) return std::nullopt;
        const double v = pair[i].get<double>();
        return std::isfinite(v) ? std::optional(v) : std::nullopt;
    };
    const auto c0 = read(first, 0), v0 = read(first, 1), c1 = read(last, 0), v1 = read(last, 1);
    if (!c0 || !v0 || !c1 || !v1 || *c0 <= 0 || *c1 <= 0 || !(*c1 > *c0)) return std::nullopt;
    const double b = (*v1 - *v0) / (std::log(*c1) - std::log(*c0));
    return Line{*v0 - b * std::log(*c0), b, *c0, *c1};
}

// The curve across the axis: solid over the tested range, dashed where it is extrapolated.
void add_curve(ChartModel& chart, const Line& line, Family family, double background,
               bool likelihood, Language language) {
    Series inside{"curve", std::string(text(likelihood ? "chart.legend.curve_likelihood"
                                                       : "chart.legend.curve_least_squares",
                                            language)),
                  SeriesStyle::line, colour::curve, {}};
    Series below{"curve_extrapolated", "", SeriesStyle::dashed_line, colour::curve, {}};
    Series above = below;
    const double from = std::log(chart.x.from);
    const double to = std::log(chart.x.to);
    for (int k = 0; k <= curve_steps; ++k) {
        const double ln_c = from + (to - from) * k / curve_steps;
        const double c = std::exp(ln_c);
        const double p = background + (1 - background) * proportion_on_line(family, line.a + line.b * ln_c);
        if (!std::isfinite(p)) continue;
        const ChartPoint point{c, p, {}, {}};
        if (c < line.low) below.points.push_back(point);
        if (c > line.high) above.points.push_back(point);
        if (c >= line.low && c <= line.high) inside.points.push_back(point);
    }
    // The tested range's own ends, so the solid and dashed parts meet.
    for (double end : {line.low, line.high}) {
        const double p = background + (1 - background) * proportion_on_line(family, line.a + line.b * std::log(end));
        inside.points.push_back({end, p, {}, {}});
        (end == line.low ? below : above).points.push_back({end, p, {}, {}});
    }
    auto by_x = [](const ChartPoint& l, const ChartPoint& r) { return l.x < r.x; };
    for (Series* part : {&inside, &below, &above}) std::sort(part->points.begin(), part->points.end(), by_x);
    chart.series.push_back(std::move(inside));
    if (below.points.size() > 1) chart.series.push_back(std::move(below));
    if (above.points.size() > 1) chart.series.push_back(std::move(above));
}

std::uint32_t level_colour(int p) {
    return p == 50 ? colour::level50 : p == 10 ? colour::level10 : colour::level90;
}

std::string level_label(int p, const Estimate& estimate, const Form& form, Language language) {
    Placeholders values{{"name", level_name(p, form.endpoint, language)},
                        {"value", concentration_text(*estimate.value, language)},
                        {"unit", form.concentration_unit}};
    if (!estimate.lower || !estimate.upper) return text("chart.legend.level", values, language);
    values.emplace_back("lower", concentration_text(*estimate.lower, language));
    values.emplace_back("upper", concentration_text(*estimate.upper, language));
    return text("chart.legend.level_limits", values, language);
}

std::vector<ChartLevel> levels_of(const Json& record, const Form& form, double background,
                                  Language language) {
    std::vector<ChartLevel> levels;
    for (int p : {10, 50, 90}) {
        const Estimate estimate = estimate_of(record, p);
        if (!estimate.value || *estimate.value <= 0) continue;
        ChartLevel level{p, *estimate.value, estimate.lower, estimate.upper,
                         background + (1 - background) * p / 100.0, level_colour(p),
                         level_label(p, estimate, form, language)};
        if (level.lower && *level.lower <= 0) level.lower.reset();
        levels.push_back(std::move(level));
    }
    return levels;
}

std::optional<ControlMark> control_of(const Json& record, Language language) {
    const auto control = record.find("control");
    if (control == record.end() || !control->is_object()) return std::nullopt;
    const auto total = count(*control, "total");
    const auto dead = count(*control, "dead");
    if (!total || !dead || *total == 0 || *dead > *total) return std::nullopt;
    const double p = static_cast<double>(*dead) / static_cast<double>(*total);
    const Interval limits = clopper_pearson(*dead, *total);
    return ControlMark{p, limits.lower, limits.upper,
                       text("chart.legend.control",
                            {{"affected", std::to_string(*dead)},
                             {"exposed", std::to_string(*total)},
                             {"percent", format_fixed(p * 100, 1, language)}},
                            language)};
}

// The concentration axis: the tested range, stretched to the estimates and their limits but not
// more than a decade beyond it.
Axis concentration_axis(const std::vector<ChartPoint>& points, const std::vector<ChartLevel>& levels,
                        const Form& form, Language language) {
    double low = INFINITY, high = -INFINITY;
    for (const ChartPoint& point : points) {
        low = std::min(low, point.x);
        high = std::max(high, point.x);
    }
    if (!std::isfinite(low)) {
        for (const ChartLevel& level : levels) {
            low = std::min(low, level.value);
            high = std::max(high, level.value);
        }
    }
    if (!std::isfinite(low)) low = high = 1.0;
    const double floor = low / reach_beyond_tested, ceiling = high * reach_beyond_tested;
    for (const ChartLevel& level : levels) {
        for (const std::optional<double>& value : {std::optional(level.value), level.lower, level.upper}) {
            if (!value) continue;
            low = std::min(low, std::max(*value, floor));
            high = std::max(high, std::min(*value, ceiling));
        }
    }
    return logarithmic_axis(low, high, concentration_title(form, language), language);
}

}  // namespace

std::vector<CountedGroup> counted_groups(const nlohmann::ordered_json& data) {
    const Json* concentrations = nullptr;
    const Json* totals = nullptr;
    const Json* affected = nullptr;
    if (data.is_object()) {
        auto member = [&](const char* key) {
            const auto found = data.find(key);
            return found == data.end() ? nullptr : &*found;
        };
        concentrations = member("concentrations");
        totals = member("total_organisms");
        affected = member("dead_organisms");
    } else if (data.is_array() && data.size() == 3) {
        concentrations = &data[0];
        totals = &data[1];
        affected = &data[2];
    }
    if (!concentrations || !totals || !affected || !concentrations->is_array() ||
        !totals->is_array() || !affected->is_array() || concentrations->size() != totals->size() ||
        totals->size() != affected->size())
        return {};
    std::map<double, CountedGroup> pooled;
    for (std::size_t i = 0; i < concentrations->size(); ++i) {
        const Json& c = (*concentrations)[i];
        const Json& n = (*totals)[i];
        const Json& x = (*affected)[i];
        const auto exposed = count_value(n), dead = count_value(x);
        if (!c.is_number() || !exposed || !dead) return {};
        const double concentration = c.get<double>();
        if (!std::isfinite(concentration) || concentration < 0 || *dead > *exposed) return {};
        // The control is drawn from the record; a group of no organisms has no proportion.
        if (concentration == 0 || *exposed == 0) continue;
        CountedGroup& group = pooled[concentration];
        group.concentration = concentration;
        group.exposed += *exposed;
        group.affected += *dead;
    }
    std::vector<CountedGroup> groups;
    for (const auto& entry : pooled) groups.push_back(entry.second);
    return groups;
}

ChartModel dose_response_chart(const Form& form, std::string_view command,
                               const nlohmann::ordered_json& record, Language language) {
    return dose_response_chart(form, command, record, {}, language);
}

ChartModel dose_response_chart(const Form& form, std::string_view command,
                               const nlohmann::ordered_json& record,
                               const std::vector<CountedGroup>& groups, Language language) {
    ChartModel chart;
    chart.note = text("chart.empty", language);
    if (!record.is_object()) {
        chart.x = logarithmic_axis(1, 1, concentration_title(form, language), language);
        chart.y = proportion_axis(std::string(text("chart.axis.affected", language)), language);
        return chart;
    }
    const MethodShape shape = shape_of(command);
    const double background = std::clamp(background_of(record, shape), 0.0, 0.999);
    Series observed{"observed", "", SeriesStyle::markers, colour::observed,
                    groups.empty() ? points_from_record(record, shape)
                                   : points_from_counts(groups)};
    observed.label = text(groups.empty() ? "chart.legend.observed" : "chart.legend.observed_limits",
                          language);
    chart.levels = levels_of(record, form, background, language);
    chart.x = concentration_axis(observed.points, chart.levels, form, language);
    chart.y = proportion_axis(std::string(text("chart.axis.affected", language)), language);
    chart.control = control_of(record, language);

    const std::optional<Line> line = shape.family == Family::none ? std::nullopt : fitted_line(record);
    if (line) add_curve(chart, *line, shape.family, background, shape.likelihood, language);
    const bool has_points = !observed.points.empty();
    if (has_points) chart.series.push_back(std::move(observed));

    if (has_points) {
        const Series& shown = chart.series.back();
        chart.legend.push_back({"observed", shown.label, SeriesStyle::markers, colour::observed});
    }
    if (line) {
        const Series& curve = chart.series.front();
        chart.legend.push_back({"curve", curve.label, SeriesStyle::line, colour::curve});
    }
    for (const ChartLevel& level : chart.levels)
        chart.legend.push_back({"level", level.label, SeriesStyle::markers, level.colour});
    if (chart.control)
        chart.legend.push_back({"control", chart.control->label, SeriesStyle::dashed_line, colour::control});
    return chart;
}

}  // namespace vexamor::presentation
