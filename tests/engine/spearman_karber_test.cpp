// The Spearman–Kärber estimate, its interval, its refusals and its diagnostic lines.

#include <cmath>
#include <sstream>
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
    double lc50;
    double lower;   // NaN: not checked
    double upper;
    const char* diagnostics;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Estimate& c, std::ostream* out) { *out << c.name; }

class SpearmanKarberEstimates : public ::testing::TestWithParam<Estimate> {};

TEST_P(SpearmanKarberEstimates, EstimateIntervalAndDiagnosticLines) {
    const auto& c = GetParam();
    std::ostringstream diagnostics;
    const auto result = calculate_spearman_karber(c.data, diagnostics);
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_NEAR(result->lc50, c.lc50, 1e-6);
    if (!std::isnan(c.lower)) {
        EXPECT_NEAR(result->lower, c.lower, 1e-5);
        EXPECT_NEAR(result->upper, c.upper, 1e-5);
    }
    EXPECT_LT(result->lower, result->lc50);
    EXPECT_GT(result->upper, result->lc50);
    EXPECT_EQ(result->n, c.data.concentrations.size());
    EXPECT_EQ(diagnostics.str(), c.diagnostics);
}

INSTANTIATE_TEST_SUITE_P(
    SpearmanKarber, SpearmanKarberEstimates,
    ::testing::Values(
        Estimate{"SymmetricResponse", testing::worked_example(), 4.0, 2.78335, 5.74847,
                 "S-K Debug: sum_p=2.5000, h=0.6931, log_LC50=1.3863, LC50=4.0000\n"},
        Estimate{"DescendingInputSameResult",
                 {{16, 8, 4, 2, 1}, {10, 10, 10, 10, 10}, {10, 8, 5, 2, 0}}, 4.0, 2.78335,
                 5.74847, "S-K Debug: sum_p=2.5000, h=0.6931, log_LC50=1.3863, LC50=4.0000\n"},
        // Late response: the LC50 lies high, 2^2.9.
        Estimate{"LateResponse", {{1, 2, 4, 8, 16}, {10, 10, 10, 10, 10}, {0, 0, 0, 5, 10}},
                 7.464264, NAN, NAN,
                 "S-K Debug: sum_p=1.6000, h=0.6931, log_LC50=2.0101, LC50=7.4643\n"},
        // Early response: the LC50 lies low, 2^1.1.
        Estimate{"EarlyResponse", {{1, 2, 4, 8, 16}, {10, 10, 10, 10, 10}, {0, 5, 10, 10, 10}},
                 2.143547, 1.588036, 2.893381,
                 "S-K Debug: sum_p=3.4000, h=0.6931, log_LC50=0.7625, LC50=2.1435\n"},
        Estimate{"ResponseRangeNotCovered", {{1, 2, 4, 8}, {10, 10, 10, 10}, {2, 4, 6, 8}},
                 2.828427, NAN, NAN,
                 "Upozorenje: Najniža doza ne daje dovoljno nisku smrtnost (20.0%)\n"
                 "Upozorenje: Najviša doza ne daje dovoljno visoku smrtnost (80.0%)\n"
                 "S-K Debug: sum_p=2.0000, h=0.6931, log_LC50=1.0397, LC50=2.8284\n"},
        Estimate{"SpacingWarned", {{1, 2, 4, 10}, {10, 10, 10, 10}, {0, 2, 5, 10}},
                 3.981072, NAN, NAN,
                 "Upozorenje: Doze nisu savršeno u geometrijskoj progresiji (dev: 0.149)\n"
                 "S-K Debug: sum_p=1.7000, h=0.7675, log_LC50=1.3816, LC50=3.9811\n"},
        // A fall of 0.04 between neighbours is tolerated and used unchanged.
        Estimate{"SmallFallTolerated", {{1, 2, 4, 8}, {20, 50, 50, 20}, {1, 25, 23, 19}},
                 std::pow(2.0, 1.54), NAN, NAN,
                 "S-K Debug: sum_p=1.9600, h=0.6931, log_LC50=1.0674, LC50=2.9079\n"},
        Estimate{"FarBelowTheTestedRange", {{1, 1000, 1e6}, {10, 10, 10}, {10, 10, 10}},
                 std::exp(-0.35 * std::log(1000.0)), NAN, NAN,
                 "Upozorenje: Najniža doza ne daje dovoljno nisku smrtnost (95.0%)\n"
                 "Upozorenje: LC50 (0.089) je daleko izvan raspona koncentracija "
                 "(1.000-1000000.000)\n"
                 "S-K Debug: sum_p=2.8500, h=6.9078, log_LC50=-2.4177, LC50=0.0891\n"}),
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
    // LOEC 2 and no NOEC: the point of departure falls back to LOEC / 3.
    EXPECT_EQ(values.loec, 2.0);
    EXPECT_FALSE(values.noec.has_value());
    EXPECT_NEAR(values.risk_assessment.pod, 2.0 / 3.0, 1e-15);
}

