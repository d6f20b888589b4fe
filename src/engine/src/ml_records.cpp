// JSON writing of the maximum-likelihood records: keys in record order, every key written,
// non-finite numbers and absent optionals as null.

#include <cmath>
#include <string>

#include "vexamor/engine/records.hpp"

namespace vexamor::engine {
namespace {

using nlohmann::ordered_json;

// JSON has no NaN or infinity, so any non-finite double becomes null and finite values pass
// through unchanged; for example, an LC50 of +inf is written as null.
ordered_json number(double value) {
    if (!std::isfinite(value)) return nullptr;
    return value;
}

// An absent value and a present but non-finite one both come out as null, so a reader cannot tell
// them apart.
ordered_json optional_number(const std::optional<double>& value) {
    if (!value) return nullptr;
    return number(*value);
}

// A present record is converted through the to_json overload found for its type; an absent one
// gives null.
template <class Record>
ordered_json optional_record(const std::optional<Record>& value) {
    if (!value) return nullptr;
    return *value;
}

}  // namespace

void to_json(ordered_json& j, const ConfidenceInterval& value) {
    j = ordered_json::object();
    j["lower"] = number(value.lower);
    j["upper"] = number(value.upper);
}

void to_json(ordered_json& j, const FiducialLimits& value) {
    j = ordered_json::object();
    j["level"] = number(value.level);
    j["critical_value"] = number(value.critical_value);
    // ec10 and ec90 are nested values converted by their own to_json overloads, not by number().
    j["ec10"] = value.ec10;
    j["ec90"] = value.ec90;
}

void to_json(ordered_json& j, const GoodnessOfFit& value) {
    j = ordered_json::object();
    j["chi_square"] = number(value.chi_square);
    // df and heterogeneity are assigned directly, without the non-finite filter that number()
    // applies to the other members.
    j["df"] = value.df;
    j["p_value"] = number(value.p_value);
    j["deviance"] = number(value.deviance);
    j["heterogeneity"] = value.heterogeneity;
}

void to_json(ordered_json& j, const Extrapolation& value) {
    j = ordered_json::object();
    j["lc50"] = value.lc50;
    j["ec10"] = value.ec10;
    j["ec90"] = value.ec90;
}

// ordered_json keeps keys in insertion order, so the order of the assignments below is the key
// order of the written object.
template <RegressionModel Model>
void to_json(ordered_json& j, const MlRegressionResult<Model>& value) {
    j = ordered_json::object();
    j["lc50"] = number(value.lc50);
    j["lower"] = number(value.lower);
    j["upper"] = number(value.upper);
    j["slope"] = number(value.slope);
    j["intercept"] = number(value.intercept);
    j["r_squared"] = optional_number(value.r_squared);
    ordered_json points = ordered_json::array();
    for (const auto& point : value.points) points.push_back(point);
    // The points key depends on the model through points_key; for example, the probit record gets
    // "probit_data".
    j[std::string(points_key(Model))] = std::move(points);
    ordered_json line = ordered_json::array();
    for (const auto& pair : value.regression_line)
        line.push_back(ordered_json::array({number(pair[0]), number(pair[1])}));
    j["regression_line"] = std::move(line);
    j["confidence_limits"] = value.confidence_limits;
    j["goodness_of_fit"] = value.goodness_of_fit;
    j["g"] = number(value.g);
    j["limits_exist"] = value.limits_exist;
    j["limits_wide"] = value.limits_wide;
    j["iterations"] = value.iterations;
    j["extrapolated"] = value.extrapolated;
    j["natural_mortality"] = optional_number(value.natural_mortality);
    j["additional_values"] = value.additional_values;
    j["control"] = optional_record(value.control);
    j["levels"] = value.levels;
}

// The template body is defined only in this file, so these explicit instantiations emit it for the
// three models.
template void to_json(ordered_json&, const ProbitMlResult&);
template void to_json(ordered_json&, const LogitMlResult&);
template void to_json(ordered_json&, const WeibullMlResult&);

}  // namespace vexamor::engine
