// The chart on the surfaces the page and the older report take: an SVG document and a PNG file,
// both drawn by draw_chart; and the model as JSON for whoever wants its numbers.

#include <cairo-svg.h>

#include <cmath>

#include "vexamor/presentation/chart.hpp"

namespace vexamor::presentation {

namespace {

using Json = nlohmann::ordered_json;

// Cairo's write callback for the SVG stream: the closure is the std::string that chart_svg passes,
// and each chunk is appended as cairo hands it over. It always reports success, so any write error
// comes from cairo itself.
cairo_status_t append_text(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The same for the PNG stream: the closure is chart_png's byte vector, which grows chunk by chunk
// in the order cairo writes.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Draws on `surface` and finishes it; false when cairo reports a failure on the way.
bool draw_on(cairo_surface_t* surface, const ChartModel& chart, double width, double height) {
    // A surface cairo could not create carries an error status, so it is not drawn on.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return false;
    cairo_t* cr = cairo_create(surface);
    draw_chart(cr, chart, width, height);
    // A context's error status is sticky, so this one check after draw_chart covers every drawing
    // call made in it.
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    // Flushed so all pending drawing reaches the surface before the caller finishes it or encodes
    // its pixels.
    cairo_surface_flush(surface);
    return drawn;
}

Json optional_number(const std::optional<double>& value) {
    // A missing bound and a NaN or infinite bound both become null, since JSON holds no non-finite
    // numbers.
    return value && std::isfinite(*value) ? Json(*value) : Json(nullptr);
}

std::string colour_text(std::uint32_t rgb) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text = "#";
    // Six lowercase hex digits from the low 24 bits, highest nibble first: 0x1e8e3e gives
    // "#1e8e3e". Bits above the 24th are ignored.
    for (int shift = 20; shift >= 0; shift -= 4) text += digits[(rgb >> shift) & 0xf];
    return text;
}

const char* style_name(SeriesStyle style) {
    switch (style) {
    case SeriesStyle::markers: return "markers";
    case SeriesStyle::line: return "line";
    case SeriesStyle::dashed_line: return "dashed_line";
    case SeriesStyle::line_markers: return "line_markers";
    }
    // Reached only for a value outside the four enumerators.
    return "markers";
}

Json axis_json(const Axis& axis) {
    Json ticks = Json::array();
    for (const Tick& tick : axis.ticks) ticks.push_back({{"at", tick.at}, {"label", tick.label}});
    return {{"title", axis.title}, {"from", axis.from}, {"to", axis.to},
            {"logarithmic", axis.logarithmic}, {"ticks", std::move(ticks)}};
}

}  // namespace

std::string chart_svg(const ChartModel& chart, double width, double height) {
    // The negated comparisons make a NaN width or height return an empty string as well.
    if (!(width > 0) || !(height > 0)) return {};
    std::string svg;
    cairo_surface_t* surface = cairo_svg_surface_create_for_stream(append_text, &svg, width, height);
    // Pixel units, so the document's size equals the width and height as given.
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    const bool drawn = draw_on(surface, chart, width, height);
    // Finishing writes the end of the document through append_text, so svg is complete only after
    // this. The status read afterwards catches a failure while finishing.
    cairo_surface_finish(surface);
    const bool finished = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    // Any failure gives an empty string, never a partial document.
    if (!drawn || !finished) return {};
    // cairo numbers its surfaces across the process; the same chart should give the same bytes.
    const std::string numbered = "<g id=\"surface";
    const std::size_t at = svg.find(numbered);
    if (at != std::string::npos) {
        const std::size_t end = svg.find('"', at + numbered.size());
        // Replaces from the opening through the digits and keeps the closing quote: `<g
        // id="surface12"` becomes `<g id="chart"`. Only the first such group is renamed.
        if (end != std::string::npos) svg.replace(at, end - at, "<g id=\"chart");
    }
    return svg;
}

std::vector<unsigned char> chart_png(const ChartModel& chart, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    std::vector<unsigned char> png;
    // Short-circuit: the PNG is encoded only when the drawing succeeded.
    const bool drawn = draw_on(surface, chart, width, height) &&
                       cairo_surface_write_to_png_stream(surface, append_bytes, &png) ==
                           CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    // On failure the bytes already streamed are discarded and the result is empty.
    if (!drawn) return {};
    return png;
}

// ordered_json keeps insertion order, so the keys always come out in the order written here.
nlohmann::ordered_json to_json(const ChartModel& chart) {
    Json series = Json::array();
    for (const Series& one : chart.series) {
        Json points = Json::array();
        for (const ChartPoint& point : one.points)
            points.push_back({{"x", point.x}, {"y", point.y}, {"lower", optional_number(point.lower)},
                              {"upper", optional_number(point.upper)}});
        series.push_back({{"key", one.key}, {"label", one.label}, {"style", style_name(one.style)},
                          {"colour", colour_text(one.colour)}, {"points", std::move(points)}});
    }
    Json levels = Json::array();
    for (const ChartLevel& level : chart.levels)
        levels.push_back({{"p", level.p}, {"value", level.value}, {"lower", optional_number(level.lower)},
                          {"upper", optional_number(level.upper)}, {"height", level.height},
                          {"colour", colour_text(level.colour)}, {"label", level.label}});
    // A chart without a control group gets "control": null rather than losing the key.
    Json control = nullptr;
    if (chart.control)
        control = {{"proportion", chart.control->proportion}, {"lower", chart.control->lower},
                   {"upper", chart.control->upper}, {"label", chart.control->label}};
    Json legend = Json::array();
    for (const LegendEntry& entry : chart.legend)
        legend.push_back({{"key", entry.key}, {"text", entry.text}, {"style", style_name(entry.style)},
                          {"colour", colour_text(entry.colour)}});
    return {{"x", axis_json(chart.x)}, {"y", axis_json(chart.y)}, {"series", std::move(series)},
            {"levels", std::move(levels)}, {"control", std::move(control)},
            {"legend", std::move(legend)}, {"note", chart.note}};
}

}  // namespace vexamor::presentation
