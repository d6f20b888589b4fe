// NOEC/LOEC by a test against the control: Fisher's exact test with Holm's adjustment, the
// step-down Cochran–Armitage trend test, and which of the two decides.

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "derived.hpp"
#include "effect_tests.hpp"
#include "fixtures.hpp"

namespace vexamor::engine {
namespace {

// Relative tolerance on p-values; R's fisher.test and prop.trend.test gave the references.
constexpr double p_tolerance = 1e-4;

// The allowed error scales with the size of the expected value, so an expected value of exactly 0
// would demand exact equality.
void expect_relative(double actual, double expected, double tolerance, const std::string& what) {
    EXPECT_NEAR(actual, expected, tolerance * std::abs(expected)) << what;
}

// Each case pairs a treated group with the one-sided p-value for the hypothesis that its death
// rate exceeds its reference's. Most cases use the shared 2/20 control as the reference.
TEST(FisherExact, OneSidedPValuesAgainstTheControlMatchTheReference) {
    const GroupCount control{2, 20};
    const std::vector<std::pair<GroupCount, double>> cases{
        {{3, 20}, 0.5}, {{5, 20}, 0.2037422}, {{10, 20}, 0.006907074},
        {{16, 20}, 8.321907e-6}, {{20, 20}, 1.675777e-9},
        // Fewer dead than the control: the upper tail is nearly everything.
        {{0, 20}, 1.0}, {{1, 20}, 0.8846154},
        // 0/10 against 2/10 is no effect, 4/200 against 18/200 is one.
        {{2, 10}, 0.2368421}, {{18, 200}, 0.001694821}};
    for (const auto& [treated, p] : cases) {
        // The reference is chosen by the treated group's total. Totals of 10 are compared with
        // 0/10, totals of 200 with 4/200, and all other totals with the 2/20 control. For example,
        // {18, 200} against {4, 200} must give 0.001694821, and {2, 10} against {0, 10} must give
        // 0.2368421.
        const GroupCount reference = treated.total == 10    ? GroupCount{0, 10}
                                     : treated.total == 200 ? GroupCount{4, 200}
                                                            : control;
        // The label is dead/total, so a failing case identifies itself in the output.
        expect_relative(fisher_exact_greater(treated, reference), p, p_tolerance,
                        std::to_string(treated.dead) + "/" + std::to_string(treated.total));
    }
}

// Only bounds are checked at these sizes. 3e12 dead of 6e12 against 2.999e12 of 6e12 must give a
// p-value in [0, 1e-6). Two identical groups must land within 1e-3 of one half.
TEST(FisherExact, HugeCountsAnswerQuicklyWithAProbability) {
    const double p = fisher_exact_greater({3'000'000'000'000, 6'000'000'000'000},
                                          {2'999'000'000'000, 6'000'000'000'000});
    EXPECT_GE(p, 0.0);
    EXPECT_LT(p, 1e-6);
    const double even = fisher_exact_greater({500'000'000, 1'000'000'000}, {500'000'000, 1'000'000'000});
    EXPECT_NEAR(even, 0.5, 1e-3);
}

// The raw values are the Fisher p-values from the first test, in the same order. Holm ranks them
// ascending, multiplies the k-th smallest of m by m − k + 1, and then takes a running maximum. For
// example, 1.675777e-9 is smallest of five, so ×5 = 8.378885e-9; 0.006907074 is third, so ×3 =
// 0.02072122; 0.2037422 is fourth, so ×2 = 0.4074844.
TEST(HolmAdjustment, MultipliesByTheRankAndNeverFalls) {
    const std::vector<double> raw{0.5, 0.2037422, 0.006907074, 8.321907e-6, 1.675777e-9};
    const auto adjusted = holm_adjusted(raw);
    const std::vector<double> expected{0.5, 0.4074844, 0.02072122, 3.328763e-5, 8.378885e-9};
    for (std::size_t i = 0; i < raw.size(); ++i)
        expect_relative(adjusted[i], expected[i], 1e-6, "rank " + std::to_string(i));
    // A larger raw p-value never gets a smaller adjusted one, and nothing exceeds 1.
    const auto capped = holm_adjusted(std::vector<double>{0.04, 0.03, 0.9});
    // Sorted, 0.03 gets ×3 = 0.09. Then 0.04 gets ×2 = 0.08, which the running maximum raises to
    // 0.09, so a larger raw value never ends up below a smaller one. Finally 0.9 is multiplied by
    // 1.
    EXPECT_DOUBLE_EQ(capped[1], 0.09);
    EXPECT_DOUBLE_EQ(capped[0], 0.09);
    EXPECT_DOUBLE_EQ(capped[2], 0.9);
}

// The trend test runs on the first k groups for k from 6 down to 2, the prefixes a step-down
// procedure examines. Every prefix begins with the 2/20 control, so each row gives the z and
// one-sided p for the control plus the k − 1 lowest concentrations.
TEST(CochranArmitage, StepsOfTheControlSetMatchTheReference) {
    const std::vector<GroupCount> groups{{2, 20}, {3, 20}, {5, 20}, {10, 20}, {16, 20}, {20, 20}};
    struct Step {
        std::size_t size;
        double z;
        double p;
    };
    for (const Step& step : {Step{6, 7.178571, 3.522179e-13}, Step{5, 5.155987, 1.261492e-7},
                             Step{4, 3.002221, 0.001340086}, Step{3, 1.272792, 0.1015459},
                             Step{2, 0.4780914, 0.3162926}}) {
        // first() takes a prefix view of the groups without copying them.
        const auto trend = cochran_armitage_trend(std::span(groups).first(step.size));
        const std::string what = "groups " + std::to_string(step.size);
        expect_relative(trend.statistic, step.z, 1e-6, what);
        expect_relative(trend.p_value, step.p, p_tolerance, what);
    }
}

// With no deaths, or with every organism dead, the pooled proportion is 0 or 1. The variance term
// p(1 − p) then vanishes. The statistic must come out NaN and the p-value exactly 1, so such data
// never counts as significant.
TEST(CochranArmitage, NoDeathsOrAllDeadIsNotSignificant) {
    for (const auto& groups : {std::vector<GroupCount>{{0, 10}, {0, 10}, {0, 10}},
                               std::vector<GroupCount>{{10, 10}, {10, 10}}}) {
        const auto trend = cochran_armitage_trend(groups);
        EXPECT_TRUE(std::isnan(trend.statistic));
        EXPECT_EQ(trend.p_value, 1.0);
    }
}

// loec and noec hold nullopt when no concentration qualifies. test is the expected procedure name.
struct TestedCase {
    const char* name;
    ExperimentData data;
    const char* test;
    std::optional<double> loec;
    std::optional<double> noec;
    std::vector<bool> significant;  // per concentration, lowest first
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const TestedCase& c, std::ostream* out) { *out << c.name; }

// ControlGroup takes the total first and the dead count second; with_control builds 2 dead of 20
// as ControlGroup{20, 2}.
ExperimentData controlled(ExperimentData data, std::uint64_t dead, std::uint64_t total) {
    data.control = ControlGroup{total, dead};
    return data;
}

class LoecNoecByTest : public ::testing::TestWithParam<TestedCase> {};

TEST_P(LoecNoecByTest, NamesTheTestAndDecidesEachConcentration) {
    const auto& c = GetParam();
    const auto found = calculate_loec_noec(c.data);
    EXPECT_EQ(found.loec, c.loec);
    EXPECT_EQ(found.noec, c.noec);
    ASSERT_TRUE(found.test.has_value());
    EXPECT_EQ(found.test->test, c.test);
    // There is one comparison per distinct concentration after pooling, which is why the six
    // replicate groups in ReplicatesArePooled yield five comparisons.
    ASSERT_EQ(found.test->comparisons.size(), c.significant.size());
    for (std::size_t i = 0; i < c.significant.size(); ++i)
        EXPECT_EQ(found.test->comparisons[i].significant, c.significant[i]) << i;
}

// The base data is 3, 5, 10, 16 and 20 dead of 20 against a 2/20 control. The trend prefixes
// ending at 1 and 2 have p = 0.32 and 0.10, and the one ending at 4 has p = 0.0013. So 4 is the
// LOEC and 2, the highest concentration below it, is the NOEC. The replicate case pools 1/10 +
// 2/10 into the same 3/20 at concentration 1. When nothing is significant the highest
// concentration is the NOEC, and when the lowest concentration is significant there is no NOEC.
INSTANTIATE_TEST_SUITE_P(
    Derived, LoecNoecByTest,
    ::testing::Values(
        TestedCase{"RisingMortalityStepsDownTheTrend", testing::with_control(),
                   "cochran_armitage_step_down", 4.0, 2.0, {false, false, true, true, true}},
        // The same data unordered: pooled and sorted before testing.
        TestedCase{"InputOrderDoesNotMatter",
                   controlled({{16, 1, 8, 4, 2}, {20, 20, 20, 20, 20}, {20, 3, 16, 10, 5}}, 2, 20),
                   "cochran_armitage_step_down", 4.0, 2.0, {false, false, true, true, true}},
        // Replicates at one concentration count as one group.
        TestedCase{"ReplicatesArePooled",
                   controlled({{1, 1, 2, 4, 8, 16}, {10, 10, 20, 20, 20, 20}, {1, 2, 5, 10, 16, 20}},
                              2, 20),
                   "cochran_armitage_step_down", 4.0, 2.0, {false, false, true, true, true}},
        // A dip below the control: no trend test, each group by Fisher with Holm.
        TestedCase{"FallingMortalityUsesFisher",
                   controlled({{1, 2, 4, 8, 16}, {20, 20, 20, 20, 20}, {3, 1, 10, 16, 20}}, 2, 20),
                   "fisher_holm", 4.0, 2.0, {false, false, true, true, true}},
        TestedCase{"NoDeathsAnywhereNoEffect",
                   controlled({{1, 2, 4}, {10, 10, 10}, {0, 0, 0}}, 0, 10),
                   "cochran_armitage_step_down", std::nullopt, 4.0, {false, false, false}},
        // 2/10 against a clean control of 0/10 is not an effect.
        TestedCase{"SmallDifferenceIsNoEffect", controlled({{2}, {10}, {2}}, 0, 10),
                   "cochran_armitage_step_down", std::nullopt, 2.0, {false}},
        // 18/200 against 4/200 in the lowest group already is one: no NOEC.
        TestedCase{"EffectAtTheLowestConcentration",
                   controlled({{1, 2}, {200, 200}, {18, 30}}, 4, 200),
                   "cochran_armitage_step_down", 1.0, std::nullopt, {true, true}}),
    [](const auto& test) { return std::string(test.param.name); });

// Comparison i carries the z of the trend prefix that ends at concentration i, matching the step
// table above. For example, concentration 1 has z 0.4780914. The step-down's adjusted p equals its
// raw p because no multiplier is applied.
TEST(LoecNoecByTest, ReportsEachConcentrationsStatisticAndPValue) {
    const auto found = calculate_loec_noec(testing::with_control());
    const auto& trend = found.test->comparisons;
    const double z[] = {0.4780914, 1.272792, 3.002221, 5.155987, 7.178571};
    const double concentrations[] = {1, 2, 4, 8, 16};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(trend[i].concentration, concentrations[i]);
        expect_relative(trend[i].statistic, z[i], 1e-6, "z " + std::to_string(i));
        EXPECT_EQ(trend[i].adjusted_p_value, trend[i].p_value);
    }

