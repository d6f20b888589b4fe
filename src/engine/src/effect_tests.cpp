/*
 * Computes one-sided tests of whether treated mortality exceeds the control's, plus Holm's
 * adjustment of a set of p-values. Fisher's exact test sums hypergeometric terms by a ratio
 * recurrence and switches to a continuity-corrected normal tail for huge tables. The
 * Cochran–Armitage trend test and the two-proportion z test return a NaN statistic on degenerate
 * input. The integer trend overload converts its counts to ScaledCount and delegates.
 */
#include "effect_tests.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include <boost/math/special_functions/gamma.hpp>

namespace vexamor::engine {
namespace {

// Beyond these the term-by-term sum is either too long or its counts no longer exact doubles.
constexpr double max_summed_variance = 1e8;
// Above 2^52, consecutive integers stop being exact doubles, so the recurrence's unit steps would
// no longer land on counts.
constexpr double max_exact_count = 4503599627370496.0;  // 2^52
constexpr double negligible = 1e-17;                      // a term this small beside the sum

double log_choose(double n, double k) {
    return boost::math::lgamma(n + 1.0) - boost::math::lgamma(k + 1.0) -
           boost::math::lgamma(n - k + 1.0);
}

double upper_normal_tail(double z) { return 0.5 * std::erfc(z / std::sqrt(2.0)); }

}  // namespace

double fisher_exact_greater(GroupCount treated, GroupCount control) {
    // X: deaths among the treated organisms, given the table's margins.
    const double draws = static_cast<double>(treated.total);
    const double population = draws + static_cast<double>(control.total);
    const double successes = static_cast<double>(treated.dead) + static_cast<double>(control.dead);
    const double failures = population - successes;
    const double observed = static_cast<double>(treated.dead);
    // This is the bottom of X's support. With treated 10, control 5 and 12 dead, failures is 3, so
    // X is at least 7, and an observed 7 or fewer gives p = 1.
    const double lowest = std::max(0.0, draws - failures);
    const double highest = std::min(draws, successes);
    if (observed <= lowest) return 1.0;

    const double mean = draws * successes / population;
    // The hypergeometric variance with the finite-population factor (N - n)/(N - 1); the max keeps
    // N = 1 from dividing by zero.
    const double variance =
        mean * (failures / population) * ((population - draws) / std::max(1.0, population - 1.0));
    if (variance > max_summed_variance || population > max_exact_count)
        return upper_normal_tail((observed - 0.5 - mean) / std::sqrt(variance));

    const double log_total = log_choose(population, draws);
    auto pmf = [&](double x) {
        return std::exp(log_choose(successes, x) + log_choose(failures, draws - x) - log_total);
    };
    if (observed > mean) {
        // The upper tail itself: terms fall from the first one on.
        double term = pmf(observed);
        double sum = term;
        for (double x = observed; x < highest && term > negligible * sum; ++x) {
            // The ratio pmf(x + 1)/pmf(x) means only the first term needs lgamma. The loop stops
            // at the top of the support or when a term no longer changes the sum.
            term *= (successes - x) * (draws - x) / ((x + 1.0) * (failures - draws + x + 1.0));
            sum += term;
        }
        return std::min(1.0, sum);
    }
    // The lower tail is the short side; its complement loses nothing that matters near 1.
    double term = pmf(observed - 1.0);
    double sum = term;
    for (double x = observed - 1.0; x > lowest && term > negligible * sum; --x) {
        term *= x * (failures - draws + x) / ((successes - x + 1.0) * (draws - x + 1.0));
        sum += term;
    }
    return std::clamp(1.0 - sum, 0.0, 1.0);
}

std::vector<double> holm_adjusted(std::span<const double> p_values) {
    const std::size_t m = p_values.size();
    std::vector<std::size_t> order(m);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return p_values[a] < p_values[b]; });
    std::vector<double> adjusted(m);
    double running = 0.0;  // adjusted p-values never fall with rank
    for (std::size_t rank = 0; rank < m; ++rank) {
        const std::size_t i = order[rank];
        // Rank r (from 0) scales its p-value by m - r, and the running maximum keeps the results
        // monotone. For example, sorted p-values 0.01, 0.03, 0.04 give 0.03, 0.06, and then
        // max(0.06, 0.04) = 0.06.
        running = std::max(running, std::min(1.0, static_cast<double>(m - rank) * p_values[i]));
        adjusted[i] = running;
    }
    return adjusted;
}

TrendTest cochran_armitage_trend(std::span<const GroupCount> groups) {
    std::vector<ScaledCount> counts;
    counts.reserve(groups.size());
    for (const GroupCount& group : groups)
        counts.push_back({static_cast<double>(group.dead), static_cast<double>(group.total)});
    return cochran_armitage_trend(std::span<const ScaledCount>(counts));
}

TrendTest cochran_armitage_trend(std::span<const ScaledCount> groups) {
    double organisms = 0.0;
    double dead = 0.0;
    double score_sum = 0.0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        organisms += groups[i].total;
        dead += groups[i].dead;
        // Scores are the group indices 0, 1, 2 and so on, so the order of `groups` sets the
        // direction of the trend.
        score_sum += static_cast<double>(i) * groups[i].total;
    }
    TrendTest test;
    test.statistic = std::numeric_limits<double>::quiet_NaN();
    if (!(dead > 0.0 && dead < organisms)) return test;  // 0 / 0: nothing to compare

    const double mean_score = score_sum / organisms;
    const double rate = dead / organisms;
    double numerator = 0.0;
    double spread = 0.0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const double centred = static_cast<double>(i) - mean_score;
        numerator += groups[i].dead * centred;
        spread += groups[i].total * centred * centred;
    }
    // z is positive when deaths sit at higher indices than the pooled rate predicts. A zero spread
    // gives a non-finite z, which leaves the statistic NaN.
    const double z = numerator / std::sqrt(rate * (1.0 - rate) * spread);
    if (!std::isfinite(z)) return test;
    test.statistic = z;
    test.p_value = upper_normal_tail(z);
    return test;
}

TrendTest scaled_proportions_test(ScaledCount treated, ScaledCount control) {
    TrendTest test;
    test.statistic = std::numeric_limits<double>::quiet_NaN();
    // A pooled rate of 0 or 1, or NaN from zero totals, would zero the denominator, so those cases
    // return early.
    const double pooled = (treated.dead + control.dead) / (treated.total + control.total);
    if (!(pooled > 0.0 && pooled < 1.0)) return test;
    const double difference = treated.dead / treated.total - control.dead / control.total;
    const double z = difference / std::sqrt(pooled * (1.0 - pooled) *
                                            (1.0 / treated.total + 1.0 / control.total));
    if (!std::isfinite(z)) return test;
    test.statistic = z;
    test.p_value = upper_normal_tail(z);
    return test;
}

}  // namespace vexamor::engine
