/*
 * Turns a chart call into an SVG or PNG answer. read_request gathers the recorded analysis with
 * the optional time, view and size, refusing an unknown view or an out-of-range size.
 * dose_response then picks one record to draw, while time_response builds charts from every record
 * that carries a time. run_chart_svg serves both views, but run_chart_png serves only the
 * dose–response view. An empty drawing from either renderer becomes the localized chart.failed
 * message.
 */
#include "chart_command.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "recorded_analysis.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/presentation/chart.hpp"

namespace vexamor::bridge {

namespace {

using Json = nlohmann::ordered_json;
namespace present = vexamor::presentation;

constexpr double default_width = 600;
constexpr double default_height = 420;

// What a chart is drawn from: the recorded analysis (form, command, record(s) and the counts
// behind them) and how it is asked to be drawn.
struct ChartRequest {
    RecordedAnalysis recorded;
    // Chooses the record in dose_response by exact equality with each record's own time; it is
    // ignored for plain analyses.
    std::optional<double> time;
    bool time_response = false;
    double width = default_width;
    double height = default_height;
    present::Language language = present::Language::croatian;  // of the call: axes and legend
};

// A refusal naming the command (and `key`, for the ids that name it), in the language of the call.
Failure refused(const ArgumentReader& read, std::string_view id, present::Language language,
                std::string_view key = {}) {
    return fail(present::text(id, {{"command", std::string(read.command())}, {"key", std::string(key)}}, language));
}

Result<ChartRequest> read_request(ArgumentReader& read, AppHandle& app) {
    auto recorded = read_recorded_analysis(read, app);
    if (!recorded) return recorded.failure();
    // The fields not set below keep their defaults, so a call without width or height draws at 600
    // × 420.
    ChartRequest request{std::move(recorded).value()};
    request.language = app.language();
    request.time = read.optional_number("time");
    const auto view = read.optional_text("view");
    const auto width = read.optional_number("width");
    const auto height = read.optional_number("height");
    // The reader is checked once, after every read and before any read value is trusted.
    if (!read.ok()) return read.failure();
    // An absent view means dose_response; any other text than the two names is refused.
    if (view && *view != "dose_response" && *view != "time_response")
        return refused(read, "bridge.chart_view", request.language);
    request.time_response = view && *view == "time_response";
    // Each size must lie in 100 to 4000 inclusive: 4000 is kept, while 99.9 is refused naming
    // "width" or "height". The negated test also refuses NaN.
    for (const auto& [key, given, target] : {std::tuple{"width", width, &request.width},
                                             std::tuple{"height", height, &request.height}}) {
        if (!given) continue;
        if (!(*given >= 100 && *given <= 4000)) return refused(read, "bridge.chart_size", request.language, key);
        *target = *given;
    }
    return request;
}

std::vector<present::ChartModel> time_response(const ChartRequest& request) {
    // Without an endpoint there is no series over time, so an empty list comes back, which
    // run_chart_svg refuses as chart_times_expected.
    if (!request.recorded.endpoint) return {};
    std::vector<present::TimedRecord> times;
    for (const ShownRecord& shown : request.recorded.records) {
        if (!shown.time) continue;
        // The record pointer points into request, which outlives the call below.
        times.push_back(present::TimedRecord{*shown.time, &shown.record, present::counted_groups(shown.data)});
    }
    return present::time_response_charts(request.recorded.form, request.recorded.command, times,
                                         request.language);
}

// One record's chart: the record of a plain analysis, or the record of the asked time.
Result<present::ChartModel> dose_response(const ChartRequest& request, const ArgumentReader& read) {
    const RecordedAnalysis& recorded = request.recorded;
    const ShownRecord* shown = nullptr;
    if (!recorded.endpoint) {
        // A plain analysis draws its first record, unless that record itself holds "times" and so
        // needs a time to pick from.
        if (!recorded.records.front().record.contains("times")) shown = &recorded.records.front();
    } else if (request.time) {
        // The loop does not stop at a match, so when two records share the asked time the last one
        // is drawn.
        for (const ShownRecord& candidate : recorded.records)
            if (candidate.time == request.time) shown = &candidate;
    }
    // Reached for a "times" record, for an endpoint call without a time, and for a time that
    // matches no record.
    if (shown == nullptr)
        return refused(read, "bridge.chart_time_needed", request.language);
    return present::dose_response_chart(recorded.form, recorded.command, shown->record,
                                        present::counted_groups(shown->data), request.language);
}

// Standard padded base64: the two bytes 0x4D 0x61 form chunk 0x4D6100 and give "TWE=".
std::string base64(const std::vector<unsigned char>& bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Four characters for each started group of three bytes, so 4 bytes reserve 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t chunk = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                    (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        text += alphabet[(chunk >> 18) & 63];
        text += alphabet[(chunk >> 12) & 63];
        // A missing second or third byte is written as '=' padding rather than as a character for
        // its zero bits.
        text += i + 1 < bytes.size() ? alphabet[(chunk >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? alphabet[chunk & 63] : '=';
    }
    return text;
}

Failure drawing_failed(present::Language language) {
    return Failure{std::string(present::text("chart.failed", language))};
}

}  // namespace

Answer run_chart_svg(ArgumentReader& read, AppHandle& app) {
    auto request = read_request(read, app);
    if (!request) return request.failure();
    if (request->time_response) {
        Json drawn = Json::array();
        for (const present::ChartModel& chart : time_response(*request)) {
            std::string svg = present::chart_svg(chart, request->width, request->height);
            if (svg.empty()) return drawing_failed(request->language);
            drawn.push_back(std::move(svg));
        }
        // Reached when no chart came back at all, including the no-endpoint case above.
        if (drawn.empty())
            return refused(read, "bridge.chart_times_expected", request->language);
        return Json{{"svg", std::move(drawn)}};
    }
    auto chart = dose_response(*request, read);
    if (!chart) return chart.failure();
    std::string svg = present::chart_svg(*chart, request->width, request->height);
    if (svg.empty()) return drawing_failed(request->language);
    return Json{{"svg", std::move(svg)}};
}

Answer run_chart_png(ArgumentReader& read, AppHandle& app) {
    auto request = read_request(read, app);
    if (!request) return request.failure();
    auto chart = dose_response(*request, read);
    if (!chart) return chart.failure();
    // The sizes are rounded to whole pixels: 600.5 becomes 601.
    const auto png = present::chart_png(*chart, static_cast<int>(std::lround(request->width)),
                                        static_cast<int>(std::lround(request->height)));
    if (png.empty()) return drawing_failed(request->language);
    return Json{{"png", base64(png)}};
}

}  // namespace vexamor::bridge
