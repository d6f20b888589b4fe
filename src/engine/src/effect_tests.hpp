#pragma once
// The tests that compare treated groups with the control: Fisher's exact test with Holm's
// adjustment, and the Cochran–Armitage trend test. One-sided, for an increase in mortality.

#include <cstdint>
#include <span>
#include <vector>

#include "validation.hpp"

namespace vexamor::engine {

// P(X >= treated.dead) for X hypergeometric with the margins of the 2 x 2 table of a treated
// group against the control. Relative error below 1e-11 while the hypergeometric variance is
// at most 1e8 (every realistic test); beyond that a continuity-corrected normal approximation.
double fisher_exact_greater(GroupCount treated, GroupCount control);

// Holm's step-down adjustment of p-values, in the order given; each within 1 ulp of
// min(1, max over the smaller ones of (m - rank) * p).
std::vector<double> holm_adjusted(std::span<const double> p_values);

struct TrendTest {
    double statistic = 0.0;  // z; NaN when no organism or every organism died (0 / 0)
    double p_value = 1.0;    // one-sided, upper tail; 1 when the statistic is NaN
};

// Cochran–Armitage trend test over the groups with scores 0, 1, 2, ... in the order given
// (the control first), without the N / (N - 1) factor. z exact to double rounding, p-value to
// a few ulp (erfc).
TrendTest cochran_armitage_trend(std::span<const GroupCount> groups);

// Counts that need not be whole: a group's dead and exposed each divided by its design effect.
struct ScaledCount {
    double dead = 0.0;
    double total = 0.0;
};

// The same test on scaled counts (Rao & Scott's adjustment); same accuracy.
TrendTest cochran_armitage_trend(std::span<const ScaledCount> groups);

// One-sided z test of a treated group against the control on scaled counts, pooled variance:
// z = (p_t - p_c) / √(p (1 - p) (1/n_t + 1/n_c)). Statistic NaN and p 1 when p is 0 or 1.
TrendTest scaled_proportions_test(ScaledCount treated, ScaledCount control);

}  // namespace vexamor::engine
