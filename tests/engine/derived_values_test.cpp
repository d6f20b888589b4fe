// LOEC/NOEC, MATC, point of departure, PNECs and the benchmark bootstrap.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "derived.hpp"
#include "fixtures.hpp"
#include "vexamor/engine/analysis.hpp"

namespace vexamor::engine {
namespace {

// std::nullopt means the case expects no value at all.
struct EffectCase {
    const char* name;
    ExperimentData data;
    std::optional<double> loec;
    std::optional<double> noec;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const EffectCase& c, std::ostream* out) { *out << c.name; }

class LoecNoecRule : public ::testing::TestWithParam<EffectCase> {};

// As these cases expect, a group counts as an effect only when its mortality exceeds the lowest
// concentration's by more than one tenth. The LOEC is the lowest such concentration, and the NOEC
// is the concentration just below it, never the lowest concentration itself. With no effect, the
// NOEC is the highest concentration tested.
TEST_P(LoecNoecRule, ComparesRawMortalitiesWithTheLowestConcentration) {
    const auto& c = GetParam();
    const auto found = calculate_loec_noec(c.data);
    EXPECT_EQ(found.loec, c.loec);
    EXPECT_EQ(found.noec, c.noec);
}

// For example, 0/10, 1/10, 1/10, 5/10, 10/10 gives rises of 0.1, 0.1 and 0.5: concentration 8 is
// the first effect, so the LOEC is 8 and the NOEC is 4.
INSTANTIATE_TEST_SUITE_P(
    Derived, LoecNoecRule,
    ::testing::Values(
        EffectCase{"SecondGroupAlreadyAbove", testing::worked_example(), 2.0, std::nullopt},
        EffectCase{"ExactlyOneTenthDoesNotCount",
                   {{1, 2, 4, 8, 16}, {10, 10, 10, 10, 10}, {0, 1, 1, 5, 10}}, 8.0, 4.0},
        // 0.4 - 0.3 and 0.3 - 0.2 are both exactly one tenth, whatever binary rounding says.
        EffectCase{"OneTenthIsDecidedInWholeNumbers", {{1, 2, 4, 8}, {10, 10, 10, 10}, {3, 4, 4, 10}},
                   8.0, 4.0},
        EffectCase{"OneTenthLowerDown", {{1, 2, 4, 8}, {10, 10, 10, 10}, {2, 3, 3, 10}}, 8.0, 4.0},
        EffectCase{"DescendingInputSameAnswer",
                   {{16, 8, 4, 2, 1}, {10, 10, 10, 10, 10}, {10, 5, 1, 1, 0}}, 8.0, 4.0},
        EffectCase{"NoEffectNoecIsHighest", {{1, 2, 4}, {20, 20, 20}, {0, 1, 2}}, std::nullopt,
                   4.0},
        EffectCase{"HighReferenceMortality", {{1, 2, 4}, {10, 10, 10}, {5, 6, 10}}, 4.0, 2.0},
        EffectCase{"SingleGroupHasNeither", {{3}, {10}, {5}}, std::nullopt, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

// Order of fallback: the NOEC if present, else bmcl10 if finite and positive, else loec / 3, else
// the LC50 even when it is NaN. Aquatic and terrestrial PNECs are pod / 1000, and the sediment
// PNEC is pod / 10.
TEST(AssembleAdditionalValues, PointOfDepartureTakesTheFirstUsableCandidate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        LoecNoec effects;
        double bmcl10;
        double lc50;
        double pod;
    };
    const Case cases[] = {
        {"noec", {8.0, 4.0}, 1.5, 6.0, 4.0},
        {"bmcl10 without noec", {2.0, std::nullopt}, 1.5, 6.0, 1.5},
        {"loec / 3 when bmcl10 is not finite", {2.0, std::nullopt}, nan, 6.0, 2.0 / 3.0},
        {"loec / 3 when bmcl10 is not positive", {2.0, std::nullopt}, -1.0, 6.0, 2.0 / 3.0},
        {"lc50 when nothing else", {std::nullopt, std::nullopt}, nan, 6.0, 6.0},
        {"lc50 even when not finite", {std::nullopt, std::nullopt}, 0.0, nan, nan},
    };
    for (const auto& c : cases) {
        BenchmarkDose benchmark;
        benchmark.bmcl10 = c.bmcl10;
        const auto values = assemble_additional_values(1.0, 9.0, c.effects, benchmark, c.lc50);
        const auto& risk = values.risk_assessment;
        // NaN cannot pass EXPECT_DOUBLE_EQ, so a NaN point of departure is checked alone and its
        // PNECs are skipped.
        if (std::isnan(c.pod)) {
            EXPECT_TRUE(std::isnan(risk.pod)) << c.name;
            continue;
        }
        EXPECT_DOUBLE_EQ(risk.pod, c.pod) << c.name;
        EXPECT_DOUBLE_EQ(risk.pnec_aquatic, c.pod / 1000.0) << c.name;
        EXPECT_DOUBLE_EQ(risk.pnec_terrestrial, c.pod / 1000.0) << c.name;
        EXPECT_DOUBLE_EQ(risk.pnec_sediment, c.pod / 10.0) << c.name;
    }
}

// MATC is the geometric mean sqrt(8 * 4) = 5.656854. It is absent when either value is missing or
// when the LOEC does not exceed the NOEC.
TEST(AssembleAdditionalValues, MatcNeedsLoecAboveNoec) {
    BenchmarkDose benchmark;
    EXPECT_NEAR(*assemble_additional_values(1, 9, {8.0, 4.0}, benchmark, 6).matc,
                5.656854, 1e-6);
    EXPECT_FALSE(assemble_additional_values(1, 9, {2.0, std::nullopt}, benchmark, 6).matc);
    EXPECT_FALSE(assemble_additional_values(1, 9, {4.0, 4.0}, benchmark, 6).matc);
    EXPECT_FALSE(assemble_additional_values(1, 9, {std::nullopt, 4.0}, benchmark, 6).matc);
}

TEST(AssembleAdditionalValues, ThroughAnAnalysis) {
    // These are the same mortalities as the ExactlyOneTenthDoesNotCount case: LOEC 8, NOEC 4, so
    // pod is 4, aquatic PNEC 0.004 and sediment PNEC 0.4.
    const auto result = calculate_lc50({{1, 2, 4, 8, 16}, {10, 10, 10, 10, 10}, {0, 1, 1, 5, 10}});
    ASSERT_TRUE(result.ok());
    const auto& values = result->additional_values;
    EXPECT_NEAR(*values.matc, 5.656854, 1e-6);
    EXPECT_EQ(values.risk_assessment.pod, 4.0);
    EXPECT_DOUBLE_EQ(values.risk_assessment.pnec_aquatic, 0.004);
    EXPECT_DOUBLE_EQ(values.risk_assessment.pnec_terrestrial, 0.004);
    EXPECT_DOUBLE_EQ(values.risk_assessment.pnec_sediment, 0.4);
}

// BMC values chosen by hand: slope 1 and intercept level - v give exp(v).
std::vector<BootstrapFit> samples_with_exponents(const std::vector<double>& exponents,
                                                 double level) {
    std::vector<BootstrapFit> samples;
    for (const double v : exponents) samples.push_back({1.0, level - v});
    return samples;
}

// The 800 usable exponents are shuffled so that the limits cannot come from input order. With the
// usable count at 800, the limits sit at sorted indices 20 and 780.
TEST(BenchmarkLimits, AreTheOrderStatisticsOfTheUsableReplicates) {
    const double level = 3.0;
    std::vector<double> exponents;
    for (int i = 0; i < 800; ++i) exponents.push_back(-4.0 + 0.01 * i);
    std::shuffle(exponents.begin(), exponents.end(), std::mt19937_64(7));
    auto samples = samples_with_exponents(exponents, level);
    // 200 replicates that give no usable BMC: a zero slope, NaN, overflow and underflow.
    for (int i = 0; i < 50; ++i) samples.push_back({0.0, 1.0});
    for (int i = 0; i < 50; ++i) samples.push_back({std::nan(""), 1.0});
    for (int i = 0; i < 50; ++i) samples.push_back({1.0, level - 800.0});
    for (int i = 0; i < 50; ++i) samples.push_back({1.0, level + 800.0});

    // The point estimate uses exp((3 - 1) / 2) = exp(1), whatever the replicates are.
    const auto estimate = calculate_bmc_with_ci(samples, level, 2.0, 1.0);
    EXPECT_DOUBLE_EQ(estimate.bmc, std::exp(1.0));
    // 800 kept: indices 20 and 780 of the sorted values.
    EXPECT_DOUBLE_EQ(estimate.lower, std::exp(-4.0 + 0.01 * 20));
    EXPECT_DOUBLE_EQ(estimate.upper, std::exp(-4.0 + 0.01 * 780));
}

TEST(BenchmarkLimits, EqualSortingTheBmcsForAnyCountAndTies) {
    const double level = 1.0;
    std::mt19937_64 generator(5);
    std::uniform_int_distribution<int> step(-30, 30);  // few distinct values: many ties
    // 20 is the smallest usable count that gets limits. From 39 to 40, floor(0.025 h) steps from 0
    // to 1, and at 40 floor(0.975 h) = 39 hits the h - 1 clamp.
    for (const std::size_t usable : {20u, 21u, 39u, 40u, 41u, 333u, 1000u}) {
        std::vector<double> exponents(usable);
        for (auto& v : exponents) v = 0.1 * step(generator);
        auto samples = samples_with_exponents(exponents, level);
        // Padding with {0, 0} gives 1 / 0 = inf, which is unusable, so the total reaches the
        // 100-sample minimum without changing the usable count.
        samples.resize(std::max<std::size_t>(samples.size(), 100), {0.0, 0.0});  // unusable

        std::vector<double> bmcs;
        for (const auto& sample : samples) {
            const double bmc = std::exp((level - sample.intercept) / sample.slope);
            if (std::isfinite(bmc) && bmc > 0.0) bmcs.push_back(bmc);
        }
        ASSERT_EQ(bmcs.size(), usable);
        std::sort(bmcs.begin(), bmcs.end());
        const double h = static_cast<double>(usable);
        const auto lower = std::min(usable - 1, static_cast<std::size_t>(std::floor(0.025 * h)));
        const auto upper = std::min(usable - 1, static_cast<std::size_t>(std::floor(0.975 * h)));

        const auto estimate = calculate_bmc_with_ci(samples, level, 1.0, 0.0);
        EXPECT_EQ(estimate.lower, bmcs[lower]) << usable;
        EXPECT_EQ(estimate.upper, bmcs[upper]) << usable;
    }
}

// 19 usable plus 981 unusable makes 1000 samples, one usable short of 20. The limits come back
// NaN, while the point estimate exp((0 + 1) / 1) = e is still reported.
TEST(BenchmarkLimits, AreNotInventedFromTooFewUsableReplicates) {
    const double level = 0.0;
    std::vector<double> mostly_unusable(19, 0.5);
    auto samples = samples_with_exponents(mostly_unusable, level);
    for (int i = 0; i < 981; ++i) samples.push_back({0.0, 0.0});
    const auto estimate = calculate_bmc_with_ci(samples, level, 1.0, -1.0);
    EXPECT_DOUBLE_EQ(estimate.bmc, std::exp(1.0));
    EXPECT_TRUE(std::isnan(estimate.lower));
    EXPECT_TRUE(std::isnan(estimate.upper));
}

}  // namespace
}  // namespace vexamor::engine
