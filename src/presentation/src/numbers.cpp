#include "vexamor/presentation/numbers.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace vexamor::presentation {

namespace {

// Croatian texts (the screen, the chart, the report) write 1,6346; English writes 1.6346. The log
// and the command-line JSON never come through here with Croatian: they keep the point.
constexpr bool writes_decimal_comma = true;

}  // namespace

std::string format_fixed(std::optional<double> value, int decimals, Language language) {
    if (!value || !std::isfinite(*value)) return std::string(text("value.not_available", language));
    const int digits = std::clamp(decimals, 0, 17);
    std::array<char, 400> buffer{};  // DBL_MAX in fixed notation with 17 decimals fits
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), *value,
                                       std::chars_format::fixed, digits);
    std::string shown(buffer.data(), written.ptr);
    // A tiny negative number reads 0.0000, not -0.0000.
    if (shown.front() == '-' && shown.find_first_not_of("0.", 1) == std::string::npos) shown.erase(0, 1);
    if (language == Language::croatian && writes_decimal_comma)
        std::replace(shown.begin(), shown.end(), '.', ',');
    return shown;
}

}  // namespace vexamor::presentation
