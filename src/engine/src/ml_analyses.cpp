// The one pipeline behind the three maximum-likelihood analyses; a model is a description
// (likelihood_models.cpp) over one fitting machinery (likelihood_fit.cpp).

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "control.hpp"
#include "derived.hpp"
#include "extra_binomial.hpp"
#include "fieller.hpp"
#include "goodness_of_fit.hpp"
#include "likelihood_fit.hpp"
#include "messages.hpp"
#include "result_notes.hpp"
#include "validation.hpp"
#include "vexamor/engine/analysis.hpp"

namespace vexamor::engine {
namespace {

// The chart line has 100 segments, so 101 evenly spaced points in ln(concentration) run from the
// lowest to the highest treated group.
constexpr int line_segments = 100;  // the chart line has line_segments + 1 points
// A g above this marks the limits as wide. That warning is raised only when the limits also exist,
// that is, when g < 1.
constexpr double wide_limits_g = 0.4;
// NaN is the default for limits, so an Estimate without Fieller limits carries NaN, not zero.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Distinct concentrations at which some but not all organisms responded.
std::size_t partial_response_concentrations(const ExperimentData& data) {
    // A set counts each distinct concentration once, so two partial replicates at the same
    // concentration count as one.
    std::set<double> partial;
    for (std::size_t i = 0; i < data.concentrations.size(); ++i) {
        const auto dead = data.dead_organisms[i];
        // Groups with no deaths, or with every organism dead, do not count.
        if (dead > 0 && dead < data.total_organisms[i]) partial.insert(data.concentrations[i]);
    }
    return partial.size();
}

// An effect concentration with its Fieller limits (NaN when they do not exist).
struct Estimate {
    double x = 0.0;  // ln(concentration)
    double concentration = 0.0;
    double lower = nan;
    double upper = nan;
};

// Holds references to the model, the fit and the precision, so a Line must not outlive them. In
// analyse all three are locals that live longer than the Line.
struct Line {
    const LikelihoodModel& model;
    const LikelihoodFit& fit;
    const LimitPrecision& precision;

