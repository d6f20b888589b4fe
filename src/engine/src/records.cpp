// JSON writing of the result records: keys in record order, every key written, non-finite
// numbers and absent optionals as null. Written straight as text (an answer needs no tree);
// the tree form is that text read back.

#include "vexamor/engine/records.hpp"

#include <string>
#include <string_view>

#include "vexamor/engine/json_text.hpp"

namespace vexamor::engine {
namespace {

using nlohmann::ordered_json;

// The two keys that vary with the regression model: one names the points array, the other the
// transformed value inside each point.
struct ModelKeys {
    std::string_view points_key;
    std::string_view value_key;
};

// The JSON keys that differ between the three regression records.
constexpr ModelKeys model_keys(RegressionModel model) {
    // Probit falls through to the return after the switch, so any unmatched value, including one
    // outside the enumeration, also gets the probit keys. Weibull gives "weibull_data" and
    // "weibull_value".
    switch (model) {
    case RegressionModel::logit: return {"logit_data", "logit_value"};
    case RegressionModel::weibull: return {"weibull_data", "weibull_value"};
    case RegressionModel::probit: break;
    }
    return {"probit_data", "probit_value"};
}

// Each record's members are listed once, here, as text; the tree form is read back from it.
void write(JsonText& out, const EffectTest& value);
// These are declared ahead because writers defined before them call them: AdditionalValues writes
// an EffectTest, and the result records write MortalityPoint and TransformedPoint lists and the
// regression line.
void write(JsonText& out, const MortalityPoint& value);
template <RegressionModel Model>
void write(JsonText& out, const TransformedPoint<Model>& value);
void write_line(JsonText& out, const std::vector<LinePoint>& line);

// Each writer opens one object and emits its members in the order listed, which becomes the key
// order of the output and of the tree read back from it.
void write(JsonText& out, const EffectEstimate& value) {
    out.object([&] {
        out.member("p", value.p);
        out.member("value", value.value);
        out.member("lower", value.lower);
        out.member("upper", value.upper);
        out.member("extrapolated", value.extrapolated);
        out.member("reason", value.reason);
    });
}

// code and text are passed to member as string views.
void write(JsonText& out, const ResultWarning& value) {
    out.object([&] {
        out.member("code", std::string_view(value.code));
        out.member("text", std::string_view(value.text));
    });
}

void write(JsonText& out, const ControlSummary& value) {
    out.object([&] {
        out.member("total", value.total);
        out.member("dead", value.dead);
        out.member("mortality", value.mortality);
        out.member("limit", value.limit);
        out.member("valid", value.valid);
    });
}

void write(JsonText& out, const GroupComparison& value) {
    out.object([&] {
        out.member("concentration", value.concentration);
        out.member("statistic", value.statistic);
        out.member("p_value", value.p_value);
        out.member("adjusted_p_value", value.adjusted_p_value);
        out.member("significant", value.significant);
    });
}

// Works for any element type that has a write overload, and an empty vector gives an empty array.
// Each element is preceded by element(), the pattern every array in this file follows.
template <class Element>
void write_list(JsonText& out, const std::vector<Element>& list) {
    out.array([&] {
        for (const auto& element : list) {
            out.element();
            write(out, element);
        }
    });
}

// The keys every analysis record ends with.
template <class Record>
void write_estimates_and_warnings(JsonText& out, const Record& value) {
    out.key("estimates");
    write_list(out, value.estimates);
    out.key("warnings");
    write_list(out, value.warnings);
}

template <class Record>
void write_optional(JsonText& out, const std::optional<Record>& value) {
    if (value) write(out, *value);
    else out.null();
}

// The comparisons list is nested under its own key, with each entry written as one GroupComparison
// object.
void write(JsonText& out, const EffectTest& value) {
    out.object([&] {
        out.member("test", std::string_view(value.test));
        out.key("comparisons");
        write_list(out, value.comparisons);
    });
}

// The six bmc members are written in a fixed order, followed by limits_reason.
void write(JsonText& out, const BenchmarkDose& value) {
    out.object([&] {
        out.member("bmc10", value.bmc10);
        out.member("bmcl10", value.bmcl10);
        out.member("bmcu10", value.bmcu10);
        out.member("bmc20", value.bmc20);
        out.member("bmcl20", value.bmcl20);
        out.member("bmcu20", value.bmcu20);
        out.member("limits_reason", value.limits_reason);
    });
}

void write(JsonText& out, const RiskAssessment& value) {
    out.object([&] {
        out.member("pod", value.pod);
        out.member("pnec_aquatic", value.pnec_aquatic);
        out.member("pnec_terrestrial", value.pnec_terrestrial);
        out.member("pnec_sediment", value.pnec_sediment);
    });
}

void write(JsonText& out, const ModelLevels& value) {
    out.object([&] {
        out.member("lc50", value.lc50);
        out.member("ec10", value.ec10);
        out.member("ec90", value.ec90);
    });
}

void write(JsonText& out, const MortalityPoint& value) {
    out.object([&] {
        out.member("concentration", value.concentration);
        out.member("mortality", value.mortality);
    });
}

// Each nested record is written as a key followed by that record's own writer. noec_loec_test may
// come out as null.
void write(JsonText& out, const AdditionalValues& value) {
    out.object([&] {
        out.member("ec10", value.ec10);
        out.member("ec90", value.ec90);
        out.member("loec", value.loec);
        out.member("noec", value.noec);
        out.key("benchmark_doses");
        write(out, value.benchmark_doses);
        out.key("risk_assessment");
        write(out, value.risk_assessment);
        out.member("matc", value.matc);
        out.key("noec_loec_test");
        write_optional(out, value.noec_loec_test);
    });
}

// control may be null, and mortality_data is a list of MortalityPoint objects.
void write(JsonText& out, const SpearmanKarberResult& value) {
    out.object([&] {
        out.member("lc50", value.lc50);
        out.member("lower", value.lower);
        out.member("upper", value.upper);
        out.member("n", value.n);
        out.key("additional_values");
        write(out, value.additional_values);
        out.key("control");
        write_optional(out, value.control);
        out.key("mortality_data");
        write_list(out, value.mortality_data);
        write_estimates_and_warnings(out, value);
    });
}

// Same layout as the plain Spearman-Karber record, with trim added after n.
void write(JsonText& out, const TrimmedSpearmanKarberResult& value) {
    out.object([&] {
        out.member("lc50", value.lc50);
        out.member("lower", value.lower);
        out.member("upper", value.upper);
        out.member("n", value.n);
        out.member("trim", value.trim);
        out.key("additional_values");
        write(out, value.additional_values);
        out.key("control");
        write_optional(out, value.control);
        out.key("mortality_data");
        write_list(out, value.mortality_data);
        write_estimates_and_warnings(out, value);
    });
}

// The value key depends on the model; for example, a logit point writes "logit_value".
template <RegressionModel Model>
void write(JsonText& out, const TransformedPoint<Model>& value) {
    out.object([&] {
        out.member("concentration", value.concentration);
        out.member(model_keys(Model).value_key, value.value);
    });
}

// Points go under the model's points key, such as "weibull_data". seed is the last key before
// estimates and warnings.
template <RegressionModel Model>
void write(JsonText& out, const RegressionResult<Model>& value) {
    out.object([&] {
        out.member("lc50", value.lc50);
        out.member("slope", value.slope);
        out.member("intercept", value.intercept);
        out.member("r_squared", value.r_squared);
        out.key(model_keys(Model).points_key);
        write_list(out, value.points);
        out.key("regression_line");
        write_line(out, value.regression_line);
        out.key("additional_values");
        write(out, value.additional_values);
        out.key("control");
        write_optional(out, value.control);
        out.key("levels");
        write(out, value.levels);
        out.member("seed", value.seed);
        write_estimates_and_warnings(out, value);
    });
}

void write(JsonText& out, const ConfidenceInterval& value) {
    out.object([&] {
        out.member("lower", value.lower);
        out.member("upper", value.upper);
    });
}

// The two nested members are written by the write overload for their type.
void write(JsonText& out, const FiducialLimits& value) {
    out.object([&] {
        out.member("level", value.level);
        out.member("critical_value", value.critical_value);
        out.key("ec10");
        write(out, value.ec10);
        out.key("ec90");
        write(out, value.ec90);
    });
}

void write(JsonText& out, const GoodnessOfFit& value) {
    out.object([&] {
        out.member("chi_square", value.chi_square);
        out.member("df", value.df);
        out.member("p_value", value.p_value);
        out.member("deviance", value.deviance);
        out.member("heterogeneity", value.heterogeneity);
    });
}

void write(JsonText& out, const Extrapolation& value) {
    out.object([&] {
        out.member("lc50", value.lc50);
        out.member("ec10", value.ec10);
        out.member("ec90", value.ec90);
    });
}

// Each line point becomes an inner two-element array [x, y] inside the outer array, with both
// entries opened by element().
void write_line(JsonText& out, const std::vector<LinePoint>& line) {
    out.array([&] {
        for (const auto& pair : line) {
            out.element();
            out.array([&] {
                out.element();
                out.value(pair[0]);
                out.element();
                out.value(pair[1]);
            });
        }
    });
}

// After the line come the nested confidence limits, fit quality and extrapolation, then the
// members shared with the other analyses. The record ends with estimates and warnings.
template <RegressionModel Model>
void write(JsonText& out, const MlRegressionResult<Model>& value) {
    out.object([&] {
        out.member("lc50", value.lc50);
        out.member("lower", value.lower);
        out.member("upper", value.upper);
        out.member("slope", value.slope);
        out.member("intercept", value.intercept);
        out.member("r_squared", value.r_squared);
        out.key(model_keys(Model).points_key);
        write_list(out, value.points);
        out.key("regression_line");
        write_line(out, value.regression_line);
        out.key("confidence_limits");
        write(out, value.confidence_limits);
        out.key("goodness_of_fit");
        write(out, value.goodness_of_fit);
        out.member("g", value.g);
        out.member("limits_exist", value.limits_exist);
        out.member("limits_wide", value.limits_wide);
        out.member("iterations", value.iterations);
        out.key("extrapolated");
        write(out, value.extrapolated);
        out.member("natural_mortality", value.natural_mortality);
        out.key("additional_values");
        write(out, value.additional_values);
        out.key("control");
        write_optional(out, value.control);
        out.key("levels");
        write(out, value.levels);
        write_estimates_and_warnings(out, value);
    });
}

// JsonText appends into text, and reserving 4096 bytes first avoids repeated growth while a record
// is written. write picks the overload by record type, so a type without one does not compile.
template <class Record>
std::string text_of(const Record& value) {
    std::string text;
    text.reserve(4096);
    JsonText out{text};
    write(out, value);
    return text;
}

// The tree is what the text reads back as: the same members, order and numbers.
template <class Record>
ordered_json tree_of(const Record& value) {
    return ordered_json::parse(text_of(value));
}

}  // namespace

// Public access to a model's points key; for example, the logit model gives "logit_data".
std::string_view points_key(RegressionModel model) { return model_keys(model).points_key; }

// Every to_json overload below builds the text form and parses it, so the tree and the text cannot
// disagree.
void to_json(ordered_json& j, const ControlSummary& value) { j = tree_of(value); }
void to_json(ordered_json& j, const GroupComparison& value) { j = tree_of(value); }
void to_json(ordered_json& j, const EffectTest& value) { j = tree_of(value); }
void to_json(ordered_json& j, const BenchmarkDose& value) { j = tree_of(value); }
void to_json(ordered_json& j, const RiskAssessment& value) { j = tree_of(value); }
void to_json(ordered_json& j, const ModelLevels& value) { j = tree_of(value); }
void to_json(ordered_json& j, const MortalityPoint& value) { j = tree_of(value); }
void to_json(ordered_json& j, const AdditionalValues& value) { j = tree_of(value); }
void to_json(ordered_json& j, const SpearmanKarberResult& value) { j = tree_of(value); }
void to_json(ordered_json& j, const TrimmedSpearmanKarberResult& value) { j = tree_of(value); }

// Templated on the model, defined here and instantiated below for the three models.
template <RegressionModel Model>
void to_json(ordered_json& j, const TransformedPoint<Model>& value) {
    j = tree_of(value);
}

template <RegressionModel Model>
void to_json(ordered_json& j, const RegressionResult<Model>& value) {
    j = tree_of(value);
}

void to_json(ordered_json& j, const ConfidenceInterval& value) { j = tree_of(value); }
void to_json(ordered_json& j, const FiducialLimits& value) { j = tree_of(value); }
void to_json(ordered_json& j, const GoodnessOfFit& value) { j = tree_of(value); }
void to_json(ordered_json& j, const Extrapolation& value) { j = tree_of(value); }

template <RegressionModel Model>
void to_json(ordered_json& j, const MlRegressionResult<Model>& value) {
    j = tree_of(value);
}

// These records also have a public text form, which is the same text that to_json parses.
std::string json_text(const SpearmanKarberResult& value) { return text_of(value); }
std::string json_text(const TrimmedSpearmanKarberResult& value) { return text_of(value); }
template <RegressionModel Model>
std::string json_text(const RegressionResult<Model>& value) {
    return text_of(value);
}

// Explicit instantiations emit the template bodies for probit, logit and Weibull, since these
// templates are defined only in this file.
template void to_json(ordered_json&, const ProbitPoint&);
template void to_json(ordered_json&, const LogitPoint&);
template void to_json(ordered_json&, const WeibullPoint&);
template void to_json(ordered_json&, const ProbitResult&);
template void to_json(ordered_json&, const LogitResult&);
template void to_json(ordered_json&, const WeibullResult&);
template std::string json_text(const ProbitResult&);
template std::string json_text(const LogitResult&);
template std::string json_text(const WeibullResult&);
template void to_json(ordered_json&, const ProbitMlResult&);
template void to_json(ordered_json&, const LogitMlResult&);
template void to_json(ordered_json&, const WeibullMlResult&);
// This template is defined before its instantiations below, because an explicit instantiation
// needs the body visible at that point.
template <RegressionModel Model>
std::string json_text(const MlRegressionResult<Model>& value) {
    return text_of(value);
}
template std::string json_text(const ProbitMlResult&);
template std::string json_text(const LogitMlResult&);
template std::string json_text(const WeibullMlResult&);

}  // namespace vexamor::engine
