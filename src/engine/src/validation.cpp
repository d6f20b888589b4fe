/*
 * Checks an experiment's parallel arrays of concentrations, totals and dead counts, pools
 * replicate groups by concentration, and turns counts into raw or control-corrected mortality.
 * validate_groups must pass before the other functions run: they index the three arrays together
 * and divide by each total.
 */
#include "validation.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "control.hpp"
#include "messages.hpp"

namespace vexamor::engine {

namespace {

// Beyond any real test; keeps one analysis (and the table the page draws from it) bounded.
constexpr std::size_t max_groups = 10000;

}  // namespace

Result<void> validate_groups(const ExperimentData& data) {
    const auto count = data.concentrations.size();
    // The lengths are compared first because the loop below reads all three arrays at the same
    // index.
    if (data.total_organisms.size() != count || data.dead_organisms.size() != count)
        return fail(std::string(messages::unequal_lengths));
    if (count == 0) return fail(std::string(messages::no_data));
    if (count > max_groups) return fail(std::string(messages::too_many_groups));
    for (std::size_t i = 0; i < count; ++i) {
        // Written as "not above zero" so that a NaN concentration is refused as well.
        if (!(data.concentrations[i] > 0.0))
            return fail(std::string(messages::concentration_not_positive));
        if (data.dead_organisms[i] > data.total_organisms[i])
            return fail(std::string(messages::dead_exceeds_total));
        if (data.total_organisms[i] == 0) return fail(std::string(messages::total_is_zero));
    }
    return {};
}

namespace {

// Counts beyond 2^64 cannot be pooled; the largest count keeps dead <= total.
std::uint64_t saturating_sum(std::uint64_t a, std::uint64_t b) {
    std::uint64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return std::numeric_limits<std::uint64_t>::max();
    return sum;
}

}  // namespace

std::vector<ConcentrationLevel> pooled_by_concentration(const ExperimentData& data) {
    std::vector<ConcentrationLevel> levels;
    levels.reserve(data.concentrations.size());
    for (std::size_t i = 0; i < data.concentrations.size(); ++i)
        levels.push_back({data.concentrations[i], {data.dead_organisms[i], data.total_organisms[i]}});
    // A stable sort keeps equal concentrations next to each other, so one pass can merge them. For
    // example, concentrations 2, 1, 2 with 1, 0 and 3 dead of 10 each become 1 (0 of 10) and 2 (4
    // of 20).
    std::stable_sort(levels.begin(), levels.end(), [](const auto& a, const auto& b) {
        return a.concentration < b.concentration;
    });
    std::vector<ConcentrationLevel> pooled;
    for (const auto& level : levels) {
        if (!pooled.empty() && pooled.back().concentration == level.concentration) {
            // Each group has dead <= total, so the dead sum can saturate only when the total sum
            // does too.
            pooled.back().count.dead = saturating_sum(pooled.back().count.dead, level.count.dead);
            pooled.back().count.total = saturating_sum(pooled.back().count.total, level.count.total);
        } else {
            pooled.push_back(level);
        }
    }
    return pooled;
}

// The caller must make sure total is not zero; validate_groups refuses a zero total.
double raw_mortality(std::uint64_t dead, std::uint64_t total) {
    return static_cast<double>(dead) / static_cast<double>(total);
}

bool has_partial_response(const ExperimentData& data) {
    for (std::size_t i = 0; i < data.concentrations.size(); ++i) {
        const std::uint64_t dead = data.dead_organisms[i];
        if (dead > 0 && dead < data.total_organisms[i]) return true;
    }
    return false;
}

double corrected_mortality(std::uint64_t dead, std::uint64_t total, MortalityScale scale,
                           double control_mortality) {
    const double unit = scale == MortalityScale::percent ? 100.0 : 1.0;
    const double n = static_cast<double>(total);
    double proportion = static_cast<double>(dead) / n;
    // Without natural mortality the proportion is left exactly as divided.
    if (control_mortality > 0.0)
        proportion = abbott_corrected(proportion, control_mortality);
    // The ends are pulled in by half an organism. With 10 organisms, 0 dead gives 1 / 20 = 0.05
    // and 10 dead gives 0.95. On the percent scale the value is 100 / 20 = 5, and the division
    // below returns it to 0.05.
    double corrected = 0.0;
    if (proportion <= 0.0) {
        corrected = unit / (2.0 * n);
    } else if (proportion >= 1.0) {
        corrected = (1.0 - 1.0 / (2.0 * n)) * unit;
    } else {
        corrected = proportion * unit;
    }
    return corrected / unit;
}

}  // namespace vexamor::engine
