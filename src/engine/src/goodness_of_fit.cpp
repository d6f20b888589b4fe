/*
 * Accumulates Pearson's X² and the deviance group by group. Treated groups are compared with the
 * fitted curve. The control is compared with C only when C was estimated. It then derives df, the
 * chi-squared p-value and the heterogeneity flag. limit_precision uses that flag to choose between
 * the fit's own covariance with z and a covariance scaled by X²/df with a t quantile.
 */
#include "goodness_of_fit.hpp"

#include <cmath>
#include <limits>

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/students_t.hpp>

#include "quiet_policy.hpp"

namespace vexamor::engine {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct Totals {
    double chi_square = 0.0;
    double deviance = 0.0;
    std::uint64_t groups = 0;
};

void add(Totals& totals, double dead, double total, double p, double q) {
    ++totals.groups;
    const double expected = total * p;
    // For P above one half, d - nP is formed as (d - n) + nQ, so the small residual keeps its
    // digits.
    const double residual = p <= 0.5 ? dead - expected : (dead - total) + total * q;
    const double variance = total * p * q;
    // A certain outcome that happened adds nothing; one that did not is infinitely unlikely.
    if (variance > 0.0) totals.chi_square += residual * residual / variance;
    else if (residual != 0.0) totals.chi_square = std::numeric_limits<double>::infinity();
    double deviance = 0.0;
    // Skipping zero counts applies 0 ln 0 = 0. An observed outcome with zero expected count makes
    // the deviance infinite.
    if (dead > 0.0) deviance += dead * std::log(dead / expected);
    const double alive = total - dead;
    if (alive > 0.0) deviance += alive * std::log(alive / (total * q));
    totals.deviance += 2.0 * deviance;
}

}  // namespace

GoodnessOfFit goodness_of_fit(const LikelihoodModel& model, const LikelihoodFit& fit,
                              std::span<const BinomialGroup> treated,
                              const std::optional<BinomialGroup>& control) {
    Totals totals;
    for (const BinomialGroup& group : treated) {
        const FittedProportion fitted = fitted_response(model, fit, group.x);
        add(totals, group.dead, group.total, fitted.p, fitted.q);
    }
    std::uint64_t parameters = 2;
    if (control && fit.natural_mortality_estimated) {
        add(totals, control->dead, control->total, fit.natural_mortality,
            1.0 - fit.natural_mortality);
        parameters = 3;
    }
    GoodnessOfFit gof;
    gof.chi_square = totals.chi_square;
    gof.deviance = totals.deviance;
    // Clamped at zero, because unsigned subtraction would wrap.
    gof.df = totals.groups > parameters ? totals.groups - parameters : 0;
    // Stays NaN when df is 0 or X² is infinite.
    gof.p_value = nan;
    if (gof.df > 0 && std::isfinite(gof.chi_square)) {
        const boost::math::chi_squared_distribution<double, QuietPolicy> chi_squared(
            static_cast<double>(gof.df));
        gof.p_value = boost::math::cdf(boost::math::complement(chi_squared, gof.chi_square));
    }
    // A NaN p-value compares false, so no heterogeneity is flagged then.
    gof.heterogeneity = gof.p_value < heterogeneity_alpha;
    return gof;
}

LimitPrecision limit_precision(const LikelihoodFit& fit, const GoodnessOfFit& gof) {
    // Without heterogeneity the fit's own covariance and the normal quantile are used.
    if (!gof.heterogeneity) return {fit.covariance, z_975};
    const double df = static_cast<double>(gof.df);
    // df is positive here, since heterogeneity is only flagged with a finite p-value. For example,
    // X² = 12 on 4 df triples the variances, widening the limits by √3 before the t quantile adds
    // more.
    const double factor = gof.chi_square / df;
    const LineCovariance scaled{fit.covariance.aa * factor, fit.covariance.ab * factor,
                                fit.covariance.bb * factor};
    const boost::math::students_t_distribution<double, QuietPolicy> t(df);
    return {scaled, boost::math::quantile(t, 0.975)};
}

}  // namespace vexamor::engine
