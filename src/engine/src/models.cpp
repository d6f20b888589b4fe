#include "models.hpp"

#include <cmath>
#include <cstddef>
#include <iterator>

#include <boost/math/distributions/normal.hpp>

#include "quiet_policy.hpp"

namespace vexamor::engine {
namespace {

double probit(double p) { return inverse_normal(p) + 5.0; }

// The levels are the transforms of 0.5, 0.1 and 0.9 written out; the logit's are ln(0.1 / 0.9)
// and ln 9 exactly as double arithmetic gives them.
constexpr RegressionMethod methods[] = {
    {RegressionModel::probit, "Probit", MortalityScale::percent, probit,
     5.0, 3.718448434455399, 6.281551565544601},
    {RegressionModel::logit, "Logit", MortalityScale::percent, logit,
     0.0, -2.197224577336219, 2.1972245773362196},
    {RegressionModel::weibull, "Weibull", MortalityScale::proportion, log_log,
     0.36651292058166435, -0.8340324452479557, 2.2503673273124454},
};

// The rows are in the order of the enumeration, so a model's row is found by its value.
constexpr bool rows_in_model_order() {
    for (std::size_t i = 0; i < std::size(methods); ++i)
        if (static_cast<std::size_t>(methods[i].model) != i) return false;
    return true;
}
static_assert(rows_in_model_order());

}  // namespace

const RegressionMethod& regression_method(RegressionModel model) {
    return methods[static_cast<std::size_t>(model)];
}

double transformed_mortality(const RegressionMethod& method, std::uint64_t dead,
                             std::uint64_t total, double control_mortality) {
    return method.to_line_scale(corrected_mortality(dead, total, method.scale, control_mortality));
}

double logit(double p) { return std::log(p / (1.0 - p)); }

double log_log(double p) { return -std::log(-std::log(p)); }

double inverse_normal(double p) {
    if (std::isnan(p)) return p;
    return boost::math::quantile(boost::math::normal_distribution<double, QuietPolicy>(), p);
}

}  // namespace vexamor::engine
