#pragma once
// Input checks shared by every analysis, and the corrected mortality every method starts from.

#include <cstdint>
#include <vector>

#include "vexamor/engine/records.hpp"
#include "vexamor/engine/validation.hpp"
#include "vexamor/result.hpp"

namespace vexamor::engine {

// How a method expresses the corrected mortality before turning it back into a proportion.
enum class MortalityScale { percent, proportion };

// dead / total, first corrected for the control mortality by Abbott's formula
// max(0, (p - c) / (1 - c)) when c > 0, then 0 replaced by 1 / (2 total) and 1 by
// 1 - 1 / (2 total); on the percent scale the same rule is applied to percentages and the
// result divided by 100. Requires 0 < total, dead <= total and 0 <= c < 1.
double corrected_mortality(std::uint64_t dead, std::uint64_t total, MortalityScale scale,
                           double control_mortality = 0.0);

// Dead of total in one group.
struct GroupCount {
    std::uint64_t dead = 0;
    std::uint64_t total = 0;
};

struct ConcentrationLevel {
    double concentration = 0.0;
    GroupCount count;
};

// The groups by concentration, lowest first, groups at one concentration (replicates) pooled.
// Requires validated data.
std::vector<ConcentrationLevel> pooled_by_concentration(const ExperimentData& data);

// dead / total, uncorrected.
double raw_mortality(std::uint64_t dead, std::uint64_t total);

// Some group has some of its organisms dead, but not all.
bool has_partial_response(const ExperimentData& data);

}  // namespace vexamor::engine
