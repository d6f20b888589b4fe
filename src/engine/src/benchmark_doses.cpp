// Benchmark concentrations on the fitted line, with 95 % limits from a bootstrap that redraws the
// test's organisms.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string>

#include "control.hpp"
#include "derived.hpp"
#include "messages.hpp"

namespace vexamor::engine {
namespace {

// exp(v) is finite and positive; the cheap range test settles almost every value.
bool usable_exponent(double v) {
    if (v > -700.0 && v < 700.0) return true;
    const double value = std::exp(v);
    return std::isfinite(value) && value > 0.0;
}

// The value at index k (from 0) of `values` ordered by `before`, by selecting in a copy.
template <class Before>
double kth_in_order(std::span<const double> values, std::size_t k, Before before,
                    std::vector<double>& scratch) {
    scratch.assign(values.begin(), values.end());
    const auto kth = scratch.begin() + static_cast<std::ptrdiff_t>(k);
    std::nth_element(scratch.begin(), kth, scratch.end(), before);
    return *kth;
}

struct Tails {
    double low;   // the value at index k_low of the values in ascending order
    double high;  // the value at index k_high of the values in descending order
};

// Both tails' order statistics, exactly the values sorting would put there; fast when both
// indices are small beside the count, as the 2.5 % and 97.5 % limits are. Two pivots read from a
// strided sample (the replicates come in random order) lie just beyond the wanted values with
// high probability; one branch-free pass gathers the values beyond each, and nth_element picks
// from those few. Should a pivot fall short, that tail is selected from the whole set instead.
Tails tails_of(std::span<const double> values, std::size_t k_low, std::size_t k_high,
               std::vector<double>& scratch) {
    const std::size_t n = values.size();
    constexpr std::size_t sample_size = 64;
    // Sample values expected among the first k + 1, plus two standard deviations and two: a
    // pivot falls short about once in a thousand times (k = 25 of 1000).
    const auto pivot_rank = [n](std::size_t k) {
        const double expected = static_cast<double>((k + 1) * sample_size) / static_cast<double>(n);
        return static_cast<std::size_t>(expected + 2.0 * std::sqrt(expected) + 2.0);
    };
    const std::size_t rank_low = pivot_rank(k_low);
    const std::size_t rank_high = pivot_rank(k_high);
    if (n < 4 * sample_size || rank_low + rank_high + 1 >= sample_size)
        return {kth_in_order(values, k_low, std::less<>(), scratch),
                kth_in_order(values, k_high, std::greater<>(), scratch)};

    std::array<double, sample_size> sample;
    const std::size_t stride = n / sample_size;
    for (std::size_t j = 0; j < sample_size; ++j) sample[j] = values[j * stride];
    const auto at = [&sample](std::size_t i) { return sample.begin() + static_cast<std::ptrdiff_t>(i); };
    std::nth_element(sample.begin(), at(rank_low), sample.end());
    const double pivot_low = sample[rank_low];
    const std::size_t high_position = sample_size - 1 - rank_high;  // above rank_low
    std::nth_element(at(rank_low + 1), at(high_position), sample.end());
    const double pivot_high = sample[high_position];

    scratch.resize(2 * n);
    double* const low_side = scratch.data();
    double* const high_side = scratch.data() + n;
    std::size_t low_count = 0;
    std::size_t high_count = 0;
    for (const double v : values) {
        low_side[low_count] = v;
        low_count += pivot_low < v ? 0 : 1;
        high_side[high_count] = v;
        high_count += v < pivot_high ? 0 : 1;
    }
    // Each side holds every value up to (down to) its pivot: a prefix of its order, so its k-th
    // is the k-th of all.
    Tails tails{};
    if (low_count > k_low) {
        std::nth_element(low_side, low_side + k_low, low_side + low_count);
        tails.low = low_side[k_low];
    }
    if (high_count > k_high) {
        std::nth_element(high_side, high_side + k_high, high_side + high_count, std::greater<>());
        tails.high = high_side[k_high];
    }
    if (low_count <= k_low) tails.low = kth_in_order(values, k_low, std::less<>(), scratch);
    if (high_count <= k_high) tails.high = kth_in_order(values, k_high, std::greater<>(), scratch);
    return tails;
}


// Outcomes rarer than this are left out of a binomial table: below the 2^-32 steps it draws in.
constexpr double negligible_probability = 0x1p-40;
// The widest table one group keeps; wider (tens of millions of organisms) draw otherwise.
constexpr std::size_t max_table_width = 1u << 16;

}  // namespace

BootstrapEngine::BootstrapEngine(std::uint64_t seed) {
    // SplitMix64 spreads even near seeds (0, 1, 2 …) over the whole state.
    for (std::uint64_t& word : state_) {
        seed += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        word = z ^ (z >> 31);
    }
}

BootstrapEngine bootstrap_generator(std::uint64_t seed) { return BootstrapEngine(seed); }

BinomialDraw::BinomialDraw(std::uint64_t n, double p) : n_(n), p_(std::clamp(p, 0.0, 1.0)) {
    thresholds_.assign(1, std::uint64_t{1} << 32);  // one outcome until a table is built
    if (!(p > 0.0)) return;  // always 0
    if (!(p < 1.0)) {
        lowest_ = n;
        return;
    }
    // Walk out from the mode by the ratio of neighbouring probabilities until they are negligible.
    const double nd = static_cast<double>(n);
    const auto mode = static_cast<std::uint64_t>(std::min(nd, std::floor((nd + 1.0) * p)));
    const double md = static_cast<double>(mode);
    const double at_mode = std::exp(std::lgamma(nd + 1.0) - std::lgamma(md + 1.0) -
                                    std::lgamma(nd - md + 1.0) + md * std::log(p) +
                                    (nd - md) * std::log1p(-p));
    const double odds = p / (1.0 - p);
    std::vector<double> below;  // P(mode - 1), P(mode - 2), ...
    double probability = at_mode;
    for (std::uint64_t k = mode; k > 0; --k) {
        probability *= static_cast<double>(k) / (nd - static_cast<double>(k) + 1.0) / odds;
        if (probability < negligible_probability) break;
        below.push_back(probability);
        if (below.size() > max_table_width) break;
    }
    std::vector<double> above;  // P(mode + 1), P(mode + 2), ...
    probability = at_mode;
    for (std::uint64_t k = mode; k < n; ++k) {
        probability *= (nd - static_cast<double>(k)) / (static_cast<double>(k) + 1.0) * odds;
        if (probability < negligible_probability) break;
        above.push_back(probability);
        if (above.size() > max_table_width) break;
    }
    if (below.size() + above.size() + 1 > max_table_width) {
        table_ = false;
        return;
    }
    lowest_ = mode - below.size();
    std::vector<double> probabilities(below.rbegin(), below.rend());
    probabilities.push_back(at_mode);
    probabilities.insert(probabilities.end(), above.begin(), above.end());
    double total = 0.0;
    for (const double value : probabilities) total += value;
    double cumulative = 0.0;
    thresholds_.clear();
    for (std::size_t j = 0; j + 1 < probabilities.size(); ++j) {
        cumulative += probabilities[j];
        thresholds_.push_back(static_cast<std::uint64_t>(
            std::min(0x1p32 - 1.0, std::floor(cumulative / total * 0x1p32))));
    }
    thresholds_.push_back(std::uint64_t{1} << 32);
    // One walk through the sorted thresholds: the count at or below each bucket's bottom.
    guide_.resize(256);
    std::uint32_t count = 0;
    for (std::uint32_t bucket = 0; bucket < 256; ++bucket) {
        while (thresholds_[count] <= std::uint64_t{bucket} << 24) ++count;
        guide_[bucket] = count;
    }
}

std::uint64_t BinomialDraw::drawn_without_table(BootstrapEngine& generator) const {
    return std::binomial_distribution<std::uint64_t>(n_, p_)(generator);
}

namespace {

// What a redrawn count becomes: its proportion after Abbott's correction (for the flat-response
// test) and its value on the line's scale.
struct Outcome {
    double adjusted = 0.0;
    double y = std::numeric_limits<double>::quiet_NaN();  // NaN: not yet computed
};

// The most outcomes remembered for one group size; beyond that each draw is transformed afresh.
constexpr std::size_t max_remembered = 4096;

// The transformed values of the outcomes met so far, by (dead, control dead), shared by the
// groups of one size: a value depends on the counts alone, and the transform (an inverse normal
// for probit) costs more than the rest of a draw.
class OutcomeMemory {
public:
    OutcomeMemory(const RegressionMethod& method, const BinomialDraw& control)
        : method_(method), control_lowest_(control.lowest()), control_width_(control.width()) {}

