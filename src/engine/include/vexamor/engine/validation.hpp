#pragma once
// The input checks every analysis runs first, for callers that print the groups themselves
// (the report) and must refuse the same data with the same message.

#include "vexamor/engine/records.hpp"
#include "vexamor/result.hpp"

namespace vexamor::engine {

// Equal lengths, at least one group, then per group in input order: concentration positive,
// dead not above total, total not zero. The first failing check decides the message.
Result<void> validate_groups(const ExperimentData& data);

}  // namespace vexamor::engine
