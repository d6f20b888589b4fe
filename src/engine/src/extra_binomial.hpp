#pragma once
// Variation between replicate vessels beyond the binomial: Tarone's test (Tarone 1979), Rao &
// Scott's (1992) design effects, and the quasi-binomial limits of a maximum-likelihood fit.

#include <optional>
#include <span>
#include <vector>

#include "goodness_of_fit.hpp"
#include "likelihood_fit.hpp"
#include "vexamor/engine/vessels.hpp"

namespace vexamor::engine {

inline constexpr double overdispersion_alpha = 0.05;

// Z = Σ_i (S_i - Σ_j n_ij) / √(2 Σ_i Σ_j n_ij (n_ij - 1)), S_i = Σ_j (x_ij - n_ij p_i)² /
// (p_i (1 - p_i)), over the concentrations with two or more vessels and 0 < p_i < 1; p = 1 - Φ(Z).
// Exact to a few ulp of the sums; NaN when no concentration qualifies.
TaroneTest tarone_test(std::span<const VesselCount> vessels);

// One design effect per concentration, ascending: max(1, n_i v_i / (p_i (1 - p_i))) with
// v_i = m_i / ((m_i - 1) n_i²) Σ_j (x_ij - n_ij p_i)², and 1 for a single vessel or p_i of 0 or 1.
std::vector<DesignEffect> design_effects(std::span<const VesselCount> vessels);

// The design effect of `concentration` (1 when it is not listed).
double design_effect_at(std::span<const DesignEffect> effects, double concentration);

// The covariance scaled by h = X² / (V - parameters), X² Pearson's statistic of the V vessels
// against the fitted curve (control vessels counted only when the fit estimated the natural
// mortality), and q = t 0.975 on V - parameters degrees: what glm's quasibinomial family gives
// on the vessel rows. None when no degree of freedom is left.
std::optional<LimitPrecision> quasi_binomial_precision(const LikelihoodModel& model,
                                                       const LikelihoodFit& fit,
                                                       std::span<const VesselCount> vessels);

}  // namespace vexamor::engine