TEST(SpearmanKarber, AbbottsCorrectionPrecedesTheSubstitution) {
    // Control 2 of 20; 20 of 20 becomes 1 after the correction and then 1 - 1/40.
    std::ostringstream diagnostics;
    const auto result = calculate_spearman_karber(testing::with_control(), diagnostics);
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_NEAR(result->lc50, 4.229700629, 1e-9);
    EXPECT_NEAR(result->lower, 3.296127145, 1e-9);
    EXPECT_NEAR(result->upper, 5.427693359, 1e-9);
    ASSERT_TRUE(result->control.has_value());
    EXPECT_EQ(result->additional_values.noec, 2.0);
    EXPECT_EQ(result->additional_values.noec_loec_test->test, "cochran_armitage_step_down");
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
    const char* diagnostics;  // lines written before the refusal stay written
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }

class SpearmanKarberRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(SpearmanKarberRefusals, ReturnTheMessageAndKeepEarlierDiagnostics) {
    const auto& c = GetParam();
    std::ostringstream diagnostics;
    const auto result = calculate_spearman_karber(c.data, diagnostics);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), c.message);
    EXPECT_EQ(diagnostics.str(), c.diagnostics);
}

INSTANTIATE_TEST_SUITE_P(
    SpearmanKarber, SpearmanKarberRefusals,
    ::testing::Values(
        Refusal{"MortalityFalls", {{1, 2, 4, 8}, {20, 50, 50, 20}, {1, 25, 15, 19}},
                "Spearman-Kärber zahtijeva monotono rastuću smrtnost s dozom.", ""},
        Refusal{"DosesNotGeometric", {{1, 2, 4, 16}, {10, 10, 10, 10}, {2, 4, 6, 8}},
                "Spearman-Kärber zahtijeva geometrijsku progresiju doza. "
                "Maksimalna devijacija: 0.462 > 0.2",
                "Upozorenje: Najniža doza ne daje dovoljno nisku smrtnost (20.0%)\n"
                "Upozorenje: Najviša doza ne daje dovoljno visoku smrtnost (80.0%)\n"},
        Refusal{"RepeatedConcentration", {{1, 2, 2, 4}, {10, 10, 10, 10}, {0, 3, 5, 10}},
                "Spearman-Kärber zahtijeva geometrijsku progresiju doza. "
                "Maksimalna devijacija: 0.462 > 0.2",
                ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SpearmanKarber, DegenerateDosesDoNotCrash) {
    std::ostringstream diagnostics;
    const auto same = calculate_spearman_karber({{5, 5, 5}, {10, 10, 10}, {1, 5, 9}}, diagnostics);
    ASSERT_TRUE(same.ok()) << same.message();
    EXPECT_DOUBLE_EQ(same->lc50, 5.0);
    const auto tiny = calculate_spearman_karber(
        {{4.9e-324, 1e-300, 2e-277}, {10, 10, 10}, {0, 5, 10}}, diagnostics);
    ASSERT_TRUE(tiny.ok()) << tiny.message();
    EXPECT_NEAR(std::log(tiny->lc50), std::log(1e-300), 0.1);
}

}  // namespace
}  // namespace vexamor::engine
