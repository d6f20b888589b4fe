#pragma once
// Replicate vessels: the counts behind a pooled group, and what they say about variation beyond
// the binomial (Tarone's test, Rao & Scott's design effects).

#include <cstdint>
#include <limits>
#include <vector>

namespace vexamor::engine {

// One vessel's counts at one observation time; concentration 0 is a control vessel.
struct VesselCount {
    double concentration = 0.0;
    std::uint64_t exposed = 0;
    std::uint64_t affected = 0;
};

// Rao & Scott's design effect of one concentration's pooled proportion (1 when not estimable).
// JSON keys in member order.
struct DesignEffect {
    double concentration = 0.0;
    double d = 1.0;
};

// The vessels of a test whose variation between vessels exceeds the binomial: the trend and
// pairwise tests use the design effects, the maximum-likelihood limits the vessel rows.
struct Overdispersion {
    std::vector<VesselCount> vessels;
    std::vector<DesignEffect> design_effects;  // ascending concentration, control included
};

// Tarone's score test for extra-binomial variation; NaN (null) when no concentration has two
// vessels and a partial pooled response.
struct TaroneTest {
    double z = std::numeric_limits<double>::quiet_NaN();
    double p_value = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace vexamor::engine
