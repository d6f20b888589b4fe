#pragma once
// The engine's vocabulary: the experiment data it reads and the result records it returns.
// Record members are in JSON key order; to_json writes every key, non-finite numbers and absent
// optionals as null.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "vexamor/engine/vessels.hpp"

namespace vexamor::engine {

// The untreated control group of a test (concentration 0).
struct ControlGroup {
    std::uint64_t total = 0;
    std::uint64_t dead = 0;
};

// Highest control mortality at which a test is still valid, unless the caller gives another.
inline constexpr double default_control_limit = 0.10;

// One acute test: index i of the three sequences is exposure group i, in the user's order.
// The control group, when given, is not one of the groups.
struct ExperimentData {
    std::vector<double> concentrations;
    std::vector<std::uint64_t> total_organisms;
    std::vector<std::uint64_t> dead_organisms;
    std::optional<ControlGroup> control;
    double control_limit = default_control_limit;
    // The vessels behind the groups when they vary beyond the binomial; null for plain counts.
    std::optional<Overdispersion> overdispersion;
};

// The control group as a result reports it. JSON keys in member order.
struct ControlSummary {
    std::uint64_t total = 0;
    std::uint64_t dead = 0;
    double mortality = 0.0;
    double limit = default_control_limit;
    bool valid = false;  // mortality <= limit
};

// One treated group tested against the control (one-sided, alpha 0.05). JSON keys in member
// order; `adjusted_p_value` is the p-value the decision used (Holm-adjusted for Fisher's test,
// the step's own p-value for the trend test).
struct GroupComparison {
    double concentration = 0.0;
    double statistic = 0.0;
    double p_value = 0.0;
    double adjusted_p_value = 0.0;
    bool significant = false;
};

// How NOEC/LOEC were decided when a control was given: the test's name and one comparison per
// concentration, lowest first. JSON: {"test": ..., "comparisons": [...]}.
struct EffectTest {
    std::string test;
    std::vector<GroupComparison> comparisons;
};

// The three regression models; each names its own point and result records.
enum class RegressionModel { probit, logit, weibull };

// One transformed data point: the group's concentration and its value on the model's scale.
// JSON keys: "concentration", then "probit_value" / "logit_value" / "weibull_value".
template <RegressionModel Model>
struct TransformedPoint {
    double concentration = 0.0;
    double value = 0.0;
};
using ProbitPoint = TransformedPoint<RegressionModel::probit>;
using LogitPoint = TransformedPoint<RegressionModel::logit>;
using WeibullPoint = TransformedPoint<RegressionModel::weibull>;

struct BenchmarkDose {
    double bmc10 = 0.0;
    double bmcl10 = 0.0;
    double bmcu10 = 0.0;
    double bmc20 = 0.0;
    double bmcl20 = 0.0;
    double bmcu20 = 0.0;
    std::optional<std::string> limits_reason;  // why the limits are null; null when they exist
};

struct RiskAssessment {
    double pod = 0.0;
    double pnec_aquatic = 0.0;
    double pnec_terrestrial = 0.0;
    double pnec_sediment = 0.0;
};

struct AdditionalValues {
    double ec10 = 0.0;
    double ec90 = 0.0;
    std::optional<double> loec;
    std::optional<double> noec;
    BenchmarkDose benchmark_doses;
    RiskAssessment risk_assessment;
    std::optional<double> matc;
    std::optional<EffectTest> noec_loec_test;  // null without a control group
};

// One effect level a record reports: the concentration at p % effect with its 95 % limits.
// What is not estimated is NaN (null) and `reason` says why (null when value and limits exist);
// `extrapolated` is whether the value lies outside the tested concentrations, null without a
// value. JSON keys in member order.
struct EffectEstimate {
    std::uint64_t p = 50;
    double value = 0.0;
    double lower = 0.0;
    double upper = 0.0;
    std::optional<bool> extrapolated;
    std::optional<std::string> reason;
};

// Something the user must be told about a result: a stable snake_case code and its Croatian
// text. JSON keys in member order.
struct ResultWarning {
    std::string code;
    std::string text;
};

// A [concentration, fitted value] pair of the chart line.
using LinePoint = std::array<double, 2>;

// The values on the model's own scale at which the fitted line is read for the LC50, EC10 and
// EC90, so a chart can place the three markers on the line. JSON keys in member order.
struct ModelLevels {
    double lc50 = 0.0;
    double ec10 = 0.0;
    double ec90 = 0.0;
};

// Result of a regression method; the points key is "probit_data" / "logit_data" / "weibull_data".
template <RegressionModel Model>
struct RegressionResult {
    double lc50 = 0.0;
    double slope = 0.0;
    double intercept = 0.0;
    double r_squared = 0.0;
    std::vector<TransformedPoint<Model>> points;  // one per group, input order
    std::vector<LinePoint> regression_line;       // 101 pairs, lowest to highest concentration
    AdditionalValues additional_values;
    std::optional<ControlSummary> control;  // null without a control group
    ModelLevels levels;
    std::uint64_t seed = 0;  // the bootstrap's seed: the same seed and data give the same limits
    std::vector<EffectEstimate> estimates;  // p 50, 10, 90, 20 in that order
    std::vector<ResultWarning> warnings;
};
using ProbitResult = RegressionResult<RegressionModel::probit>;
using LogitResult = RegressionResult<RegressionModel::logit>;
using WeibullResult = RegressionResult<RegressionModel::weibull>;

// A group as the Spearman–Kärber estimate took it: its concentration and its observed mortality
// (dead / exposed, a proportion). JSON keys in member order.
struct MortalityPoint {
    double concentration = 0.0;
    double mortality = 0.0;
};

struct SpearmanKarberResult {
    double lc50 = 0.0;
    double lower = 0.0;
    double upper = 0.0;
    std::uint64_t n = 0;
    AdditionalValues additional_values;
    std::optional<ControlSummary> control;  // null without a control group
    std::vector<MortalityPoint> mortality_data;  // one per group, lowest concentration first
    std::vector<EffectEstimate> estimates;  // p 50, 10, 90, 20 in that order
    std::vector<ResultWarning> warnings;
};

// Result of the trimmed Spearman–Kärber method: the Spearman–Kärber record plus the trim used.
struct TrimmedSpearmanKarberResult {
    double lc50 = 0.0;
    double lower = 0.0;  // NaN when no group inside the trimmed range has a partial response
    double upper = 0.0;
    std::uint64_t n = 0;
    double trim = 0.0;  // proportion trimmed from each end, 0 <= trim < 0.5
    AdditionalValues additional_values;
    std::optional<ControlSummary> control;  // null without a control group
    std::vector<MortalityPoint> mortality_data;  // observed, one per concentration, lowest first
    std::vector<EffectEstimate> estimates;  // p 50, 10, 90, 20 in that order
    std::vector<ResultWarning> warnings;
};

// 95 % limits of one estimated concentration; NaN (null) when they do not exist.
struct ConfidenceInterval {
    double lower = 0.0;
    double upper = 0.0;
};

// Fieller limits of the maximum-likelihood EC10 and EC90 (the LC50's are the record's own
// `lower`/`upper`), with the multiplier q they were computed with.
struct FiducialLimits {
    double level = 0.95;
    double critical_value = 0.0;  // z 0.975, or t 0.975 on df degrees when heterogeneous
    ConfidenceInterval ec10;
    ConfidenceInterval ec90;
};

// Pearson's X² of the counts against the fitted model, its p-value and the deviance.
struct GoodnessOfFit {
    double chi_square = 0.0;
    std::uint64_t df = 0;
    double p_value = 0.0;       // NaN (null) when df = 0
    double deviance = 0.0;
    bool heterogeneity = false;  // p < 0.05: covariance scaled by X²/df, q from Student's t
};

// Whether each estimate lies outside the tested concentrations.
struct Extrapolation {
    bool lc50 = false;
    bool ec10 = false;
    bool ec90 = false;
};

// Result of a maximum-likelihood method: P(c) = F(a + b ln c), or with a control
// C + (1 - C) F(a + b ln c). `intercept` and `slope` are a and b of that model (for probit
// without the least-squares scale's + 5); the points and the chart line are drawn on the
// least-squares method's scale, with the points corrected for natural mortality.
template <RegressionModel Model>
struct MlRegressionResult {
    double lc50 = 0.0;
    double lower = 0.0;  // Fieller limits of the LC50, NaN when they do not exist
    double upper = 0.0;
    double slope = 0.0;
    double intercept = 0.0;
    std::optional<double> r_squared;  // always null: no r² for a likelihood fit
    std::vector<TransformedPoint<Model>> points;
    std::vector<LinePoint> regression_line;
    FiducialLimits confidence_limits;
    GoodnessOfFit goodness_of_fit;
    double g = 0.0;             // q² V_bb / b²
    bool limits_exist = false;  // g < 1
    bool limits_wide = false;   // g > 0.4: the slope is poorly determined
    std::uint64_t iterations = 0;
    Extrapolation extrapolated;
    std::optional<double> natural_mortality;  // estimated C; null without a control group
    AdditionalValues additional_values;
    std::optional<ControlSummary> control;  // null without a control group
    ModelLevels levels;  // on the scale of the points and the line, for the chart's markers
    std::vector<EffectEstimate> estimates;  // p 50, 10, 90, 20 in that order
    std::vector<ResultWarning> warnings;
};
using ProbitMlResult = MlRegressionResult<RegressionModel::probit>;
using LogitMlResult = MlRegressionResult<RegressionModel::logit>;
using WeibullMlResult = MlRegressionResult<RegressionModel::weibull>;

// JSON writing, found by ADL (nlohmann::ordered_json j = record;).
void to_json(nlohmann::ordered_json& j, const ControlSummary& value);
void to_json(nlohmann::ordered_json& j, const GroupComparison& value);
void to_json(nlohmann::ordered_json& j, const EffectTest& value);
void to_json(nlohmann::ordered_json& j, const BenchmarkDose& value);
void to_json(nlohmann::ordered_json& j, const RiskAssessment& value);
void to_json(nlohmann::ordered_json& j, const ModelLevels& value);
void to_json(nlohmann::ordered_json& j, const MortalityPoint& value);
void to_json(nlohmann::ordered_json& j, const AdditionalValues& value);
void to_json(nlohmann::ordered_json& j, const SpearmanKarberResult& value);
void to_json(nlohmann::ordered_json& j, const TrimmedSpearmanKarberResult& value);
template <RegressionModel Model>
void to_json(nlohmann::ordered_json& j, const TransformedPoint<Model>& value);
template <RegressionModel Model>
void to_json(nlohmann::ordered_json& j, const RegressionResult<Model>& value);

void to_json(nlohmann::ordered_json& j, const ConfidenceInterval& value);
void to_json(nlohmann::ordered_json& j, const FiducialLimits& value);
void to_json(nlohmann::ordered_json& j, const GoodnessOfFit& value);
void to_json(nlohmann::ordered_json& j, const Extrapolation& value);
template <RegressionModel Model>
void to_json(nlohmann::ordered_json& j, const MlRegressionResult<Model>& value);
// The key of a regression record's points: "probit_data", "logit_data", "weibull_data".
std::string_view points_key(RegressionModel model);

// The same records as compact JSON text, byte for byte what to_json's tree dumps
// (dump(-1, ' ', false, replace)), written without building the tree.
std::string json_text(const SpearmanKarberResult& value);
std::string json_text(const TrimmedSpearmanKarberResult& value);
template <RegressionModel Model>
std::string json_text(const RegressionResult<Model>& value);
extern template std::string json_text(const ProbitResult&);
extern template std::string json_text(const LogitResult&);
extern template std::string json_text(const WeibullResult&);
template <RegressionModel Model>
std::string json_text(const MlRegressionResult<Model>& value);
extern template std::string json_text(const ProbitMlResult&);
extern template std::string json_text(const LogitMlResult&);
extern template std::string json_text(const WeibullMlResult&);

extern template void to_json(nlohmann::ordered_json&, const ProbitPoint&);
extern template void to_json(nlohmann::ordered_json&, const LogitPoint&);
extern template void to_json(nlohmann::ordered_json&, const WeibullPoint&);
extern template void to_json(nlohmann::ordered_json&, const ProbitResult&);
extern template void to_json(nlohmann::ordered_json&, const LogitResult&);
extern template void to_json(nlohmann::ordered_json&, const WeibullResult&);
extern template void to_json(nlohmann::ordered_json&, const ProbitMlResult&);
extern template void to_json(nlohmann::ordered_json&, const LogitMlResult&);
extern template void to_json(nlohmann::ordered_json&, const WeibullMlResult&);

}  // namespace vexamor::engine
