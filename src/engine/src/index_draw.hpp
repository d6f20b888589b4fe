#pragma once
// Unbiased random indices for the bootstrap, cheaper than one generator call per index.

#include <cstddef>
#include <cstdint>
#include <random>

namespace vexamor::engine {

// Unbiased indices in [0, m) from Bits-wide pieces of the generator's 64-bit words, several
// draws per generator call (Lemire's multiply-and-reject, as std::uniform_int_distribution
// does on whole words). The generator dominates the bootstrap's cost; a piece is rejected with
// probability below m / 2^Bits, so narrow pieces serve only small m.
template <unsigned Bits>
class IndexDraw {
public:
    static constexpr std::uint64_t range = std::uint64_t{1} << Bits;

    IndexDraw(std::mt19937_64& generator, std::uint64_t m)
        : generator_(generator), m_(m), threshold_(range % m) {}

    std::size_t operator()() {
        for (;;) {
            const std::uint64_t product = next_piece() * m_;
            if ((product & (range - 1)) >= threshold_) return product >> Bits;
        }
    }

private:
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

    std::mt19937_64& generator_;
    std::uint64_t m_;
    std::uint64_t threshold_;  // 2^Bits mod m: pieces whose low product part is below it are redrawn
    std::uint64_t word_ = 0;
    unsigned pieces_left_ = 0;
};

}  // namespace vexamor::engine
