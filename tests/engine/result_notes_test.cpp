// The estimates and warnings every analysis record ends with: which levels, which limits, which
// reason when something is missing, and which warnings in which order.

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "messages.hpp"
#include "result_notes.hpp"
#include "vexamor/engine/analysis.hpp"

namespace vexamor::engine {
namespace {

using testing::rotenone;
using testing::worked_example;

// One seed for every least-squares analysis in this file; the maximum-likelihood and
// Spearman–Kärber calls take none, so only the bootstrap limits depend on it.
constexpr std::uint64_t seed = 3;

// Reduces a record's estimates to their p levels in record order, so one comparison checks both
// which levels are present and that they come as 50, 10, 90, 20.
std::vector<std::uint64_t> levels(const std::vector<EffectEstimate>& estimates) {
    std::vector<std::uint64_t> p;
    for (const auto& estimate : estimates) p.push_back(estimate.p);
    return p;
}

// Keeps the warning codes in record order, so a comparison with a literal list catches a wrong
// order or a repeated code as well as a missing one; the texts are checked separately.
std::vector<std::string> codes(const std::vector<ResultWarning>& warnings) {
    std::vector<std::string> names;
    for (const auto& warning : warnings) names.push_back(warning.code);
    return names;
}

// Both limits must be NaN and the reason must be exactly the given message; each failure prints
// the level p so the failing estimate is named.
void expect_no_limits(const EffectEstimate& estimate, std::string_view reason) {
    EXPECT_TRUE(std::isnan(estimate.lower)) << estimate.p;
    EXPECT_TRUE(std::isnan(estimate.upper)) << estimate.p;
    EXPECT_EQ(estimate.reason, std::string(reason)) << estimate.p;
}

// Exact equality, not a tolerance: the estimate must carry the very limits the record already
// holds, and present limits must come with no reason.
void expect_limits(const EffectEstimate& estimate, double lower, double upper) {
    EXPECT_EQ(estimate.lower, lower) << estimate.p;
    EXPECT_EQ(estimate.upper, upper) << estimate.p;
    EXPECT_EQ(estimate.reason, std::nullopt) << estimate.p;
}

// The response climbs only to 20 %: the LC50, EC90 and BMC20 lie above the tested range.
ExperimentData low_response() { return {{1, 2, 4}, {10, 10, 10}, {0, 1, 2}}; }
// No deaths in any group, so there is nothing to fit; the flat-response test expects every level
// empty with the no-line reason.
ExperimentData flat() { return {{1, 2, 4}, {10, 10, 10}, {0, 0, 0}}; }
// No group responds partially: none dead at 1 and 2, all dead at 4 and 8. Spearman–Kärber puts the
// jump midway on the log scale between 2 and 4, so exp((ln 2 + ln 4) / 2) = √8 ≈ 2.83.
ExperimentData all_or_none() { return {{1, 2, 4, 8}, {10, 10, 10, 10}, {0, 0, 10, 10}}; }
// Two groups close together: g = 4.8, no Fieller limits.
ExperimentData weak_slope() { return {{1, 2}, {10, 10}, {4, 6}}; }
// Far more scatter than binomial, and a poorly determined slope.
ExperimentData scattered() {
    // Fifty organisms per group with deaths that fall back twice (12 then 8, 35 then 30), which
    // keeps the fitted slope uncertain and the scatter high.
    return {{1, 2, 4, 8, 16, 32}, {50, 50, 50, 50, 50, 50}, {2, 12, 8, 35, 30, 48}};
}

// Shared by the three least-squares fits, since each must assemble its record the same way from
// its own values.
template <RegressionModel Model>
void expect_least_squares_estimates(const RegressionResult<Model>& r) {
    // ASSERT rather than EXPECT, so e[0] to e[3] are never read when the levels differ in number
    // or order.
    ASSERT_EQ(levels(r.estimates), (std::vector<std::uint64_t>{50, 10, 90, 20}));
    const auto& e = r.estimates;
    const auto& values = r.additional_values;
    const auto& bmc = values.benchmark_doses;
    // The LC50 is the record's own value but gets no limits; in a least-squares record only the
    // benchmark levels 10 and 20 carry bootstrap limits.
    EXPECT_EQ(e[0].value, r.lc50);
    expect_no_limits(e[0], messages::estimate_least_squares_no_limits);
    // The EC10 is the BMC10 (one line, one level), so it carries the bootstrap's limits.
    EXPECT_DOUBLE_EQ(e[1].value, bmc.bmc10);
    EXPECT_EQ(e[1].value, values.ec10);
    expect_limits(e[1], bmc.bmcl10, bmc.bmcu10);
    EXPECT_EQ(e[2].value, values.ec90);
    expect_no_limits(e[2], messages::estimate_least_squares_no_limits);
    EXPECT_EQ(e[3].value, bmc.bmc20);
    expect_limits(e[3], bmc.bmcl20, bmc.bmcu20);
    // The worked example's levels all fall inside its tested range, so every flag is false rather
    // than empty.
    for (const auto& estimate : e) EXPECT_EQ(estimate.extrapolated, false) << estimate.p;
    EXPECT_TRUE(r.warnings.empty());
}

TEST(LeastSquaresEstimates, FourLevelsWithTheRecordsValuesAndTheBootstrapsLimits) {
    // The same data and seed for each fit; only the model differs.
    expect_least_squares_estimates(*calculate_lc50(worked_example(), seed));
    expect_least_squares_estimates(*calculate_logit(worked_example(), seed));
    expect_least_squares_estimates(*calculate_weibull(worked_example(), seed));
}

TEST(LeastSquaresEstimates, FlatResponseHasNoValuesAndSaysWhy) {
    const auto r = calculate_lc50(flat(), seed);
    ASSERT_TRUE(r) << r.message();
    for (const auto& estimate : r->estimates) {
        EXPECT_TRUE(std::isnan(estimate.value));
        // With no value there is nothing to compare against the tested range, so the flag is empty
        // rather than false.
        EXPECT_EQ(estimate.extrapolated, std::nullopt);
        expect_no_limits(estimate, messages::estimate_no_line);
    }
    // The flat response raises two warnings in code order; the benchmark-limits warning reuses the
    // no-line message as its text.
    EXPECT_EQ(codes(r->warnings),
              (std::vector<std::string>{"no_partial_response", "bmc_limits_not_estimable"}));
    EXPECT_EQ(r->warnings[1].text, messages::limits_no_line);
}

TEST(LeastSquaresEstimates, BootstrapWithoutSpreadGivesTheBenchmarkLevelsItsReason) {
    // The fit succeeds here, but the bootstrap has no spread; only the benchmark levels (indices 1
    // and 3) take the no-variation reason, which the benchmark warning repeats as its text.
    const auto r = calculate_weibull(all_or_none(), seed);
    ASSERT_TRUE(r) << r.message();
    ASSERT_EQ(r->estimates.size(), 4u);
    expect_no_limits(r->estimates[1], messages::limits_no_variation);
    expect_no_limits(r->estimates[3], messages::limits_no_variation);
    EXPECT_EQ(codes(r->warnings),
              (std::vector<std::string>{"no_partial_response", "bmc_limits_not_estimable"}));
    EXPECT_EQ(r->warnings[1].text, messages::limits_no_variation);
}

TEST(MaximumLikelihoodEstimates, EveryLevelCarriesItsFiellerLimits) {
    // Fieller limits come from the fit itself, so no seed is passed.
    const auto r = calculate_probit_ml(rotenone());
    ASSERT_TRUE(r) << r.message();
    ASSERT_EQ(levels(r->estimates), (std::vector<std::uint64_t>{50, 10, 90, 20}));
    const auto& e = r->estimates;
    const auto& bmc = r->additional_values.benchmark_doses;
    EXPECT_EQ(e[0].value, r->lc50);
    expect_limits(e[0], r->lower, r->upper);
    EXPECT_EQ(e[1].value, r->additional_values.ec10);
    expect_limits(e[1], r->confidence_limits.ec10.lower, r->confidence_limits.ec10.upper);
    EXPECT_EQ(e[2].value, r->additional_values.ec90);
    expect_limits(e[2], r->confidence_limits.ec90.lower, r->confidence_limits.ec90.upper);
    EXPECT_EQ(e[3].value, bmc.bmc20);
    expect_limits(e[3], bmc.bmcl20, bmc.bmcu20);
    // The same flags as the record's extrapolated block: EC10 2.405 below the lowest 2.6.
    EXPECT_EQ(e[0].extrapolated, r->extrapolated.lc50);
    EXPECT_EQ(e[1].extrapolated, r->extrapolated.ec10);
    EXPECT_EQ(e[2].extrapolated, r->extrapolated.ec90);
    // BMC20 is flagged false for this data, not copied from the extrapolated block, which has no
    // BMC entry.
    EXPECT_EQ(e[3].extrapolated, false);
    // Only the EC10 lies outside the tested range here, so the extrapolation warning is the only
    // one.
    EXPECT_EQ(codes(r->warnings), std::vector<std::string>{"ec_extrapolated"});
    EXPECT_EQ(r->warnings[0].text,
              "Procjene izvan raspona ispitanih koncentracija (ekstrapolacija, manje pouzdane): EC10.");
}

TEST(MaximumLikelihoodEstimates, LimitsThatDoNotExistAreToldOnce) {
    const auto r = calculate_probit_ml(weak_slope());
    ASSERT_TRUE(r) << r.message();
    for (const auto& estimate : r->estimates) expect_no_limits(estimate, messages::limits_no_fieller);
    // g ≥ 1 is one fact for every level: no second warning for the benchmark limits, and no
    // "wide limits" for limits that do not exist.
    EXPECT_EQ(codes(r->warnings),
              (std::vector<std::string>{"ec_extrapolated", "limits_not_estimable"}));
    EXPECT_EQ(r->warnings[0].text,
              "Procjene izvan raspona ispitanih koncentracija (ekstrapolacija, manje pouzdane): "
              "EC10, EC90, BMC20.");
    // The LC50 warning prefixes the shared no-Fieller message, the same text every level carries
    // as its reason.
    EXPECT_EQ(r->warnings[1].text, "Granice pouzdanosti LC50 nisu procjenjive. " +
                                       std::string(messages::limits_no_fieller));
}

TEST(MaximumLikelihoodEstimates, HeterogeneityAndWideLimitsAreWarned) {
    const auto r = calculate_logit_ml(scattered());
    ASSERT_TRUE(r) << r.message();
    // The record's own flags are asserted first, so a mismatch in the codes below points at
    // warning order rather than at the data.
    ASSERT_TRUE(r->goodness_of_fit.heterogeneity);
    ASSERT_TRUE(r->limits_exist && r->limits_wide);
    // Three warnings, in the order the codes are numbered in the stable-names table.
    EXPECT_EQ(codes(r->warnings),
              (std::vector<std::string>{"ec_extrapolated", "heterogeneity", "limits_wide"}));
}

TEST(SpearmanKarberEstimates, OnlyTheLc50WithItsInterval) {
    // Swallows the untrimmed estimator's diagnostic line, which this test does not check.
    std::ostringstream quiet;
    const auto plain = calculate_spearman_karber(worked_example(), quiet);
    const auto trimmed = calculate_trimmed_spearman_karber({{1, 2, 4, 8}, {10, 10, 10, 10}, {1, 3, 6, 8}});
    ASSERT_TRUE(plain && trimmed);
    // A generic lambda, because the plain and trimmed records are different types; an ASSERT
    // inside returns only from the lambda, so the second call still runs.
    const auto check = [](const auto& r) {
        ASSERT_EQ(levels(r.estimates), (std::vector<std::uint64_t>{50, 10, 90, 20}));
        EXPECT_EQ(r.estimates[0].value, r.lc50);
        expect_limits(r.estimates[0], r.lower, r.upper);
        EXPECT_EQ(r.estimates[0].extrapolated, false);
        // Neither estimator fits a curve, so levels 10, 90 and 20 are all empty with the no-curve
        // reason.
        for (std::size_t i = 1; i < 4; ++i) {
            EXPECT_TRUE(std::isnan(r.estimates[i].value));
            EXPECT_EQ(r.estimates[i].extrapolated, std::nullopt);
            expect_no_limits(r.estimates[i], messages::estimate_no_curve);
        }
        EXPECT_TRUE(r.warnings.empty());
    };
    check(*plain);
    check(*trimmed);
}

TEST(SpearmanKarberEstimates, ZeroVarianceLeavesTheIntervalNullAndWarns) {
    std::ostringstream quiet;
    const auto r = calculate_spearman_karber(all_or_none(), quiet);
    ASSERT_TRUE(r) << r.message();
    // The √8 traced at all_or_none: the jump lies between 2 and 4.
    EXPECT_DOUBLE_EQ(r->estimates[0].value, std::sqrt(8.0));
    expect_no_limits(r->estimates[0], messages::estimate_zero_variance);
    EXPECT_EQ(codes(r->warnings),
              (std::vector<std::string>{"no_partial_response", "limits_not_estimable"}));
}

TEST(Warnings, EstimatesOutsideTheTestedRangeAreNamed) {
    const auto r = calculate_lc50(low_response(), seed);
    ASSERT_TRUE(r) << r.message();
    std::vector<std::optional<bool>> flags;
    for (const auto& estimate : r->estimates) flags.push_back(estimate.extrapolated);
    // With 0, 1 and 2 of 10 dead, the response only reaches 20 %: the EC10 lies inside the tested
    // range; the LC50, EC90 and BMC20 lie above it.
    EXPECT_EQ(flags, (std::vector<std::optional<bool>>{true, false, true, true}));
    // The LC50 has its own code, so the extrapolation warning names only EC90 and BMC20.
    EXPECT_EQ(codes(r->warnings), (std::vector<std::string>{"lc50_outside_range", "ec_extrapolated"}));
    EXPECT_EQ(r->warnings[1].text,
              "Procjene izvan raspona ispitanih koncentracija (ekstrapolacija, manje pouzdane): "
              "EC90, BMC20.");
}

// Every analysis tells a control above its limit, first; at the limit the test is valid.
TEST(Warnings, ControlAboveItsLimitIsToldFirstByEveryAnalysis) {
    std::ostringstream quiet;
    using Codes = std::vector<std::string>;
    // Gives all eight analyses one signature; only the untrimmed Spearman–Kärber entry captures
    // the quiet stream, by reference.
    const std::function<Codes(const ExperimentData&)> analyses[] = {
        [](const ExperimentData& d) { return codes(calculate_lc50(d, seed)->warnings); },
        [](const ExperimentData& d) { return codes(calculate_logit(d, seed)->warnings); },
        [](const ExperimentData& d) { return codes(calculate_weibull(d, seed)->warnings); },
        [&](const ExperimentData& d) { return codes(calculate_spearman_karber(d, quiet)->warnings); },
        [](const ExperimentData& d) { return codes(calculate_trimmed_spearman_karber(d)->warnings); },
        [](const ExperimentData& d) { return codes(calculate_probit_ml(d)->warnings); },
        [](const ExperimentData& d) { return codes(calculate_logit_ml(d)->warnings); },
        [](const ExperimentData& d) { return codes(calculate_weibull_ml(d)->warnings); },
    };
    ExperimentData data{{1, 2, 4, 8, 16}, {20, 20, 20, 20, 20}, {0, 5, 10, 16, 20}};
    for (const auto& warnings_of : analyses) {
        // Reset on every pass because data is shared; 3 of 20 is 15 %, above the 10 % limit.
        data.control = ControlGroup{20, 3};  // 15 % above the default 10 %
        const Codes invalid = warnings_of(data);
        ASSERT_FALSE(invalid.empty());
        EXPECT_EQ(invalid.front(), "control_invalid");
        // 2 of 20 is exactly 10 %, the limit itself, which must not warn.
        data.control = ControlGroup{20, 2};  // 10 %: valid
        const Codes valid = warnings_of(data);
        // A valid control may still leave other warnings, so only the first code is checked.
        EXPECT_TRUE(valid.empty() || valid.front() != "control_invalid");
    }
}

// Over random valid tests, every record of every analysis keeps the schema's rules: four levels in
// order; a null value has a reason and no flag, null limits have a reason, present ones none; the
// flag is the tested range's; warnings in code order, each at most once.
TEST(Schema, EveryRecordKeepsItsRulesOverRandomTests) {
    // A fixed seed, so every run draws the same 150 tests.
    std::mt19937_64 generator(18);
    std::ostringstream quiet;
    std::size_t records = 0;
    const auto check = [&](const auto& result, const ExperimentData& data) {
        // Refusals are skipped; only records produced are counted and checked.
        if (!result) return;
        ++records;
        const auto& r = *result;
        ASSERT_EQ(levels(r.estimates), (std::vector<std::uint64_t>{50, 10, 90, 20}));
        const TestedRange range = tested_range(data);
        for (const auto& e : r.estimates) {
            // An empty value must carry a reason and no flag; its limits are not examined.
            if (std::isnan(e.value)) {
                EXPECT_EQ(e.extrapolated, std::nullopt);
                EXPECT_TRUE(e.reason);
                continue;
            }
            EXPECT_EQ(e.extrapolated, range.outside(e.value)) << e.p;
            // Limits count as present only if both are finite, and then the reason must be absent;
            // one NaN limit demands a reason.
            const bool limits = std::isfinite(e.lower) && std::isfinite(e.upper);
            EXPECT_EQ(e.reason.has_value(), !limits) << e.p;
            if (limits) {
                EXPECT_LE(e.lower, e.upper) << e.p;
            }
        }
        // Starting at -1 lets code 0 be the first warning.
        int previous = -1;
        for (const auto& warning : r.warnings) {
            int index = 0;
            while (index < 8 && warning_code(static_cast<WarningCode>(index)) != warning.code) ++index;
            ASSERT_LT(index, 8) << warning.code;
            EXPECT_GT(index, previous) << warning.code;
            EXPECT_FALSE(warning.text.empty());
            previous = index;
        }
    };
    for (int i = 0; i < 150; ++i) {
        ExperimentData data;
        // 3 to 10 groups.
        const std::size_t groups = 3 + generator() % 8;
        // A starting concentration between 2^-5 and 2^4.
        double concentration = std::ldexp(1.0, static_cast<int>(generator() % 10) - 5);
        for (std::size_t g = 0; g < groups; ++g) {
            // Each step multiplies by 1.3 up to 3.7975 (1.3 + 999 / 400), so concentrations
            // strictly increase; the first group is already one step above the start.
            concentration *= 1.3 + static_cast<double>(generator() % 1000) / 400.0;
            // 1 to 40 organisms per group, with 0 up to all of them dead.
            const std::uint64_t total = 1 + generator() % 40;
            data.concentrations.push_back(concentration);
            data.total_organisms.push_back(total);
            data.dead_organisms.push_back(generator() % (total + 1));
        }
        // Every third test gets a control of 10 to 29 organisms with 0 to 4 dead.
        if (i % 3 == 0) data.control = ControlGroup{10 + generator() % 20, generator() % 5};
        check(calculate_lc50(data, seed), data);
        check(calculate_logit(data, seed), data);
        check(calculate_weibull(data, seed), data);
        check(calculate_spearman_karber(data, quiet), data);
        check(calculate_trimmed_spearman_karber(data), data);
        check(calculate_probit_ml(data), data);
        check(calculate_logit_ml(data), data);
        check(calculate_weibull_ml(data), data);
    }
    // At most 1200 records (150 tests × 8 analyses); more than 600 must succeed so the checks
    // above are not vacuous.
    EXPECT_GT(records, 600u);
}

// The codes are a contract with every reader of the records.
TEST(Warnings, CodesAreTheStableNames) {
    // Each enum value paired with the exact string that records carry.
    const std::pair<WarningCode, const char*> rows[] = {
        {WarningCode::control_invalid, "control_invalid"},
        {WarningCode::no_partial_response, "no_partial_response"},
        {WarningCode::lc50_outside_range, "lc50_outside_range"},
        {WarningCode::ec_extrapolated, "ec_extrapolated"},
        {WarningCode::heterogeneity, "heterogeneity"},
        {WarningCode::limits_wide, "limits_wide"},
        {WarningCode::limits_not_estimable, "limits_not_estimable"},
        {WarningCode::bmc_limits_not_estimable, "bmc_limits_not_estimable"},
    };
    for (const auto& [code, name] : rows) {
        EXPECT_EQ(warning_code(code), name);
        // make_warning must use the same name and always supply some text.
        EXPECT_EQ(make_warning(code).code, name);
        EXPECT_FALSE(make_warning(code).text.empty()) << name;
    }
}

}  // namespace
}  // namespace vexamor::engine
