#pragma once
// Fieller (fiducial) limits of the dose at which a fitted line a + b x reaches a level
// (Finney, Probit Analysis, 3rd ed., §4.5).

#include <optional>

#include "likelihood_fit.hpp"

namespace vexamor::engine {

struct LogLimits {
    double lower = 0.0;  // on the x = ln(concentration) scale
    double upper = 0.0;
};

// g = q² V_bb / b²: the limits exist only for g < 1, and are wide beyond 0.4.
double fieller_g(double slope, const LineCovariance& covariance, double critical_value);

// The two x where (a + b x - level)² = q² (V_aa + 2 x V_ab + x² V_bb); none when g >= 1 or
// the inputs are not finite. Exact to a few ulp of the quadratic's roots.
std::optional<LogLimits> fieller_limits(double intercept, double slope,
                                        const LineCovariance& covariance, double critical_value,
                                        double level);

}  // namespace vexamor::engine
