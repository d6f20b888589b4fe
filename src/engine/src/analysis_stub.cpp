// Temporary: the analyses are being written; every call fails until they land.
#include "vexamor/engine/analysis.hpp"

namespace vexamor::engine {
Result<ProbitResult> calculate_lc50(const ExperimentData&) { return fail("Nije implementirano."); }
Result<LogitResult> calculate_logit(const ExperimentData&) { return fail("Nije implementirano."); }
Result<WeibullResult> calculate_weibull(const ExperimentData&) { return fail("Nije implementirano."); }
Result<SpearmanKarberResult> calculate_spearman_karber(const ExperimentData&, std::ostream&) {
    return fail("Nije implementirano.");
}
}  // namespace vexamor::engine
