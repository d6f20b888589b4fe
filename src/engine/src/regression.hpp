#pragma once
// Ordinary unweighted least squares of y = intercept + slope * x, from sums in one pass.

#include <limits>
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
    // With every x equal the closed form divides rounding residue by rounding residue and gives
    // a finite but meaningless slope (an "LC50" of 2.9 with slope -8); there is no line to fit.
    // With every y equal (a flat response) the slope is rounding residue around 0 and the LC50
    // 0, infinite or arbitrary: no dose–response either.
    double first_x = 0.0;
    double first_y = 0.0;
    bool x_varies = false;
    bool y_varies = false;

    void add(double x, double y) {
        if (n == 0.0) {
            first_x = x;
            first_y = y;
        } else {
            x_varies = x_varies || x != first_x;
            y_varies = y_varies || y != first_y;
        }
        n += 1.0;
        sx += x;
        sy += y;
        sxy += x * y;
        sxx += x * x;
    }
    double slope() const {
        if (!x_varies || !y_varies) return std::numeric_limits<double>::quiet_NaN();
        return (sxy * n - sx * sy) / (sxx * n - sx * sx);
    }
    double intercept(double fitted_slope) const { return (sy - sx * fitted_slope) / n; }
};

// Exact to double rounding of the closed form; x and y of equal length >= 2. Never fails:
// equal x values or equal y values give a NaN slope, intercept and r².
LineFit linear_regression(std::span<const double> x, std::span<const double> y);

}  // namespace vexamor::engine
