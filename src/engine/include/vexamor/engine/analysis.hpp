#pragma once
// The dose–response analyses. Each validates its input first and returns either its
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
// Maximum-likelihood probit fit of the counts, P = Φ(a + b ln c), or with a control group
// C + (1 - C) Φ(a + b ln c) with C estimated; Fieller limits, Pearson X², deviance.
// Estimates and covariance to 1e-9 relative of glm's optimum; limits exact to double rounding
// of Fieller's quadratic given them.
Result<ProbitMlResult> calculate_probit_ml(const ExperimentData& data);

// The same with the logistic function; same accuracy guarantees as calculate_probit_ml.
Result<LogitMlResult> calculate_logit_ml(const ExperimentData& data);

// The same with P = exp(-exp(-(a + b ln c))); same accuracy guarantees as calculate_probit_ml.
Result<WeibullMlResult> calculate_weibull_ml(const ExperimentData& data);

}  // namespace vexamor::engine
