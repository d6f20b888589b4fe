// The records' JSON form: key order, every key present, non-finite and absent values as null.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vexamor/engine/records.hpp"

namespace vexamor::engine {
namespace {

using nlohmann::ordered_json;

// Iteration over an ordered_json object follows insertion order, so comparing this list against an
// expected vector checks both the key set and its order.
std::vector<std::string> keys(const ordered_json& object) {
    std::vector<std::string> names;
    for (const auto& [key, value] : object.items()) names.push_back(key);
    return names;
}

// This is the key order the writer must produce for additional_values, shared by several tests.
const std::vector<std::string> additional_keys{
    "ec10", "ec90", "loec", "noec", "benchmark_doses", "risk_assessment", "matc",
    "noec_loec_test"};
const std::vector<std::string> benchmark_keys{"bmc10", "bmcl10", "bmcu10",
                                              "bmc20", "bmcl20", "bmcu20", "limits_reason"};
const std::vector<std::string> risk_keys{"pod", "pnec_aquatic", "pnec_terrestrial",
                                         "pnec_sediment"};

// constexpr values are used so each non-finite kind, including negative infinity, can be planted
// in any field.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Every number unusable or absent: the JSON must still hold every key.
AdditionalValues unusable_values() {
    // loec, noec, matc and noec_loec_test keep their defaults; expect_all_null below requires
    // those defaults to be written as null too.
    AdditionalValues values;
    values.ec10 = nan;
    values.ec90 = inf;
    // The braces set the six numeric members in declaration order, with -inf among them, and leave
    // limits_reason at its default.
    values.benchmark_doses = {nan, nan, nan, -inf, nan, nan};
    values.risk_assessment = {nan, nan, nan, nan};
    return values;
}

// Nested objects are skipped because the caller checks each of them with its own call; any array
// value would fail is_null.
void expect_all_null(const ordered_json& object) {
    for (const auto& [key, value] : object.items()) {
        if (!value.is_object()) {
            EXPECT_TRUE(value.is_null()) << key;
        }
    }
}

// One template checks the shared form of all three regression records, with only the points key
// and its value key varying.
template <class Result>
void expect_regression_form(const std::string& points_key, const std::string& value_key) {
    Result result;
    result.lc50 = nan;
    result.slope = inf;
    result.intercept = -inf;
    result.r_squared = nan;
    result.points = {{2.0, nan}, {4.0, 1.5}};
    // A non-finite value in either position of a line pair nulls just that coordinate, giving
    // [[1.0,null],[null,2.0]].
    result.regression_line = {{1.0, nan}, {inf, 2.0}};
    result.additional_values = unusable_values();
    // The levels are set in lc50, ec10, ec90 order, matching the expected dump below.
    result.levels = {5.0, nan, 6.25};
    const ordered_json json = result;

    EXPECT_EQ(keys(json), (std::vector<std::string>{"lc50", "slope", "intercept", "r_squared",
                                                    points_key, "regression_line",
                                                    "additional_values", "control", "levels",
                                                    "seed", "estimates", "warnings"}));
    EXPECT_TRUE(json["lc50"].is_null());
    EXPECT_TRUE(json["slope"].is_null());
    EXPECT_TRUE(json["intercept"].is_null());
    // nlohmann dumps a floating value such as 2.0 as "2.0", keeping the decimal point, which the
    // expected strings rely on.
    EXPECT_EQ(json[points_key].dump(),
              "[{\"concentration\":2.0,\"" + value_key + "\":null},{\"concentration\":4.0,\"" +
                  value_key + "\":1.5}]");
    EXPECT_EQ(json["regression_line"].dump(), "[[1.0,null],[null,2.0]]");
    EXPECT_EQ(json["levels"].dump(), "{\"lc50\":5.0,\"ec10\":null,\"ec90\":6.25}");
    const auto& additional = json["additional_values"];
    EXPECT_EQ(keys(additional), additional_keys);
    EXPECT_EQ(keys(additional["benchmark_doses"]), benchmark_keys);
    EXPECT_EQ(keys(additional["risk_assessment"]), risk_keys);
    expect_all_null(additional);
    expect_all_null(additional["benchmark_doses"]);
    expect_all_null(additional["risk_assessment"]);
}

TEST(RecordsJson, RegressionResultsDifferOnlyInTheirPointKeys) {
    // The three regression records must produce the same layout, differing only in these two
    // names.
    expect_regression_form<ProbitResult>("probit_data", "probit_value");
    expect_regression_form<LogitResult>("logit_data", "logit_value");
    expect_regression_form<WeibullResult>("weibull_data", "weibull_value");
}

TEST(RecordsJson, SpearmanKarberResultWritesPresentValuesAndNulls) {
    SpearmanKarberResult result;
    result.lc50 = 4.0;
    result.lower = nan;
    result.upper = 5.5;
    result.n = 5;
    result.additional_values.ec10 = 1.25;
    result.additional_values.loec = 2.0;
    result.additional_values.noec = nan;  // present but not finite
    // A nullopt is written as null just like the non-finite noec above.
    result.additional_values.matc = std::nullopt;
    result.mortality_data = {{1.0, 0.0}, {2.0, nan}};
    const ordered_json json = result;

    EXPECT_EQ(keys(json),
              (std::vector<std::string>{"lc50", "lower", "upper", "n", "additional_values",
                                        "control", "mortality_data", "estimates", "warnings"}));
    EXPECT_EQ(json["mortality_data"].dump(),
              "[{\"concentration\":1.0,\"mortality\":0.0},"
              "{\"concentration\":2.0,\"mortality\":null}]");
    EXPECT_EQ(json["lc50"], 4.0);
    EXPECT_TRUE(json["lower"].is_null());
    // n must stay an unsigned integer in JSON, not become a floating value such as 5.0.
    EXPECT_TRUE(json["n"].is_number_unsigned());
    EXPECT_EQ(json["n"], 5u);
    const auto& additional = json["additional_values"];
    EXPECT_EQ(additional["ec10"], 1.25);
    EXPECT_EQ(additional["loec"], 2.0);
    EXPECT_TRUE(additional["noec"].is_null());
    EXPECT_TRUE(additional["matc"].is_null());
    EXPECT_TRUE(additional["benchmark_doses"].is_object());
    EXPECT_TRUE(additional["risk_assessment"].is_object());
}

TEST(RecordsJson, TrimmedSpearmanKarberAddsTheTrimAfterN) {
    TrimmedSpearmanKarberResult result;
    result.lc50 = 4.78;
    result.lower = nan;
    result.upper = nan;
    result.n = 5;
    result.trim = 0.12;
    // The test name comes first, then comparisons whose fields run concentration, statistic,
    // p_value, adjusted_p_value, significant, as the expected dump below shows.
    result.additional_values.noec_loec_test =
        EffectTest{"fisher_holm", {{2.0, 3.0, 0.5, 1.0, false}, {4.0, 10.0, 0.0069, 0.0207, true}}};
    const ordered_json json = result;
    EXPECT_EQ(keys(json), (std::vector<std::string>{"lc50", "lower", "upper", "n", "trim",
                                                    "additional_values", "control", "mortality_data",
                                                    "estimates", "warnings"}));
    EXPECT_EQ(json["trim"], 0.12);
    EXPECT_TRUE(json["upper"].is_null());
    // An absent control is written as null, not omitted.
    EXPECT_TRUE(json["control"].is_null());
    EXPECT_EQ(json["additional_values"]["noec_loec_test"].dump(),
              R"({"test":"fisher_holm","comparisons":[)"
              R"({"concentration":2.0,"statistic":3.0,"p_value":0.5,"adjusted_p_value":1.0,"significant":false},)"
              R"({"concentration":4.0,"statistic":10.0,"p_value":0.0069,"adjusted_p_value":0.0207,"significant":true}]})");
}

// An estimate writes all six keys; what is missing is null beside its reason.
TEST(RecordsJson, EstimatesAndWarningsWriteEveryKeyInOrder) {
    SpearmanKarberResult result;
    // The fields run p, value, lower, upper, extrapolated, reason; the second estimate carries
    // every missing value beside its reason.
    result.estimates = {{50, 4.0, 3.0, 5.5, false, std::nullopt},
                        {10, nan, nan, inf, std::nullopt, "nema krivulje"}};
    // The quotes inside the text must come out escaped as \" in the dump.
    result.warnings = {{"limits_wide", "Nagib je \"slab\"."}};
    const ordered_json json = result;
    EXPECT_EQ(json["estimates"].dump(),
              R"([{"p":50,"value":4.0,"lower":3.0,"upper":5.5,"extrapolated":false,"reason":null},)"
              R"({"p":10,"value":null,"lower":null,"upper":null,"extrapolated":null,"reason":"nema krivulje"}])");
    EXPECT_EQ(json["warnings"].dump(), R"([{"code":"limits_wide","text":"Nagib je \"slab\"."}])");
    // A default record has no warnings, yet the key is still written, as an empty array rather
    // than null.
    EXPECT_EQ(ordered_json(SpearmanKarberResult{})["warnings"].dump(), "[]");
}

}  // namespace
}  // namespace vexamor::engine
