#pragma once
// The four dose–response analyses. Each validates its input first and returns either its
// result record or one Croatian message; it keeps nothing between calls. Values that cannot be
// computed from valid input (a degenerate fit) are returned as non-finite doubles, never as a
// failure, and are written as JSON null.

#include <optional>
#include <ostream>

#include "vexamor/engine/records.hpp"
#include "vexamor/result.hpp"

namespace vexamor::engine {

// Probit regression. Probits exact to ~1e-15 (Boost.Math quantile); fit, LC50 and EC values
// to double rounding of the closed-form least squares; bootstrap limits vary between runs.
Result<ProbitResult> calculate_lc50(const ExperimentData& data);

// Logit regression; same accuracy guarantees as calculate_lc50.
Result<LogitResult> calculate_logit(const ExperimentData& data);

// Weibull regression on y = -ln(-ln p), every level read on that same scale; same accuracy
// guarantees as calculate_lc50.
Result<WeibullResult> calculate_weibull(const ExperimentData& data);

// Spearman–Kärber estimate with its 95 % interval, deterministic and exact to double rounding;
// warnings and the debug line go to `diagnostics`, one line each.
Result<SpearmanKarberResult> calculate_spearman_karber(const ExperimentData& data,
                                                       std::ostream& diagnostics);

// Trimmed Spearman–Kärber (Hamilton, Russo & Thurston 1977): proportions smoothed by pooling
// adjacent violators, corrected for the control, trimmed by `trim` (or the smallest trim that
// works) from each end; LC50 and 95 % interval (delta-method variance) exact to double rounding.
Result<TrimmedSpearmanKarberResult> calculate_trimmed_spearman_karber(
    const ExperimentData& data, std::optional<double> trim = std::nullopt);

}  // namespace vexamor::engine
