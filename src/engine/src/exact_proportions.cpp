/*
 * Decides proportion comparisons exactly by cross-multiplying into arbitrary-precision integers,
 * so no binary rounding decides them. A double threshold is first turned into the fraction of its
 * shortest decimal text.
 */
#include "exact_proportions.hpp"

#include <charconv>
#include <cstdlib>
#include <string>

#include <boost/multiprecision/cpp_int.hpp>

namespace vexamor::engine {
namespace {

using Whole = boost::multiprecision::cpp_int;

// A finite non-negative double as the fraction numerator / 10^exponent of its shortest decimal.
struct Decimal {
    Whole numerator;
    Whole denominator;
};

Decimal shortest_decimal(double value) {
    char text[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same double.
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    const std::string digits_and_exponent(text, written.ptr);
    // d.ddddde±x
    const auto e = digits_and_exponent.find('e');
    std::string digits;
    for (const char c : digits_and_exponent.substr(0, e))
        if (c >= '0' && c <= '9') digits += c;
    // The power of ten of the last digit. For example, 0.25 is written "2.5e-01": digits "25",
    // exponent -1 - 2 + 1 = -2, giving 25/100.
    const long exponent = std::strtol(digits_and_exponent.c_str() + e + 1, nullptr, 10) -
                          static_cast<long>(digits.size()) + 1;
    Decimal decimal{Whole(digits), Whole(1)};
    // A non-negative exponent scales the numerator, so "1.5e+03" gives 1500/1. A negative one
    // scales the denominator.
    Whole& scaled = exponent >= 0 ? decimal.numerator : decimal.denominator;
    for (long i = 0; i < (exponent >= 0 ? exponent : -exponent); ++i) scaled *= 10;
    return decimal;
}

}  // namespace

bool difference_exceeds(GroupCount group, GroupCount reference, std::uint64_t numerator,
                        std::uint64_t denominator) {
    // Both sides are multiplied by denominator × group.total × reference.total. All three are
    // positive, so the direction of the inequality holds.
    const Whole lhs = Whole(denominator) *
                      (Whole(group.dead) * reference.total - Whole(reference.dead) * group.total);
    const Whole rhs = Whole(numerator) * group.total * reference.total;
    return lhs > rhs;
}

bool proportion_at_most(GroupCount count, double limit) {
    // A proportion is never negative, so no count passes a negative limit.
    if (limit < 0.0) return false;
    const Decimal decimal = shortest_decimal(limit);
    return Whole(count.dead) * decimal.denominator <= decimal.numerator * count.total;
}

bool at_least_half(GroupCount count) {
    return Whole(count.dead) * 2 >= Whole(count.total);
}

}  // namespace vexamor::engine
