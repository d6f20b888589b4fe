#pragma once
// How well a maximum-likelihood fit matches the counts, and the multiplier and covariance its
// confidence limits use.

#include <optional>
#include <span>

#include "likelihood_fit.hpp"
#include "vexamor/engine/records.hpp"

namespace vexamor::engine {

inline constexpr double z_975 = 1.959963984540054;
inline constexpr double heterogeneity_alpha = 0.05;

// Pearson X² = Σ (d - nP)² / (nP(1 - P)) and the deviance over the treated groups, and over the
// control too when the fit estimated the natural mortality; df = groups - parameters; p-value
// from the chi-squared distribution (Boost.Math, ~1e-15 relative), null when df = 0.
// heterogeneity = p < 0.05.
GoodnessOfFit goodness_of_fit(const LikelihoodModel& model, const LikelihoodFit& fit,
                              std::span<const BinomialGroup> treated,
                              const std::optional<BinomialGroup>& control);

struct LimitPrecision {
    LineCovariance covariance;
    double critical_value = z_975;
};

// The fit's covariance with q = z 0.975; when heterogeneous, the covariance scaled by X²/df and
// q = t 0.975 with df degrees of freedom (Boost.Math, ~1e-15 relative).
LimitPrecision limit_precision(const LikelihoodFit& fit, const GoodnessOfFit& gof);

}  // namespace vexamor::engine
