// Trimmed Spearman–Kärber: published and hand-checked estimates with their intervals, the trim
// it chooses or is given, smoothing, the control, and its refusals.

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "vexamor/engine/analysis.hpp"

namespace vexamor::engine {
namespace {

struct Estimate {
    const char* name;
    ExperimentData data;
    std::optional<double> trim;  // requested; none: the smallest that works
    double used_trim;
    double lc50, lower, upper;   // NaN limits: no interval
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Estimate& c, std::ostream* out) { *out << c.name; }

class TrimmedSpearmanKarberEstimates : public ::testing::TestWithParam<Estimate> {};

// Relative 1e-5 on the estimate and the limits (the references carry six digits).
TEST_P(TrimmedSpearmanKarberEstimates, EstimateIntervalAndTrim) {
    const auto& c = GetParam();
    const auto result = calculate_trimmed_spearman_karber(c.data, c.trim);
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_NEAR(result->trim, c.used_trim, 1e-12);
    EXPECT_NEAR(result->lc50, c.lc50, 1e-5 * c.lc50);
    if (std::isnan(c.lower)) {
        EXPECT_TRUE(std::isnan(result->lower));
        EXPECT_TRUE(std::isnan(result->upper));
    } else {
        EXPECT_NEAR(result->lower, c.lower, 1e-5 * c.lower);
        EXPECT_NEAR(result->upper, c.upper, 1e-5 * c.upper);
    }
    EXPECT_EQ(result->n, c.data.concentrations.size());
}

INSTANTIATE_TEST_SUITE_P(
    TrimmedSpearmanKarber, TrimmedSpearmanKarberEstimates,
    ::testing::Values(
        // Hamilton, Russo & Thurston, Table I, example 1A: uneven spacing, no trim needed.
        Estimate{"HamiltonExample1A",
                 {{15.54, 20.47, 27.92, 35.98, 55.52}, {20, 20, 20, 19, 20}, {0, 0, 0, 1, 20}},
                 std::nullopt, 0.0, 43.89339, 42.40451, 45.43455},
        Estimate{"RotenoneTrimsTwelvePercent", testing::rotenone(), std::nullopt, 0.12, 4.78000,
                 4.30877, 5.30276},
        Estimate{"RotenoneWithTheTrimGiven", testing::rotenone(), 0.12, 0.12, 4.78000, 4.30877,
                 5.30276},
        Estimate{"DecadeSpacing", {{1, 10, 100, 1000}, {20, 20, 20, 20}, {0, 3, 17, 20}},
                 std::nullopt, 0.0, 31.62278, 18.99717, 52.63942},
        // A wider trim than needed: the mean of the middle 60 % of the curve.
        Estimate{"WiderTrimRequested", {{1, 10, 100, 1000}, {20, 20, 20, 20}, {0, 3, 17, 20}},
                 0.2, 0.2, 31.62278, 21.97458, 45.50712},
        // 6/20 at 4 falls below 8/20 at 2: both smoothed to 7/20.
        Estimate{"FallingMortalitySmoothed",
                 {{1, 2, 4, 8, 16}, {20, 20, 20, 20, 20}, {0, 8, 6, 15, 20}}, std::nullopt, 0.0,
                 4.14106, 3.24610, 5.28276},
        // No partial response: the estimate stands, the variance is zero and gives no interval.
        Estimate{"StepResponseHasNoInterval", {{1, 2, 4, 8}, {10, 10, 10, 10}, {0, 0, 10, 10}},
                 std::nullopt, 0.0, std::sqrt(8.0), NAN, NAN},
        // Control 2 of 20: proportions corrected after smoothing, the control taken as known.
        Estimate{"ControlCorrectsAfterSmoothing", testing::with_control(), std::nullopt,
                 0.05555555555555555, 4.29174, 3.32241, 5.54387}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(TrimmedSpearmanKarber, ReplicatesAtOneConcentrationArePooled) {
    const auto pooled = calculate_trimmed_spearman_karber(testing::rotenone());
    const auto split = calculate_trimmed_spearman_karber(
        {{10.2, 7.7, 5.1, 3.8, 2.6, 5.1}, {50, 49, 23, 48, 50, 23}, {44, 42, 12, 16, 6, 12}});
    ASSERT_TRUE(pooled.ok() && split.ok());
    EXPECT_NEAR(split->lc50, pooled->lc50, 1e-12);
    EXPECT_NEAR(split->lower, pooled->lower, 1e-12);
    // The chart's points are the observed mortalities of the pooled groups, lowest first.
    ASSERT_EQ(split->mortality_data.size(), 5u);
    EXPECT_EQ(split->mortality_data[0].concentration, 2.6);
    EXPECT_NEAR(split->mortality_data[0].mortality, 6.0 / 50, 1e-15);
    EXPECT_EQ(split->mortality_data[2].concentration, 5.1);
    EXPECT_NEAR(split->mortality_data[2].mortality, 24.0 / 46, 1e-15);
    EXPECT_EQ(split->mortality_data[4].concentration, 10.2);
}

TEST(TrimmedSpearmanKarber, NoCurveSoNoEcOrBenchmarkValues) {
    const auto result = calculate_trimmed_spearman_karber(testing::rotenone());
    ASSERT_TRUE(result.ok());
    const auto& values = result->additional_values;
    EXPECT_TRUE(std::isnan(values.ec10));
    EXPECT_TRUE(std::isnan(values.ec90));
    EXPECT_TRUE(std::isnan(values.benchmark_doses.bmc10));
    EXPECT_TRUE(std::isnan(values.benchmark_doses.bmcl10));
}

struct Refusal {
    const char* name;
    ExperimentData data;
    std::optional<double> trim;
    std::string message;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }

class TrimmedSpearmanKarberRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(TrimmedSpearmanKarberRefusals, ReturnTheMessage) {
    const auto& c = GetParam();
    const auto result = calculate_trimmed_spearman_karber(c.data, c.trim);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), c.message);
}

const std::string no_trim =
    "Obrezani Spearman-Kärber nije moguć: smrtnost ne obuhvaća raspon ni uz obrezivanje manje "
    "od 50 %.";

INSTANTIATE_TEST_SUITE_P(
    TrimmedSpearmanKarber, TrimmedSpearmanKarberRefusals,
    ::testing::Values(
        Refusal{"ResponseNeverReachesHalf", {{1, 2, 4}, {10, 10, 10}, {0, 2, 5}}, std::nullopt,
                no_trim},
        Refusal{"FlatResponse", {{1, 2, 4}, {10, 10, 10}, {3, 3, 3}}, std::nullopt, no_trim},
        Refusal{"SingleGroup", {{1}, {10}, {0}}, std::nullopt, no_trim},
        Refusal{"TrimTooSmall", testing::rotenone(), 0.1,
                "Zadano obrezivanje je premalo za ove podatke. Najmanje potrebno obrezivanje: "
                "12.00 %."},
        Refusal{"TrimOfHalf", testing::rotenone(), 0.5,
                "Obrezivanje mora biti broj od 0 do 0.5 (bez 0.5)."},
        Refusal{"NegativeTrim", testing::rotenone(), -0.1,
                "Obrezivanje mora biti broj od 0 do 0.5 (bez 0.5)."},
        Refusal{"InvalidGroupFirst", {{1, -2}, {10, 10}, {0, 10}}, 0.7,
                "Sve koncentracije moraju biti pozitivne."}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vexamor::engine