    auto falling = testing::with_control();
    // One group below the control switches the procedure from the trend test to Fisher with Holm.
    falling.dead_organisms[1] = 1;  // 1/20 at 2: below the control
    const auto fisher = calculate_loec_noec(falling).test->comparisons;
    // For Fisher the reported statistic must be 3, the dead count of the 3/20 group at
    // concentration 1.
    EXPECT_EQ(fisher[0].statistic, 3.0);
    expect_relative(fisher[0].p_value, 0.5, p_tolerance, "fisher 1");
    expect_relative(fisher[2].p_value, 0.006907074, p_tolerance, "fisher 4");
    // 0.006907074 is the third smallest of five raw p-values, so Holm multiplies it by 3.
    expect_relative(fisher[2].adjusted_p_value, 3 * 0.006907074, p_tolerance, "holm 4");
}

// Removing the control removes the statistical comparison entirely, so the test record is absent
// and LOEC/NOEC come from the threshold rule instead.
TEST(LoecNoecByTest, WithoutAControlTheThresholdRuleStays) {
    auto data = testing::with_control();
    data.control.reset();
    const auto found = calculate_loec_noec(data);
    EXPECT_FALSE(found.test.has_value());
    EXPECT_EQ(found.loec, 4.0);  // 0.5 is more than 0.1 above 0.15
    EXPECT_EQ(found.noec, 2.0);
}

}  // namespace
}  // namespace vexamor::engine
