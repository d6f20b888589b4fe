#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>

#include "derived.hpp"
#include "index_draw.hpp"

namespace vexamor::engine {
namespace {

std::mt19937_64 seeded_generator() {
    try {
        std::random_device entropy;
        std::seed_seq seed{entropy(), entropy(), entropy(), entropy(),
                           entropy(), entropy(), entropy(), entropy()};
        return std::mt19937_64(seed);
    } catch (const std::exception&) {
        // No entropy source: the clock still keeps two runs apart.
        return std::mt19937_64(static_cast<std::uint64_t>(std::time(nullptr)));
    }
}

// exp(v) is finite and positive; the cheap range test settles almost every value.
bool usable_exponent(double v) {
    if (v > -700.0 && v < 700.0) return true;
    const double value = std::exp(v);
    return std::isfinite(value) && value > 0.0;
}

// One point's contributions to the line sums, formed once as LineSums::add forms them per draw.
struct PointTerms {
    double x;
    double y;
    double xx;
    double xy;
};

// The most indices one replicate keeps on the stack; larger tests use a heap buffer.
constexpr std::size_t stack_indices = 64;

// Every replicate draws its m indices first, then sums the drawn points' precomputed terms in
// the order drawn: the same additions, in the same order, as linear_regression on the drawn
// lists, and the fit by LineSums' own closed form, so each is identical to linear_regression on
// the drawn points bit for bit. "x varies" and "y varies" are or-ed up without branches.
template <class Draw, class Index>
void resample(std::span<const PointTerms> points, Draw& draw, Index* indices,
              std::vector<BootstrapFit>& samples) {
    const std::size_t m = points.size();
    const double n = static_cast<double>(m);
    for (std::size_t replicate = 0; replicate < bootstrap_replicates; ++replicate) {
        draw.fill(indices, m);
        const double first_x = points[indices[0]].x;
        const double first_y = points[indices[0]].y;
        double sx = 0.0;
        double sy = 0.0;
        double sxy = 0.0;
        double sxx = 0.0;
        bool x_varies = false;
        bool y_varies = false;
        for (std::size_t k = 0; k < m; ++k) {
            const PointTerms& point = points[indices[k]];
            sx += point.x;
            sy += point.y;
            sxy += point.xy;
            sxx += point.xx;
            x_varies |= point.x != first_x;
            y_varies |= point.y != first_y;
        }
        const LineSums line{.n = n, .sx = sx, .sy = sy, .sxy = sxy, .sxx = sxx,
                            .first_x = first_x, .first_y = first_y, .x_varies = x_varies,
                            .y_varies = y_varies};
        const double slope = line.slope();
        samples.push_back({slope, line.intercept(slope)});
    }
}

template <unsigned Bits, class Index>
void resample_with(std::span<const PointTerms> points, std::mt19937_64& generator,
                   std::vector<BootstrapFit>& samples) {
    IndexDraw<Bits> draw(generator, points.size());
    if (points.size() <= stack_indices) {
        std::array<Index, stack_indices> indices;
        resample(points, draw, indices.data(), samples);
        return;
    }
    std::vector<Index> indices(points.size());
    resample(points, draw, indices.data(), samples);
}

// Indices one at a time from the standard distribution: only for more points than 32-bit
// pieces can index, which no test has.
void resample_huge(std::span<const PointTerms> points, std::mt19937_64& generator,
                   std::vector<BootstrapFit>& samples) {
    struct WholeWordDraw {
        std::uniform_int_distribution<std::size_t> distribution;
        std::mt19937_64& generator;
        void fill(std::size_t* out, std::size_t count) {
            for (std::size_t k = 0; k < count; ++k) out[k] = distribution(generator);
        }
    } draw{std::uniform_int_distribution<std::size_t>(0, points.size() - 1), generator};
    std::vector<std::size_t> indices(points.size());
    resample(points, draw, indices.data(), samples);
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

}  // namespace

std::mt19937_64& thread_generator() {
    thread_local std::mt19937_64 generator = seeded_generator();
    return generator;
}

std::mt19937_64 seeded_bootstrap_generator(std::uint64_t seed, std::uint64_t stream) {
    // Through a seed sequence, as the entropy seeding goes, so that near seeds and streams
    // (0, 1, 2 …) still start the generator far apart.
    const auto low = [](std::uint64_t v) { return static_cast<std::uint32_t>(v); };
    const auto high = [](std::uint64_t v) { return static_cast<std::uint32_t>(v >> 32); };
    std::seed_seq sequence{low(seed), high(seed), low(stream), high(stream)};
    return std::mt19937_64(sequence);
}

std::vector<BootstrapFit> bootstrap_fits(std::span<const double> x, std::span<const double> y,
                                         std::mt19937_64& generator) {
    std::vector<BootstrapFit> samples;
    const std::size_t m = x.size();
    if (m < 3) return samples;
    samples.reserve(bootstrap_replicates);
    std::vector<PointTerms> points(m);
    for (std::size_t i = 0; i < m; ++i) points[i] = {x[i], y[i], x[i] * x[i], x[i] * y[i]};
    if (m <= 16) {
        resample_with<8, std::uint8_t>(points, generator, samples);
    } else if (m <= 256) {
        resample_with<16, std::uint16_t>(points, generator, samples);
    } else if (m <= std::numeric_limits<std::uint32_t>::max()) {
        resample_with<32, std::uint32_t>(points, generator, samples);
    } else {
        resample_huge(points, generator, samples);
    }
    return samples;
}

namespace {

constexpr std::size_t min_samples = 100;
constexpr std::size_t min_kept = 20;

// Fixed factors around the BMC, for when the bootstrap cannot give limits.
BmcEstimate without_limits(double level, double slope, double intercept) {
    BmcEstimate estimate;
    estimate.bmc = std::exp((level - intercept) / slope);
    estimate.lower = 0.8 * estimate.bmc;
    estimate.upper = 1.2 * estimate.bmc;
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
    if (samples.size() < min_samples) return estimate;
    std::vector<double> exponents;
    std::vector<double> scratch;
    set_limits(usable_exponents(samples, level, exponents), estimate, scratch);
    return estimate;
}

BenchmarkDose calculate_benchmark_doses(std::span<const double> x, std::span<const double> y,
                                        const RegressionMethod& method, const LineFit& fit,
                                        std::mt19937_64& generator) {
    const double level10 = method.to_line_scale(0.10);
    const double level20 = method.to_line_scale(0.20);
    BmcEstimate at10 = without_limits(level10, fit.slope, fit.intercept);
    BmcEstimate at20 = without_limits(level20, fit.slope, fit.intercept);
    const auto samples = bootstrap_fits(x, y, generator);
    if (samples.size() >= min_samples) {
        std::vector<double> exponents;
        std::vector<double> scratch;
        set_limits(usable_exponents(samples, level10, exponents), at10, scratch);
        set_limits(usable_exponents(samples, level20, exponents), at20, scratch);
    }
    return {at10.bmc, at10.lower, at10.upper, at20.bmc, at20.lower, at20.upper};
}

}  // namespace vexamor::engine
