#pragma once
// `vexamor-cli --seed N …`: the option that makes the least-squares bootstrap repeat exactly.

#include <cstdint>
#include <optional>
#include <string>

namespace vexamor::cli {

struct SeedOption {
    std::optional<std::uint64_t> seed;  // absent: no --seed given
    std::optional<std::string> error;   // a Croatian message when --seed is malformed
};

// Takes a leading "--seed N" (N a decimal whole number 0 … 2^64 − 1) off the command line:
// argv[0] stays the program, argv[1] becomes the subcommand. Without it nothing changes.
SeedOption take_seed_option(int& argc, char**& argv);

}  // namespace vexamor::cli
