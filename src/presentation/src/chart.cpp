#include "vexamor/presentation/chart.hpp"

namespace vexamor::presentation {

ChartModel dose_response_chart(const Form& /*form*/, std::string_view /*command*/,
                               const nlohmann::ordered_json& /*record*/, Language /*language*/) {
    return {};
}

void draw_chart(cairo_t* /*cr*/, const ChartModel& /*chart*/, double /*width*/, double /*height*/) {}

std::string chart_svg(const ChartModel& /*chart*/, double /*width*/, double /*height*/) { return {}; }

std::vector<unsigned char> chart_png(const ChartModel& /*chart*/, int /*width*/, int /*height*/) {
    return {};
}

nlohmann::ordered_json to_json(const ChartModel& /*chart*/) { return nlohmann::ordered_json::object(); }

}  // namespace vexamor::presentation
