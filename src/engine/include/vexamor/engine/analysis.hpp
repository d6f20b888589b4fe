#pragma once
// The dose–response analyses. Each validates its input first and returns either its
// result record or one Croatian message; it keeps nothing between calls. Values that cannot be
// computed from valid input (a degenerate fit) are returned as non-finite doubles, never as a
// failure, and are written as JSON null.

#include <cstdint>
#include <optional>
#include <ostream>
#include <random>

#include "vexamor/engine/records.hpp"
#include "vexamor/result.hpp"

namespace vexamor::engine {

// The generator the least-squares analyses draw their benchmark bootstrap from.
using BootstrapGenerator = std::mt19937_64;

// The calling thread's generator, seeded once from the operating system's entropy: what the
// analyses draw from unless the caller gives them a generator of its own.
BootstrapGenerator& thread_generator();

// A generator whose draws are a fixed function of (seed, stream), for runs that must repeat
// exactly (vexamor-cli --seed). Different streams of one seed are unrelated, so a batch can give
// each request a generator of its own, e.g. with its line number as the stream.
BootstrapGenerator seeded_bootstrap_generator(std::uint64_t seed, std::uint64_t stream = 0);

// Probit regression. Probits exact to ~1e-15 (Boost.Math quantile); fit, LC50 and EC values
// to double rounding of the closed-form least squares; bootstrap limits vary between runs
// unless the bootstrap draws from a seeded generator of the caller's.
Result<ProbitResult> calculate_lc50(const ExperimentData& data);
Result<ProbitResult> calculate_lc50(const ExperimentData& data, BootstrapGenerator& generator);

// Logit regression; same accuracy guarantees as calculate_lc50.
Result<LogitResult> calculate_logit(const ExperimentData& data);
Result<LogitResult> calculate_logit(const ExperimentData& data, BootstrapGenerator& generator);

// Weibull regression on y = -ln(-ln p), every level read on that same scale; same accuracy
// guarantees as calculate_lc50.
Result<WeibullResult> calculate_weibull(const ExperimentData& data);
Result<WeibullResult> calculate_weibull(const ExperimentData& data, BootstrapGenerator& generator);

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
