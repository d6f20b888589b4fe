#pragma once
// The engine's vocabulary: the experiment data it reads and the result records it returns.
// Record members are in JSON key order; to_json writes every key, non-finite numbers and absent
// optionals as null.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace vexamor::engine {

// One acute test: index i of the three sequences is exposure group i, in the user's order.
struct ExperimentData {
    std::vector<double> concentrations;
    std::vector<std::uint64_t> total_organisms;
    std::vector<std::uint64_t> dead_organisms;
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
};

// A [concentration, fitted value] pair of the chart line.
using LinePoint = std::array<double, 2>;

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
};
using ProbitResult = RegressionResult<RegressionModel::probit>;
using LogitResult = RegressionResult<RegressionModel::logit>;
using WeibullResult = RegressionResult<RegressionModel::weibull>;

struct SpearmanKarberResult {
    double lc50 = 0.0;
    double lower = 0.0;
    double upper = 0.0;
    std::uint64_t n = 0;
    AdditionalValues additional_values;
};

// JSON writing, found by ADL (nlohmann::ordered_json j = record;).
void to_json(nlohmann::ordered_json& j, const BenchmarkDose& value);
void to_json(nlohmann::ordered_json& j, const RiskAssessment& value);
void to_json(nlohmann::ordered_json& j, const AdditionalValues& value);
void to_json(nlohmann::ordered_json& j, const SpearmanKarberResult& value);
template <RegressionModel Model>
void to_json(nlohmann::ordered_json& j, const TransformedPoint<Model>& value);
template <RegressionModel Model>
void to_json(nlohmann::ordered_json& j, const RegressionResult<Model>& value);

extern template void to_json(nlohmann::ordered_json&, const ProbitPoint&);
extern template void to_json(nlohmann::ordered_json&, const LogitPoint&);
extern template void to_json(nlohmann::ordered_json&, const WeibullPoint&);
extern template void to_json(nlohmann::ordered_json&, const ProbitResult&);
extern template void to_json(nlohmann::ordered_json&, const LogitResult&);
extern template void to_json(nlohmann::ordered_json&, const WeibullResult&);

}  // namespace vexamor::engine
