// The drawn chart read back: on a PDF page (as the report draws it) its texts extract as typed
// and it holds no image; the SVG and PNG forms are whole documents of the size asked for.

#include <gtest/gtest.h>

#include <cairo-pdf.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "vexamor/engine/analysis.hpp"
#include "vexamor/presentation/chart.hpp"

namespace vexamor::presentation {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

std::string output_of(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// A chart with every kind of part: points with limits, curve, levels with limits, the control.
ChartModel full_chart(const std::string& unit) {
    engine::ExperimentData data{{1, 2, 4, 8, 16}, {20, 20, 20, 20, 20}, {3, 5, 10, 16, 20}};
    data.control = engine::ControlGroup{20, 2};
    const Json record = Json(engine::calculate_probit_ml(data).value());
    Form form;
    form.concentration_unit = unit;
    const Json counts{{"concentrations", data.concentrations},
                      {"total_organisms", data.total_organisms},
                      {"dead_organisms", data.dead_organisms}};
    return dose_response_chart(form, "calculate_probit_ml", record, counted_groups(counts));
}

fs::path drawn_pdf(const ChartModel& chart, const std::string& name, double width = 480, double height = 320) {
    const fs::path path = fs::path(::testing::TempDir()) / name;
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), width, height);
    cairo_t* cr = cairo_create(surface);
    draw_chart(cr, chart, width, height);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    return path;
}

// pdftotext's words, spaces and line breaks folded to single spaces.
std::string words_of(const fs::path& pdf) {
    std::istringstream raw(output_of(std::string(PDFTOTEXT) + " -q '" + pdf.string() + "' -"));
    std::string word, words;
    while (raw >> word) words += (words.empty() ? "" : " ") + word;
    return words;
}

std::string folded(const std::string& text) {
    std::istringstream in(text);
    std::string word, words;
    while (in >> word) words += (words.empty() ? "" : " ") + word;
    return words;
}

TEST(ChartDrawing, OnAPdfPageTheTitlesAndLegendExtractAndNoImageIsUsed) {
    const ChartModel chart = full_chart("µg/L");
    const fs::path pdf = drawn_pdf(chart, "chart_words.pdf");
    const std::string words = words_of(pdf);
    EXPECT_NE(words.find(folded(chart.x.title)), std::string::npos) << words;
    EXPECT_NE(words.find(folded(chart.y.title)), std::string::npos) << words;
    for (const LegendEntry& entry : chart.legend)
        EXPECT_NE(words.find(folded(entry.text)), std::string::npos) << entry.text << "\n" << words;
    for (const Tick& tick : chart.x.ticks) EXPECT_NE(words.find(tick.label), std::string::npos);

    const std::string images = output_of(std::string(PDFIMAGES) + " -list '" + pdf.string() + "'");
    // The listing's two header lines and nothing else.
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;
}

TEST(ChartDrawing, TicksAreAtLeastNinePointsAtReportSize) {
    const fs::path pdf = drawn_pdf(full_chart("mg/L"), "chart_sizes.pdf");
    const std::string fonts = output_of(std::string(PDFTOTEXT) + " -q -bbox '" + pdf.string() + "' -");
    // Each word's box: yMax - yMin is the font's line height, about 1.15 × its size.
    std::istringstream in(fonts);
    std::string line;
    double smallest = 1e9;
    while (std::getline(in, line)) {
        double x0, y0, x1, y1;
        if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x0, &y0,
                        &x1, &y1) == 4)
            smallest = std::min(smallest, y1 - y0);
    }
    EXPECT_GE(smallest, 9.0);
}

// A short, wide chart: its plot is lower than the vertical title is long at its usual size.
TEST(ChartDrawing, TheVerticalTitleStaysWholeBesideALowPlot) {
    const ChartModel chart = full_chart("µg/L");
    constexpr double kHeight = 190;
    const fs::path pdf = drawn_pdf(chart, "chart_low.pdf", 480, kHeight);
    const std::string boxes = output_of(std::string(PDFTOTEXT) + " -q -bbox '" + pdf.string() + "' -");
    std::istringstream words(chart.y.title);
    std::string word;
    while (words >> word) {
        const auto at = boxes.find(">" + word + "</word>");
        ASSERT_NE(at, std::string::npos) << word << "\n" << boxes;
        const auto line_start = boxes.rfind("<word", at);
        double x0, y0, x1, y1;
        ASSERT_EQ(std::sscanf(boxes.c_str() + line_start, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"",
                              &x0, &y0, &x1, &y1), 4);
        EXPECT_GE(y0, 0) << word;
        EXPECT_LE(y1, kHeight) << word;
    }
}

TEST(ChartDrawing, SvgAndPngAreWholeDocumentsOfTheSizeAskedFor) {
    const ChartModel chart = full_chart("mg/L");
    const std::string svg = chart_svg(chart, 600, 420);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("width=\"600"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_EQ(svg.find("<image"), std::string::npos) << "vectors only";

    const std::vector<unsigned char> png = chart_png(chart, 600, 420);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    const auto big_endian = [&](std::size_t at) {
        return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    };
    EXPECT_EQ(big_endian(16), 600);
    EXPECT_EQ(big_endian(20), 420);

    EXPECT_TRUE(chart_svg(chart, 0, 420).empty());
    EXPECT_TRUE(chart_png(chart, 600, -1).empty());
}

// A record the chart cannot use draws an empty plot with its note, never a crash.
TEST(ChartDrawing, NothingToDrawSaysSo) {
    const ChartModel chart = dose_response_chart(Form{}, "calculate_lc50", Json("no record"));
    const std::string words = words_of(drawn_pdf(chart, "chart_empty.pdf"));
    EXPECT_NE(words.find(folded(std::string(text("chart.empty")))), std::string::npos) << words;
}

}  // namespace
}  // namespace vexamor::presentation