    // The table of one group size, or nullptr when it would be too large.
    std::vector<Outcome>* table_for(std::uint64_t total) {
        if (control_width_ == 0 || total >= max_remembered ||
            (total + 1) * control_width_ > max_remembered)
            return nullptr;
        for (auto& [size, table] : tables_)
            if (size == total) return &table;
        tables_.emplace_back(total, std::vector<Outcome>((total + 1) * control_width_));
        return &tables_.back().second;
    }

    Outcome outcome(std::vector<Outcome>* table, std::uint64_t dead, std::uint64_t total,
                    std::uint64_t control_dead, double control_mortality) const {
        if (!table) return computed(dead, total, control_mortality);
        Outcome& cell = (*table)[dead * control_width_ + (control_dead - control_lowest_)];
        if (std::isnan(cell.y)) cell = computed(dead, total, control_mortality);
        return cell;
    }

private:
    Outcome computed(std::uint64_t dead, std::uint64_t total, double control_mortality) const {
        double adjusted = raw_mortality(dead, total);
        if (control_mortality > 0.0) adjusted = abbott_corrected(adjusted, control_mortality);
        return {adjusted, transformed_mortality(method_, dead, total, control_mortality)};
    }

    const RegressionMethod& method_;
    std::uint64_t control_lowest_;
    std::size_t control_width_;
    // Few sizes per test; a list keeps the tables in place as more are added.
    std::deque<std::pair<std::uint64_t, std::vector<Outcome>>> tables_;
};

}  // namespace

std::vector<BootstrapFit> organism_bootstrap(std::span<const OrganismGroup> groups,
                                             std::optional<GroupCount> control,
                                             const RegressionMethod& method,
                                             BootstrapEngine& generator) {
    std::vector<BootstrapFit> samples;
    if (groups.size() < 2) return samples;
    // Without a control the "control" is a fixed outcome of no deaths.
    BinomialDraw control_draw = control
        ? BinomialDraw(control->total, raw_mortality(control->dead, control->total))
        : BinomialDraw(0, 0.0);
    const double control_total = control ? static_cast<double>(control->total) : 1.0;
    OutcomeMemory memory(method, control_draw);

    // The draws go group by group: first the control's for every replicate, then the first
    // group's, and so on; each replicate still adds its groups in the order the full fit adds
    // them. One group's table stays at hand for a thousand draws.
    std::vector<std::uint64_t> control_dead(bootstrap_replicates, 0);
    std::vector<double> control_mortality(bootstrap_replicates, 0.0);
    if (control) {
        control_draw.fill(generator, control_dead.data(), bootstrap_replicates);
        for (std::size_t r = 0; r < bootstrap_replicates; ++r)
            control_mortality[r] = static_cast<double>(control_dead[r]) / control_total;
    }
    std::vector<double> sum_y(bootstrap_replicates, 0.0);
    std::vector<double> sum_xy(bootstrap_replicates, 0.0);
    std::vector<double> first_adjusted(bootstrap_replicates);
    std::vector<double> first_y(bootstrap_replicates);
    std::vector<unsigned char> flat(bootstrap_replicates, 1);
    std::vector<unsigned char> y_varies(bootstrap_replicates, 0);
    std::vector<std::uint64_t> dead(bootstrap_replicates);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const OrganismGroup& group = groups[i];
        BinomialDraw draw(group.total, raw_mortality(group.dead, group.total));
        draw.fill(generator, dead.data(), bootstrap_replicates);
        std::vector<Outcome>* remembered = memory.table_for(group.total);
        for (std::size_t r = 0; r < bootstrap_replicates; ++r) {
            const Outcome outcome =
                control ? memory.outcome(remembered, dead[r], group.total, control_dead[r],
                                         control_mortality[r])
                        : memory.outcome(remembered, dead[r], group.total, 0, 0.0);
            if (i == 0) {
                first_adjusted[r] = outcome.adjusted;
                first_y[r] = outcome.y;
            }
            flat[r] = static_cast<unsigned char>(flat[r] & (outcome.adjusted == first_adjusted[r]));
            y_varies[r] = static_cast<unsigned char>(y_varies[r] | (outcome.y != first_y[r]));
            sum_y[r] += outcome.y;
            sum_xy[r] += group.x * outcome.y;
        }
    }

