/*
 * Checks a control group in a fixed order and returns the first failing check's message, or a
 * summary with raw mortality and the proportion_at_most result for its limit; also applies
 * Abbott's correction.
 */
#include "control.hpp"

#include <algorithm>
#include <string>

#include "exact_proportions.hpp"
#include "messages.hpp"
#include "validation.hpp"

namespace vexamor::engine {

Result<std::optional<ControlSummary>> summarise_control(const ExperimentData& data) {
    // No control is a success that carries an empty optional, not an error.
    if (!data.control) return std::optional<ControlSummary>{};
    const ControlGroup& control = *data.control;
    if (control.total == 0) return fail(std::string(messages::control_total_is_zero));
    if (control.dead > control.total) return fail(std::string(messages::control_dead_exceeds_total));
    // Written as "not inside" so that a NaN limit is refused as well.
    if (!(data.control_limit >= 0.0 && data.control_limit < 1.0))
        return fail(std::string(messages::control_limit_out_of_range));
    const GroupCount count{control.dead, control.total};
    // This runs after the count checks, so at_least_half only sees a total above zero with dead no
    // greater than total.
    if (at_least_half(count)) return fail(std::string(messages::control_mortality_too_high));
    return std::optional<ControlSummary>{
        ControlSummary{control.total, control.dead, raw_mortality(control.dead, control.total),
                       data.control_limit, proportion_at_most(count, data.control_limit)}};
}

double abbott_corrected(double p, double control_mortality) {
    return std::max(0.0, (p - control_mortality) / (1.0 - control_mortality));
}

}  // namespace vexamor::engine
