#pragma once
// What the chart builders share: the axes with their ticks, the binomial limits, the colours,
// the numbers as the legends print them and the reading of a record's members.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "vexamor/presentation/chart.hpp"

namespace vexamor::presentation::chart_parts {

using Json = nlohmann::ordered_json;

namespace colour {
inline constexpr std::uint32_t observed = 0xdc3545;
inline constexpr std::uint32_t curve = 0x007bff;
inline constexpr std::uint32_t control = 0x6c757d;
inline constexpr std::uint32_t level50 = 0x1e8e3e;
inline constexpr std::uint32_t level10 = 0xd39e00;
inline constexpr std::uint32_t level90 = 0xe8590c;
}  // namespace colour

// The i-th of `count` colours running from dark blue through green to yellow, so a series'
// colour orders the concentrations as the legend does.
std::uint32_t sequential_colour(std::size_t i, std::size_t count);

struct Interval {
    double lower = 0;
    double upper = 1;
};

// The exact (Clopper–Pearson) 95 % interval of a binomial proportion affected / exposed.
Interval clopper_pearson(std::uint64_t affected, std::uint64_t exposed);

// A logarithmic axis over [low, high] (both > 0) with a little room either side and ticks at
// decades, or 1-2-5, or finer steps of each decade, whichever reads best for the span.
Axis logarithmic_axis(double low, double high, std::string title, Language language);
// A linear axis over [low, high] with ticks at round steps.
Axis linear_axis(double low, double high, std::string title, Language language);
// 0 to 1, labelled in percent every 10 %.
Axis proportion_axis(std::string title, Language language);

// A number with as many decimals as it needs, at least `minimum` and at most 10 (ticks: "0.1",
// "2", "25"; legends: three significant digits and no fewer than three decimals).
std::string tick_text(double value, Language language);
std::string concentration_text(double value, Language language);

// The concentration axis' title: "Koncentracija (<unit>)", or without the brackets when the form
// gives no unit.
std::string concentration_title(const Form& form, Language language);

// A finite number under `key`, else nothing.
std::optional<double> number(const Json& object, std::string_view key);
// A count: a non-negative integer, else nothing.
std::optional<std::uint64_t> count_value(const Json& value);
// A count under `key`, else nothing.
std::optional<std::uint64_t> count(const Json& object, std::string_view key);

// The LC50 (p = 50) or another level of a record: from `estimates` where the record has them,
// else from the record's own lc50/lower/upper and additional_values.
struct Estimate {
    std::optional<double> value;
    std::optional<double> lower;
    std::optional<double> upper;
};
Estimate estimate_of(const Json& record, int p);

// The level's name as printed: "LC₅₀/EC₅₀", "EC₁₀", "EC₉₀".
std::string level_name(int p, const std::string& endpoint, Language language);

}  // namespace vexamor::presentation::chart_parts
