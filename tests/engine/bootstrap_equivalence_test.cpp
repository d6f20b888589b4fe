// The fast bootstrap against the straightforward one it replaced, on the same generator stream:
// the same index draws, every replicate fit bit for bit, the same limits.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <random>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "derived.hpp"
#include "models.hpp"
#include "regression.hpp"
#include "vexamor/engine/analysis.hpp"

namespace vexamor::engine {
namespace {

// The reference path: one generator piece per index, one LineSums::add per drawn point, the
// limits from fully sorted BMCs.
namespace reference {

// Draws uniform indices in [0, m) by multiplying a Bits-bit piece by m, keeping the high part and
// rejecting products whose low part falls below range % m, so each index gets an equal share of
// accepted pieces. For example, with Bits = 8 and m = 5 the threshold is 256 % 5 = 1, so only
// piece 0 (product 0) is rejected, leaving 255 pieces at 51 per index. m must be nonzero and at
// most range.
template <unsigned Bits>
class IndexDraw {
public:
    // Bits must stay below 64 for this shift to be defined; only 8, 16 and 32 are used.
    static constexpr std::uint64_t range = std::uint64_t{1} << Bits;

    IndexDraw(std::mt19937_64& generator, std::uint64_t m)
        : generator_(generator), m_(m), threshold_(range % m) {}

    // Each rejected piece still uses up generator bits, so any rejection shifts every later draw;
    // a path meant to match must reject on exactly the same pieces.
    std::size_t operator()() {
        for (;;) {
            const std::uint64_t product = next_piece() * m_;
            if ((product & (range - 1)) >= threshold_) return product >> Bits;
        }
    }

private:
    // Splits each 64-bit word into 64 / Bits pieces, taken from the low bits upward. A new word is
    // drawn only when the current one runs out, so leftover pieces carry across draws and across
    // replicates.
    std::uint64_t next_piece() {
        if (pieces_left_ == 0) {
            word_ = generator_();
            pieces_left_ = 64 / Bits;
        }
        --pieces_left_;
        const std::uint64_t piece = word_ & (range - 1);
        word_ >>= Bits;
        return piece;
    }

