#pragma once
// The regression models as data: how a group's mortality becomes a point on the line's scale,
// and the levels at which the fitted line is read. The shared pipeline does everything else.

#include <cstdint>
#include <string_view>

#include "validation.hpp"
#include "vexamor/engine/records.hpp"

namespace vexamor::engine {

struct RegressionMethod {
    RegressionModel model;
    std::string_view name;   // "Probit", "Logit", "Weibull"
    MortalityScale scale;    // how the corrected mortality is formed
    double (*to_line_scale)(double proportion);  // mortality (0 < p < 1) -> transformed value
    double lc50_level;       // to_line_scale(0.5), the value at which the LC50 is read
    double ec10_level;       // to_line_scale(0.1)
    double ec90_level;       // to_line_scale(0.9)
};

const RegressionMethod& regression_method(RegressionModel model);

// A group's transformed value: the method's transform of its corrected mortality (Abbott's
// correction first when the control mortality is above 0).
double transformed_mortality(const RegressionMethod& method, std::uint64_t dead,
                             std::uint64_t total, double control_mortality = 0.0);

// ln(p / (1 - p)): the logit scale, and the logistic function's inverse.
double logit(double p);

// -ln(-ln p): the Weibull scale, and the inverse of the Gumbel function exp(-exp(-x)).
double log_log(double p);

// Φ⁻¹(p), accurate to a few ulp (Boost.Math); -inf at 0, +inf at 1, NaN outside [0, 1].
double inverse_normal(double p);

}  // namespace vexamor::engine
