#pragma once
// The values every analysis adds to its LC50: LOEC/NOEC, MATC, benchmark concentrations with
// bootstrap limits, point of departure and PNECs. Called only with validated data; never fail.

#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "models.hpp"
#include "regression.hpp"
#include "validation.hpp"
#include "vexamor/engine/analysis.hpp"
#include "vexamor/engine/records.hpp"

namespace vexamor::engine {

struct LoecNoec {
    std::optional<double> loec;
    std::optional<double> noec;
    std::optional<EffectTest> test;  // how they were decided, when a control was given
};

// With a control: each concentration tested against it (one-sided, alpha 0.05), by the step-down
// Cochran–Armitage trend test when mortality never falls with concentration, else by Fisher's
// exact test with Holm's adjustment; replicates at one concentration pooled; p-values as
// effect_tests.hpp guarantees. With vessels found overdispersed, the same choice on counts divided
// by their design effects, the pairwise test a z test in place of Fisher's. Without: the fixed-threshold rule on raw mortalities against the
// lowest concentration; exact.
LoecNoec calculate_loec_noec(const ExperimentData& data);

// MATC, point of departure and PNECs around the given values; exact to double rounding.
AdditionalValues assemble_additional_values(double ec10, double ec90, const LoecNoec& effects,
                                            const BenchmarkDose& benchmark, double lc50);

struct BootstrapFit {
    double slope = 0.0;
    double intercept = 0.0;
};

inline constexpr std::size_t bootstrap_replicates = 1000;

// The bootstrap's generator: xoshiro256** (Blackman & Vigna), 64-bit words of good statistical
// quality at a fraction of a Mersenne Twister's cost; the state is filled from the seed by
// SplitMix64, so its draws are a fixed function of the seed on every machine.
class BootstrapEngine {
public:
    using result_type = std::uint64_t;
    explicit BootstrapEngine(std::uint64_t seed);
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type{0}; }
    result_type operator()() {
        const std::uint64_t result = rotated(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotated(state_[3], 45);
        return result;
    }

private:
    static std::uint64_t rotated(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t state_[4];
};

// The generator one analysis's bootstrap draws from.
BootstrapEngine bootstrap_generator(std::uint64_t seed);

// Binomial(n, p) deaths by inverse transform from a table of cumulative probabilities in steps
// of 2^-32, built once per group (outcomes rarer than 2^-40 left out); a group whose table would
// be too large (huge n) draws from std::binomial_distribution instead. Draws are a fixed
// function of the generator's words. A guide of 256 starting points, one per top byte of the
// uniform, makes each draw a step or two.
class BinomialDraw {
public:
    BinomialDraw(std::uint64_t n, double p);
    std::uint64_t operator()(BootstrapEngine& generator) {
        std::uint64_t outcome = 0;
        fill(generator, &outcome, 1);
        return outcome;
    }

    // The next `count` draws, as many calls would give them; the generator's state and the
    // unused half word are kept in locals while drawing.
    void fill(BootstrapEngine& generator, std::uint64_t* out, std::size_t count) {
        if (!table_) {
            for (std::size_t k = 0; k < count; ++k) out[k] = drawn_without_table(generator);
            return;
        }
        if (thresholds_.size() == 1) {
            for (std::size_t k = 0; k < count; ++k) out[k] = lowest_;
            return;
        }
        const std::uint64_t* thresholds = thresholds_.data();
        const std::uint32_t* guide = guide_.data();
        std::uint64_t word = word_;
        bool half_left = half_left_;
        for (std::size_t k = 0; k < count; ++k) {
            if (!half_left) word = generator();
            const auto u = static_cast<std::uint32_t>(word);
            word >>= 32;
            half_left = !half_left;
            // The outcome is lowest + the number of cumulative thresholds at or below u; the
            // guide gives that count for the bottom of u's bucket, and few lie inside a bucket.
            std::size_t below = guide[u >> 24];
            while (thresholds[below] <= u) ++below;  // the sentinel above every u ends the walk
            out[k] = lowest_ + below;
        }
        word_ = word;
        half_left_ = half_left;
    }
    // The outcomes the table can give are lowest() … lowest() + width() - 1; width() is 0 when
    // there is no table.
    std::uint64_t lowest() const { return lowest_; }
    std::size_t width() const { return table_ ? thresholds_.size() : 0; }

private:
    std::uint64_t drawn_without_table(BootstrapEngine& generator) const;

    std::uint64_t lowest_ = 0;
    bool table_ = true;
    // 2^32 × P(X <= lowest + j) for j < width - 1, then 2^32, a sentinel no uniform reaches.
    std::vector<std::uint64_t> thresholds_;
    std::vector<std::uint32_t> guide_;       // thresholds at or below b × 2^24, b = 0 … 255
    std::uint64_t n_ = 0;                    // for the fallback
    double p_ = 0.0;
    std::uint64_t word_ = 0;  // the unused half of the generator's last word
    bool half_left_ = false;
};

// One exposure group as the bootstrap redraws it.
struct OrganismGroup {
    double x = 0.0;  // ln concentration
    std::uint64_t total = 0;
    std::uint64_t dead = 0;
};

// 1000 refits of the method's least-squares line, each on deaths redrawn from every group's own
// organisms (binomial with the group's observed proportion and its total) and, with a control,
// the control redrawn the same way and its mortality used for Abbott's correction of that
// replicate; each point transformed and the line fitted exactly as the full-data fit does (a
// replicate with one response everywhere gives a NaN slope).
std::vector<BootstrapFit> organism_bootstrap(std::span<const OrganismGroup> groups,
                                             std::optional<GroupCount> control,
                                             const RegressionMethod& method,
                                             BootstrapEngine& generator);

struct BmcEstimate {
    double bmc = 0.0;
    double lower = 0.0;  // NaN when fewer than 20 replicates give a usable value
    double upper = 0.0;
};

// BMC where the full fit reaches `level`; limits are the 2.5 % / 97.5 % order statistics of
// the finite positive replicate BMCs (identical to sorting them), or NaN with fewer than 20.
BmcEstimate calculate_bmc_with_ci(std::span<const BootstrapFit> samples, double level,
                                  double slope, double intercept);

// BMC10 and BMC20 of the fitted line with limits from one shared organism bootstrap of the
// data drawn from `generator`; limits the bootstrap cannot give are NaN, and the record says why.
BenchmarkDose calculate_benchmark_doses(const ExperimentData& data, const RegressionMethod& method,
                                        const LineFit& fit, BootstrapEngine& generator);

// The derived values of the Spearman–Kärber methods, which fit no curve: EC10, EC90 and the
// benchmark concentrations are not estimable (NaN); the rest as assemble_additional_values.
AdditionalValues calculate_additional_values_spearman_karber(const ExperimentData& data,
                                                             double lc50);

}  // namespace vexamor::engine
