#include "likelihood_models.hpp"

#include <cmath>
#include <numbers>

namespace vexamor::engine {
namespace {

// Probit: F = Φ. Both tails through erfc, so neither F nor 1 - F loses digits.
double normal_cdf(double eta) { return 0.5 * std::erfc(-eta / std::numbers::sqrt2); }
double normal_upper(double eta) { return 0.5 * std::erfc(eta / std::numbers::sqrt2); }
double normal_density(double eta) {
    return std::exp(-0.5 * eta * eta) * (0.5 * std::numbers::inv_sqrtpi * std::numbers::sqrt2);
}
double normal_density_derivative(double eta) { return -eta * normal_density(eta); }

// Logit: F = 1 / (1 + e^-eta).
double logistic_cdf(double eta) { return 1.0 / (1.0 + std::exp(-eta)); }
double logistic_upper(double eta) { return 1.0 / (1.0 + std::exp(eta)); }
double logistic_density(double eta) { return logistic_cdf(eta) * logistic_upper(eta); }
double logistic_density_derivative(double eta) {
    return logistic_density(eta) * (logistic_upper(eta) - logistic_cdf(eta));
}

// Weibull (Gumbel for maxima): F = exp(-exp(-eta)), the least-squares Weibull's own scale.
double gumbel_cdf(double eta) { return std::exp(-std::exp(-eta)); }
double gumbel_upper(double eta) { return -std::expm1(-std::exp(-eta)); }
// Far below the curve e^-eta overflows; the density there is zero, not inf * 0.
double gumbel_density(double eta) {
    const double tail = std::exp(-eta);
    if (!std::isfinite(tail)) return 0.0;
    return tail * std::exp(-tail);
}
double gumbel_density_derivative(double eta) {
    const double tail = std::exp(-eta);
    if (!std::isfinite(tail)) return 0.0;
    return tail * std::exp(-tail) * (tail - 1.0);
}

const LikelihoodModel models[] = {
    {&regression_method(RegressionModel::probit), 5.0, normal_cdf, normal_upper, normal_density,
     normal_density_derivative, inverse_normal},
    {&regression_method(RegressionModel::logit), 0.0, logistic_cdf, logistic_upper,
     logistic_density, logistic_density_derivative, logit},
    {&regression_method(RegressionModel::weibull), 0.0, gumbel_cdf, gumbel_upper, gumbel_density,
     gumbel_density_derivative, log_log},
};

}  // namespace

const LikelihoodModel& likelihood_model(RegressionModel model) {
    for (const auto& candidate : models)
        if (candidate.method->model == model) return candidate;
    return models[0];
}

}  // namespace vexamor::engine
