// JSON writing of the result records: keys in record order, every key written, non-finite
// numbers and absent optionals as null.

#include "vexamor/engine/records.hpp"

#include <cmath>
#include <string_view>

namespace vexamor::engine {
namespace {

using nlohmann::ordered_json;

ordered_json number(double value) {
    if (!std::isfinite(value)) return nullptr;
    return value;
}

ordered_json optional_number(const std::optional<double>& value) {
    if (!value) return nullptr;
    return number(*value);
}

struct ModelKeys {
    std::string_view points_key;
    std::string_view value_key;
};

// The JSON keys that differ between the three regression records.
constexpr ModelKeys model_keys(RegressionModel model) {
    switch (model) {
    case RegressionModel::logit: return {"logit_data", "logit_value"};
    case RegressionModel::weibull: return {"weibull_data", "weibull_value"};
    case RegressionModel::probit: break;
    }
    return {"probit_data", "probit_value"};
}

template <class Record>
ordered_json optional_record(const std::optional<Record>& value) {
    if (!value) return nullptr;
    return *value;
}

}  // namespace

std::string_view points_key(RegressionModel model) { return model_keys(model).points_key; }

void to_json(ordered_json& j, const ControlSummary& value) {
    j = ordered_json::object();
    j["total"] = value.total;
    j["dead"] = value.dead;
    j["mortality"] = number(value.mortality);
    j["limit"] = number(value.limit);
    j["valid"] = value.valid;
}

void to_json(ordered_json& j, const GroupComparison& value) {
    j = ordered_json::object();
    j["concentration"] = number(value.concentration);
    j["statistic"] = number(value.statistic);
    j["p_value"] = number(value.p_value);
    j["adjusted_p_value"] = number(value.adjusted_p_value);
    j["significant"] = value.significant;
}

void to_json(ordered_json& j, const EffectTest& value) {
    j = ordered_json::object();
    j["test"] = value.test;
    ordered_json comparisons = ordered_json::array();
    for (const auto& comparison : value.comparisons) comparisons.push_back(comparison);
    j["comparisons"] = std::move(comparisons);
}

void to_json(ordered_json& j, const BenchmarkDose& value) {
    j = ordered_json::object();
    j["bmc10"] = number(value.bmc10);
    j["bmcl10"] = number(value.bmcl10);
    j["bmcu10"] = number(value.bmcu10);
    j["bmc20"] = number(value.bmc20);
    j["bmcl20"] = number(value.bmcl20);
    j["bmcu20"] = number(value.bmcu20);
}

void to_json(ordered_json& j, const RiskAssessment& value) {
    j = ordered_json::object();
    j["pod"] = number(value.pod);
    j["pnec_aquatic"] = number(value.pnec_aquatic);
    j["pnec_terrestrial"] = number(value.pnec_terrestrial);
    j["pnec_sediment"] = number(value.pnec_sediment);
}

void to_json(ordered_json& j, const ModelLevels& value) {
    j = ordered_json::object();
    j["lc50"] = number(value.lc50);
    j["ec10"] = number(value.ec10);
    j["ec90"] = number(value.ec90);
}

void to_json(ordered_json& j, const MortalityPoint& value) {
    j = ordered_json::object();
    j["concentration"] = number(value.concentration);
    j["mortality"] = number(value.mortality);
}

void to_json(ordered_json& j, const AdditionalValues& value) {
    j = ordered_json::object();
    j["ec10"] = number(value.ec10);
    j["ec90"] = number(value.ec90);
    j["loec"] = optional_number(value.loec);
    j["noec"] = optional_number(value.noec);
    j["benchmark_doses"] = value.benchmark_doses;
    j["risk_assessment"] = value.risk_assessment;
    j["matc"] = optional_number(value.matc);
    j["noec_loec_test"] = optional_record(value.noec_loec_test);
}

void to_json(ordered_json& j, const SpearmanKarberResult& value) {
    j = ordered_json::object();
    j["lc50"] = number(value.lc50);
    j["lower"] = number(value.lower);
    j["upper"] = number(value.upper);
    j["n"] = value.n;
    j["additional_values"] = value.additional_values;
    j["control"] = optional_record(value.control);
    ordered_json points = ordered_json::array();
    for (const auto& point : value.mortality_data) points.push_back(point);
    j["mortality_data"] = std::move(points);
}

void to_json(ordered_json& j, const TrimmedSpearmanKarberResult& value) {
    j = ordered_json::object();
    j["lc50"] = number(value.lc50);
    j["lower"] = number(value.lower);
    j["upper"] = number(value.upper);
    j["n"] = value.n;
    j["trim"] = number(value.trim);
    j["additional_values"] = value.additional_values;
    j["control"] = optional_record(value.control);
    ordered_json points = ordered_json::array();
    for (const auto& point : value.mortality_data) points.push_back(point);
    j["mortality_data"] = std::move(points);
}

template <RegressionModel Model>
void to_json(ordered_json& j, const TransformedPoint<Model>& value) {
    j = ordered_json::object();
    j["concentration"] = number(value.concentration);
    j[std::string(model_keys(Model).value_key)] = number(value.value);
}

template <RegressionModel Model>
void to_json(ordered_json& j, const RegressionResult<Model>& value) {
    j = ordered_json::object();
    j["lc50"] = number(value.lc50);
    j["slope"] = number(value.slope);
    j["intercept"] = number(value.intercept);
    j["r_squared"] = number(value.r_squared);
    ordered_json points = ordered_json::array();
    for (const auto& point : value.points) points.push_back(point);
    j[std::string(model_keys(Model).points_key)] = std::move(points);
    ordered_json line = ordered_json::array();
    for (const auto& pair : value.regression_line)
        line.push_back(ordered_json::array({number(pair[0]), number(pair[1])}));
    j["regression_line"] = std::move(line);
    j["additional_values"] = value.additional_values;
    j["control"] = optional_record(value.control);
    j["levels"] = value.levels;
}

template void to_json(ordered_json&, const ProbitPoint&);
template void to_json(ordered_json&, const LogitPoint&);
template void to_json(ordered_json&, const WeibullPoint&);
template void to_json(ordered_json&, const ProbitResult&);
template void to_json(ordered_json&, const LogitResult&);
template void to_json(ordered_json&, const WeibullResult&);

}  // namespace vexamor::engine
