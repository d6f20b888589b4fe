#pragma once
// What every analysis record ends with: its estimates, one per effect level with limits or the
// reason they are missing, and the warnings the user must read with the result. The warning
// codes and texts live in one table (result_notes.cpp).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vexamor/engine/records.hpp"

namespace vexamor::engine {

// Stable codes, in the order a record lists its warnings.
enum class WarningCode {
    control_invalid,           // control mortality above the test's limit
    no_partial_response,       // every group 0 % or 100 %
    lc50_outside_range,        // the LC50 lies outside the tested concentrations
    ec_extrapolated,           // EC10, EC90 or BMC20 lies outside them
    heterogeneity,             // maximum likelihood: lack of fit, p < 0.05
    limits_wide,               // maximum likelihood: g > 0.4
    limits_not_estimable,      // the LC50 has no limits
    bmc_limits_not_estimable,  // the benchmark concentrations have no limits
};

// The warning's code as written ("lc50_outside_range").
std::string_view warning_code(WarningCode code);

// The warning with its table text, or with `text` in place of it.
ResultWarning make_warning(WarningCode code);
ResultWarning make_warning(WarningCode code, std::string text);
// The table text followed by `reason`.
ResultWarning make_warning_because(WarningCode code, std::string_view reason);

// The concentrations a test exposed organisms to, lowest and highest.
struct TestedRange {
    double low = 0.0;
    double high = 0.0;
    bool outside(double concentration) const { return concentration < low || concentration > high; }
};
TestedRange tested_range(const ExperimentData& data);

// The entry for p % effect. A non-finite value gives value, limits and `extrapolated` null with
// `value_reason`; limits that are not both finite are both null with `limits_reason`.
EffectEstimate effect_estimate(std::uint64_t p, double value, double lower, double upper,
                               bool extrapolated, std::string_view value_reason,
                               std::string_view limits_reason);

// The warnings every record shares, in code order up to ec_extrapolated: the control's validity,
// no partial response, and which of `estimates` lie outside the tested range.
std::vector<ResultWarning> common_warnings(const ExperimentData& data,
                                           const std::optional<ControlSummary>& control,
                                           const std::vector<EffectEstimate>& estimates);

}  // namespace vexamor::engine
