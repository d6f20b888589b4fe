// Bootstrap seeds that follow from the request, so that the same data give the same limits.

#include <bit>
#include <cstdint>
#include <string_view>

#include "vexamor/engine/analysis.hpp"

namespace vexamor::engine {
namespace {

constexpr std::uint64_t below_2_53 = (std::uint64_t{1} << 53) - 1;

// SplitMix64's finaliser: every input bit moves every output bit.
std::uint64_t mixed(std::uint64_t value) {
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

// FNV-1a over the bytes of whole numbers (least significant first) and of text: the same on
// every machine.
class StableHash {
public:
    void add(std::uint64_t value) {
        for (int byte = 0; byte < 8; ++byte) add_byte(static_cast<unsigned char>(value >> (8 * byte)));
    }
    void add(double value) {
        // -0 and 0 are one number as read.
        add(value == 0.0 ? std::uint64_t{0} : std::bit_cast<std::uint64_t>(value));
    }
    void add(std::string_view text) {
        add(static_cast<std::uint64_t>(text.size()));
        for (const char c : text) add_byte(static_cast<unsigned char>(c));
    }
    std::uint64_t value() const { return hash_; }

private:
    void add_byte(unsigned char byte) {
        hash_ ^= byte;
        hash_ *= 0x100000001b3ULL;
    }
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace

std::uint64_t request_seed(std::string_view command, const ExperimentData& data) {
    StableHash hash;
    hash.add(command);
    hash.add(static_cast<std::uint64_t>(data.concentrations.size()));
    for (const double concentration : data.concentrations) hash.add(concentration);
    hash.add(static_cast<std::uint64_t>(data.total_organisms.size()));
    for (const std::uint64_t total : data.total_organisms) hash.add(total);
    hash.add(static_cast<std::uint64_t>(data.dead_organisms.size()));
    for (const std::uint64_t dead : data.dead_organisms) hash.add(dead);
    hash.add(std::uint64_t{data.control ? 1u : 0u});
    if (data.control) {
        hash.add(data.control->total);
        hash.add(data.control->dead);
    }
    hash.add(data.control_limit);
    return mixed(hash.value()) & below_2_53;
}

std::uint64_t derived_seed(std::uint64_t seed, std::uint64_t stream) {
    return mixed(seed ^ mixed(stream)) & below_2_53;
}

}  // namespace vexamor::engine
