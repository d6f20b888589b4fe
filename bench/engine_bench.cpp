// The analyses on a five-group and a twelve-group test, the trimmed Spearman–Kärber and the
// NOEC/LOEC tests on Finney's rotenone data, the benchmark bootstrap alone, and the floor: a
// minimal loop doing the former point bootstrap's arithmetic (resampling five transformed points)
// for exactly five points, the yardstick the organism bootstrap is held to.
// Goals (median): one probit analysis with its 1000-replicate organism bootstrap within 1.1 times
// the former point bootstrap's analysis (about 32 µs here) and within 1.3 times the floor (the
// ratio is printed after the table); one two-parameter
// maximum-likelihood analysis on 5 groups (fit, limits, tests) within 10 µs, and within 30 µs
// with natural mortality estimated from a control.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "derived.hpp"
#include "vexamor/engine/analysis.hpp"

namespace {

using namespace vexamor::engine;

ExperimentData five_groups() {
    return {{1, 2, 4, 8, 16}, {10, 10, 10, 10, 10}, {0, 2, 5, 8, 10}};
}

ExperimentData twelve_groups() {
    return {{0.5, 0.8, 1.3, 2.0, 3.2, 5.0, 8.0, 13.0, 20.0, 32.0, 50.0, 80.0},
            {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
            {0, 1, 1, 3, 4, 7, 9, 12, 15, 17, 19, 20}};
}

// Spearman–Kärber needs doses in geometric progression.
ExperimentData twelve_doubling_groups() {
    ExperimentData data;
    double concentration = 0.25;
    for (int i = 0; i < 12; ++i, concentration *= 2.0) {
        data.concentrations.push_back(concentration);
        data.total_organisms.push_back(20);
        data.dead_organisms.push_back(static_cast<std::uint64_t>(i * 20 / 11));
    }
    return data;
}

template <class Analysis>
void run(benchmark::State& state, const ExperimentData& data, Analysis analysis) {
    for (auto _ : state) {
        auto result = analysis(data);
        benchmark::DoNotOptimize(result);
    }
}

// The analyses are overloaded (with and without a generator of the caller's), so each is named
// through a lambda.
const auto probit_analysis = [](const ExperimentData& d) { return calculate_lc50(d); };
const auto logit_analysis = [](const ExperimentData& d) { return calculate_logit(d); };
const auto weibull_analysis = [](const ExperimentData& d) { return calculate_weibull(d); };

void Probit5(benchmark::State& s) { run(s, five_groups(), probit_analysis); }
void Probit12(benchmark::State& s) { run(s, twelve_groups(), probit_analysis); }
void Logit5(benchmark::State& s) { run(s, five_groups(), logit_analysis); }
void Logit12(benchmark::State& s) { run(s, twelve_groups(), logit_analysis); }
void Weibull5(benchmark::State& s) { run(s, five_groups(), weibull_analysis); }
void Weibull12(benchmark::State& s) { run(s, twelve_groups(), weibull_analysis); }

void SpearmanKarber(benchmark::State& s, const ExperimentData& data) {
    std::ostream discard(nullptr);  // diagnostics are formatted, then dropped
    run(s, data, [&](const ExperimentData& d) { return calculate_spearman_karber(d, discard); });
}
void SpearmanKarber5(benchmark::State& s) { SpearmanKarber(s, five_groups()); }
void SpearmanKarber12(benchmark::State& s) { SpearmanKarber(s, twelve_doubling_groups()); }

// Finney's rotenone data: partial responses throughout, a 12 % trim.
ExperimentData rotenone() {
    return {{10.2, 7.7, 5.1, 3.8, 2.6}, {50, 49, 46, 48, 50}, {44, 42, 24, 16, 6}};
}

ExperimentData rotenone_with_control() {
    ExperimentData data = rotenone();
    data.control = ControlGroup{50, 2};
    return data;
}

void TrimmedSpearmanKarber5(benchmark::State& s) {
    run(s, rotenone(), [](const ExperimentData& d) { return calculate_trimmed_spearman_karber(d); });
}
void TrimmedSpearmanKarber5Control(benchmark::State& s) {
    run(s, rotenone_with_control(),
        [](const ExperimentData& d) { return calculate_trimmed_spearman_karber(d); });
}

// NOEC/LOEC by the step-down trend test (rising mortality) and by Fisher with Holm (a dip).
void LoecNoecTrend5(benchmark::State& s) { run(s, rotenone_with_control(), calculate_loec_noec); }
void LoecNoecFisher5(benchmark::State& s) {
    ExperimentData data = rotenone_with_control();
    data.dead_organisms[3] = 30;  // 3.8 above 5.1
    run(s, data, calculate_loec_noec);
}
// Five groups and a control with 2 of 20 dead: the three-parameter fit.
ExperimentData with_control() {
    ExperimentData data{{1, 2, 4, 8, 16}, {20, 20, 20, 20, 20}, {3, 5, 10, 16, 20}};
    data.control = ControlGroup{20, 2};
    return data;
}

// A control without deaths but deaths at low concentrations: the two-parameter fit and a
// three-parameter fit from two starts, the most work one analysis does.
ExperimentData with_clean_control() {
    ExperimentData data{{1, 2, 4, 8, 16}, {20, 20, 20, 20, 20}, {4, 4, 5, 12, 19}};
    data.control = ControlGroup{20, 0};
    return data;
}

void ProbitMl5(benchmark::State& s) { run(s, rotenone(), calculate_probit_ml); }
void LogitMl5(benchmark::State& s) { run(s, rotenone(), calculate_logit_ml); }
void WeibullMl5(benchmark::State& s) { run(s, rotenone(), calculate_weibull_ml); }
void ProbitMl12(benchmark::State& s) { run(s, twelve_groups(), calculate_probit_ml); }
void ProbitMlControl(benchmark::State& s) { run(s, with_control(), calculate_probit_ml); }
void LogitMlControl(benchmark::State& s) { run(s, with_control(), calculate_logit_ml); }
void WeibullMlControl(benchmark::State& s) { run(s, with_control(), calculate_weibull_ml); }
void ProbitMlCleanControl(benchmark::State& s) { run(s, with_clean_control(), calculate_probit_ml); }
const std::vector<double> five_x{0.0, 0.6931471805599453, 1.3862943611198906, 2.0794415416798357,
                                 2.772588722239781};
const std::vector<double> five_y{3.355146, 4.158379, 5.0, 5.841621, 6.644854};

// The organism bootstrap and both benchmark levels, without the rest of the analysis.
void BenchmarkDoses5(benchmark::State& state) {
    const LineFit fit = linear_regression(five_x, five_y);
    const auto& probit = regression_method(RegressionModel::probit);
    const ExperimentData data = five_groups();
    auto generator = bootstrap_generator(1);
    for (auto _ : state) {
        auto doses = calculate_benchmark_doses(data, probit, fit, generator);
        benchmark::DoNotOptimize(doses);
    }
}

// The floor: the same bootstrap and the same two BMC levels with nothing general about it —
// five points known at compile time, the generator's words cut into 8-bit pieces in place, the
// sums in registers, the fits, and each limit selected from the values beyond a sampled pivot.
namespace floor_loop {

constexpr std::size_t points = 5;
constexpr std::size_t replicates = 1000;

struct Terms {
    double x, y, xx, xy;
};

// The k-th smallest (from 0) of values[0, n) by `before`, n >= 256 and k small beside n.
template <class Before>
double select(const double* values, std::size_t n, std::size_t k, Before before, double* scratch) {
    std::array<double, 64> sample;
    for (std::size_t j = 0; j < sample.size(); ++j) sample[j] = values[j * (n / sample.size())];
    const std::size_t rank = std::min<std::size_t>(63, (k + 1) * 64 / n + 4);
    std::nth_element(sample.begin(), sample.begin() + rank, sample.end(), before);
    const double pivot = sample[rank];
    std::size_t gathered = 0;
    for (std::size_t i = 0; i < n; ++i) {
        scratch[gathered] = values[i];
        gathered += before(pivot, values[i]) ? 0 : 1;
    }
    if (gathered <= k) {
        std::copy(values, values + n, scratch);
        gathered = n;
    }
    std::nth_element(scratch, scratch + k, scratch + gathered, before);
    return scratch[k];
}

struct Limits {
    double lower10, upper10, lower20, upper20;
};

Limits bootstrap(const std::vector<double>& x, const std::vector<double>& y, double level10,
                 double level20, std::mt19937_64& generator) {
    std::array<Terms, points> terms;
    for (std::size_t i = 0; i < points; ++i) terms[i] = {x[i], y[i], x[i] * x[i], x[i] * y[i]};
    std::array<double, replicates> slope;
    std::array<double, replicates> intercept;
    std::uint64_t word = 0;
    unsigned pieces = 0;
    const std::uint64_t threshold = 256 % points;
    for (std::size_t r = 0; r < replicates; ++r) {
        std::array<std::uint8_t, points> drawn;
        for (std::size_t k = 0; k < points;) {
            if (pieces == 0) {
                word = generator();
                pieces = 8;
            }
            const std::uint64_t product = (word & 255) * points;
            word >>= 8;
            --pieces;
            drawn[k] = static_cast<std::uint8_t>(product >> 8);
            k += (product & 255) >= threshold ? 1 : 0;
        }
        double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
        bool varies = false;
        for (const std::uint8_t i : drawn) {
            sx += terms[i].x;
            sy += terms[i].y;
            sxx += terms[i].xx;
            sxy += terms[i].xy;
            varies |= terms[i].x != terms[drawn[0]].x;
        }
        const double n = static_cast<double>(points);
        const double b = (sxy * n - sx * sy) / (sxx * n - sx * sx);
        slope[r] = varies ? b : std::nan("");
        intercept[r] = (sy - sx * slope[r]) / n;
    }
    std::array<double, replicates> exponents;
    std::array<double, replicates> scratch;
    std::array<double, 4> limits;
    for (int level = 0; level < 2; ++level) {
        const double at = level == 0 ? level10 : level20;
        std::size_t kept = 0;
        for (std::size_t r = 0; r < replicates; ++r) {
            const double v = (at - intercept[r]) / slope[r];
            exponents[kept] = v;
            kept += v > -700.0 && v < 700.0 ? 1 : 0;
        }
        const auto h = static_cast<double>(kept);
        const auto low = static_cast<std::size_t>(std::floor(0.025 * h));
        const auto high = static_cast<std::size_t>(std::floor(0.975 * h));
        limits[2 * level] = std::exp(select(exponents.data(), kept, low, std::less<>(), scratch.data()));
        limits[2 * level + 1] =
            std::exp(select(exponents.data(), kept, kept - 1 - high, std::greater<>(), scratch.data()));
    }
    return {limits[0], limits[1], limits[2], limits[3]};
}

}  // namespace floor_loop

void BootstrapFloor5(benchmark::State& state) {
    std::mt19937_64 generator(std::random_device{}());
    const auto& probit_method = regression_method(RegressionModel::probit);
    const double level10 = probit_method.to_line_scale(0.10);
    const double level20 = probit_method.to_line_scale(0.20);
    for (auto _ : state) {
        auto limits = floor_loop::bootstrap(five_x, five_y, level10, level20, generator);
        benchmark::DoNotOptimize(limits);
    }
}

// The console table, then the probit analysis against the floor (medians when repeated).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool repeated = run.run_type == Run::RT_Aggregate;
            if (repeated && run.aggregate_name != "median") continue;
            const std::string name = run.run_name.function_name;
            if (name == "Probit5" || name == "BootstrapFloor5")
                cpu_time_[name] = run.GetAdjustedCPUTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (cpu_time_.count("Probit5") == 0 || cpu_time_.count("BootstrapFloor5") == 0) return;
        std::printf("Probit5 / BootstrapFloor5 (CPU time): %.2f (goal <= 1.30)\n",
                    cpu_time_["Probit5"] / cpu_time_["BootstrapFloor5"]);
    }

private:
    std::map<std::string, double> cpu_time_;
};

}  // namespace

BENCHMARK(Probit5);
BENCHMARK(Probit12);
BENCHMARK(Logit5);
BENCHMARK(Logit12);
BENCHMARK(Weibull5);
BENCHMARK(Weibull12);
BENCHMARK(SpearmanKarber5);
BENCHMARK(SpearmanKarber12);
BENCHMARK(TrimmedSpearmanKarber5);
BENCHMARK(TrimmedSpearmanKarber5Control);
BENCHMARK(LoecNoecTrend5);
BENCHMARK(LoecNoecFisher5);
BENCHMARK(BenchmarkDoses5);
BENCHMARK(ProbitMl5);
BENCHMARK(LogitMl5);
BENCHMARK(WeibullMl5);
BENCHMARK(ProbitMl12);
BENCHMARK(ProbitMlControl);
BENCHMARK(LogitMlControl);
BENCHMARK(WeibullMlControl);
BENCHMARK(ProbitMlCleanControl);
BENCHMARK(BootstrapFloor5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
