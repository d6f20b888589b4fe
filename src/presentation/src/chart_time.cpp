// The time–response charts of a test observed at several times: how the LC50 moves with the
// exposure time, and how each concentration's proportion affected grows.

#include <algorithm>
#include <cmath>
#include <map>

#include "chart_parts.hpp"

namespace vexamor::presentation {

namespace {

using namespace chart_parts;

// The factor by which the plotted limits may reach beyond the smallest and largest LC50, so one
// very wide interval cannot stretch the axis over many decades.
constexpr double reach_beyond_values = 10.0;

// The observation times as ticks when there are few of them (24, 48, 72, 96), else round steps.
Axis time_axis(const std::vector<double>& times, Language language) {
    // On an empty list these are end iterators, and they are dereferenced only after the emptiness
    // check.
    const auto [low, high] = std::minmax_element(times.begin(), times.end());
    std::string title(text("chart.axis.time", language));
    if (times.empty()) return linear_axis(0, 1, std::move(title), language);
    Axis axis = linear_axis(*low, *high, std::move(title), language);
    // With more than eight times the round steps stay. Otherwise the ticks sit on the observation
    // times themselves, though the range stays padded.
    if (times.size() > 8) return axis;
    axis.ticks.clear();
    for (double time : times) axis.ticks.push_back({time, tick_text(time, language)});
    return axis;
}

std::vector<double> times_of(const std::vector<TimedRecord>& times) {
    std::vector<double> hours;
    for (const TimedRecord& entry : times)
        if (std::isfinite(entry.time)) hours.push_back(entry.time);
    return hours;
}

ChartModel lc50_over_time(const Form& form, const std::vector<TimedRecord>& times,
                          Language language) {
    ChartModel chart;
    chart.note = text("chart.empty", language);
    Series lc50{"lc50", std::string(text(endpoint_text_id("chart.legend.lc50_over_time", form.endpoint), language)),
                SeriesStyle::line_markers, colour::level50, {}};
    for (const TimedRecord& entry : times) {
        if (!entry.record || !std::isfinite(entry.time)) continue;
        const Estimate estimate = estimate_of(*entry.record, 50);
        // A missing or non-positive LC50 cannot be placed on the logarithmic axis and is skipped.
        if (!estimate.value || *estimate.value <= 0) continue;
        ChartPoint point{entry.time, *estimate.value, estimate.lower, estimate.upper};
        // A non-positive lower limit is dropped for the same reason, and the point keeps its value
        // and upper limit.
        if (point.lower && *point.lower <= 0) point.lower.reset();
        lc50.points.push_back(point);
    }
    double low = INFINITY, high = -INFINITY;
    for (const ChartPoint& point : lc50.points) {
        low = std::min(low, point.y);
        high = std::max(high, point.y);
    }
    // With no points, the axis is centred on 1, and logarithmic_axis widens it by half a decade
    // either side.
    if (!std::isfinite(low)) low = high = 1.0;
    const double floor = low / reach_beyond_values, ceiling = high * reach_beyond_values;
    for (const ChartPoint& point : lc50.points) {
        // For example, LC50s of 2 and 8 with a lower limit of 0.01 give a floor of 0.2, so the
        // axis starts near 0.2 rather than at 0.01.
        if (point.lower) low = std::min(low, std::max(*point.lower, floor));
        if (point.upper) high = std::max(high, std::min(*point.upper, ceiling));
    }
    chart.x = time_axis(times_of(times), language);
    chart.y = logarithmic_axis(low, high, concentration_title(form, language), language);
    if (!lc50.points.empty()) {
        chart.legend.push_back({"lc50", lc50.label, SeriesStyle::line_markers, lc50.colour});
        chart.series.push_back(std::move(lc50));
    }
    return chart;
}

ChartModel response_over_time(const Form& form, std::string_view command,
                              const std::vector<TimedRecord>& times, Language language) {
    ChartModel chart;
    chart.note = text("chart.empty", language);
    // std::map orders the concentrations ascending, so colours and legend rows run from the lowest
    // to the highest. The key is the exact double, so values that differ only by rounding form
    // separate series.
    std::map<double, std::vector<ChartPoint>> by_concentration;
    std::vector<ChartPoint> control;
    for (const TimedRecord& entry : times) {
        if (!entry.record || !std::isfinite(entry.time)) continue;
        const ChartModel at_time =
            dose_response_chart(form, command, *entry.record, entry.groups, language);
        for (const Series& series : at_time.series) {
            if (series.key != "observed") continue;
            for (const ChartPoint& point : series.points)
                by_concentration[point.x].push_back({entry.time, point.y, point.lower, point.upper});
        }
        if (at_time.control)
            control.push_back({entry.time, at_time.control->proportion, at_time.control->lower,
                               at_time.control->upper});
    }
    chart.x = time_axis(times_of(times), language);
    chart.y = proportion_axis(std::string(text("chart.axis.affected", language)), language);
    // The control series goes in first, so it leads both the series and the legend.
    if (!control.empty()) {
        Series series{"control", std::string(text("chart.legend.control_over_time", language)),
                      SeriesStyle::line_markers, colour::control, std::move(control)};
        chart.legend.push_back({"control", series.label, series.style, series.colour});
        chart.series.push_back(std::move(series));
    }
    std::size_t i = 0;
    for (auto& [concentration, points] : by_concentration) {
        Series series{"concentration",
                      text("chart.legend.concentration",
                           {{"value", tick_text(concentration, language)}, {"unit", form.concentration_unit}},
                           language),
                      SeriesStyle::line_markers, sequential_colour(i++, by_concentration.size()),
                      std::move(points)};
        // A trailing space where the form gives no unit would show as a gap in the legend.
        while (!series.label.empty() && series.label.back() == ' ') series.label.pop_back();
        chart.legend.push_back({"concentration", series.label, series.style, series.colour});
        chart.series.push_back(std::move(series));
    }
    return chart;
}

}  // namespace

std::vector<ChartModel> time_response_charts(const Form& form, std::string_view command,
                                             const std::vector<TimedRecord>& times,
                                             Language language) {
    // Always two charts, the LC50 one first, even when either has no points.
    return {lc50_over_time(form, times, language), response_over_time(form, command, times, language)};
}

std::vector<ChartModel> time_response_charts(const Form& form, std::string_view command,
                                             const nlohmann::ordered_json& answer,
                                             Language language) {
    std::vector<TimedRecord> times;
    const auto list = answer.is_object() ? answer.find("times") : answer.end();
    if (answer.is_object() && list != answer.end() && list->is_array()) {
        for (const Json& entry : *list) {
            // Entries without a finite numeric "time" are skipped, and one whose "result" is not
            // an object still adds its time with no record.
            const auto time = number(entry, "time");
            if (!time) continue;
            const auto result = entry.find("result");
            const bool analysed = result != entry.end() && result->is_object();
            // The record points into `answer`, which outlives `times` because the vector lives
            // only in this call.
            times.push_back({*time, analysed ? &*result : nullptr, {}});
        }
    }
    // A copy, so the answer's endpoint is used only when the form itself names none.
    Form named = form;
    if (named.endpoint.empty() && answer.is_object() && answer.contains("endpoint") && answer["endpoint"].is_string())
        named.endpoint = answer["endpoint"].get<std::string>();
    return time_response_charts(named, command, times, language);
}

}  // namespace vexamor::presentation
