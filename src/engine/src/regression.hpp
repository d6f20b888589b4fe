#pragma once
// Ordinary unweighted least squares of y = intercept + slope * x, from sums in one pass.

#include <span>

namespace vexamor::engine {

struct LineFit {
    double slope = 0.0;
    double intercept = 0.0;
    double r_squared = 0.0;
};

// The running sums of one fit; add points in the order they are to be summed.
struct LineSums {
    double n = 0.0;
    double sx = 0.0;
    double sy = 0.0;
    double sxy = 0.0;
    double sxx = 0.0;

    void add(double x, double y) {
        n += 1.0;
        sx += x;
        sy += y;
        sxy += x * y;
        sxx += x * x;
    }
    double slope() const { return (sxy * n - sx * sy) / (sxx * n - sx * sx); }
    double intercept(double fitted_slope) const { return (sy - sx * fitted_slope) / n; }
};

// Exact to double rounding of the closed form; x and y of equal length >= 2. Never fails:
// equal x values or equal y values give non-finite slope/intercept or r².
LineFit linear_regression(std::span<const double> x, std::span<const double> y);

}  // namespace vexamor::engine
