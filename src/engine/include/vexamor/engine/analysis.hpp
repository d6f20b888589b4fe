#pragma once
// The dose–response analyses. Each validates its input first and returns either its
// result record or one Croatian message; it keeps nothing between calls. Values that cannot be
// computed from valid input (a degenerate fit) are returned as non-finite doubles, never as a
// failure, and are written as JSON null. Every record ends with its `estimates` (p 50, 10, 90, 20,
// each with limits or the reason they are missing) and its `warnings` (stable code, Croatian text).

#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

#include "vexamor/engine/records.hpp"
#include "vexamor/result.hpp"

namespace vexamor::engine {

// The seed of a least-squares analysis's bootstrap when the caller gives none: a stable hash of
// the command's name and of the data as read (the numbers, not how the request spelt them), so
// the same request gives the same limits on every run and machine. Below 2^53, so every JSON
// reader keeps it exact.
std::uint64_t request_seed(std::string_view command, const ExperimentData& data);

// The seed of request `stream` in a run given one seed (vexamor-cli --seed): a fixed function
// of both, below 2^53; different streams give unrelated draws.
std::uint64_t derived_seed(std::uint64_t seed, std::uint64_t stream);

// Probit regression. Probits exact to ~1e-15 (Boost.Math quantile); fit, LC50 and EC values
// to double rounding of the closed-form least squares. The benchmark limits come from a
// bootstrap of the organisms drawn with `seed`, by default request_seed("calculate_lc50", data);
// the record carries the seed, and the same seed and data give the same record.
Result<ProbitResult> calculate_lc50(const ExperimentData& data);
Result<ProbitResult> calculate_lc50(const ExperimentData& data, std::uint64_t seed);

// Logit regression; same guarantees as calculate_lc50 (default seed from "calculate_logit").
Result<LogitResult> calculate_logit(const ExperimentData& data);
Result<LogitResult> calculate_logit(const ExperimentData& data, std::uint64_t seed);

// Weibull regression on y = -ln(-ln p), every level read on that same scale; same guarantees
// as calculate_lc50 (default seed from "calculate_weibull").
Result<WeibullResult> calculate_weibull(const ExperimentData& data);
Result<WeibullResult> calculate_weibull(const ExperimentData& data, std::uint64_t seed);

// Spearman–Kärber estimate (Hamilton, Russo & Thurston 1977, no trim) with its 95 % interval:
// the trimmed estimator below at trim 0, refused when the smoothed, corrected proportions do not
// run from 0 % at the lowest to 100 % at the highest concentration. Exact to double rounding; a
// debug line goes to `diagnostics`.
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
// of Fieller's quadratic given them. With data.overdispersion the covariance is scaled by the
// vessels' Pearson X² / (V - parameters) and q is Student's t on those degrees (quasi-binomial).
Result<ProbitMlResult> calculate_probit_ml(const ExperimentData& data);

// The same with the logistic function; same accuracy guarantees as calculate_probit_ml.
Result<LogitMlResult> calculate_logit_ml(const ExperimentData& data);

// The same with P = exp(-exp(-(a + b ln c))); same accuracy guarantees as calculate_probit_ml.
Result<WeibullMlResult> calculate_weibull_ml(const ExperimentData& data);

}  // namespace vexamor::engine
