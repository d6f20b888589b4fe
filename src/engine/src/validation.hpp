#pragma once
// Input checks shared by every analysis, and the corrected mortality every method starts from.

#include <cstdint>

#include "vexamor/engine/records.hpp"
#include "vexamor/engine/validation.hpp"
#include "vexamor/result.hpp"

namespace vexamor::engine {

// How a method expresses the corrected mortality before turning it back into a proportion.
enum class MortalityScale { percent, proportion };

// dead / total with 0 replaced by 1 / (2 total) and 1 by 1 - 1 / (2 total); on the percent
// scale the same rule is applied to percentages and the result divided by 100.
// Requires 0 < total and dead <= total.
double corrected_mortality(std::uint64_t dead, std::uint64_t total, MortalityScale scale);

// dead / total, uncorrected.
double raw_mortality(std::uint64_t dead, std::uint64_t total);

}  // namespace vexamor::engine
