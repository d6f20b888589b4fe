/*
 * Fieller limits come from expanding (a + b x - level)² = q²(V_aa + 2x V_ab + x² V_bb) into A x² +
 * 2B x + C = 0. Real, bounded roots need A > 0 and a non-negative discriminant.
 */
#include "fieller.hpp"

#include <algorithm>
#include <cmath>

namespace vexamor::engine {

double fieller_g(double slope, const LineCovariance& covariance, double critical_value) {
    return critical_value * critical_value * covariance.bb / (slope * slope);
}

std::optional<LogLimits> fieller_limits(double intercept, double slope,
                                        const LineCovariance& covariance, double critical_value,
                                        double level) {
    const double q2 = critical_value * critical_value;
    // This check also rejects NaN, such as the g from a zero slope over a zero V_bb.
    if (!(fieller_g(slope, covariance, critical_value) < 1.0)) return std::nullopt;
    // A x² + 2 B x + C = 0.
    const double offset = intercept - level;
    const double a = slope * slope - q2 * covariance.bb;
    const double b = slope * offset - q2 * covariance.ab;
    const double c = offset * offset - q2 * covariance.aa;
    const double discriminant = b * b - a * c;
    if (!(a > 0.0) || !(discriminant >= 0.0) || !std::isfinite(discriminant)) return std::nullopt;
    // The root away from cancellation first, the other from the product of the roots.
    const double root = std::sqrt(discriminant);
    // Adding numbers of the same sign avoids subtracting nearly equal ones.
    const double far = b >= 0.0 ? -b - root : -b + root;
    double first = far / a;
    // The roots multiply to C/A, so the second is C/far. far is zero only for b = 0 with a zero
    // discriminant, a double root.
    double second = far != 0.0 ? c / far : first;
    if (first > second) std::swap(first, second);
    return LogLimits{first, second};
}

}  // namespace vexamor::engine