    // x does not change between replicates: its sums are formed once, in the order the full fit
    // adds them.
    LineSums fixed;
    for (const OrganismGroup& group : groups) fixed.add(group.x, 0.0);
    std::vector<unsigned char> has_line(bootstrap_replicates);
    // LineSums' own rule: a line needs x and y that vary, and a response that is not flat.
    for (std::size_t r = 0; r < bootstrap_replicates; ++r)
        has_line[r] = fixed.x_varies && y_varies[r] && !flat[r];
    // LineSums' closed form, operation for operation.
    const double n = fixed.n;
    const double sx = fixed.sx;
    const double x_spread = fixed.sxx * n - sx * sx;
    samples.resize(bootstrap_replicates);
    for (std::size_t replicate = 0; replicate < bootstrap_replicates; ++replicate) {
        const double slope = has_line[replicate]
                                 ? (sum_xy[replicate] * n - sx * sum_y[replicate]) / x_spread
                                 : std::numeric_limits<double>::quiet_NaN();
        samples[replicate] = {slope, (sum_y[replicate] - sx * slope) / n};
    }
    return samples;
}

namespace {

// Limits need at least this many usable replicate values.
constexpr std::size_t min_kept = 20;

// The BMC alone; its limits are set by the bootstrap when it can give them.
BmcEstimate without_limits(double level, double slope, double intercept) {
    BmcEstimate estimate;
    estimate.bmc = std::exp((level - intercept) / slope);
    estimate.lower = std::numeric_limits<double>::quiet_NaN();
    estimate.upper = std::numeric_limits<double>::quiet_NaN();
    return estimate;
}

// The 2.5 % and 97.5 % order statistics of the usable replicate exponents (in sample order).
// exp is monotonic, so they are taken on the exponents and exponentiated once: the same values
// as sorting the BMCs themselves.
void set_limits(std::span<const double> exponents, BmcEstimate& estimate,
                std::vector<double>& scratch) {
    const std::size_t kept = exponents.size();
    if (kept < min_kept) return;
    const double count = static_cast<double>(kept);
    const auto lower_index = std::min(kept - 1, static_cast<std::size_t>(std::floor(0.025 * count)));
    const auto upper_index = std::min(kept - 1, static_cast<std::size_t>(std::floor(0.975 * count)));
    const Tails tails = tails_of(exponents, lower_index, kept - 1 - upper_index, scratch);
    estimate.lower = std::exp(tails.low);
    estimate.upper = std::exp(tails.high);
}

// The usable exponents (level - a*) / b* of the samples, in sample order, gathered without
// branching on the outcome.
// Two samples at a time through the vector unit: the same IEEE operations per lane, half the
// divisions' issue slots (division bounds this loop).
std::span<const double> usable_exponents(std::span<const BootstrapFit> samples, double level,
                                         std::vector<double>& exponents) {
    using Pair = double __attribute__((vector_size(16)));
    exponents.resize(samples.size());
    double* out = exponents.data();
    std::size_t kept = 0;
    std::size_t i = 0;
    for (; i + 1 < samples.size(); i += 2) {
        const Pair slopes = {samples[i].slope, samples[i + 1].slope};
        const Pair intercepts = {samples[i].intercept, samples[i + 1].intercept};
        const Pair levels = {level, level};
        const Pair v = (levels - intercepts) / slopes;
        out[kept] = v[0];
        kept += usable_exponent(v[0]) ? 1 : 0;
        out[kept] = v[1];
        kept += usable_exponent(v[1]) ? 1 : 0;
    }
    for (; i < samples.size(); ++i) {
        const double v = (level - samples[i].intercept) / samples[i].slope;
        out[kept] = v;
        kept += usable_exponent(v) ? 1 : 0;
    }
    return std::span<const double>(exponents).first(kept);
}

}  // namespace