    // Maps a response to its linear predictor through the model's quantile and solves a + b x =
    // level for x; the LC50 has level 0 for logit, so x = -a / b. analyse has already rejected
    // slopes that are not positive, so the division is defined. Fieller limits are taken on the
    // log scale and exponentiated, and stay NaN when they do not exist.
    Estimate at(double response) const {
        const double level = model.quantile(response);
        Estimate estimate;
        estimate.x = (level - fit.intercept) / fit.slope;
        estimate.concentration = std::exp(estimate.x);
        const auto limits = fieller_limits(fit.intercept, fit.slope, precision.covariance,
                                           precision.critical_value, level);
        if (limits) {
            estimate.lower = std::exp(limits->lower);
            estimate.upper = std::exp(limits->upper);
        }
        return estimate;
    }
};

// Places each group on the least-squares display scale of the model. When natural mortality was
// estimated, the raw mortality is Abbott-corrected first. A corrected 0 in a group of 20 then
// becomes 1 / 40 = 0.025 before the transform, so it stays finite.
template <RegressionModel Model>
std::vector<TransformedPoint<Model>> display_points(const ExperimentData& data,
                                                    const LikelihoodModel& model,
                                                    const LikelihoodFit& fit) {
    const RegressionMethod& method = *model.method;
    std::vector<TransformedPoint<Model>> points;
    points.reserve(data.concentrations.size());
    for (std::size_t i = 0; i < data.concentrations.size(); ++i) {
        const auto dead = data.dead_organisms[i];
        const auto total = data.total_organisms[i];
        double value = transformed_mortality(method, dead, total);
        // Drawn against the extra-risk curve: corrected for the estimated natural mortality.
        if (fit.natural_mortality > 0.0) {
            const double p = abbott_corrected(raw_mortality(dead, total), fit.natural_mortality);
            value = method.to_line_scale(substituted_proportion(p, static_cast<double>(total)));
        }
        points.push_back({data.concentrations[i], value});
    }
    return points;
}

// Adding display_offset puts the line on the same scale as the points: probit's +5, and 0 for
// logit and Weibull. Each x is exponentiated back to a concentration for the axis.
std::vector<LinePoint> chart_line(double x_min, double x_max, const LikelihoodModel& model,
                                  const LikelihoodFit& fit) {
    std::vector<LinePoint> line;
    line.reserve(line_segments + 1);
    for (int k = 0; k <= line_segments; ++k) {
        const double t = static_cast<double>(k) / line_segments;
        const double xk = t * (x_max - x_min) + x_min;
        line.push_back({std::exp(xk), fit.intercept + fit.slope * xk + model.display_offset});
    }
    return line;
}

// The warnings of a maximum-likelihood record; g is one number for every level, so limits that do
// not exist are told once, for the LC50, not again for the benchmark concentrations.
template <RegressionModel Model>
void add_warnings(MlRegressionResult<Model>& result, const ExperimentData& data,
                  const BenchmarkDose& benchmark) {
    // The benchmark warning is added only when the LC50 limits are finite. Because g is shared,
    // missing Fieller limits are reported once, for the LC50.
    result.warnings = common_warnings(data, result.control, result.estimates);
    if (result.goodness_of_fit.heterogeneity)
        result.warnings.push_back(make_warning(WarningCode::heterogeneity));
    if (result.limits_exist && result.limits_wide)
        result.warnings.push_back(make_warning(WarningCode::limits_wide));
    if (!std::isfinite(result.lower) || !std::isfinite(result.upper)) {
        result.warnings.push_back(
            make_warning_because(WarningCode::limits_not_estimable, messages::limits_no_fieller));
    } else if (benchmark.limits_reason) {
        result.warnings.push_back(
            make_warning(WarningCode::bmc_limits_not_estimable, *benchmark.limits_reason));
    }
}

// Runs the checks in order: valid groups, control summary, at least 2 groups, at least 2
// partial-response concentrations. It then fits, rejects a fit that did not converge or has a
// slope that is not positive, and only after that derives estimates, limits and warnings.
template <RegressionModel Model>
Result<MlRegressionResult<Model>> analyse(const ExperimentData& data) {
    if (auto valid = validate_groups(data); !valid) return valid.failure();
    auto control = summarise_control(data);
    if (!control) return control.failure();
    const std::size_t count = data.concentrations.size();
    if (count < 2) return fail(std::string(messages::too_few_points));
    if (partial_response_concentrations(data) < 2)
        return fail(std::string(messages::ml_too_few_partial_responses));

    const LikelihoodModel& model = likelihood_model(Model);
    // Each treated group enters the likelihood on x = ln(concentration), with its counts as
    // doubles.
    std::vector<BinomialGroup> treated(count);
    for (std::size_t i = 0; i < count; ++i) {
        treated[i] = {std::log(data.concentrations[i]),
                      static_cast<double>(data.total_organisms[i]),
                      static_cast<double>(data.dead_organisms[i])};
    }
    std::optional<BinomialGroup> control_group;
    if (data.control) {
        // The control's x is 0 only as a placeholder; the fit does not use it.
        control_group = BinomialGroup{0.0, static_cast<double>(data.control->total),
                                      static_cast<double>(data.control->dead)};
    }

    const LikelihoodFit fit = fit_dose_response(model, treated, control_group);
    if (!fit.converged) return fail(std::string(messages::ml_not_converged));
    // Written as !(slope > 0) so that a NaN slope is also rejected.
    if (!(fit.slope > 0.0)) return fail(std::string(messages::ml_slope_not_positive));

    const GoodnessOfFit gof = goodness_of_fit(model, fit, treated, control_group);
    // Limit precision comes from the goodness of fit unless vessel rows exist and
    // quasi_binomial_precision returns a value. If it returns none, the binomial precision is
    // kept.
    LimitPrecision precision = limit_precision(fit, gof);
    // Vessels that vary beyond the binomial: quasi-binomial limits from the vessel rows instead.
    if (data.overdispersion) {
        if (auto quasi = quasi_binomial_precision(model, fit, data.overdispersion->vessels))
            precision = *quasi;
    }
    const Line line{model, fit, precision};
    const Estimate lc50 = line.at(0.5);
    const Estimate ec10 = line.at(0.1);
    const Estimate ec90 = line.at(0.9);
    const Estimate ec20 = line.at(0.2);

    // The treated vector is not empty here, because count is at least 2, so both iterators can be
    // dereferenced.
    const auto [low, high] = std::minmax_element(
        treated.begin(), treated.end(),
        [](const BinomialGroup& a, const BinomialGroup& b) { return a.x < b.x; });
    const double x_min = low->x;
    const double x_max = high->x;
    // An estimate counts as extrapolated when its ln(concentration) falls outside the tested
    // range.
    const auto outside = [&](const Estimate& e) { return e.x < x_min || e.x > x_max; };

    MlRegressionResult<Model> result;
    result.lc50 = lc50.concentration;
    result.lower = lc50.lower;
    result.upper = lc50.upper;
    result.slope = fit.slope;
    result.intercept = fit.intercept;
    result.points = display_points<Model>(data, model, fit);
    result.regression_line = chart_line(x_min, x_max, model, fit);
    result.confidence_limits.critical_value = precision.critical_value;
    result.confidence_limits.ec10 = {ec10.lower, ec10.upper};
    result.confidence_limits.ec90 = {ec90.lower, ec90.upper};
    result.goodness_of_fit = gof;
    result.g = fieller_g(fit.slope, precision.covariance, precision.critical_value);
    // Limits exist only when g < 1, which is the Fieller condition that the limits_no_fieller text
    // states.
    result.limits_exist = result.g < 1.0;
    result.limits_wide = result.g > wide_limits_g;
    result.iterations = static_cast<std::uint64_t>(fit.iterations);
    result.extrapolated = {outside(lc50), outside(ec10), outside(ec90)};
    // Natural mortality is reported only when the data have a control; without one the fit keeps C
    // = 0.
    if (data.control) result.natural_mortality = fit.natural_mortality;
    // Deterministic benchmark concentrations: the EC10 and EC20 with their Fieller limits.
    BenchmarkDose benchmark{ec10.concentration, ec10.lower, ec10.upper,
                            ec20.concentration, ec20.lower, ec20.upper};
    // A single limits_reason covers both benchmark concentrations, so a NaN lower limit on either
    // one sets it.
    if (std::isnan(ec10.lower) || std::isnan(ec20.lower))
        benchmark.limits_reason = std::string(messages::limits_no_fieller);
    result.additional_values = assemble_additional_values(
        ec10.concentration, ec90.concentration, calculate_loec_noec(data), benchmark,
        lc50.concentration);
    result.control = *control;
    // The chart reads the line at these heights, on the scale of the points and the line.
    const auto level_at = [&model](double response) { return model.quantile(response) + model.display_offset; };
    result.levels = {level_at(0.5), level_at(0.1), level_at(0.9)};

    const auto entry = [&](std::uint64_t p, const Estimate& e) {
        return effect_estimate(p, e.concentration, e.lower, e.upper, outside(e),
                               messages::estimate_not_finite, messages::limits_no_fieller);
    };
    // The estimates are listed in the fixed order 50, 10, 90, 20.
    result.estimates = {entry(50, lc50), entry(10, ec10), entry(90, ec90), entry(20, ec20)};
    // Warnings are added last because common_warnings reads result.control and result.estimates,
    // which are set just above.
    add_warnings(result, data, benchmark);
    return result;
}

}  // namespace

// The probit, logit and Weibull entry points each instantiate the same analyse template with their
// own model.
Result<ProbitMlResult> calculate_probit_ml(const ExperimentData& data) {
    return analyse<RegressionModel::probit>(data);
}

Result<LogitMlResult> calculate_logit_ml(const ExperimentData& data) {
    return analyse<RegressionModel::logit>(data);
}

Result<WeibullMlResult> calculate_weibull_ml(const ExperimentData& data) {
    return analyse<RegressionModel::weibull>(data);
}

}  // namespace vexamor::engine
