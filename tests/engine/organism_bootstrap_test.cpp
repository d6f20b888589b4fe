// The benchmark bootstrap: binomial redraws of every group's organisms (and the control's),
// each replicate fitted exactly as the full data are; limits that follow the number of organisms,
// are null with a reason where the bootstrap cannot give them, and repeat for the same seed.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <random>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "derived.hpp"
#include "fixtures.hpp"
#include "models.hpp"
#include "regression.hpp"
#include "vexamor/engine/analysis.hpp"

namespace vexamor::engine {
namespace {

// Bit patterns, so that NaN equals NaN and 0.0 differs from -0.0.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// The straightforward replicate: redraw the counts (the control's for every replicate first,
// then each group's, as the bootstrap orders its draws), then transform and fit each replicate's
// counts as the analysis fits its data (a flat response after Abbott's correction has no line).
std::vector<BootstrapFit> reference_bootstrap(const ExperimentData& data,
                                              const RegressionMethod& method,
                                              BootstrapEngine& generator) {
    const std::size_t groups = data.concentrations.size();
    std::vector<double> control(bootstrap_replicates, 0.0);
    if (data.control) {
        BinomialDraw draw(data.control->total, raw_mortality(data.control->dead, data.control->total));
        for (double& mortality : control)
            mortality = static_cast<double>(draw(generator)) / static_cast<double>(data.control->total);
    }
    std::vector<std::vector<std::uint64_t>> dead(bootstrap_replicates, std::vector<std::uint64_t>(groups));
    for (std::size_t i = 0; i < groups; ++i) {
        BinomialDraw draw(data.total_organisms[i],
                          raw_mortality(data.dead_organisms[i], data.total_organisms[i]));
        for (std::size_t r = 0; r < bootstrap_replicates; ++r) dead[r][i] = draw(generator);
    }
    std::vector<BootstrapFit> fits;
    for (std::size_t r = 0; r < bootstrap_replicates; ++r) {
        std::vector<double> x;
        std::vector<double> y;
        std::vector<double> adjusted;
        for (std::size_t i = 0; i < groups; ++i) {
            const std::uint64_t total = data.total_organisms[i];
            x.push_back(std::log(data.concentrations[i]));
            y.push_back(transformed_mortality(method, dead[r][i], total, control[r]));
            const double p = raw_mortality(dead[r][i], total);
            adjusted.push_back(control[r] > 0.0 ? std::max(0.0, (p - control[r]) / (1.0 - control[r])) : p);
        }
        const bool flat = std::all_of(adjusted.begin(), adjusted.end(),
                                      [&](double p) { return p == adjusted.front(); });
        const LineFit fit = linear_regression(x, y);
        const double slope = flat ? std::numeric_limits<double>::quiet_NaN() : fit.slope;
        LineSums sums;
        for (std::size_t i = 0; i < x.size(); ++i) sums.add(x[i], y[i]);
        fits.push_back({slope, sums.intercept(slope)});
    }
    return fits;
}

std::vector<OrganismGroup> groups_of(const ExperimentData& data) {
    std::vector<OrganismGroup> groups;
    for (std::size_t i = 0; i < data.concentrations.size(); ++i)
        groups.push_back({std::log(data.concentrations[i]), data.total_organisms[i],
                          data.dead_organisms[i]});
    return groups;
}

std::vector<ExperimentData> data_sets() {
    std::vector<ExperimentData> sets{testing::worked_example(), testing::twelve_groups(),
                                     testing::with_control(), testing::rotenone()};
    // Unequal totals, repeated concentrations, a large group (binary-searched table) and a
    // control with a partial response.
    ExperimentData mixed{{0.5, 0.5, 2, 8, 8, 30}, {7, 12, 300, 9, 40, 5}, {0, 3, 120, 6, 33, 5}};
    mixed.control = ControlGroup{15, 3};
    sets.push_back(mixed);
    return sets;
}

TEST(OrganismBootstrap, EveryReplicateIsTheFullDataFitOfItsRedrawnCounts) {
    for (const ExperimentData& data : data_sets()) {
        for (const RegressionModel model :
             {RegressionModel::probit, RegressionModel::logit, RegressionModel::weibull}) {
            const RegressionMethod& method = regression_method(model);
            SCOPED_TRACE(::testing::Message() << data.concentrations.size() << " groups, "
                                              << method.name);
            std::optional<GroupCount> control;
            if (data.control) control = GroupCount{data.control->dead, data.control->total};
            auto fast_generator = bootstrap_generator(77);
            auto reference_generator = bootstrap_generator(77);
            const auto groups = groups_of(data);
            const auto fast = organism_bootstrap(groups, control, method, fast_generator);
            const auto expected = reference_bootstrap(data, method, reference_generator);
            ASSERT_EQ(fast.size(), expected.size());
            for (std::size_t r = 0; r < fast.size(); ++r) {
                ASSERT_EQ(bits(fast[r].slope), bits(expected[r].slope)) << "replicate " << r;
                ASSERT_EQ(bits(fast[r].intercept), bits(expected[r].intercept)) << "replicate " << r;
            }
        }
    }
}

// Chi-square of the draws against the binomial probabilities, over outcomes pooled until each
// expects at least 5 draws; allowed six standard deviations above its mean.
void expect_binomial(std::uint64_t n, double p) {
    SCOPED_TRACE(::testing::Message() << "n = " << n << ", p = " << p);
    auto generator = bootstrap_generator(99);
    BinomialDraw draw(n, p);
    constexpr std::size_t draws = 200000;
    std::vector<double> counts(n + 1, 0.0);
    for (std::size_t i = 0; i < draws; ++i) {
        const std::uint64_t k = draw(generator);
        ASSERT_LE(k, n);
        counts[k] += 1.0;
    }
    double chi_square = 0.0;
    double cells = 0.0;
    double observed = 0.0;
    double expected = 0.0;
    for (std::uint64_t k = 0; k <= n; ++k) {
        const auto nd = static_cast<double>(n);
        const auto kd = static_cast<double>(k);
        const double log_probability = std::lgamma(nd + 1.0) - std::lgamma(kd + 1.0) -
                                       std::lgamma(nd - kd + 1.0) + kd * std::log(p) +
                                       (nd - kd) * std::log1p(-p);
        observed += counts[k];
        expected += draws * std::exp(log_probability);
        if (expected >= 5.0 || k == n) {
            chi_square += (observed - expected) * (observed - expected) / expected;
            cells += 1.0;
            observed = 0.0;
            expected = 0.0;
        }
    }
    const double freedom = cells - 1.0;
    EXPECT_LT(chi_square, freedom + 6.0 * std::sqrt(2.0 * freedom));
}

TEST(OrganismBootstrap, DeathsAreDrawnFromTheBinomialOfEachGroup) {
    expect_binomial(10, 0.3);
    expect_binomial(10, 0.95);
    expect_binomial(1, 0.5);
    expect_binomial(200, 0.4);    // a table searched by bisection
    expect_binomial(5000, 0.02);  // a long tail on one side
    auto generator = bootstrap_generator(1);
    BinomialDraw none(10, 0.0);
    BinomialDraw all(10, 1.0);
    EXPECT_EQ(none(generator), 0u);
    EXPECT_EQ(all(generator), 10u);
    // Beyond the table: the mean of 2000 draws of Bin(10^12, 0.5) within 5 standard errors.
    BinomialDraw huge(1'000'000'000'000ULL, 0.5);
    EXPECT_EQ(huge.width(), 0u);
    double sum = 0.0;
    for (int i = 0; i < 2000; ++i) sum += static_cast<double>(huge(generator)) - 5e11;
    EXPECT_LT(std::abs(sum / 2000.0), 5.0 * std::sqrt(2.5e11 / 2000.0));
}

ExperimentData scaled(std::uint64_t per_group) {
    ExperimentData data{{1, 2, 4, 8, 16}, {}, {}};
    for (const std::uint64_t dead : {1u, 3u, 4u, 8u, 9u}) {
        data.total_organisms.push_back(10 * (per_group / 10));
        data.dead_organisms.push_back(dead * (per_group / 10));
    }
    return data;
}

TEST(OrganismBootstrap, LimitsNarrowAsMoreOrganismsAreTested) {
    const auto width = [](std::uint64_t per_group) {
        const auto result = calculate_lc50(scaled(per_group));
        const BenchmarkDose& dose = result->additional_values.benchmark_doses;
        EXPECT_FALSE(dose.limits_reason.has_value());
        EXPECT_LT(dose.bmcl10, dose.bmc10);
        EXPECT_GT(dose.bmcu10, dose.bmc10);
        return std::log(dose.bmcu10 / dose.bmcl10);
    };
    // The same proportions; 1000 times the organisms should shrink the spread about 30 times.
    EXPECT_GT(width(10), 10.0 * width(10000));
}

TEST(OrganismBootstrap, NoLimitsWithoutSpreadAndTheRecordSaysWhy) {
    struct Case {
        ExperimentData data;
        std::string_view reason;
        bool bmc_estimable;
    };
    const Case cases[] = {
        // Only 0 % and 100 %: every redraw is the data again.
        {{{1, 2, 4, 8}, {10, 10, 10, 10}, {0, 0, 10, 10}}, "Nijedna skupina nema djelomičan", true},
        // One response everywhere: no line at all.
        {{{1, 2, 4}, {10, 10, 10}, {3, 3, 3}}, "Pravac nije procjenjiv", false},
    };
    for (const Case& c : cases) {
        const auto result = calculate_logit(c.data);
        ASSERT_TRUE(result.ok()) << result.message();
        const BenchmarkDose& dose = result->additional_values.benchmark_doses;
        EXPECT_EQ(std::isfinite(dose.bmc10), c.bmc_estimable);
        for (const double limit : {dose.bmcl10, dose.bmcu10, dose.bmcl20, dose.bmcu20})
            EXPECT_TRUE(std::isnan(limit));
        ASSERT_TRUE(dose.limits_reason.has_value());
        EXPECT_TRUE(dose.limits_reason->starts_with(c.reason)) << *dose.limits_reason;
    }
    // Two groups with partial responses are redrawn like any others.
    const auto two = calculate_lc50({{1, 4}, {20, 20}, {4, 15}});
    ASSERT_TRUE(two.ok());
    EXPECT_TRUE(std::isfinite(two->additional_values.benchmark_doses.bmcl10));
}

TEST(OrganismBootstrap, TheSameRequestGivesTheSameLimitsAndTheSeedOnlyMovesThem) {
    const ExperimentData data = testing::worked_example();
    const auto first = calculate_lc50(data);
    const auto again = calculate_lc50(data);
    ASSERT_TRUE(first.ok() && again.ok());
    EXPECT_EQ(json_text(*first), json_text(*again));
    EXPECT_EQ(first->seed, request_seed("calculate_lc50", data));
    EXPECT_LT(first->seed, std::uint64_t{1} << 53);

    const auto other = calculate_lc50(data, 20260401);
    EXPECT_EQ(other->seed, 20260401u);
    EXPECT_EQ(bits(other->lc50), bits(first->lc50));
    EXPECT_EQ(bits(other->additional_values.benchmark_doses.bmc10),
              bits(first->additional_values.benchmark_doses.bmc10));
    EXPECT_NE(other->additional_values.benchmark_doses.bmcl10,
              first->additional_values.benchmark_doses.bmcl10);

    // The seed follows the numbers and the command, nothing else.
    ExperimentData with_control = data;
    with_control.control = ControlGroup{10, 0};
    EXPECT_NE(request_seed("calculate_lc50", data), request_seed("calculate_logit", data));
    EXPECT_NE(request_seed("calculate_lc50", data), request_seed("calculate_lc50", with_control));
    ExperimentData one_more = data;
    one_more.dead_organisms[2] = 6;
    EXPECT_NE(request_seed("calculate_lc50", data), request_seed("calculate_lc50", one_more));
    EXPECT_NE(derived_seed(42, 0), derived_seed(42, 1));
    EXPECT_NE(derived_seed(42, 0), derived_seed(43, 0));
    EXPECT_EQ(derived_seed(42, 7), derived_seed(42, 7));
}

// The limits are order statistics of the replicates in the order they came; orders that put the
// extremes where the selection samples its pivot must still give the sorted answer.
TEST(BenchmarkLimits, DoNotDependOnTheOrderOfTheReplicates) {
    const double level = 2.0;
    std::vector<double> ascending(1000);
    for (std::size_t i = 0; i < ascending.size(); ++i)
        ascending[i] = -3.0 + 0.005 * static_cast<double>(i / 2);  // pairs of ties
    std::vector<double> descending(ascending.rbegin(), ascending.rend());
    // The smallest and the largest values on every 15th place, where a strided sample looks.
    std::vector<double> extremes_on_stride(ascending.size());
    std::deque<double> remaining(ascending.begin(), ascending.end());
    for (std::size_t i = 0; i < extremes_on_stride.size(); i += 15) {
        const bool take_low = (i / 15) % 2 == 0;
        extremes_on_stride[i] = take_low ? remaining.front() : remaining.back();
        if (take_low) remaining.pop_front();
        else remaining.pop_back();
    }
    for (std::size_t i = 0; i < extremes_on_stride.size(); ++i) {
        if (i % 15 == 0) continue;
        extremes_on_stride[i] = remaining.front();
        remaining.pop_front();
    }
    std::vector<double> shuffled = ascending;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937_64(3));

    for (const auto* order : {&ascending, &descending, &extremes_on_stride, &shuffled}) {
        std::vector<BootstrapFit> samples;
        for (const double v : *order) samples.push_back({1.0, level - v});
        const auto estimate = calculate_bmc_with_ci(samples, level, 1.0, 0.0);
        // 1000 values: indices 25 and 975 of the sorted ones, as the samples give them back.
        const auto bmc = [&](double v) { return std::exp(level - (level - v)); };
        EXPECT_EQ(bits(estimate.lower), bits(bmc(ascending[25])));
        EXPECT_EQ(bits(estimate.upper), bits(bmc(ascending[975])));
    }
}

}  // namespace
}  // namespace vexamor::engine