    // Held by reference: the caller's generator must outlive the draw, and its advance is visible
    // to the caller afterwards.
    std::mt19937_64& generator_;
    std::uint64_t m_;
    std::uint64_t threshold_;
    std::uint64_t word_ = 0;
    unsigned pieces_left_ = 0;
};

// Draw is taken by value, so one draw object, with its partly used word, serves every replicate of
// the call. Each replicate draws x.size() indices with replacement and keeps each x paired with
// its y.
template <class Draw>
std::vector<BootstrapFit> resample(std::span<const double> x, std::span<const double> y,
                                   Draw draw) {
    std::vector<BootstrapFit> samples;
    for (std::size_t replicate = 0; replicate < bootstrap_replicates; ++replicate) {
        std::vector<double> drawn_x;
        std::vector<double> drawn_y;
        for (std::size_t k = 0; k < x.size(); ++k) {
            const std::size_t i = draw();
            drawn_x.push_back(x[i]);
            drawn_y.push_back(y[i]);
        }
        const LineFit fit = linear_regression(drawn_x, drawn_y);
        samples.push_back({fit.slope, fit.intercept});
    }
    return samples;
}

// Picks the piece width from the point count: up to 16 points use 8-bit pieces (8 per word), up to
// 256 use 16-bit pieces, and larger sets use 32-bit pieces. For example, m = 17 gets 16-bit pieces
// with threshold 65536 % 17 = 1.
std::vector<BootstrapFit> bootstrap_fits(std::span<const double> x, std::span<const double> y,
                                         std::mt19937_64& generator) {
    const std::size_t m = x.size();
    // Fewer than 3 points give no replicates at all.
    if (m < 3) return {};
    if (m <= 16) return resample(x, y, IndexDraw<8>(generator, m));
    if (m <= 256) return resample(x, y, IndexDraw<16>(generator, m));
    return resample(x, y, IndexDraw<32>(generator, m));
}

// The point estimate is exp((level - intercept) / slope), where the line reaches level. It starts
// with limits at ±20% of that and replaces them only when there are at least 100 samples and at
// least 20 usable replicate BMCs.
BmcEstimate bmc_with_ci(std::span<const BootstrapFit> samples, double level, double slope,
                        double intercept) {
    BmcEstimate estimate;
    estimate.bmc = std::exp((level - intercept) / slope);
    estimate.lower = 0.8 * estimate.bmc;
    estimate.upper = 1.2 * estimate.bmc;
    if (samples.size() < 100) return estimate;
    std::vector<double> bmcs;
    for (const auto& sample : samples) {
        const double bmc = std::exp((level - sample.intercept) / sample.slope);
        // Drops NaN, infinities (zero slope or overflow) and zeros (underflow).
        if (std::isfinite(bmc) && bmc > 0.0) bmcs.push_back(bmc);
    }
    const std::size_t h = bmcs.size();
    if (h < 20) return estimate;
    std::sort(bmcs.begin(), bmcs.end());
    const double count = static_cast<double>(h);
    // Limits are the sorted values at floor(0.025 h) and floor(0.975 h), clamped to h - 1. For
    // example, h = 20 gives indices 0 and 19, and h = 800 gives 20 and 780.
    estimate.lower = bmcs[std::min(h - 1, static_cast<std::size_t>(std::floor(0.025 * count)))];
    estimate.upper = bmcs[std::min(h - 1, static_cast<std::size_t>(std::floor(0.975 * count)))];
    return estimate;
}

}  // namespace reference

// Bit patterns, so that NaN equals NaN and 0.0 differs from -0.0.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// The name only labels failures through SCOPED_TRACE.
struct PointSet {
    const char* name;
    std::vector<double> x;
    std::vector<double> y;
};

// Sizes that take each width of index draw and both index buffers, repeated concentrations (so
// that replicates without a line are frequent), and irregular values whose sums round.
std::vector<PointSet> point_sets() {
    std::vector<PointSet> sets;
    sets.push_back({"worked example",
                    {0.0, 0.6931471805599453, 1.3862943611198906, 2.0794415416798357,
                     2.772588722239781},
                    {3.355146, 4.158379, 5.0, 5.841621, 6.644854}});
    sets.push_back({"three points, two at one concentration", {0.5, 0.5, 1.7}, {3.1, 4.4, 6.2}});
    // A fixed seed makes every run build the same sets.
    std::mt19937_64 values(2024);
    std::uniform_real_distribution<double> log_concentration(-3.0, 5.0);
    std::normal_distribution<double> probit(5.0, 1.3);
    // The sizes straddle the piece-width boundaries at 16/17 and 256/257.
    for (const std::size_t m : {4u, 12u, 16u, 17u, 64u, 65u, 256u, 257u, 600u}) {
        PointSet set{"random", {}, {}};
        for (std::size_t i = 0; i < m; ++i) {
            // Every third point repeats a concentration, as duplicate groups do.
            set.x.push_back(i % 3 == 2 ? set.x[i - 1] : log_concentration(values));
            set.y.push_back(probit(values));
        }
        sets.push_back(set);
    }
    return sets;
}

TEST(BootstrapEquivalence, EveryReplicateFitIsTheReferenceFitBitForBit) {
    for (const PointSet& set : point_sets()) {
        SCOPED_TRACE(::testing::Message() << set.name << ", m = " << set.x.size());
        // Equal seeds give both paths the same stream, so any difference comes from how the draws
        // are consumed.
        std::mt19937_64 fast_generator(77);
        std::mt19937_64 reference_generator(77);
        const auto fast = bootstrap_fits(set.x, set.y, fast_generator);
        const auto expected = reference::bootstrap_fits(set.x, set.y, reference_generator);
        // Sets under 3 points would give both sides zero replicates; every set here has at least
        // 3.
        ASSERT_EQ(fast.size(), expected.size());
        for (std::size_t r = 0; r < fast.size(); ++r) {
            ASSERT_EQ(bits(fast[r].slope), bits(expected[r].slope)) << "replicate " << r;
            ASSERT_EQ(bits(fast[r].intercept), bits(expected[r].intercept)) << "replicate " << r;
        }
        // Both drew the same number of words: the next analysis sees the same stream.
        EXPECT_EQ(fast_generator(), reference_generator());
    }
}

// The reference computes both the 10% and 20% limits from a single set of replicates drawn once.
// Matching it bit for bit therefore also requires the tested path to draw only once per analysis.
TEST(BootstrapEquivalence, BenchmarkLimitsAreTheReferenceLimitsForEveryModel) {
    for (const PointSet& set : point_sets()) {
        for (const RegressionModel model :
             {RegressionModel::probit, RegressionModel::logit, RegressionModel::weibull}) {
            const RegressionMethod& method = regression_method(model);
            SCOPED_TRACE(::testing::Message() << set.name << ", m = " << set.x.size() << ", "
                                              << method.name);
            // The full-data fit supplies the point estimates; the replicates supply only the
            // limits.
            const LineFit fit = linear_regression(set.x, set.y);
            for (const std::uint64_t seed : {1u, 2u, 3u}) {
                std::mt19937_64 fast_generator(seed);
                std::mt19937_64 reference_generator(seed);
                const BenchmarkDose fast =
                    calculate_benchmark_doses(set.x, set.y, method, fit, fast_generator);
                const auto samples = reference::bootstrap_fits(set.x, set.y, reference_generator);
                const auto at10 = reference::bmc_with_ci(samples, method.to_line_scale(0.10),
                                                         fit.slope, fit.intercept);
                const auto at20 = reference::bmc_with_ci(samples, method.to_line_scale(0.20),
                                                         fit.slope, fit.intercept);
                EXPECT_EQ(bits(fast.bmc10), bits(at10.bmc));
                EXPECT_EQ(bits(fast.bmcl10), bits(at10.lower));
                EXPECT_EQ(bits(fast.bmcu10), bits(at10.upper));
                EXPECT_EQ(bits(fast.bmc20), bits(at20.bmc));
                EXPECT_EQ(bits(fast.bmcl20), bits(at20.lower));
                EXPECT_EQ(bits(fast.bmcu20), bits(at20.upper));
            }
        }
    }
}

// The limits are order statistics of the replicates in the order they came; orders that put the
// extremes where the selection samples its pivot must still give the sorted answer.
TEST(BootstrapEquivalence, LimitsDoNotDependOnTheOrderOfTheReplicates) {
    // Each sample {1.0, level - v} has BMC exp(v). With 1000 all-usable samples, the limits are
    // the sorted values at indices 25 and 975.
    const double level = 2.0;
    std::vector<double> ascending(1000);
    for (std::size_t i = 0; i < ascending.size(); ++i)
        ascending[i] = -3.0 + 0.005 * static_cast<double>(i / 2);  // pairs of ties
    std::vector<double> descending(ascending.rbegin(), ascending.rend());
    // The smallest and the largest values on every 15th place, where a strided sample looks.
    std::vector<double> extremes_on_stride(ascending.size());
    std::deque<double> remaining(ascending.begin(), ascending.end());
    // Positions 0, 15, 30, … take the smallest and largest remaining values in turn; there are 67
    // such positions.
    for (std::size_t i = 0; i < extremes_on_stride.size(); i += 15) {
        const bool take_low = (i / 15) % 2 == 0;
        extremes_on_stride[i] = take_low ? remaining.front() : remaining.back();
        if (take_low) remaining.pop_front();
        else remaining.pop_back();
    }
    // The remaining positions get what is left, in ascending order.
    for (std::size_t i = 0; i < extremes_on_stride.size(); ++i) {
        if (i % 15 == 0) continue;
        extremes_on_stride[i] = remaining.front();
        remaining.pop_front();
    }
    std::vector<double> shuffled = ascending;
    // A fixed shuffle seed keeps this order the same from run to run.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937_64(3));

    for (const auto* order : {&ascending, &descending, &extremes_on_stride, &shuffled}) {
        std::vector<BootstrapFit> samples;
        for (const double v : *order) samples.push_back({1.0, level - v});
        const auto fast = calculate_bmc_with_ci(samples, level, 1.0, 0.0);
        const auto expected = reference::bmc_with_ci(samples, level, 1.0, 0.0);
        EXPECT_EQ(bits(fast.lower), bits(expected.lower));
        EXPECT_EQ(bits(fast.upper), bits(expected.upper));
    }
}

TEST(SeededBootstrap, RepeatsForOneSeedAndStreamAndDiffersOtherwise) {
    // The last list holds counts out of the group sizes in the second: mortalities 0, 0.2, 0.5,
    // 0.8 and 1.0.
    const ExperimentData data{{1, 2, 4, 8, 16}, {10, 10, 10, 10, 10}, {0, 2, 5, 8, 10}};
    const auto limits = [&](std::uint64_t seed, std::uint64_t stream) {
        BootstrapGenerator generator = seeded_bootstrap_generator(seed, stream);
        const auto result = calculate_lc50(data, generator);
        const BenchmarkDose& dose = result->additional_values.benchmark_doses;
        return std::vector<double>{dose.bmcl10, dose.bmcu10, dose.bmcl20, dose.bmcu20};
    };
    EXPECT_EQ(limits(42, 0), limits(42, 0));
    EXPECT_EQ(limits(42, 7), limits(42, 7));
    EXPECT_NE(limits(42, 0), limits(43, 0));
    EXPECT_NE(limits(42, 0), limits(42, 1));
    // Swapping seed and stream must change the result, so the two inputs are not combined
    // symmetrically.
    EXPECT_NE(limits(0, 1), limits(1, 0));
}

}  // namespace
}  // namespace vexamor::engine
