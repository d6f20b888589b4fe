// generate_pdf end to end (argument reading, folder probes, chart decoding, layout, font subsets,
// compression, write and rename) with a 600 × 400 chart, side by side with one write() into the
// same folder of the report's size and of 2 MB (what a report weighed with whole fonts and raw
// pixels). Goal: the report within 2× the plain 2 MB write (median).
// The chart comes as 8-bit RGB, whose compressed rows the report passes through, and as RGBA, as
// a canvas exports it, which the report decodes and compresses again.

#include <fcntl.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "../tests/pdf_generator/test_support.hpp"
#include "vexamor/bridge/dispatch.hpp"
#include "vexamor/user_folders.hpp"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

class NoWindows : public vexamor::bridge::AppHandle {
public:
    vexamor::Result<fs::path> configuration_folder() const override { return vexamor::fail("none"); }
    vexamor::Result<fs::path> data_folder() const override { return vexamor::files::user_data_folder(std::cerr); }
    void open_help_window(std::function<void(vexamor::Result<void>)> done) override { done(vexamor::fail("none")); }
    // The writer's console line goes nowhere while timing.
    std::ostream& console() const override { return discard; }
    std::ostream& diagnostics() const override { return std::cerr; }

private:
    mutable std::ostream discard{nullptr};
};

// A chart like the page's: white background, axes and a dose–response curve.
std::string chart_png(bool with_alpha) {
    constexpr int width = 600, height = 400;
    const int channels = with_alpha ? 4 : 3;
    std::vector<png_byte> pixels(width * height * channels, 0xFF);
    const auto plot = [&](int x, int y, png_byte r, png_byte g, png_byte b) {
        if (x < 0 || x >= width || y < 0 || y >= height) return;
        png_byte* p = &pixels[(static_cast<std::size_t>(y) * width + x) * channels];
        p[0] = r, p[1] = g, p[2] = b;
    };
    for (int x = 50; x < 580; ++x) plot(x, 360, 0, 0, 0);
    for (int y = 20; y < 360; ++y) plot(50, y, 0, 0, 0);
    for (int x = 50; x < 580; ++x) {
        const double response = 1 / (1 + std::exp(-(x - 300) / 50.0));
        const int y = 360 - static_cast<int>(response * 330);
        for (int t = -1; t <= 1; ++t) plot(x, y + t, 0, 122, 255);
    }
    return vexamor::pdf::testing::encode_png({width, height, with_alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                                              8, std::string(pixels.begin(), pixels.end())});
}

std::string report_arguments(bool chart_with_alpha) {
    return Json{{"testSubstance", "Bakar(II) sulfat"}, {"organism", "Daphnia magna"}, {"testDate", "2025-01-31"},
                {"testDuration", "48 h"}, {"method", "Probit"}, {"concentrationUnit", "mg/L"}, {"effectUnit", "/1"},
                {"lc50", 4.0}, {"ec10", 1.3651}, {"ec90", 11.7209}, {"loec", 4}, {"noec", 2}, {"matc", 2.8284},
                {"slope", 2.8}, {"intercept", -1.7}, {"rSquared", 0.97}, {"lowerCi", nullptr}, {"upperCi", nullptr},
                {"concentrations", {1, 2, 4, 8, 16}}, {"totalOrganisms", {20, 20, 20, 20, 20}},
                {"deadOrganisms", {1, 4, 10, 16, 19}}, {"pod", 1.3}, {"pnecAquatic", 0.013},
                {"pnecTerrestrial", nullptr}, {"pnecSediment", nullptr}, {"bmc10", 1.2}, {"bmcl10", 0.9},
                {"bmcu10", 1.5}, {"bmc20", 1.9}, {"bmcl20", 1.5}, {"bmcu20", 2.3}, {"chartPng", vexamor::pdf::testing::base64(chart_png(chart_with_alpha))}}
        .dump();
}

// A HOME of its own for the whole run.
struct BenchHome {
    BenchHome() {
        std::string pattern = (fs::temp_directory_path() / "vexamor-report-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        home = pattern;
        ::setenv("HOME", home.c_str(), 1);
    }
    ~BenchHome() {
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }
    fs::path home;
};

BenchHome& bench_home() {
    static BenchHome instance;
    return instance;
}

std::uintmax_t last_report_size = 0;

void GeneratePdfEndToEnd(benchmark::State& state) {
    bench_home();
    const std::string arguments = report_arguments(state.range(0) != 0);
    NoWindows app;
    std::string error;
    for (auto _ : state) {
        auto answer = vexamor::bridge::dispatch_now("generate_pdf", arguments, app);
        if (!answer) {
            error = answer.message();
            break;
        }
        benchmark::DoNotOptimize(answer);
        // Reports never replace one another: remove each so the next takes the same first name.
        const fs::path written = answer->get<std::string>();
        last_report_size = fs::file_size(written);
        fs::remove(written);
    }
    if (!error.empty()) state.SkipWithError(error.c_str());
    state.counters["bytes"] = static_cast<double>(last_report_size);
}
BENCHMARK(GeneratePdfEndToEnd)->ArgName("chart_alpha")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Argument 0: the size of the last report written; otherwise that many bytes.
void PlainWrite(benchmark::State& state) {
    const fs::path folder = bench_home().home / "Documents" / "Vexamor";
    fs::create_directories(folder);
    const auto size = state.range(0) != 0 ? static_cast<std::uintmax_t>(state.range(0)) : last_report_size;
    const std::string bytes(size != 0 ? size : 2'000'000, 'x');
    const fs::path path = folder / "plain_write.bin";
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        ::close(fd);
        if (written != static_cast<ssize_t>(bytes.size())) {
            state.SkipWithError("short write");
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(PlainWrite)->ArgName("bytes")->Arg(0)->Arg(2'000'000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