BmcEstimate calculate_bmc_with_ci(std::span<const BootstrapFit> samples, double level,
                                  double slope, double intercept) {
    BmcEstimate estimate = without_limits(level, slope, intercept);
    std::vector<double> exponents;
    std::vector<double> scratch;
    set_limits(usable_exponents(samples, level, exponents), estimate, scratch);
    return estimate;
}

BenchmarkDose calculate_benchmark_doses(const ExperimentData& data, const RegressionMethod& method,
                                        const LineFit& fit, BootstrapEngine& generator) {
    const double level10 = method.to_line_scale(0.10);
    const double level20 = method.to_line_scale(0.20);
    BmcEstimate at10 = without_limits(level10, fit.slope, fit.intercept);
    BmcEstimate at20 = without_limits(level20, fit.slope, fit.intercept);
    std::optional<std::string> reason;
    if (!std::isfinite(at10.bmc) && !std::isfinite(at20.bmc)) {
        reason = std::string(messages::limits_no_line);
    } else if (!has_partial_response(data)) {
        // Every redraw of 0 % and 100 % groups is the data again: no spread to measure.
        reason = std::string(messages::limits_no_variation);
    } else {
        std::vector<OrganismGroup> groups;
        for (std::size_t i = 0; i < data.concentrations.size(); ++i)
            groups.push_back({std::log(data.concentrations[i]), data.total_organisms[i],
                              data.dead_organisms[i]});
        std::optional<GroupCount> control;
        if (data.control) control = GroupCount{data.control->dead, data.control->total};
        const auto samples = organism_bootstrap(groups, control, method, generator);
        std::vector<double> exponents;
        std::vector<double> scratch;
        set_limits(usable_exponents(samples, level10, exponents), at10, scratch);
        set_limits(usable_exponents(samples, level20, exponents), at20, scratch);
        if (std::isnan(at10.lower) || std::isnan(at20.lower))
            reason = std::string(messages::limits_too_few_replicates);
    }
    BenchmarkDose dose{at10.bmc, at10.lower, at10.upper, at20.bmc, at20.lower, at20.upper};
    dose.limits_reason = std::move(reason);
    return dose;
}

}  // namespace vexamor::engine
