// The analyses on a five-group and a twelve-group test, the trimmed Spearman–Kärber and the
// NOEC/LOEC tests on Finney's rotenone data, and the benchmark bootstrap alone.
// Goals (median): one probit analysis with its 1000-replicate bootstrap within 50 µs; one
// two-parameter maximum-likelihood analysis on 5 groups (fit, limits, tests) within 10 µs, and
// within 30 µs with natural mortality estimated from a control.

#include <ostream>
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

void Probit5(benchmark::State& s) { run(s, five_groups(), calculate_lc50); }
void Probit12(benchmark::State& s) { run(s, twelve_groups(), calculate_lc50); }
void Logit5(benchmark::State& s) { run(s, five_groups(), calculate_logit); }
void Logit12(benchmark::State& s) { run(s, twelve_groups(), calculate_logit); }
void Weibull5(benchmark::State& s) { run(s, five_groups(), calculate_weibull); }
void Weibull12(benchmark::State& s) { run(s, twelve_groups(), calculate_weibull); }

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

// The bootstrap and both benchmark levels, without the rest of the analysis.
void BenchmarkDoses5(benchmark::State& state) {
    const std::vector<double> x{0.0, 0.6931471805599453, 1.3862943611198906, 2.0794415416798357,
                                2.772588722239781};
    const std::vector<double> y{3.355146, 4.158379, 5.0, 5.841621, 6.644854};
    const LineFit fit = linear_regression(x, y);
    const auto& probit = regression_method(RegressionModel::probit);
    for (auto _ : state) {
        auto doses = calculate_benchmark_doses(x, y, probit, fit);
        benchmark::DoNotOptimize(doses);
    }
}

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
