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

bool is_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number_of(std::string_view digits) {
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// YYYY-MM-DD naming a day that exists (29 February only in leap years).
bool is_calendar_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    const std::string_view year = text.substr(0, 4), month = text.substr(5, 2), day = text.substr(8, 2);
    if (!is_digits(year) || !is_digits(month) || !is_digits(day)) return false;
    const int y = number_of(year), m = number_of(month), d = number_of(day);
    constexpr std::array<int, 12> days_in_month{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days_in_month[m - 1] + (m == 2 && leap ? 1 : 0);
}

}  // namespace

std::string format_date(std::string_view iso_date, Language language) {
    if (language == Language::english || !is_calendar_date(iso_date)) return std::string(iso_date);
    std::string shown;
    shown.append(iso_date.substr(8, 2)).append(".").append(iso_date.substr(5, 2)).append(".");
    shown.append(iso_date.substr(0, 4)).append(".");
    return shown;
}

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
