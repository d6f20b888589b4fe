#pragma once
// Observed proportions compared with decimal thresholds exactly, in whole numbers: a rule such as
// "more than 10 points above the reference" must not be decided by binary rounding
// (0.4 - 0.3 = 0.10000000000000003).

#include <cstdint>

#include "validation.hpp"

namespace vexamor::engine {

// group.dead / group.total - reference.dead / reference.total > numerator / denominator, exactly.
// Totals > 0, denominator > 0.
bool difference_exceeds(GroupCount group, GroupCount reference, std::uint64_t numerator,
                        std::uint64_t denominator);

// dead / total <= limit, with the limit read as the shortest decimal that gives its double (the
// number as the user wrote it: 0.1 is one tenth, not 0.1000000000000000055…). total > 0,
// limit finite.
bool proportion_at_most(GroupCount count, double limit);

// dead / total >= 1/2, exactly. total > 0.
bool at_least_half(GroupCount count);

}  // namespace vexamor::engine
