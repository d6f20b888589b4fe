// generate_pdf end to end (argument reading, folder probes, the analysis where one is run, Pango
// layout in two passes, cairo's font subsets, the attachment through libqpdf, write and rename),
// side by side with one write() into the same folder of the report's size and of 2 MB (what a
// report weighed with whole fonts and raw pixels). Goal: the report within 2× the plain 2 MB
// write (median).

#include <fcntl.h>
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

// Argument 0: the flat values as the page sent them; 1: the form with the analysis to run (the
// record-based report, with its chart drawn as vectors and the analysis attached).
std::string report_arguments(bool from_analysis) {
    if (from_analysis)
        return Json{{"form", vexamor::pdf::testing::sample_form()},
                    {"analysis", {{"command", "calculate_probit_ml"},
                                  {"args", {{"data", vexamor::pdf::testing::sample_data()}}}}}}
            .dump();
    return Json{{"testSubstance", "Bakar(II) sulfat"}, {"organism", "Daphnia magna"}, {"testDate", "2025-01-31"},
                {"testDuration", "48 h"}, {"method", "Probit"}, {"concentrationUnit", "mg/L"}, {"effectUnit", "/1"},
                {"lc50", 4.0}, {"ec10", 1.3651}, {"ec90", 11.7209}, {"loec", 4}, {"noec", 2}, {"matc", 2.8284},
                {"slope", 2.8}, {"intercept", -1.7}, {"rSquared", 0.97}, {"lowerCi", nullptr}, {"upperCi", nullptr},
                {"concentrations", {1, 2, 4, 8, 16}}, {"totalOrganisms", {20, 20, 20, 20, 20}},
                {"deadOrganisms", {1, 4, 10, 16, 19}}, {"pod", 1.3}, {"pnecAquatic", 0.013},
                {"pnecTerrestrial", nullptr}, {"pnecSediment", nullptr}, {"bmc10", 1.2}, {"bmcl10", 0.9},
                {"bmcu10", 1.5}, {"bmc20", 1.9}, {"bmcl20", 1.5}, {"bmcu20", 2.3}, {"chartPng", nullptr}}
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
BENCHMARK(GeneratePdfEndToEnd)->ArgName("from_analysis")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
