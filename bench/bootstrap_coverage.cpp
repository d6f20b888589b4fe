// How often the 95 % BMCL10–BMCU10 interval covers the true EC10, for tests simulated from a known
// probit curve: the least-squares methods' organism bootstrap, the point bootstrap it replaced
// (resampling the transformed points, kept here as a reference), and the maximum-likelihood
// Fieller limits, side by side on the same simulated tests.
//
//   bootstrap_coverage [TESTS] [ORGANISMS_PER_GROUP]     (defaults 2000 and 10)
//
// The model: P(c) = Φ(1.5 · (ln c − ln 4)), concentrations 1, 2, 4, 8, 16.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <boost/math/distributions/normal.hpp>

#include "derived.hpp"
#include "models.hpp"
#include "regression.hpp"
#include "vexamor/engine/analysis.hpp"

namespace {

using namespace vexamor::engine;

constexpr double slope = 1.5;
constexpr double lc50 = 4.0;

// One row of the table per interval method; coverage is counted only over tests that produced both
// limits, while refused counts tests whose analysis returned nothing.
struct Tally {
    const char* name;
    std::size_t covered = 0;
    std::size_t with_limits = 0;
    std::size_t refused = 0;
    std::vector<double> log_widths;

    void add(double lower, double upper, double truth) {
        // A limit that is infinite or NaN drops the whole test from this tally, so it raises
        // neither with_limits nor covered and adds no width.
        if (!(std::isfinite(lower) && std::isfinite(upper))) return;
        ++with_limits;
        if (lower <= truth && truth <= upper) ++covered;
        // Width is kept as ln(U/L) so it does not depend on scale; for example, L = 1 and U = 2
        // give 0.693.
        log_widths.push_back(std::log(upper / lower));
    }
    void print(std::size_t tests) {
        std::sort(log_widths.begin(), log_widths.end());
        // For an even count this takes the upper of the two middle values; no limits at all gives
        // NaN.
        const double median = log_widths.empty() ? NAN : log_widths[log_widths.size() / 2];
        const double coverage = with_limits ? 100.0 * static_cast<double>(covered) / static_cast<double>(with_limits) : NAN;
        // This is the Monte Carlo standard error of a true 95 % coverage; with 2000 tests it is
        // sqrt(0.0475/2000) ≈ 0.49 %, printed as ±1.0 after the 1.96 factor.
        const double binomial_se = with_limits ? 100.0 * std::sqrt(0.95 * 0.05 / static_cast<double>(with_limits)) : NAN;
        std::printf("%-34s %8.1f %% (±%.1f)   %6zu / %-6zu   %6zu    %.3f\n", name, coverage,
                    1.96 * binomial_se, with_limits, tests, refused, median);
    }
};

// The former point bootstrap: 1000 resamples of the transformed points with replacement.
std::pair<double, double> point_bootstrap(const std::vector<double>& x, const std::vector<double>& y,
                                          double level, std::mt19937_64& generator) {
    // x and y must have the same nonempty length; each index is drawn uniformly, with replacement.
    std::uniform_int_distribution<std::size_t> index(0, x.size() - 1);
    std::vector<double> bmcs;
    std::vector<double> xs(x.size());
    std::vector<double> ys(y.size());
    // A replicate can draw the same x for every point, so its slope is degenerate and its BMC is
    // dropped at the finiteness check below.
    for (int r = 0; r < 1000; ++r) {
        for (std::size_t k = 0; k < x.size(); ++k) {
            const std::size_t i = index(generator);
            xs[k] = x[i];
            ys[k] = y[i];
        }
        const LineFit fit = linear_regression(xs, ys);
        // This inverts the fitted line y = intercept + slope·ln c at the requested line-scale
        // level.
        const double bmc = std::exp((level - fit.intercept) / fit.slope);
        if (std::isfinite(bmc) && bmc > 0.0) bmcs.push_back(bmc);
    }
    // With fewer than 20 usable replicates both limits are NaN, and Tally::add then ignores the
    // test.
    if (bmcs.size() < 20) return {NAN, NAN};
    std::sort(bmcs.begin(), bmcs.end());
    const double h = static_cast<double>(bmcs.size());
    // With all 1000 replicates kept, the indices are floor(25) = 25 and floor(975) = 975; the min
    // keeps the upper index inside the vector for any count.
    return {bmcs[static_cast<std::size_t>(std::floor(0.025 * h))],
            bmcs[std::min(bmcs.size() - 1, static_cast<std::size_t>(std::floor(0.975 * h)))]};
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t tests = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2000;
    const std::uint64_t per_group = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 10;
    const boost::math::normal normal;
    // The true EC10 solves Φ(1.5·(ln c − ln 4)) = 0.10, so ln c = ln 4 + z₀.₁₀/1.5; with z₀.₁₀ ≈
    // −1.2816 this gives 4·exp(−0.8544) ≈ 1.70.
    const double true_ec10 = lc50 * std::exp(boost::math::quantile(normal, 0.10) / slope);
    const std::vector<double> concentrations{1, 2, 4, 8, 16};

    Tally organisms{"least squares, organism bootstrap"};
    Tally points{"least squares, point bootstrap"};
    Tally fieller{"maximum likelihood, Fieller"};
    // Fixed seeds make each run repeat exactly, and a separate resampling generator keeps the
    // simulated data the same whatever the point bootstrap draws.
    std::mt19937_64 simulation(20261213);
    std::mt19937_64 resampling(7);
    std::vector<double> ls_estimates;  // ln BMC10 of least squares over the simulated tests
    std::vector<double> ml_estimates;
    const auto& probit = regression_method(RegressionModel::probit);
    for (std::size_t t = 0; t < tests; ++t) {
        ExperimentData data{concentrations, {}, {}};
        for (const double c : concentrations) {
            // Each group's deaths are binomial with the model probability; at c = 4 that
            // probability is Φ(0) = 0.5.
            const double p = boost::math::cdf(normal, slope * (std::log(c) - std::log(lc50)));
            data.total_organisms.push_back(per_group);
            data.dead_organisms.push_back(std::binomial_distribution<std::uint64_t>(per_group, p)(simulation));
        }
        // A refused least-squares analysis counts against both least-squares rows, because the
        // point bootstrap runs only on tests the analysis accepted.
        if (auto ls = calculate_lc50(data)) {
            const auto& b = ls->additional_values.benchmark_doses;
            organisms.add(b.bmcl10, b.bmcu10, true_ec10);
            if (std::isfinite(b.bmc10)) ls_estimates.push_back(std::log(b.bmc10));
            std::vector<double> x;
            std::vector<double> y;
            for (std::size_t i = 0; i < concentrations.size(); ++i) {
                x.push_back(std::log(concentrations[i]));
                // This uses the probit transform of each group's observed mortality, on the same
                // line scale as probit.ec10_level.
                y.push_back(transformed_mortality(probit, data.dead_organisms[i], per_group));
            }
            const auto [lower, upper] = point_bootstrap(x, y, probit.ec10_level, resampling);
            points.add(lower, upper, true_ec10);
        } else {
            ++organisms.refused;
            ++points.refused;
        }
        if (auto ml = calculate_probit_ml(data)) {
            const auto& b = ml->additional_values.benchmark_doses;
            fieller.add(b.bmcl10, b.bmcu10, true_ec10);
            if (std::isfinite(b.bmc10)) ml_estimates.push_back(std::log(b.bmc10));
        } else {
            ++fieller.refused;
        }
    }
    std::printf("True EC10 %.4f; %zu simulated tests, %llu organisms per group, concentrations 1-16 (x2)\n",
                true_ec10, tests, static_cast<unsigned long long>(per_group));
    std::printf("%-34s %-18s   %-15s   %-7s   %s\n", "limits", "coverage (95 % MC)", "with limits", "refused",
                "median ln(U/L)");
    organisms.print(tests);
    points.print(tests);
    fieller.print(tests);
    // What the intervals should describe: the estimators' own sampling spread and bias.
    const auto spread = [&](const char* name, std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const double n = static_cast<double>(values.size());
        const double low = values[static_cast<std::size_t>(0.025 * n)];
        const double high = values[static_cast<std::size_t>(0.975 * n)];
        const double median = values[values.size() / 2];
        std::printf("%-34s median EC10 %.4f (true %.4f), 95 %% of estimates within ln range %.3f\n",
                    name, std::exp(median), true_ec10, high - low);
    };
    spread("least squares EC10", ls_estimates);
    spread("maximum likelihood EC10", ml_estimates);
}
