/*
 * Strips a leading "--seed" option and its value from the command line, parsing the value as an
 * unsigned 64-bit decimal with no sign or trailing characters.
 */
#include "seed_option.hpp"

#include <charconv>
#include <string_view>

#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/presentation/language.hpp"

namespace vexamor::cli {

SeedOption take_seed_option(int& argc, char**& argv) {
    if (argc < 2 || std::string_view(argv[1]) != "--seed") return {};
    const std::string_view text = argc > 2 ? argv[2] : "";
    std::uint64_t seed = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || status != std::errc() || end != text.data() + text.size()) {
        return {std::nullopt,
                presentation::text("cli.seed_invalid", {{"value", std::string(text)}},
                                   presentation::language_of_environment())};
    }
    // The program name moves to argv[2] and argv advances by two, so "prog --seed 7 call x"
    // becomes "prog call x" with argc lowered by 2.
    argv[2] = argv[0];
    argv += 2;
    argc -= 2;
    return {seed, std::nullopt};
}

}  // namespace vexamor::cli
