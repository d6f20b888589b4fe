#include "vexamor/pdf_generator/number_format.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace vexamor::pdf {

std::string to_decimals(double value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // to_chars prints the exact binary value rounded to nearest, ties to even, locale-free.
    std::array<char, 400> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    if (error != std::errc{}) return "NaN";
    return std::string(buffer.data(), end);
}

std::string pdf_number(float value) {
    if (!std::isfinite(value)) return "0";  // PDF has no syntax for them; positions never get here
    std::array<char, 64> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (error != std::errc{}) return "0";
    std::string text(buffer.data(), end);
    return text == "-0" ? "0" : text;
}

}  // namespace vexamor::pdf
