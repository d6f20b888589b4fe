#pragma once
// Maximum-likelihood fit of a binomial dose–response model by Fisher scoring on the counts,
// started from the least-squares line: P = F(a + b x) with x = ln c, or, with a control group,
// P = C + (1 - C) F(a + b x) with the natural mortality C estimated jointly (P = C in the
// control).

#include <optional>
#include <span>

#include "likelihood_models.hpp"

namespace vexamor::engine {

// One exposure group as the likelihood sees it. The control's x is not used.
struct BinomialGroup {
    double x = 0.0;  // ln(concentration)
    double total = 0.0;
    double dead = 0.0;
};

// Covariance of (intercept, slope).
struct LineCovariance {
    double aa = 0.0;
    double ab = 0.0;
    double bb = 0.0;
};

struct LikelihoodFit {
    bool converged = false;
    int iterations = 0;  // scoring steps of the fit that gave the estimates
    double intercept = 0.0;
    double slope = 0.0;
    double deviance = 0.0;  // of the groups the fit used
    bool natural_mortality_estimated = false;  // false: C = 0, the two-parameter model
    double natural_mortality = 0.0;
    LineCovariance covariance;
};

inline constexpr int max_scoring_iterations = 50;
// Converged when the deviance changes by less than this, relative to (|deviance| + 0.1).
inline constexpr double deviance_tolerance = 1e-10;

// Without a control: the two-parameter fit; covariance the inverse expected (Fisher)
// information at the optimum, as glm reports it. With a control: C in [0, 1) estimated with the
// line, covariance the (a, b) block of the inverse observed information; when the likelihood is
// highest at C = 0 the two-parameter fit of the treated groups is returned. The likelihood in C
// can have two maxima (one at C = 0), so the fit starts from several natural mortalities and
// keeps the highest likelihood. Estimates and covariance agree with glm's optimum to 1e-9
// relative; not converged after max_scoring_iterations, or a singular information, gives
// converged = false.
LikelihoodFit fit_dose_response(const LikelihoodModel& model,
                                std::span<const BinomialGroup> treated,
                                const std::optional<BinomialGroup>& control);

struct FittedProportion {
    double p = 0.0;  // P
    double q = 0.0;  // 1 - P, computed without cancellation
};

// 0 and 1 replaced by 1 / (2 total) and 1 - 1 / (2 total), as the least-squares methods do.
double substituted_proportion(double p, double total);

// The fitted response of a treated group at x.
FittedProportion fitted_response(const LikelihoodModel& model, const LikelihoodFit& fit, double x);

}  // namespace vexamor::engine
