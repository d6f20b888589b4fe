// Probit, logit and Weibull through the shared pipeline: fits, levels, chart line, degenerate
// and extreme inputs.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "models.hpp"
#include "vexamor/engine/analysis.hpp"

namespace vexamor::engine {
namespace {

using testing::worked_example;

// What the three result records share, so that one table can check all three methods.
struct Fit {
    double lc50, slope, intercept, r_squared;
    std::vector<double> concentrations, values;
    std::vector<LinePoint> line;
    AdditionalValues additional;
    ModelLevels levels;
};

template <RegressionModel Model>
Result<Fit> summarise(const Result<RegressionResult<Model>>& result) {
    if (!result) return result.failure();
    Fit fit{result->lc50, result->slope, result->intercept, result->r_squared, {}, {},
            result->regression_line, result->additional_values, result->levels};
    for (const auto& point : result->points) {
        fit.concentrations.push_back(point.concentration);
        fit.values.push_back(point.value);
    }
    return fit;
}

struct Method {
    const char* name;
    std::function<Result<Fit>(const ExperimentData&)> run;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Method& c, std::ostream* out) { *out << c.name; }

const Method methods[] = {
    {"probit", [](const ExperimentData& d) { return summarise(calculate_lc50(d)); }},
    {"logit", [](const ExperimentData& d) { return summarise(calculate_logit(d)); }},
    {"weibull", [](const ExperimentData& d) { return summarise(calculate_weibull(d)); }},
};

struct WorkedExample {
    const Method* method;
    std::vector<double> values;   // transformed points, 6 decimals
    double slope, intercept, r_squared;  // 6 decimals
    double lc50, lc50_tolerance;
    double ec10, ec90, ec_tolerance;
    double bmc20, bmc20_tolerance;
    double lc50_level;            // value of the line at the LC50
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const WorkedExample& c, std::ostream* out) { *out << c.method->name; }

const WorkedExample worked_examples[] = {
    {&methods[0], {3.355146, 4.158379, 5, 5.841621, 6.644854}, 1.192049, 3.347469, 0.999914,
     4.0, 1e-9, 1.36508, 11.7209, 1e-4, 1.97440, 1e-5, 5.0},
    {&methods[1], {-2.944439, -1.386294, 0, 1.386294, 2.944439}, 2.099171, -2.910069, 0.999442,
     4.0, 1e-9, 1.40436, 11.3931, 1e-4, 2.066577, 1e-5, 0.0},
    // The Weibull method reads every level on the data's own scale y = -ln(-ln p).
    {&methods[2], {-1.097189, -0.475885, 0.366513, 1.499940, 2.970195}, 1.458650, -1.369404,
     0.972977, 3.287358, 1e-6, 1.443444, 11.960260, 1e-6, 1.845159, 1e-6, 0.366513},
};

class WorkedExamples : public ::testing::TestWithParam<WorkedExample> {};

TEST_P(WorkedExamples, FitLevelsAndBenchmarksMatchHandComputedValues) {
    const auto& expected = GetParam();
    const auto result = expected.method->run(worked_example());
    ASSERT_TRUE(result.ok()) << result.message();
    const Fit& fit = *result;

    ASSERT_EQ(fit.values.size(), expected.values.size());
    for (std::size_t i = 0; i < fit.values.size(); ++i) {
        EXPECT_NEAR(fit.values[i], expected.values[i], 1e-6) << "point " << i;
        EXPECT_EQ(fit.concentrations[i], worked_example().concentrations[i]);
    }
    EXPECT_NEAR(fit.slope, expected.slope, 1e-6);
    EXPECT_NEAR(fit.intercept, expected.intercept, 1e-6);
    EXPECT_NEAR(fit.r_squared, expected.r_squared, 1e-6);
    EXPECT_NEAR(fit.lc50, expected.lc50, expected.lc50_tolerance);
    EXPECT_NEAR(fit.additional.ec10, expected.ec10, expected.ec_tolerance);
    EXPECT_NEAR(fit.additional.ec90, expected.ec90, expected.ec_tolerance);

    const auto& benchmark = fit.additional.benchmark_doses;
    EXPECT_NEAR(benchmark.bmc10, fit.additional.ec10, 1e-12 * fit.additional.ec10);
    EXPECT_NEAR(benchmark.bmc20, expected.bmc20, expected.bmc20_tolerance);

    // The chart line runs from the lowest to the highest concentration, evenly on the log
    // scale, so its middle point is at 4 and carries the fitted value there.
    ASSERT_EQ(fit.line.size(), 101u);
    EXPECT_NEAR(fit.line.front()[0], 1.0, 1e-12);
    EXPECT_NEAR(fit.line.back()[0], 16.0, 1e-12);
    EXPECT_NEAR(fit.line[50][0], 4.0, 1e-12);
    EXPECT_NEAR(fit.line[50][1], fit.slope * std::log(4.0) + fit.intercept, 1e-12);
    EXPECT_NEAR(fit.slope * std::log(fit.lc50) + fit.intercept, expected.lc50_level, 1e-6);

    // 2 of 10 dead is above the reference by 0.2: LOEC 2, no NOEC, so the point of departure
    // is the lower benchmark limit.
    EXPECT_EQ(fit.additional.loec, 2.0);
    EXPECT_FALSE(fit.additional.noec.has_value());
    EXPECT_FALSE(fit.additional.matc.has_value());
    EXPECT_EQ(fit.additional.risk_assessment.pod, benchmark.bmcl10);
}

INSTANTIATE_TEST_SUITE_P(Regression, WorkedExamples, ::testing::ValuesIn(worked_examples),
                         [](const auto& test) { return std::string(test.param.method->name); });

TEST(RegressionLevels, AreTheModelTransformsOfTheirMortalities) {
    // Φ⁻¹ to near full precision: the probit levels of 10 % and 90 %.
    EXPECT_NEAR(inverse_normal(0.1) + 5.0, 3.718448434455399, 1e-15);
    EXPECT_NEAR(inverse_normal(0.9) + 5.0, 6.281551565544601, 1e-15);
    EXPECT_NEAR(inverse_normal(0.05) + 5.0, 3.355146373048527, 1e-15);
    for (const auto model : {RegressionModel::probit, RegressionModel::logit,
                             RegressionModel::weibull}) {
        const auto& method = regression_method(model);
        EXPECT_NEAR(method.lc50_level, method.to_line_scale(0.5), 1e-15) << method.name;
        EXPECT_NEAR(method.ec10_level, method.to_line_scale(0.1), 1e-15) << method.name;
        EXPECT_NEAR(method.ec90_level, method.to_line_scale(0.9), 1e-15) << method.name;
    }
    EXPECT_NEAR(regression_method(RegressionModel::weibull).to_line_scale(0.2),
                -0.47588499532711054, 1e-15);
    // Beyond the open interval the transform answers with IEEE values, never an exception.
    EXPECT_EQ(inverse_normal(1.0), std::numeric_limits<double>::infinity());
    EXPECT_EQ(inverse_normal(0.0), -std::numeric_limits<double>::infinity());
}

class EveryRegressionMethod : public ::testing::TestWithParam<Method> {};

TEST_P(EveryRegressionMethod, GroupOrderChangesOnlyThePointOrder) {
    const ExperimentData descending{{16, 8, 4, 2, 1}, {10, 10, 10, 10, 10}, {10, 8, 5, 2, 0}};
    const auto up = GetParam().run(worked_example());
    const auto down = GetParam().run(descending);
    ASSERT_TRUE(up.ok() && down.ok());
    EXPECT_NEAR(down->slope, up->slope, 1e-12);
    EXPECT_NEAR(down->intercept, up->intercept, 1e-12);
    EXPECT_NEAR(down->r_squared, up->r_squared, 1e-12);
    EXPECT_NEAR(down->lc50, up->lc50, 1e-12);
    EXPECT_EQ(down->concentrations, descending.concentrations);
    EXPECT_EQ(down->values.front(), up->values.back());
    EXPECT_NEAR(down->line.front()[0], 1.0, 1e-12);
}

// A chart places the LC50, EC10 and EC90 markers at the record's levels; they must lie on the
// fitted line at the three concentrations.
TEST_P(EveryRegressionMethod, RecordCarriesTheLevelsItsValuesAreReadAt) {
    const auto result = GetParam().run(worked_example());
    ASSERT_TRUE(result.ok()) << result.message();
    const auto line_at = [&](double c) {
        return result->slope * std::log(c) + result->intercept;
    };
    EXPECT_NEAR(line_at(result->lc50), result->levels.lc50, 1e-9);
    EXPECT_NEAR(line_at(result->additional.ec10), result->levels.ec10, 1e-9);
    EXPECT_NEAR(line_at(result->additional.ec90), result->levels.ec90, 1e-9);
    EXPECT_LT(result->levels.ec10, result->levels.lc50);
    EXPECT_LT(result->levels.lc50, result->levels.ec90);
}

TEST_P(EveryRegressionMethod, TwoGroupsGiveAnExactLineAndBootstrapLimits) {
    const auto result = GetParam().run({{2, 8}, {10, 10}, {2, 7}});
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_NEAR(result->r_squared, 1.0, 1e-12);
    for (std::size_t i = 0; i < 2; ++i) {
        const double fitted = result->slope * std::log(result->concentrations[i]) +
                              result->intercept;
        EXPECT_NEAR(fitted, result->values[i], 1e-12);
    }
    // The organisms of two groups are redrawn like any others; no fixed factors are invented.
    const auto& benchmark = result->additional.benchmark_doses;
    EXPECT_LT(benchmark.bmcl10, benchmark.bmc10);
    EXPECT_GT(benchmark.bmcu10, benchmark.bmc10);
    EXPECT_NE(benchmark.bmcl10, 0.8 * benchmark.bmc10);
}

TEST_P(EveryRegressionMethod, BootstrapLimitsBracketTheBenchmarks) {
    for (const auto& data : {worked_example(), testing::twelve_groups()}) {
        const auto result = GetParam().run(data);
        ASSERT_TRUE(result.ok()) << result.message();
        const auto& b = result->additional.benchmark_doses;
        EXPECT_LE(b.bmcl10, b.bmc10);
        EXPECT_GE(b.bmcu10, b.bmc10);
        EXPECT_LE(b.bmcl20, b.bmc20);
        EXPECT_GE(b.bmcu20, b.bmc20);
        EXPECT_LT(b.bmcl10, b.bmcu10) << "the limits come from the bootstrap, not 0.8/1.2";
        EXPECT_NE(b.bmcl10, 0.8 * b.bmc10);
    }
}

TEST_P(EveryRegressionMethod, DegenerateFitsReturnNonFiniteValuesInsteadOfFailing) {
    // One concentration for every group: no slope can be fitted. The closed form's denominator
    // is then rounding residue for most values, which must not pass for a fitted line.
    for (const double c : {3.0, 0.1, 0.3, 7.1, 1.7}) {
        SCOPED_TRACE(c);
        const auto same = GetParam().run({{c, c, c, c, c}, {20, 20, 20, 20, 20}, {0, 2, 5, 15, 20}});
        ASSERT_TRUE(same.ok()) << same.message();
        const auto& values = same->additional;
        for (const double v : {same->slope, same->intercept, same->lc50, values.ec10, values.ec90,
                               values.benchmark_doses.bmc10, values.benchmark_doses.bmcl10,
                               values.benchmark_doses.bmcu20}) {
            EXPECT_FALSE(std::isfinite(v)) << v;
        }
        EXPECT_EQ(same->line.size(), 101u);
    }

}

TEST_P(EveryRegressionMethod, AFlatResponseHasNoSlopeAndNoFittedValues) {
    // Every group with one mortality: the closed-form slope is rounding residue around 0. At
    // 1 of 10 the bootstrap replicates sit exactly on the 10 % level, which once let residue
    // over residue pass for a benchmark limit.
    for (const std::uint64_t dead : {0u, 1u, 5u, 10u}) {
        SCOPED_TRACE(dead);
        const auto flat =
            GetParam().run({{1, 2, 4, 8}, {10, 10, 10, 10}, {dead, dead, dead, dead}});
        ASSERT_TRUE(flat.ok()) << flat.message();
        const auto& values = flat->additional;
        const auto& b = values.benchmark_doses;
        for (const double v : {flat->slope, flat->intercept, flat->r_squared, flat->lc50,
                               values.ec10, values.ec90, b.bmc10, b.bmcl10, b.bmcu10, b.bmc20,
                               b.bmcl20, b.bmcu20, flat->line[50][1]}) {
            EXPECT_TRUE(std::isnan(v)) << v;
        }
        // The observed effects do not need a line: no group differs, NOEC is the highest.
        EXPECT_FALSE(values.loec.has_value());
        EXPECT_EQ(values.noec, 8.0);
        EXPECT_EQ(values.risk_assessment.pod, 8.0);
    }
    // Unequal totals: 1/(2n) differs between the groups, but the response is as flat.
    const auto uneven = GetParam().run({{1, 2, 4}, {10, 20, 40}, {0, 0, 0}});
    ASSERT_TRUE(uneven.ok());
    EXPECT_TRUE(std::isnan(uneven->slope));
    EXPECT_TRUE(std::isnan(uneven->additional.benchmark_doses.bmcl10));
    // With a control, every group at or below its mortality is no response either.
    ExperimentData below{{1, 2, 4}, {10, 20, 10}, {1, 1, 0}};
    below.control = ControlGroup{10, 1};
    const auto corrected = GetParam().run(below);
    ASSERT_TRUE(corrected.ok());
    EXPECT_TRUE(std::isnan(corrected->lc50));
}

struct NaturalMortalityCase {
    const Method* method;
    double slope, intercept, r_squared, lc50;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const NaturalMortalityCase& c, std::ostream* out) { *out << c.method->name; }

class NaturalMortality : public ::testing::TestWithParam<NaturalMortalityCase> {};

// Control 2 of 20: every proportion corrected by Abbott's formula before the 0 %/100 %
// substitution (R lm on the corrected transforms; relative 1e-9).
TEST_P(NaturalMortality, AbbottsCorrectionPrecedesTheFit) {
    const auto& c = GetParam();
    const auto result = c.method->run(testing::with_control());
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_NEAR(result->slope, c.slope, 1e-9 * c.slope);
    EXPECT_NEAR(result->intercept, c.intercept, 1e-9 * std::abs(c.intercept));
    EXPECT_NEAR(result->r_squared, c.r_squared, 1e-9);
    EXPECT_NEAR(result->lc50, c.lc50, 1e-9 * c.lc50);
    // The test against the control decides LOEC and NOEC.
    ASSERT_TRUE(result->additional.noec_loec_test.has_value());
    EXPECT_EQ(result->additional.loec, 4.0);
    EXPECT_EQ(result->additional.noec, 2.0);
    EXPECT_NEAR(*result->additional.matc, std::sqrt(8.0), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Regression, NaturalMortality,
    ::testing::Values(
        NaturalMortalityCase{&methods[0], 1.275125557, 3.237165226, 0.9863649143, 3.984769099},
        NaturalMortalityCase{&methods[1], 2.287501314, -3.121044211, 0.9802991078, 3.913335691},
        NaturalMortalityCase{&methods[2], 1.650372908, -1.563445107, 0.9145797853, 3.220083337}),
    [](const auto& test) { return std::string(test.param.method->name); });

TEST_P(EveryRegressionMethod, AControlWithoutDeathsLeavesTheFitExactlyAsWithout) {
    auto data = testing::twelve_groups();
    const auto without = GetParam().run(data);
    data.control = ControlGroup{20, 0};
    const auto with = GetParam().run(data);
    ASSERT_TRUE(without.ok() && with.ok());
    EXPECT_EQ(with->values, without->values);
    EXPECT_EQ(with->slope, without->slope);
    EXPECT_EQ(with->intercept, without->intercept);
    EXPECT_EQ(with->lc50, without->lc50);
}

TEST_P(EveryRegressionMethod, ExtremeButValidInputsDoNotFail) {
    constexpr auto most = std::numeric_limits<std::uint64_t>::max();
    const ExperimentData extremes[] = {
        {{1e-300, 1e-150, 1e300}, {10, 10, 10}, {0, 5, 10}},
        {{4.9e-324, 1.0, 1.7976931348623157e308}, {10, 10, 10}, {1, 5, 9}},
        {{1, 2, 4}, {most, most, most}, {0, most / 2, most - 1}},  // last rounds to 100 %
        {{1, 2, 4, 8}, {1, 1, 1, 1}, {0, 1, 0, 1}},
    };
    for (const auto& data : extremes) {
        const auto result = GetParam().run(data);
        ASSERT_TRUE(result.ok()) << result.message();
        EXPECT_EQ(result->values.size(), data.concentrations.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Regression, EveryRegressionMethod, ::testing::ValuesIn(methods),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vexamor::engine
