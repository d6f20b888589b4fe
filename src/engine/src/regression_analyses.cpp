// The one pipeline behind the probit, logit and Weibull analyses; a model is a description
// (models.cpp), not a function of its own.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "control.hpp"
#include "derived.hpp"
#include "messages.hpp"
#include "models.hpp"
#include "regression.hpp"
#include "result_notes.hpp"
#include "validation.hpp"
#include "vexamor/engine/analysis.hpp"

namespace vexamor::engine {
namespace {

constexpr int line_segments = 100;  // the chart line has line_segments + 1 points

// The concentration at which the fitted line reaches `level`.
double concentration_at(const LineFit& fit, double level) {
    return std::exp((level - fit.intercept) / fit.slope);
}

std::vector<LinePoint> chart_line(const std::vector<double>& x, const LineFit& fit) {
    const auto [low, high] = std::minmax_element(x.begin(), x.end());
    const double x_min = *low;
    const double x_max = *high;
    std::vector<LinePoint> line;
    line.reserve(line_segments + 1);
    for (int k = 0; k <= line_segments; ++k) {
        const double t = static_cast<double>(k) / line_segments;
        const double xk = t * (x_max - x_min) + x_min;
        line.push_back({std::exp(xk), fit.slope * xk + fit.intercept});
    }
    return line;
}

// Every group with one mortality (after the control correction): no dose–response. The
// 0 %/100 % substitution would still make the transformed values differ when the totals do,
// and the line through them would be the substitution's, not the data's.
bool flat_response(const ExperimentData& data, double natural_mortality) {
    auto adjusted = [&](std::size_t i) {
        return abbott_corrected(raw_mortality(data.dead_organisms[i], data.total_organisms[i]),
                                natural_mortality);
    };
    for (std::size_t i = 1; i < data.concentrations.size(); ++i)
        if (adjusted(i) != adjusted(0)) return false;
    return true;
}

// Equal but for rounding: the record's EC10 and the benchmark's BMC10 read one line at one level.
bool same_concentration(double a, double b) {
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

// The estimates and warnings of a least-squares record. The line gives no limits of its own; its
// EC10 is the BMC10, so it carries the bootstrap's BMCL10/BMCU10, as the BMC20 carries its own.
template <RegressionModel Model>
void add_estimates_and_warnings(RegressionResult<Model>& result, const ExperimentData& data,
                                bool flat) {
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    const TestedRange range = tested_range(data);
    const AdditionalValues& values = result.additional_values;
    const BenchmarkDose& bmc = values.benchmark_doses;
    const std::string_view no_limits = messages::estimate_least_squares_no_limits;
    const std::string_view no_value =
        flat ? messages::estimate_no_line : messages::estimate_not_finite;
    const std::string_view bootstrap =
        bmc.limits_reason ? std::string_view(*bmc.limits_reason) : no_limits;
    const auto entry = [&](std::uint64_t p, double value, double lower, double upper,
                           std::string_view limits_reason) {
        return effect_estimate(p, value, lower, upper, range.outside(value), no_value,
                               limits_reason);
    };
    result.estimates = {
        entry(50, result.lc50, none, none, no_limits),
        same_concentration(values.ec10, bmc.bmc10)
            ? entry(10, values.ec10, bmc.bmcl10, bmc.bmcu10, bootstrap)
            : entry(10, values.ec10, none, none, no_limits),
        entry(90, values.ec90, none, none, no_limits),
        entry(20, bmc.bmc20, bmc.bmcl20, bmc.bmcu20, bootstrap),
    };
    result.warnings = common_warnings(data, result.control, result.estimates);
    if (bmc.limits_reason)
        result.warnings.push_back(
            make_warning(WarningCode::bmc_limits_not_estimable, *bmc.limits_reason));
}

template <RegressionModel Model>
Result<RegressionResult<Model>> analyse(const ExperimentData& data, std::uint64_t seed) {
    if (auto valid = validate_groups(data); !valid) return valid.failure();
    auto control = summarise_control(data);
    if (!control) return control.failure();
    const double natural_mortality = *control ? (*control)->mortality : 0.0;
    const RegressionMethod& method = regression_method(Model);
    const std::size_t count = data.concentrations.size();
    if (count < 2) return fail(std::string(messages::too_few_points));

    RegressionResult<Model> result;
    std::vector<double> x(count);
    std::vector<double> y(count);
    result.points.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double concentration = data.concentrations[i];
        x[i] = std::log(concentration);
        y[i] = transformed_mortality(method, data.dead_organisms[i], data.total_organisms[i],
                                     natural_mortality);
        result.points[i] = {concentration, y[i]};
    }

    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    const bool flat = flat_response(data, natural_mortality);
    const LineFit fit = flat ? LineFit{none, none, none} : linear_regression(x, y);
    auto generator = bootstrap_generator(seed);
    const BenchmarkDose benchmark = calculate_benchmark_doses(data, method, fit, generator);
    result.lc50 = concentration_at(fit, method.lc50_level);
    result.slope = fit.slope;
    result.intercept = fit.intercept;
    result.r_squared = fit.r_squared;
    result.regression_line = chart_line(x, fit);
    result.additional_values = assemble_additional_values(
        concentration_at(fit, method.ec10_level), concentration_at(fit, method.ec90_level),
        calculate_loec_noec(data), benchmark, result.lc50);
    result.control = *control;
    result.levels = {method.lc50_level, method.ec10_level, method.ec90_level};
    result.seed = seed;
    add_estimates_and_warnings(result, data, flat);
    return result;
}

}  // namespace

Result<ProbitResult> calculate_lc50(const ExperimentData& data) {
    return calculate_lc50(data, request_seed("calculate_lc50", data));
}

Result<ProbitResult> calculate_lc50(const ExperimentData& data, std::uint64_t seed) {
    return analyse<RegressionModel::probit>(data, seed);
}

Result<LogitResult> calculate_logit(const ExperimentData& data) {
    return calculate_logit(data, request_seed("calculate_logit", data));
}

Result<LogitResult> calculate_logit(const ExperimentData& data, std::uint64_t seed) {
    return analyse<RegressionModel::logit>(data, seed);
}

Result<WeibullResult> calculate_weibull(const ExperimentData& data) {
    return calculate_weibull(data, request_seed("calculate_weibull", data));
}

Result<WeibullResult> calculate_weibull(const ExperimentData& data, std::uint64_t seed) {
    return analyse<RegressionModel::weibull>(data, seed);
}

}  // namespace vexamor::engine
