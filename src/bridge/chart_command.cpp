#include "chart_command.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "vexamor/engine/observations.hpp"
#include "vexamor/presentation/chart.hpp"

namespace vexamor::bridge {

namespace {

using Json = nlohmann::ordered_json;
namespace present = vexamor::presentation;

constexpr double default_width = 600;
constexpr double default_height = 420;

// What a chart is drawn from: the form, the command, its answer and the counts behind it.
struct ChartRequest {
    present::Form form;
    std::string command;
    Json result;
    Json data;                                      // the data argument, or null
    std::optional<engine::ObservedTest> observed;  // the observations split by time
    std::optional<double> time;
    bool time_response = false;
    double width = default_width;
    double height = default_height;
    present::Language language = present::Language::croatian;  // of the call: axes and legend
};

// A command whose answer is an analysis record. The chart commands are pure as well, but a chart
// is no record: naming one here would only nest the call in itself.
bool is_analysis(std::string_view command) {
    return command_kind(command) == CommandKind::analysis && command != "chart_svg" &&
           command != "chart_png";
}

std::string prefixed(const ArgumentReader& read, std::string_view key, std::string_view reason) {
    return std::string(read.command()) + ": argument '" + std::string(key) + "': " + std::string(reason);
}

// The observations an analysis was asked with; the analysis has already accepted them.
std::optional<engine::Observations> observations_in(const Json& args, std::string_view command) {
    ArgumentReader inner{command, args};
    if (!inner.present("observations")) return std::nullopt;
    return inner.optional_observations("observations");
}

// {"analysis": {"command", "args"}}: the analysis is run here, its arguments give the counts.
Result<void> run_analysis(ArgumentReader& read, AppHandle& app, ChartRequest& request) {
    const Json analysis = read.any_json("analysis");
    if (!read.ok()) return read.failure();
    const auto command = analysis.is_object() ? analysis.find("command") : analysis.end();
    if (!analysis.is_object() || command == analysis.end() || !command->is_string())
        return fail(prefixed(read, "analysis", "očekuje se {\"command\": \"calculate_…\", \"args\": {…}}"));
    request.command = command->get<std::string>();
    if (!is_analysis(request.command))
        return fail(prefixed(read, "analysis", "nepoznata naredba analize: " + request.command));
    const auto args = analysis.find("args");
    const Json arguments = args == analysis.end() ? Json::object() : *args;
    Answer answer = dispatch_parsed_now(request.command, arguments, app);
    if (!answer) return answer.failure();
    request.result = std::move(answer).value();
    if (arguments.is_object() && arguments.contains("data")) request.data = arguments["data"];
    if (auto observations = observations_in(arguments, request.command)) {
        auto observed = engine::split_by_time(*observations, engine::default_control_limit);
        if (observed) request.observed = std::move(observed).value();
    }
    return {};
}

Result<ChartRequest> read_request(ArgumentReader& read, AppHandle& app) {
    ChartRequest request;
    request.language = app.language();
    const Json form = read.any_json("form");
    if (!read.ok()) return read.failure();
    if (!form.is_object()) return fail(prefixed(read, "form", "očekuje se objekt s poljima obrasca"));
    request.form = present::form_from_json(form);
    if (read.present("analysis")) {
        if (auto ran = run_analysis(read, app, request); !ran) return ran.failure();
    } else {
        request.command = read.text("command");
        request.result = read.any_json("result");
        if (!read.ok()) return read.failure();
        if (!is_analysis(request.command))
            return fail(prefixed(read, "command", "nepoznata naredba analize: " + request.command));
        if (!request.result.is_object())
            return fail(prefixed(read, "result", "očekuje se zapis rezultata analize"));
        if (read.present("data")) request.data = read.any_json("data");
        if (read.present("observations")) {
            const auto observations = read.optional_observations("observations");
            if (!read.ok()) return read.failure();
            auto observed = engine::split_by_time(*observations, engine::default_control_limit);
            if (!observed) return fail(prefixed(read, "observations", observed.message()));
            request.observed = std::move(observed).value();
        }
    }
    request.time = read.optional_number("time");
    const auto view = read.optional_text("view");
    const auto width = read.optional_number("width");
    const auto height = read.optional_number("height");
    if (!read.ok()) return read.failure();
    if (view && *view != "dose_response" && *view != "time_response")
        return fail(prefixed(read, "view", "očekuje se \"dose_response\" ili \"time_response\""));
    request.time_response = view && *view == "time_response";
    for (const auto& [key, given, target] : {std::tuple{"width", width, &request.width},
                                             std::tuple{"height", height, &request.height}}) {
        if (!given) continue;
        if (!(*given >= 100 && *given <= 4000)) return fail(prefixed(read, key, "očekuje se broj od 100 do 4000"));
        *target = *given;
    }
    return request;
}

std::vector<present::CountedGroup> groups_of(const engine::ExperimentData& data) {
    return present::counted_groups(Json{{"concentrations", data.concentrations},
                                        {"total_organisms", data.total_organisms},
                                        {"dead_organisms", data.dead_organisms}});
}

// The counts behind a single record: its data argument, or the observations at its time.
std::vector<present::CountedGroup> groups_for_record(const ChartRequest& request) {
    if (!request.data.is_null()) return present::counted_groups(request.data);
    if (!request.observed || !request.time) return {};
    for (const engine::TimePoint& point : request.observed->times)
        if (point.time == *request.time) return groups_of(point.data);
    return {};
}

std::vector<present::ChartModel> time_response(const ChartRequest& request) {
    std::vector<present::TimedRecord> times;
    const auto list = request.result.find("times");
    if (list == request.result.end() || !list->is_array()) return {};
    for (const Json& entry : *list) {
        if (!entry.is_object() || !entry.contains("time") || !entry["time"].is_number()) continue;
        const double time = entry["time"].get<double>();
        const auto result = entry.find("result");
        present::TimedRecord timed{time, result != entry.end() && result->is_object() ? &*result : nullptr, {}};
        if (request.observed)
            for (const engine::TimePoint& point : request.observed->times)
                if (point.time == time) timed.groups = groups_of(point.data);
        times.push_back(std::move(timed));
    }
    return present::time_response_charts(request.form, request.command, times, request.language);
}

Result<present::ChartModel> dose_response(const ChartRequest& request, std::string_view command_name) {
    if (request.result.contains("times"))
        return fail(std::string(command_name) +
                    ": argument 'result': odgovor s vremenima očitanja crta se uz \"view\": \"time_response\"");
    return present::dose_response_chart(request.form, request.command, request.result,
                                        groups_for_record(request), request.language);
}

std::string base64(const std::vector<unsigned char>& bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t chunk = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                    (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        text += alphabet[(chunk >> 18) & 63];
        text += alphabet[(chunk >> 12) & 63];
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
        if (drawn.empty())
            return fail(prefixed(read, "result", "očekuje se odgovor s vremenima očitanja {\"endpoint\", \"times\"}"));
        return Json{{"svg", std::move(drawn)}};
    }
    auto chart = dose_response(*request, read.command());
    if (!chart) return chart.failure();
    std::string svg = present::chart_svg(*chart, request->width, request->height);
    if (svg.empty()) return drawing_failed(request->language);
    return Json{{"svg", std::move(svg)}};
}

Answer run_chart_png(ArgumentReader& read, AppHandle& app) {
    auto request = read_request(read, app);
    if (!request) return request.failure();
    auto chart = dose_response(*request, read.command());
    if (!chart) return chart.failure();
    const auto png = present::chart_png(*chart, static_cast<int>(std::lround(request->width)),
                                        static_cast<int>(std::lround(request->height)));
    if (png.empty()) return drawing_failed(request->language);
    return Json{{"png", base64(png)}};
}

}  // namespace vexamor::bridge
