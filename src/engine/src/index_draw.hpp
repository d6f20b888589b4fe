#pragma once
// Unbiased random indices for the bootstrap, cheaper than one generator call per index.

#include <cstddef>
#include <cstdint>
#include <random>

namespace vexamor::engine {

// Unbiased indices in [0, m) from Bits-wide pieces of the generator's 64-bit words, several
// draws per generator call (Lemire's multiply-and-reject, as std::uniform_int_distribution
// does on whole words). A piece is rejected with probability below m / 2^Bits, so narrow pieces
// serve only small m. The pieces of a word are used from its low end; a rejected piece is
// skipped and the next one tried, so the indices are a fixed function of the generator's words.
//
// Acceptance is counted rather than branched on, so drawing a replicate's indices in one go
// (fill) runs without unpredictable branches.
template <unsigned Bits>
class IndexDraw {
public:
    static constexpr std::uint64_t range = std::uint64_t{1} << Bits;

    IndexDraw(std::mt19937_64& generator, std::uint64_t m)
        : generator_(generator), m_(m), threshold_(range % m) {}

    std::size_t operator()() {
        std::size_t index = 0;
        fill(&index, 1);
        return index;
    }

    // The next `count` indices, in the order operator() would give them.
    template <class Index>
    void fill(Index* out, std::size_t count) {
        // Locals, not members: stores through `out` (bytes, for small m) may alias anything.
        std::uint64_t word = word_;
        unsigned pieces_left = pieces_left_;
        const std::uint64_t m = m_;
        const std::uint64_t threshold = threshold_;
        for (std::size_t k = 0; k < count;) {
            if (pieces_left == 0) {
                word = generator_();
                pieces_left = 64 / Bits;
            }
            const std::uint64_t product = (word & (range - 1)) * m;
            word >>= Bits;
            --pieces_left;
            out[k] = static_cast<Index>(product >> Bits);
            k += (product & (range - 1)) >= threshold ? 1 : 0;
        }
        word_ = word;
        pieces_left_ = pieces_left;
    }

private:
    std::mt19937_64& generator_;
    std::uint64_t m_;
    std::uint64_t threshold_;  // 2^Bits mod m: pieces whose low product part is below it are redrawn
    std::uint64_t word_ = 0;
    unsigned pieces_left_ = 0;
};

}  // namespace vexamor::engine
