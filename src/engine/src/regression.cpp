/*
 * Fits a line by summing every point into LineSums in one pass, then scores it in a second pass:
 * r² is one minus the residual over the total sum of squares.
 */
#include "regression.hpp"

#include <cassert>

namespace vexamor::engine {

LineFit linear_regression(std::span<const double> x, std::span<const double> y) {
    assert(x.size() == y.size());
    LineSums sums;
    for (std::size_t i = 0; i < x.size(); ++i) sums.add(x[i], y[i]);
    LineFit fit;
    fit.slope = sums.slope();
    fit.intercept = sums.intercept(fit.slope);

    const double mean_y = sums.sy / sums.n;
    double total = 0.0;
    double residual = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double spread = y[i] - mean_y;
        const double error = y[i] - (fit.slope * x[i] + fit.intercept);
        total += spread * spread;
        residual += error * error;
    }
    // A NaN slope makes the residual, and so r², NaN.
    fit.r_squared = 1.0 - residual / total;
    return fit;
}

}  // namespace vexamor::engine
