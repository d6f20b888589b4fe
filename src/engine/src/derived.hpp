#pragma once
// The values every analysis adds to its LC50: LOEC/NOEC, MATC, benchmark concentrations with
// bootstrap limits, point of departure and PNECs. Called only with validated data; never fail.

#include <optional>
#include <random>
#include <span>
#include <vector>

#include "models.hpp"
#include "regression.hpp"
#include "vexamor/engine/analysis.hpp"
#include "vexamor/engine/records.hpp"

namespace vexamor::engine {

struct LoecNoec {
    std::optional<double> loec;
    std::optional<double> noec;
    std::optional<EffectTest> test;  // how they were decided, when a control was given
};

// With a control: each concentration tested against it (one-sided, alpha 0.05), by the step-down
// Cochran–Armitage trend test when mortality never falls with concentration, else by Fisher's
// exact test with Holm's adjustment; replicates at one concentration pooled; p-values as
// effect_tests.hpp guarantees. Without: the fixed-threshold rule on raw mortalities against the
// lowest concentration; exact.
LoecNoec calculate_loec_noec(const ExperimentData& data);

// MATC, point of departure and PNECs around the given values; exact to double rounding.
AdditionalValues assemble_additional_values(double ec10, double ec90, const LoecNoec& effects,
                                            const BenchmarkDose& benchmark, double lc50);

struct BootstrapFit {
    double slope = 0.0;
    double intercept = 0.0;
};

inline constexpr std::size_t bootstrap_replicates = 1000;

// 1000 refits of (x, y) resampled with replacement, unbiased index draws; empty when fewer
// than 3 points. Each slope/intercept is what linear_regression gives on the drawn points.
std::vector<BootstrapFit> bootstrap_fits(std::span<const double> x, std::span<const double> y,
                                         std::mt19937_64& generator);

struct BmcEstimate {
    double bmc = 0.0;
    double lower = 0.0;
    double upper = 0.0;
};

// BMC where the full fit reaches `level`; limits are the 2.5 % / 97.5 % order statistics of
// the finite positive replicate BMCs (identical to sorting them), else 0.8 / 1.2 times BMC.
BmcEstimate calculate_bmc_with_ci(std::span<const BootstrapFit> samples, double level,
                                  double slope, double intercept);

// BMC10 and BMC20 of the fitted line with limits from one shared bootstrap of (x, y), drawn
// from `generator`; the same as calculate_bmc_with_ci on bootstrap_fits at each level.
BenchmarkDose calculate_benchmark_doses(std::span<const double> x, std::span<const double> y,
                                        const RegressionMethod& method, const LineFit& fit,
                                        std::mt19937_64& generator);

// The derived values of the Spearman–Kärber methods, which fit no curve: EC10, EC90 and the
// benchmark concentrations are not estimable (NaN); the rest as assemble_additional_values.
AdditionalValues calculate_additional_values_spearman_karber(const ExperimentData& data,
                                                             double lc50);

}  // namespace vexamor::engine
