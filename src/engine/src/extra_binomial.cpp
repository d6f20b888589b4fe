/*
 * Groups replicate vessels by concentration and measures their spread about each concentration's
 * pooled proportion. That spread feeds both Tarone's statistic and the per-concentration design
 * effects. The quasi-binomial precision instead compares each vessel with a fitted curve. It
 * scales the fit's covariance by Pearson's dispersion.
 */
#include "extra_binomial.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <boost/math/distributions/students_t.hpp>

namespace vexamor::engine {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The vessels of one concentration and their pooled proportion.
struct Concentration {
    double concentration = 0.0;
    std::vector<VesselCount> vessels;
    double exposed = 0.0;
    double affected = 0.0;

    double proportion() const { return affected / exposed; }
    // Only 0 < p < 1 gives the nonzero p(1 - p) that the test and the design effect divide by.
    bool partial() const { return affected > 0.0 && affected < exposed; }
    // Σ_j (x_ij - n_ij p_i)²
    double squared_deviations() const {
        const double p = proportion();
        double sum = 0.0;
        for (const VesselCount& vessel : vessels) {
            const double deviation = static_cast<double>(vessel.affected) -
                                     static_cast<double>(vessel.exposed) * p;
            sum += deviation * deviation;
        }
        return sum;
    }
};

// Concentrations match by exact double equality. Groups form in first-seen order and are then
// sorted ascending.
std::vector<Concentration> by_concentration(std::span<const VesselCount> vessels) {
    std::vector<Concentration> groups;
    for (const VesselCount& vessel : vessels) {
        auto found = std::find_if(groups.begin(), groups.end(), [&](const Concentration& g) {
            return g.concentration == vessel.concentration;
        });
        if (found == groups.end()) {
            // push_back may invalidate `found`, so it is taken again as the new last element.
            groups.push_back({vessel.concentration, {}, 0.0, 0.0});
            found = std::prev(groups.end());
        }
        found->vessels.push_back(vessel);
        found->exposed += static_cast<double>(vessel.exposed);
        found->affected += static_cast<double>(vessel.affected);
    }
    std::sort(groups.begin(), groups.end(), [](const Concentration& a, const Concentration& b) {
        return a.concentration < b.concentration;
    });
    return groups;
}

// 1 - Φ(z) through erfc, which keeps relative accuracy far into the upper tail.
double upper_normal_tail(double z) { return 0.5 * std::erfc(z / std::sqrt(2.0)); }

}  // namespace

TaroneTest tarone_test(std::span<const VesselCount> vessels) {
    double numerator = 0.0;
    double pairs = 0.0;  // Σ n_ij (n_ij - 1)
    bool any = false;
    for (const Concentration& group : by_concentration(vessels)) {
        // A single vessel has no between-vessel spread. A pooled proportion of 0 or 1 would divide
        // by zero.
        if (group.vessels.size() < 2 || !group.partial()) continue;
        const double p = group.proportion();
        // S_i - n_i. Under binomial variation S_i is expected to be near n_i, so overdispersion
        // makes this term positive.
        numerator += group.squared_deviations() / (p * (1.0 - p)) - group.exposed;
        for (const VesselCount& vessel : group.vessels) {
            const double n = static_cast<double>(vessel.exposed);
            pairs += n * (n - 1.0);
        }
        any = true;
    }
    TaroneTest test;
    // Nothing qualified, or every qualifying vessel held one organism (all n(n - 1) = 0). The
    // default-constructed result is returned.
    if (!any || !(pairs > 0.0)) return test;
    test.z = numerator / std::sqrt(2.0 * pairs);
    test.p_value = upper_normal_tail(test.z);
    return test;
}

std::vector<DesignEffect> design_effects(std::span<const VesselCount> vessels) {
    std::vector<DesignEffect> effects;
    for (const Concentration& group : by_concentration(vessels)) {
        DesignEffect effect{group.concentration, 1.0};
        const double m = static_cast<double>(group.vessels.size());
        if (group.vessels.size() >= 2 && group.partial()) {
            const double n = group.exposed;
            const double p = group.proportion();
            // Example: vessels 5 of 10 and 1 of 10 give n = 20, p = 0.3 and deviations ±2, summing
            // to 8 when squared. v = 2 / (1 × 400) × 8 = 0.04.
            const double v = m / ((m - 1.0) * n * n) * group.squared_deviations();
            // Continuing the example: d = 20 × 0.04 / 0.21 ≈ 3.81. The floor of 1 keeps
            // less-than-binomial spread from narrowing anything.
            effect.d = std::max(1.0, n * v / (p * (1.0 - p)));
        }
        effects.push_back(effect);
    }
    return effects;
}

double design_effect_at(std::span<const DesignEffect> effects, double concentration) {
    for (const DesignEffect& effect : effects)
        if (effect.concentration == concentration) return effect.d;
    return 1.0;
}

std::optional<LimitPrecision> quasi_binomial_precision(const LikelihoodModel& model,
                                                       const LikelihoodFit& fit,
                                                       std::span<const VesselCount> vessels) {
    double chi_square = 0.0;
    double rows = 0.0;
    for (const VesselCount& vessel : vessels) {
        FittedProportion fitted;
        // Treated vessels are compared with the fitted curve at their log-concentration.
        if (vessel.concentration > 0.0) {
            fitted = fitted_response(model, fit, std::log(vessel.concentration));
        } else if (fit.natural_mortality_estimated) {
            fitted = {fit.natural_mortality, 1.0 - fit.natural_mortality};
        } else {
            continue;  // the control takes no part in a fit without natural mortality
        }
        const double n = static_cast<double>(vessel.exposed);
        const double x = static_cast<double>(vessel.affected);
        // d - nP formed from the smaller of P and Q, so that it keeps its digits.
        const double residual = fitted.p <= 0.5 ? x - n * fitted.p : (x - n) + n * fitted.q;
        const double variance = n * fitted.p * fitted.q;
        if (variance > 0.0) chi_square += residual * residual / variance;
        else if (residual != 0.0) return std::nullopt;
        rows += 1.0;
    }
    const double parameters = fit.natural_mortality_estimated ? 3.0 : 2.0;
    const double df = rows - parameters;
    // Fewer than one degree of freedom left: no dispersion estimate.
    if (!(df >= 1.0)) return std::nullopt;
    const double h = chi_square / df;
    const LineCovariance scaled{fit.covariance.aa * h, fit.covariance.ab * h,
                                fit.covariance.bb * h};
    // t quantile on the same degrees of freedom as the dispersion estimate.
    const boost::math::students_t_distribution<double> t(df);
    return LimitPrecision{scaled, boost::math::quantile(t, 0.975)};
}

}  // namespace vexamor::engine
