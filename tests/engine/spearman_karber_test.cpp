// The Spearman–Kärber estimate (untrimmed): published and hand-checked estimates with their
// intervals, what an extra 0 % group or a shuffled replicate does (nothing), and its refusals.

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "vexamor/engine/analysis.hpp"

namespace vexamor::engine {
namespace {

struct Estimate {
    const char* name;
    ExperimentData data;
    double lc50, lower, upper;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Estimate& c, std::ostream* out) { *out << c.name; }

class SpearmanKarberEstimates : public ::testing::TestWithParam<Estimate> {};

// Relative 1e-6 (the references carry seven or more digits).
TEST_P(SpearmanKarberEstimates, EstimateAndInterval) {
    const auto& c = GetParam();
    std::ostringstream diagnostics;
    const auto result = calculate_spearman_karber(c.data, diagnostics);
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_NEAR(result->lc50, c.lc50, 1e-6 * c.lc50);
    EXPECT_NEAR(result->lower, c.lower, 1e-6 * c.lower);
    EXPECT_NEAR(result->upper, c.upper, 1e-6 * c.upper);
    EXPECT_EQ(result->n, c.data.concentrations.size());
    // The trimmed estimator at trim 0 is the same estimate.
    const auto trimmed = calculate_trimmed_spearman_karber(c.data, 0.0);
    ASSERT_TRUE(trimmed.ok()) << trimmed.message();
    EXPECT_EQ(trimmed->lc50, result->lc50);
    EXPECT_EQ(trimmed->lower, result->lower);
}

ExperimentData control_of_one_in_twenty() {
    ExperimentData data{{1, 2, 4, 8, 16}, {20, 20, 20, 20, 20}, {1, 5, 10, 16, 20}};
    data.control = ControlGroup{20, 1};
    return data;
}

INSTANTIATE_TEST_SUITE_P(
    SpearmanKarber, SpearmanKarberEstimates,
    ::testing::Values(
        Estimate{"SymmetricResponse", testing::worked_example(), 4.0, 2.891994908, 5.532513199},
        // A group with no effect below the response adds nothing to the estimate.
        Estimate{"ExtraZeroGroupChangesNothing",
                 {{0.5, 1, 2, 4, 8, 16}, {10, 10, 10, 10, 10, 10}, {0, 0, 2, 5, 8, 10}}, 4.0,
                 2.891994908, 5.532513199},
        Estimate{"TwoExtraZeroGroupsChangeNothing",
                 {{0.25, 0.5, 1, 2, 4, 8, 16}, {10, 10, 10, 10, 10, 10, 10}, {0, 0, 0, 2, 5, 8, 10}},
                 4.0, 2.891994908, 5.532513199},
        Estimate{"DescendingInputSameResult",
                 {{16, 8, 4, 2, 1}, {10, 10, 10, 10, 10}, {10, 8, 5, 2, 0}}, 4.0, 2.891994908,
                 5.532513199},
        // Hamilton, Russo & Thurston (1977), Table I, example 1A: uneven spacing.
        Estimate{"HamiltonExample1A",
                 {{15.54, 20.47, 27.92, 35.98, 55.52}, {20, 20, 20, 19, 20}, {0, 0, 0, 1, 20}},
                 43.89339256, 42.40450932, 45.43455264},
        Estimate{"SixDoublings", {{1, 2, 4, 8, 16, 32}, {10, 10, 10, 10, 10, 10}, {0, 1, 3, 6, 9, 10}},
                 6.062866266, 4.311090786, 8.526460977},
        // 6/20 at 4 falls below 8/20 at 2: both smoothed to 7/20, no refusal.
        Estimate{"FallingMortalitySmoothed",
                 {{1, 2, 4, 8, 16}, {20, 20, 20, 20, 20}, {0, 8, 6, 15, 20}}, 4.141059695,
                 3.246098703, 5.282764626},
        // A second vessel at 2 mg/L, pooled with the first: 4 of 20 there.
        Estimate{"ReplicateVesselsPooled",
                 {{16, 8, 4, 2, 1, 2}, {10, 10, 10, 10, 10, 10}, {10, 8, 5, 2, 0, 2}}, 4.0,
                 2.961121068, 5.403358942},
        // Control 1 of 20: 1/20 at the lowest concentration becomes 0 after Abbott's correction.
        Estimate{"ControlCorrectsAfterSmoothing", control_of_one_in_twenty(), 4.073632373,
                 3.231159903, 5.135765857}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SpearmanKarber, FitsNoCurveSoEcAndBenchmarkValuesAreNotEstimable) {
    std::ostringstream diagnostics;
    const auto result = calculate_spearman_karber(testing::worked_example(), diagnostics);
    ASSERT_TRUE(result.ok());
    const auto& values = result->additional_values;
    const auto& b = values.benchmark_doses;
    for (const double v : {values.ec10, values.ec90, b.bmc10, b.bmcl10, b.bmcu10, b.bmc20,
                           b.bmcl20, b.bmcu20})
        EXPECT_TRUE(std::isnan(v)) << v;
    EXPECT_TRUE(b.limits_reason.has_value());
    // LOEC 2 and no NOEC: the point of departure falls back to LOEC / 3.
    EXPECT_EQ(values.loec, 2.0);
    EXPECT_FALSE(values.noec.has_value());
    EXPECT_NEAR(values.risk_assessment.pod, 2.0 / 3.0, 1e-15);
    EXPECT_EQ(diagnostics.str(), "S-K Debug: log_LC50=1.3863, LC50=4.0000\n");
}

TEST(SpearmanKarber, ListsTheGroupsItUsedLowestConcentrationFirst) {
    std::ostringstream diagnostics;
    const ExperimentData descending{{16, 8, 4, 2, 1}, {10, 10, 10, 10, 10}, {10, 8, 5, 2, 0}};
    const auto result = calculate_spearman_karber(descending, diagnostics);
    ASSERT_TRUE(result.ok()) << result.message();
    const double concentrations[] = {1, 2, 4, 8, 16};
    const double observed[] = {0.0, 0.2, 0.5, 0.8, 1.0};  // dead / exposed, uncorrected
    ASSERT_EQ(result->mortality_data.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(result->mortality_data[i].concentration, concentrations[i]) << i;
        EXPECT_NEAR(result->mortality_data[i].mortality, observed[i], 1e-15) << i;
    }
}

struct Refusal {
    const char* name;
    ExperimentData data;
    std::string message;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }

class SpearmanKarberRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(SpearmanKarberRefusals, ReturnTheMessage) {
    const auto& c = GetParam();
    std::ostringstream diagnostics;
    const auto result = calculate_spearman_karber(c.data, diagnostics);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), c.message);
    EXPECT_EQ(diagnostics.str(), "");
}

const std::string needs_full_range =
    "Spearman-Kärber bez obrezivanja zahtijeva 0 % učinka na najnižoj i 100 % učinka na najvišoj "
    "koncentraciji (nakon izglađivanja i korekcije za kontrolu), a ovdje ";
const std::string use_trimmed = ". Za ove podatke upotrijebite obrezani Spearman-Kärber.";

ExperimentData all_at_or_below_control() {
    ExperimentData data{{1, 2, 4, 8}, {20, 20, 20, 20}, {1, 2, 2, 3}};
    data.control = ControlGroup{20, 3};
    return data;
}

INSTANTIATE_TEST_SUITE_P(
    SpearmanKarber, SpearmanKarberRefusals,
    ::testing::Values(
        Refusal{"NoEffectAnywhere", {{1, 2, 4, 8, 16}, {10, 10, 10, 10, 10}, {0, 0, 0, 0, 0}},
                needs_full_range +
                    "na najvišoj koncentraciji učinak je 0.00 % umjesto 100 %" + use_trimmed},
        Refusal{"EffectEverywhere", {{1, 2, 4, 8, 16}, {10, 10, 10, 10, 10}, {10, 10, 10, 10, 10}},
                needs_full_range +
                    "na najnižoj koncentraciji učinak je 100.00 % umjesto 0 %" + use_trimmed},
        Refusal{"EveryGroupAtOrBelowTheControl", all_at_or_below_control(),
                needs_full_range +
                    "na najvišoj koncentraciji učinak je 0.00 % umjesto 100 %" + use_trimmed},
        Refusal{"NeitherEndReached", {{1, 2, 4, 8}, {10, 10, 10, 10}, {2, 4, 6, 8}},
                needs_full_range + "na najnižoj koncentraciji učinak je 20.00 % umjesto 0 %, a "
                                   "na najvišoj koncentraciji učinak je 80.00 % umjesto 100 %" +
                    use_trimmed},
        Refusal{"TwoConcentrations", {{1, 2}, {10, 10, 10}, {0, 10}},
                "Spearman-Kärber metoda zahtijeva barem 3 koncentracije."},
        Refusal{"InvalidGroup", {{1, 2, -4}, {10, 10, 10}, {0, 5, 10}},
                "Sve koncentracije moraju biti pozitivne."}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SpearmanKarber, DegenerateDosesDoNotCrash) {
    std::ostringstream diagnostics;
    // Every group at one concentration: pooled into a single level that cannot span the range.
    EXPECT_FALSE(calculate_spearman_karber({{5, 5, 5}, {10, 10, 10}, {0, 5, 10}}, diagnostics).ok());
    const auto tiny = calculate_spearman_karber(
        {{4.9e-324, 1e-300, 2e-277}, {10, 10, 10}, {0, 5, 10}}, diagnostics);
    ASSERT_TRUE(tiny.ok()) << tiny.message();
    EXPECT_NEAR(std::log(tiny->lc50), std::log(1e-300), 0.1);
}

}  // namespace
}  // namespace vexamor::engine
