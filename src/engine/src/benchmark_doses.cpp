#include <algorithm>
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

template <class Draw>
void resample(std::span<const double> x, std::span<const double> y, Draw draw,
              std::vector<BootstrapFit>& samples) {
    for (std::size_t replicate = 0; replicate < bootstrap_replicates; ++replicate) {
        // Summed in the order drawn, as linear_regression would sum the drawn lists.
        LineSums sums;
        for (std::size_t k = 0; k < x.size(); ++k) {
            const std::size_t i = draw();
            sums.add(x[i], y[i]);
        }
        const double slope = sums.slope();
        samples.push_back({slope, sums.intercept(slope)});
    }
}

// The value at index k (from 0) of `values` ordered by `before`, from a sorted buffer of the
// k + 1 first in that order: one pass with rare insertions when k is small beside the count,
// which the 2.5 % and 97.5 % limits are. Exactly the value sorting would put there.
template <class Before>
double kth_in_order(const std::vector<double>& values, std::size_t k, Before before) {
    std::vector<double> first;
    first.reserve(k + 1);
    for (const double v : values) {
        if (first.size() <= k) {
            first.insert(std::upper_bound(first.begin(), first.end(), v, before), v);
        } else if (before(v, first.back())) {
            first.pop_back();
            first.insert(std::upper_bound(first.begin(), first.end(), v, before), v);
        }
    }
    return first.back();
}

}  // namespace

std::mt19937_64& thread_generator() {
    thread_local std::mt19937_64 generator = seeded_generator();
    return generator;
}

std::vector<BootstrapFit> bootstrap_fits(std::span<const double> x, std::span<const double> y,
                                         std::mt19937_64& generator) {
    std::vector<BootstrapFit> samples;
    const std::size_t m = x.size();
    if (m < 3) return samples;
    samples.reserve(bootstrap_replicates);
    if (m <= 16) {
        resample(x, y, IndexDraw<8>(generator, m), samples);
    } else if (m <= 256) {
        resample(x, y, IndexDraw<16>(generator, m), samples);
    } else if (m <= std::numeric_limits<std::uint32_t>::max()) {
        resample(x, y, IndexDraw<32>(generator, m), samples);
    } else {
        std::uniform_int_distribution<std::size_t> draw(0, m - 1);
        resample(x, y, [&] { return draw(generator); }, samples);
    }
    return samples;
}

BmcEstimate calculate_bmc_with_ci(std::span<const BootstrapFit> samples, double level,
                                  double slope, double intercept) {
    constexpr std::size_t min_samples = 100;
    constexpr std::size_t min_kept = 20;
    BmcEstimate estimate;
    estimate.bmc = std::exp((level - intercept) / slope);
    estimate.lower = 0.8 * estimate.bmc;
    estimate.upper = 1.2 * estimate.bmc;
    if (samples.size() < min_samples) return estimate;

    // exp is monotonic, so the order statistics are taken on the exponents and exponentiated
    // once: the same values as sorting the BMCs themselves.
    std::vector<double> exponents;
    exponents.reserve(samples.size());
    for (const auto& sample : samples) {
        const double v = (level - sample.intercept) / sample.slope;
        if (usable_exponent(v)) exponents.push_back(v);
    }
    const std::size_t kept = exponents.size();
    if (kept < min_kept) return estimate;
    const double count = static_cast<double>(kept);
    const auto lower_index = std::min(kept - 1, static_cast<std::size_t>(std::floor(0.025 * count)));
    const auto upper_index = std::min(kept - 1, static_cast<std::size_t>(std::floor(0.975 * count)));
    estimate.lower = std::exp(kth_in_order(exponents, lower_index, std::less<>()));
    estimate.upper = std::exp(kth_in_order(exponents, kept - 1 - upper_index, std::greater<>()));
    return estimate;
}

BenchmarkDose calculate_benchmark_doses(std::span<const double> x, std::span<const double> y,
                                        const RegressionMethod& method, const LineFit& fit) {
    const auto samples = bootstrap_fits(x, y, thread_generator());
    const auto at10 = calculate_bmc_with_ci(samples, method.to_line_scale(0.10), fit.slope,
                                            fit.intercept);
    const auto at20 = calculate_bmc_with_ci(samples, method.to_line_scale(0.20), fit.slope,
                                            fit.intercept);
    return {at10.bmc, at10.lower, at10.upper, at20.bmc, at20.lower, at20.upper};
}

}  // namespace vexamor::engine
