// The maximum-likelihood probit, logit and Weibull analyses against R (glm with a probit, logit
// or complementary log-log link; for natural mortality a bounded optimiser with the observed
// information) and Fieller's quadratic solved directly. Relative tolerance 1e-4 on estimates,
// 1e-3 on limits.

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "likelihood_fit.hpp"
#include "messages.hpp"
#include "vexamor/engine/analysis.hpp"

namespace vexamor::engine {
namespace {

// A NaN reference value means "not checked", and expect_relative skips any expected value that is
// NaN.
constexpr double unchecked = std::numeric_limits<double>::quiet_NaN();

// What the three ML records share, so that one table checks all three methods.
struct MlFit {
    double lc50, lower, upper, slope, intercept;
    std::optional<double> natural_mortality;
    FiducialLimits limits;
    GoodnessOfFit gof;
    double g;
    bool limits_exist, limits_wide;
    Extrapolation extrapolated;
    std::vector<double> point_values;
    std::vector<LinePoint> line;
    AdditionalValues additional;
    nlohmann::ordered_json json;
};

// Copies the shared fields out of any model's record, so one table and one test body cover probit,
// logit and Weibull. A failure is passed through unchanged. point_values starts empty and is
// filled from the record's points. The last field holds the record converted to ordered_json.
template <RegressionModel Model>
Result<MlFit> summarise(const Result<MlRegressionResult<Model>>& result) {
    if (!result) return result.failure();
    const auto& r = *result;
    MlFit fit{r.lc50, r.lower, r.upper, r.slope, r.intercept, r.natural_mortality,
              r.confidence_limits, r.goodness_of_fit, r.g, r.limits_exist, r.limits_wide,
              r.extrapolated, {}, r.regression_line, r.additional_values, r};
    for (const auto& point : r.points) fit.point_values.push_back(point.value);
    return fit;
}

struct Method {
    const char* name;
    std::function<Result<MlFit>(const ExperimentData&)> run;
};

const Method probit{"probit",
                    [](const ExperimentData& d) { return summarise(calculate_probit_ml(d)); }};
const Method logit{"logit",
                   [](const ExperimentData& d) { return summarise(calculate_logit_ml(d)); }};
const Method weibull{"weibull",
                     [](const ExperimentData& d) { return summarise(calculate_weibull_ml(d)); }};
// The order probit, logit, Weibull matters: run % 3 picks from this array, and the twins array in
// the levels test is indexed in the same order.
const Method* const methods[] = {&probit, &logit, &weibull};

// Finney's rotenone data.
ExperimentData rotenone() {
    return {{10.2, 7.7, 5.1, 3.8, 2.6}, {50, 49, 46, 48, 50}, {44, 42, 24, 16, 6}};
}

// Natural mortality: 2 of 20 dead in the control.
ExperimentData with_control() {
    ExperimentData data{{1, 2, 4, 8, 16}, {20, 20, 20, 20, 20}, {3, 5, 10, 16, 20}};
    data.control = ControlGroup{20, 2};
    return data;
}

// No deaths in the control, but deaths at the low concentrations that the line cannot carry:
// the likelihood has a local maximum at C = 0 and its highest at C ≈ 0.129.
ExperimentData clean_control_with_background() {
    ExperimentData data{{1, 2, 4, 8, 16}, {20, 20, 20, 20, 20}, {4, 4, 5, 12, 19}};
    data.control = ControlGroup{20, 0};
    return data;
}

// No deaths in the control and none the line cannot carry: the optimum is at C = 0.
ExperimentData clean_control() {
    ExperimentData data{{1, 2, 4, 8, 16}, {20, 20, 20, 20, 20}, {0, 2, 8, 15, 20}};
    data.control = ControlGroup{20, 0};
    return data;
}

// A control and heterogeneity together (X² = 12.7 on 7 - 3 df).
ExperimentData scattered_with_control() {
    ExperimentData data{{1, 2, 4, 8, 16, 32}, {40, 40, 40, 40, 40, 40}, {6, 14, 12, 30, 27, 39}};
    data.control = ControlGroup{40, 4};
    return data;
}

// Far more scatter than binomial (X² = 22.8 on 4 df): heterogeneity.
ExperimentData scattered() {
    return {{1, 2, 4, 8, 16, 32}, {50, 50, 50, 50, 50, 50}, {2, 12, 8, 35, 30, 48}};
}

struct Interval {
    double estimate, lower, upper;
};

// data is a function, so every use builds fresh data. natural_mortality NaN means the reference
// has no estimate, not that the estimate should be NaN.
struct Reference {
    const char* data_name;
    ExperimentData (*data)();
    const Method* method;
    double intercept, slope, natural_mortality;  // natural_mortality NaN: none estimated
    Interval lc50, ec10, ec90;
    double chi_square, p_value, g;  // NaN: not checked
    std::uint64_t df;
    bool heterogeneity;
};

void PrintTo(const Reference& c, std::ostream* out) { *out << c.data_name << " " << c.method->name; }

// Rows marked heterogeneous have df 4 and must use the t critical value. All other rows use the
// normal one, as checked against critical_value below. All g values listed are below 1, so limits
// must exist for every row.
const Reference references[] = {
    {"rotenone", rotenone, &probit, -2.8875, 1.8298, unchecked,
     {4.84549, 4.36449, 5.35439}, {2.40526, 1.88861, 2.83235}, {9.76143, 8.39907, 12.15532},
     1.729, 0.6305, 0.0500, 3, false},
    {"rotenone", rotenone, &logit, -4.8869123, 3.1035455, unchecked,
     {4.82892, 4.34104, 5.35010}, {2.37893, 1.82306, 2.82488}, {9.80208, 8.33982, 12.55899},
     1.4217949, 0.7004339, 0.05995308, 3, false},
    {"rotenone", rotenone, &weibull, -2.88512841, 2.14509670, unchecked,
     {4.5532823, 4.1395011, 5.0670758}, {2.6017357, 2.1892240, 2.9395531},
     {10.9579210, 8.9467775, 14.9703102}, 2.0813531, 0.5556944, 0.05263912, 3, false},
    {"control", with_control, &probit, -2.27569, 1.5303, 0.12440,
     {4.42406, 2.3776, 5.9797}, {1.91482, 0.3948, 3.1306}, {10.22149, 7.4560, 21.935},
     0.926, 0.819, unchecked, 3, false},
    {"control", with_control, &logit, -3.83931771, 2.58393559, 0.12108001,
     {4.418680, 2.297606, 6.014082}, {1.887967, 0.312395, 3.114662},
     {10.341670, 7.414565, 26.466040}, 1.121932, 0.771782, unchecked, 3, false},
    {"control", with_control, &weibull, -2.27995152, 1.85839410, 0.13801640,
     {4.153951, 2.078677, 5.829009}, {2.177217, 0.435364, 3.412761},
     {11.447370, 7.705713, 42.339157}, 2.054684, 0.561135, unchecked, 3, false},
    {"clean control, background", clean_control_with_background, &probit, -3.65663035,
     1.84597473, 0.12872621, {7.249025, 3.568419, 9.463445}, {3.620550, 0.424853, 5.600643},
     {14.513918, 10.873450, 44.076440}, unchecked, unchecked, unchecked, 3, false},
    // At C = 0 the two-parameter fit of the treated groups, limits from its expected information.
    {"clean control", clean_control, &probit, -2.55344580, 1.64241495, 0.0,
     {4.7336180, 3.7846612, 5.9343377}, {2.1693009, 1.3821780, 2.8365872},
     {10.3291988, 7.8734160, 16.3408719}, 1.10165215, 0.77667526, unchecked, 3, false},
    // Heterogeneous: covariance scaled by X²/df, q = t(0.975, 4) = 2.776445.
    {"scattered", scattered, &probit, -1.61959288, 0.82940995, unchecked,
     {7.0477253, 3.0417729, 19.0090164}, {1.5031583, 0.0682582, 3.3570086},
     {33.0440454, 14.0322576, 1039.7711277}, 22.78672577, 0.00013967, 0.44125716, 4, true},
    // The observed-information covariance scaled by X²/df.
    {"scattered with control", scattered_with_control, &probit, -1.50248649, 0.82102776,
     0.10528691, {6.2339298, 0.29654026, 14.680616}, {1.3087802, 5.1954133e-05, 4.0119299},
     {29.693207, 12.985708, 7001.9149}, 12.74824248, 0.01257374, 0.68614906, 4, true},
    {"scattered", scattered, &logit, -2.74789846, 1.39891154, unchecked,
     {7.1300041, 2.6875213, 22.7578424}, {1.4823735, 0.0146588, 3.4818159},
     {34.2942976, 13.9576784, 5251.0722524}, 23.38702981, 0.00010596, 0.55685249, 4, true},
};

constexpr double estimate_tolerance = 1e-4;
constexpr double limit_tolerance = 1e-3;

// Unlike a plain relative check, this returns early for a NaN expected value, so unchecked
// reference entries cost nothing.
void expect_relative(double actual, double expected, double tolerance, const char* what) {
    if (std::isnan(expected)) return;
    EXPECT_NEAR(actual, expected, tolerance * std::abs(expected)) << what;
}

class References : public ::testing::TestWithParam<Reference> {};

TEST_P(References, EstimatesLimitsAndFitAgreeWithR) {
    const Reference& c = GetParam();
    auto fit = c.method->run(c.data());
    ASSERT_TRUE(fit) << fit.message();
    expect_relative(fit->intercept, c.intercept, estimate_tolerance, "intercept");
    expect_relative(fit->slope, c.slope, estimate_tolerance, "slope");
    // Without a reference value, the only requirement is that an estimate exists exactly when the
    // data has a control.
    if (std::isnan(c.natural_mortality)) {
        EXPECT_EQ(fit->natural_mortality.has_value(), c.data().control.has_value());
    } else {
        ASSERT_TRUE(fit->natural_mortality);
        // An absolute tolerance of 2e-5 is used because the clean-control row expects exactly 0,
        // where a relative tolerance would demand exact equality.
        EXPECT_NEAR(*fit->natural_mortality, c.natural_mortality, estimate_tolerance * 0.2);
    }
    expect_relative(fit->lc50, c.lc50.estimate, estimate_tolerance, "lc50");
    expect_relative(fit->lower, c.lc50.lower, limit_tolerance, "lc50 lower");
    expect_relative(fit->upper, c.lc50.upper, limit_tolerance, "lc50 upper");
    expect_relative(fit->additional.ec10, c.ec10.estimate, estimate_tolerance, "ec10");
    expect_relative(fit->limits.ec10.lower, c.ec10.lower, limit_tolerance, "ec10 lower");
    expect_relative(fit->limits.ec10.upper, c.ec10.upper, limit_tolerance, "ec10 upper");
    expect_relative(fit->additional.ec90, c.ec90.estimate, estimate_tolerance, "ec90");
    expect_relative(fit->limits.ec90.lower, c.ec90.lower, limit_tolerance, "ec90 lower");
    expect_relative(fit->limits.ec90.upper, c.ec90.upper, limit_tolerance, "ec90 upper");
    // Published X² and p carry three or four figures.
    expect_relative(fit->gof.chi_square, c.chi_square, 1e-3, "chi_square");
    expect_relative(fit->gof.p_value, c.p_value, 1e-3, "p_value");
    expect_relative(fit->g, c.g, 1e-3, "g");
    EXPECT_EQ(fit->gof.df, c.df);
    EXPECT_EQ(fit->gof.heterogeneity, c.heterogeneity);
    // The heterogeneous rows use t(0.975, 4); the others use the normal 0.975 quantile. Both are
    // required to 1e-12.
    EXPECT_NEAR(fit->limits.critical_value, c.heterogeneity ? 2.7764451051977934 : 1.959963984540054,
                1e-12);
    EXPECT_TRUE(fit->limits_exist);
    // Limits are flagged wide exactly when g exceeds 0.4. For example, the scattered probit row,
    // with g = 0.44, is wide.
    EXPECT_EQ(fit->limits_wide, fit->g > 0.4);

    // The benchmark concentrations are the EC10 and EC20 with their Fieller limits.
    const BenchmarkDose& bmd = fit->additional.benchmark_doses;
    // BMC10 and its limits must equal the EC10 and its Fieller limits exactly. For the 20 % level
    // only the ordering is checked.
    EXPECT_EQ(bmd.bmc10, fit->additional.ec10);
    EXPECT_EQ(bmd.bmcl10, fit->limits.ec10.lower);
    EXPECT_EQ(bmd.bmcu10, fit->limits.ec10.upper);
    EXPECT_LT(bmd.bmcl20, bmd.bmc20);
    EXPECT_LT(bmd.bmc20, bmd.bmcu20);
    EXPECT_LT(bmd.bmc10, bmd.bmc20);
}

INSTANTIATE_TEST_SUITE_P(MaximumLikelihood, References, ::testing::ValuesIn(references));

// The deviance agrees with glm's residual deviance.
TEST(MaximumLikelihood, DevianceIsGlmsResidualDeviance) {
    // Each method's deviance on the rotenone data must match glm's residual deviance to 1e-6
    // absolute.
    const std::pair<const Method*, double> cases[] = {
        {&probit, 1.7389686}, {&logit, 1.4240566}, {&weibull, 2.1526000}};
    for (const auto& [method, deviance] : cases) {
        auto fit = method->run(rotenone());
        ASSERT_TRUE(fit) << fit.message();
        EXPECT_NEAR(fit->gof.deviance, deviance, 1e-6) << method->name;
    }
}

TEST(MaximumLikelihood, DataWithoutAnEstimableDoseResponseIsRefused) {
    struct Case {
        const char* name;
        ExperimentData data;
        std::string_view message;
    };
    // 5 of 10 dead in the control is a 50 % control mortality, which must be refused.
    ExperimentData lethal_control{{1, 2, 4}, {10, 10, 10}, {2, 5, 8}};
    lethal_control.control = ControlGroup{10, 5};
    // Partial responses must be counted by concentration, so two partial groups at one
    // concentration still count as too few. A falling or flat response must be refused as a
    // non-positive slope, even though it has enough partial groups.
    const Case cases[] = {
        {"no partial response", {{1, 2, 4, 8}, {10, 10, 10, 10}, {0, 0, 10, 10}},
         messages::ml_too_few_partial_responses},
        {"one partial response", {{1, 2, 4, 8}, {10, 10, 10, 10}, {0, 3, 10, 10}},
         messages::ml_too_few_partial_responses},
        {"two partial groups at one concentration", {{2, 2, 4}, {10, 10, 10}, {3, 6, 10}},
         messages::ml_too_few_partial_responses},
        {"falling response", {{1, 2, 4, 8}, {10, 10, 10, 10}, {10, 6, 3, 0}},
         messages::ml_slope_not_positive},
        {"flat response", {{1, 2, 4}, {10, 10, 10}, {5, 5, 5}}, messages::ml_slope_not_positive},
        {"single group", {{1}, {10}, {5}}, messages::too_few_points},
        {"invalid group", {{1, 2}, {10, 10}, {11, 5}}, messages::dead_exceeds_total},
        {"control at 50 %", lethal_control, messages::control_mortality_too_high},
    };
    // Every method must refuse every case with the same message.
    for (const Method* method : methods) {
        for (const Case& c : cases) {
            auto fit = method->run(c.data);
            ASSERT_FALSE(fit) << method->name << ": " << c.name;
            EXPECT_EQ(fit.message(), c.message) << method->name << ": " << c.name;
        }
    }
}

// With g = 4.81 ≥ 1 the Fieller limits do not exist. Two groups and two parameters leave df 0, so
// the p-value must also be null in the JSON.
TEST(MaximumLikelihood, NonexistentLimitsAreNullAndThePointOfDepartureFallsBack) {
    // Two groups close together: g = 4.8, the slope is not distinguishable from zero.
    const ExperimentData weak{{1, 2}, {10, 10}, {4, 6}};
    auto fit = probit.run(weak);
    ASSERT_TRUE(fit) << fit.message();
    EXPECT_NEAR(fit->g, 4.811722, 1e-4 * 4.811722);
    EXPECT_FALSE(fit->limits_exist);
    EXPECT_TRUE(fit->limits_wide);
    EXPECT_EQ(fit->gof.df, 0u);
    EXPECT_TRUE(fit->json.at("goodness_of_fit").at("p_value").is_null());
    for (const char* key : {"lower", "upper"}) EXPECT_TRUE(fit->json.at(key).is_null()) << key;
    for (const char* level : {"ec10", "ec90"}) {
        EXPECT_TRUE(fit->json.at("confidence_limits").at(level).at("lower").is_null());
        EXPECT_TRUE(fit->json.at("confidence_limits").at(level).at("upper").is_null());
    }
    const auto& bmd = fit->json.at("additional_values").at("benchmark_doses");
    EXPECT_TRUE(bmd.at("bmcl10").is_null());
    EXPECT_TRUE(bmd.at("bmcu20").is_null());
    // No NOEC (the lowest group is the reference), no usable bmcl10: LOEC / 3.
    ASSERT_TRUE(fit->additional.loec);
    EXPECT_DOUBLE_EQ(fit->additional.risk_assessment.pod, *fit->additional.loec / 3.0);
}

// An estimate is flagged when it lies outside the range of tested concentrations; for rotenone
// that range is 2.6 to 10.2.
TEST(MaximumLikelihood, EstimatesOutsideTheTestedRangeAreFlagged) {
    auto fit = probit.run(rotenone());
    ASSERT_TRUE(fit) << fit.message();
    // EC10 2.405 lies below the lowest concentration 2.6; LC50 and EC90 9.76 inside.
    EXPECT_FALSE(fit->extrapolated.lc50);
    EXPECT_TRUE(fit->extrapolated.ec10);
    EXPECT_FALSE(fit->extrapolated.ec90);
    auto wide = probit.run(scattered());
    ASSERT_TRUE(wide) << wide.message();
    EXPECT_TRUE(wide->extrapolated.ec90);  // 33.04 above 32
}

// The plotted points must be byte-equal to the least-squares record's probit points. The line must
// have 101 points running from the lowest to the highest tested concentration.
TEST(MaximumLikelihood, ChartPointsAndLineAreOnTheLeastSquaresScale) {
    auto least_squares = calculate_lc50(rotenone());
    auto fit = probit.run(rotenone());
    ASSERT_TRUE(least_squares && fit);
    ASSERT_EQ(fit->point_values.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(fit->point_values[i], least_squares->points[i].value) << i;
    ASSERT_EQ(fit->line.size(), 101u);
    EXPECT_NEAR(fit->line.front()[0], 2.6, 1e-12);
    EXPECT_NEAR(fit->line.back()[0], 10.2, 1e-12);
    // Probit 5 (a + b ln c + 5) at the LC50.
    const double at_lc50 = fit->intercept + fit->slope * std::log(fit->lc50) + 5.0;
    EXPECT_NEAR(at_lc50, 5.0, 1e-12);

    // With natural mortality the points are corrected for it (Abbott): the group at 16 with all
    // dead stays at the 1 - 1/(2n) substitution, the one at 1 falls below its raw 15 %.
    auto control = probit.run(with_control());
    ASSERT_TRUE(control) << control.message();
    const double c = *control->natural_mortality;
    EXPECT_NEAR(control->point_values[0], inverse_normal((0.15 - c) / (1 - c)) + 5.0, 1e-12);
    EXPECT_NEAR(control->point_values[4], inverse_normal(1 - 1.0 / 40) + 5.0, 1e-12);
}

// The chart puts the LC50, EC10 and EC90 markers at the record's levels: they must be the heights
// of the drawn line at those concentrations, and the least-squares twin's levels.
TEST(MaximumLikelihood, LevelsAreTheLinesHeightsAtTheEstimates) {
    // The least-squares twins follow the order of methods: calculate_lc50 is the probit twin.
    const nlohmann::ordered_json twins[] = {nlohmann::ordered_json(*calculate_lc50(rotenone())),
                                            nlohmann::ordered_json(*calculate_logit(rotenone())),
                                            nlohmann::ordered_json(*calculate_weibull(rotenone()))};
    for (std::size_t m = 0; m < 3; ++m) {
        auto fit = methods[m]->run(rotenone());
        ASSERT_TRUE(fit) << fit.message();
        const auto& levels = fit->json.at("levels");
        // The offset is recovered from the LC50 level. It must equal the offset implied by the
        // line's first point, and it must reproduce the EC10 and EC90 levels from the same
        // straight line.
        const double offset = levels.at("lc50").get<double>() - fit->intercept - fit->slope * std::log(fit->lc50);
        const auto height = [&](double c) { return fit->intercept + fit->slope * std::log(c) + offset; };
        EXPECT_NEAR(offset, fit->line.front()[1] - fit->intercept - fit->slope * std::log(fit->line.front()[0]),
                    1e-9) << methods[m]->name;
        EXPECT_NEAR(height(fit->additional.ec10), levels.at("ec10").get<double>(), 1e-9) << methods[m]->name;
        EXPECT_NEAR(height(fit->additional.ec90), levels.at("ec90").get<double>(), 1e-9) << methods[m]->name;
        for (const char* key : {"lc50", "ec10", "ec90"})
            EXPECT_NEAR(levels.at(key).get<double>(), twins[m].at("levels").at(key).get<double>(), 1e-12)
                << methods[m]->name << " " << key;
    }
}

TEST(MaximumLikelihood, GroupOrderDoesNotChangeTheFit) {
    ExperimentData ascending = rotenone();
    // These are the rotenone groups permuted as whole triples; each concentration keeps its own
    // total and dead count.
    ExperimentData shuffled{{5.1, 10.2, 2.6, 7.7, 3.8}, {46, 50, 50, 49, 48}, {24, 44, 6, 42, 16}};
    for (const Method* method : methods) {
        auto a = method->run(ascending);
        auto b = method->run(shuffled);
        ASSERT_TRUE(a && b) << method->name;
        EXPECT_NEAR(a->lc50, b->lc50, 1e-9 * a->lc50) << method->name;
        EXPECT_NEAR(a->lower, b->lower, 1e-9 * a->lower) << method->name;
        EXPECT_NEAR(a->gof.chi_square, b->gof.chi_square, 1e-9) << method->name;
    }
}

// Because json is ordered_json, items() walks keys in insertion order, so this checks the
// serialised key order. Only the points key differs by method.
TEST(MaximumLikelihood, RecordCarriesEveryKeyInFixedOrder) {
    const std::vector<std::string> keys_before_points{"lc50", "lower", "upper", "slope",
                                                      "intercept", "r_squared"};
    const std::vector<std::string> keys_after_points{
        "regression_line", "confidence_limits", "goodness_of_fit", "g", "limits_exist",
        "limits_wide", "iterations", "extrapolated", "natural_mortality", "additional_values",
        "control", "levels", "estimates", "warnings"};
    const std::pair<const Method*, const char*> points_keys[] = {
        {&probit, "probit_data"}, {&logit, "logit_data"}, {&weibull, "weibull_data"}};
    for (const auto& [method, points_key] : points_keys) {
        for (const ExperimentData& data : {rotenone(), with_control()}) {
            auto fit = method->run(data);
            ASSERT_TRUE(fit) << fit.message();
            std::vector<std::string> expected = keys_before_points;
            expected.push_back(points_key);
            expected.insert(expected.end(), keys_after_points.begin(), keys_after_points.end());
            std::vector<std::string> actual;
            for (const auto& item : fit->json.items()) actual.push_back(item.key());
            EXPECT_EQ(actual, expected) << method->name;
            // r_squared must always be null for a maximum-likelihood record, whether or not a
            // control is present.
            EXPECT_TRUE(fit->json.at("r_squared").is_null());
            EXPECT_EQ(fit->json.at("natural_mortality").is_null(), !data.control.has_value());
            EXPECT_EQ(fit->json.at("control").is_null(), !data.control.has_value());
            const auto keys_of = [&](const char* block) {
                std::vector<std::string> keys;
                for (const auto& item : fit->json.at(block).items()) keys.push_back(item.key());
                return keys;
            };
            EXPECT_EQ(keys_of("confidence_limits"),
                      (std::vector<std::string>{"level", "critical_value", "ec10", "ec90"}));
            // The EC10 block must begin with its lower limit key.
            EXPECT_EQ(fit->json.at("confidence_limits").at("ec10").dump().substr(0, 9),
                      R"({"lower":)");
            EXPECT_EQ(keys_of("goodness_of_fit"), (std::vector<std::string>{
                                                      "chi_square", "df", "p_value", "deviance",
                                                      "heterogeneity"}));
            EXPECT_EQ(keys_of("extrapolated"),
                      (std::vector<std::string>{"lc50", "ec10", "ec90"}));
            EXPECT_GE(fit->json.at("iterations").get<int>(), 1);
        }
    }
}

// Random tests of every shape, with and without a control: each analysis answers a record or
// one of its messages, and a record's numbers hang together.
TEST(MaximumLikelihood, AnyValidInputGivesACoherentRecordOrAMessage) {
    // The fixed seed makes any failing run reproducible by its run number.
    std::mt19937_64 generator(20261212);
    std::uniform_int_distribution<int> group_count(2, 8);
    std::uniform_real_distribution<double> log_concentration(-7.0, 7.0);
    std::uniform_int_distribution<std::uint64_t> total(1, 60);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const std::set<std::string_view> refusals{
        messages::ml_too_few_partial_responses, messages::ml_slope_not_positive,
        messages::ml_not_converged, messages::control_mortality_too_high};
    int records = 0;
    for (int run = 0; run < 1500; ++run) {
        ExperimentData data;
        const double a = uniform(generator) * 10 - 5;
        // The slope ranges over [−1, 4), so some data sets fall with concentration and should be
        // refused.
        const double b = uniform(generator) * 5 - 1;
        for (int i = group_count(generator); i > 0; --i) {
            const double x = log_concentration(generator);
            const std::uint64_t n = total(generator);
            const double p = 1.0 / (1.0 + std::exp(-(a + b * x)));
            std::binomial_distribution<std::uint64_t> dead(n, p);
            data.concentrations.push_back(std::exp(x));
            data.total_organisms.push_back(n);
            data.dead_organisms.push_back(dead(generator));
        }
        if (run % 2 == 1) {
            const std::uint64_t n = total(generator);
            // Up to 60 % of the control may be dead (n * 3 / 5 with integer division), so some
            // control mortalities exceed what the analyses accept.
            std::uniform_int_distribution<std::uint64_t> control_dead(0, n * 3 / 5);
            data.control = ControlGroup{n, control_dead(generator)};
        }
        const Method& method = *methods[run % 3];
        auto fit = method.run(data);
        if (!fit) {
            // Only these four refusals are acceptable here, so any other message, such as
            // too_few_points, fails the check.
            EXPECT_TRUE(refusals.count(fit.message())) << fit.message();
            continue;
        }
        ++records;
        EXPECT_GT(fit->slope, 0.0);
        // Limits must exist exactly when g < 1.
        EXPECT_EQ(fit->limits_exist, fit->g < 1.0);
        // Limits may be infinite, so containment of the LC50 is only checked when both limits are
        // finite.
        if (std::isfinite(fit->lower) && std::isfinite(fit->upper)) {
            EXPECT_LE(fit->lower, fit->lc50) << method.name << " run " << run;
            EXPECT_GE(fit->upper, fit->lc50) << method.name << " run " << run;
        }
        if (fit->natural_mortality) {
            EXPECT_GE(*fit->natural_mortality, 0.0);
            EXPECT_LT(*fit->natural_mortality, 1.0);
        }
        EXPECT_GE(fit->gof.chi_square, 0.0);
        // nlohmann's default dump throws on invalid UTF-8, so this catches a malformed string
        // anywhere in the record.
        EXPECT_NO_THROW((void)fit->json.dump());
    }
    // Requiring more than 300 records guards against a run where nearly every input was refused
    // and the coherence checks never ran.
    EXPECT_GT(records, 300);  // the records, not only the refusals, were checked
}

// The fit itself, against glm run to its optimum (epsilon 1e-16): estimates and the inverse
// expected information to 1e-9 relative.
TEST(LikelihoodFit, TwoParameterFitIsGlmsOptimumAndCovariance) {
    // aa, ab and bb are the entries of the covariance of the intercept and slope, the inverse of
    // the expected information.
    struct Case {
        RegressionModel model;
        double intercept, slope, aa, ab, bb;
    };
    const Case cases[] = {
        {RegressionModel::probit, -2.88746325636171, 1.8297681023534, 0.123228997216633,
         -0.070673849696285, 0.0435579093553331},
        {RegressionModel::logit, -4.88691227599942, 3.10354547924362, 0.413355417723942,
         -0.241437808675234, 0.15032511950938},
        {RegressionModel::weibull, -2.88512840934089, 2.14509670073584, 0.136416221599888,
         -0.0889736411981286, 0.0630534450061025},
    };
    std::vector<BinomialGroup> groups;
    const ExperimentData data = rotenone();
    for (std::size_t i = 0; i < data.concentrations.size(); ++i) {
        // The fit works on the natural log of concentration, and totals and dead counts are passed
        // as doubles.
        groups.push_back({std::log(data.concentrations[i]),
                          static_cast<double>(data.total_organisms[i]),
                          static_cast<double>(data.dead_organisms[i])});
    }
    for (const Case& c : cases) {
        // std::nullopt supplies no control, so natural mortality must not be estimated.
        const LikelihoodFit fit = fit_dose_response(likelihood_model(c.model), groups, std::nullopt);
        ASSERT_TRUE(fit.converged);
        EXPECT_LE(fit.iterations, 10);
        EXPECT_FALSE(fit.natural_mortality_estimated);
        expect_relative(fit.intercept, c.intercept, 1e-9, "intercept");
        expect_relative(fit.slope, c.slope, 1e-9, "slope");
        expect_relative(fit.covariance.aa, c.aa, 1e-9, "V_aa");
        expect_relative(fit.covariance.ab, c.ab, 1e-9, "V_ab");
        expect_relative(fit.covariance.bb, c.bb, 1e-9, "V_bb");
    }
}

TEST(LikelihoodFit, GroupsAtOneConcentrationDoNotConverge) {
    // All three groups share one log concentration, so the slope cannot be identified and the fit
    // must report that it did not converge.
    const BinomialGroup groups[] = {{0.5, 10, 3}, {0.5, 10, 6}, {0.5, 10, 7}};
    for (const RegressionModel model : {RegressionModel::probit, RegressionModel::weibull}) {
        const LikelihoodFit fit = fit_dose_response(likelihood_model(model), groups, std::nullopt);
        EXPECT_FALSE(fit.converged);
    }
}

}  // namespace
}  // namespace vexamor::engine
