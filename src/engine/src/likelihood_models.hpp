#pragma once
// The regression models as families for maximum likelihood: P(c) = F(a + b ln c). Each family
// is one description over the shared fitting machinery (likelihood_fit.hpp); the least-squares
// description it extends gives its name and the scale its points are drawn on.

#include "models.hpp"

namespace vexamor::engine {

struct LikelihoodModel {
    const RegressionMethod* method;  // name, display transform of the least-squares method
    // Display value minus linear predictor: the least-squares probit scale is Φ⁻¹(p) + 5.
    double display_offset;
    double (*cdf)(double eta);                 // F
    double (*upper_cdf)(double eta);           // 1 - F, accurate where F is near 1
    double (*density)(double eta);             // F'
    double (*density_derivative)(double eta);  // F''
    double (*quantile)(double p);              // F⁻¹: the linear predictor at response p
};

const LikelihoodModel& likelihood_model(RegressionModel model);

}  // namespace vexamor::engine
