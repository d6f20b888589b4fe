#pragma once
// The control group: its checks, its summary in a result, and Abbott's correction of the
// treated groups' proportions for natural mortality.

#include <optional>

#include "vexamor/engine/records.hpp"
#include "vexamor/result.hpp"

namespace vexamor::engine {

// Nothing without a control; otherwise its summary, or a message when the control cannot be
// used (no organisms, more dead than exposed, a limit outside [0, 1), mortality of 50 % or more).
Result<std::optional<ControlSummary>> summarise_control(const ExperimentData& data);

// max(0, (p - c) / (1 - c)): the proportion p of a treated group corrected for the control
// mortality c (0 <= c < 1). Exact to double rounding; p itself when c is 0.
double abbott_corrected(double p, double control_mortality);

}  // namespace vexamor::engine
