/*
 * Builds the parts the chart builders share: padded axis ranges with readable tick positions and
 * labels, a blue-to-yellow colour ramp, exact binomial limits, number formatting for ticks and
 * legends, and a guarded reading of numbers and counts from JSON records. A logarithmic axis tries
 * coarser to finer step sets through log_ticks until at least four ticks fall in range, then thins
 * them to ten at most. A linear axis picks a step of 1, 2 or 5 times a power of ten. estimate_of
 * reads a level from an "estimates" array when the record has one, else from the record's flat
 * fields.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include <boost/math/special_functions/beta.hpp>

#include "chart_parts.hpp"
#include "vexamor/presentation/numbers.hpp"

namespace vexamor::presentation::chart_parts {

namespace {

// Room left beyond the outermost values, as a share of the span, so no marker sits on the frame.
constexpr double axis_room = 0.06;

// The fewest decimals (up to 10) that show `value` exactly enough for a label.
int decimals_needed(double value, int minimum) {
    // The floor keeps the tolerance above zero, so a value of 0 returns `minimum` at once.
    const double size = std::max(std::abs(value), 1e-300);
    for (int d = minimum; d < 10; ++d) {
        const double scale = std::pow(10.0, d);
        // The tolerance is relative: 0.25 fails at 0 and 1 decimals and passes at 2.
        if (std::abs(std::round(value * scale) / scale - value) <= size * 1e-9) return d;
    }
    // A value such as 1/3 never matches and is capped here.
    return 10;
}

// Steps within a decade, coarsest first: the first that puts at least four ticks on the axis.
constexpr std::array<double, 1> decades{1};
constexpr std::array<double, 3> one_two_five{1, 2, 5};
constexpr std::array<double, 6> fine_steps{1, 1.5, 2, 3, 5, 7};
constexpr std::array<double, 12> finest_steps{1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6, 7, 8, 9};

std::vector<double> log_ticks(double low, double high, std::span<const double> steps) {
    std::vector<double> ticks;
    // floor and ceil take in every decade that touches [low, high]. For example, low 0.03 and high
    // 400 give decades -2 through 3, and the check below drops the ticks outside.
    const int first = static_cast<int>(std::floor(std::log10(low)));
    const int last = static_cast<int>(std::ceil(std::log10(high)));
    for (int decade = first; decade <= last; ++decade) {
        for (double step : steps) {
            // Divided below 1, so 0.05 is the double nearest 0.05, as a person would type it.
            const double tick = decade >= 0 ? step * std::pow(10.0, decade)
                                            : step / std::pow(10.0, -decade);
            // The 1e-12 slack keeps a tick that equals a bound in spite of rounding.
            if (tick >= low * (1 - 1e-12) && tick <= high * (1 + 1e-12)) ticks.push_back(tick);
        }
    }
    return ticks;
}

std::vector<double> thinned(const std::vector<double>& ticks, std::size_t most) {
    if (ticks.size() <= most) return ticks;
    // Ceiling division: 23 ticks with most 10 gives every 3, which keeps 8 ticks (indices 0, 3, …,
    // 21). The first tick is always kept, and the last may not be.
    const std::size_t every = (ticks.size() + most - 1) / most;
    std::vector<double> kept;
    for (std::size_t i = 0; i < ticks.size(); i += every) kept.push_back(ticks[i]);
    return kept;
}

}  // namespace

std::uint32_t sequential_colour(std::size_t i, std::size_t count) {
    // Stops of a perceptually even dark-blue to yellow ramp (viridis), interpolated.
    static constexpr std::array<std::uint32_t, 6> stops{0x440154, 0x3b528b, 0x21918c,
                                                         0x5ec962, 0xb5de2b, 0xe0c700};
    // t runs from 0 to 1, and a single series gets the first stop.
    const double t = count <= 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(count - 1);
    const double at = t * static_cast<double>(stops.size() - 1);
    // The clamp makes t = 1 use the last segment with f = 1, giving exactly the last stop instead
    // of reading past the array.
    const std::size_t k = std::min(static_cast<std::size_t>(at), stops.size() - 2);
    const double f = at - static_cast<double>(k);
    std::uint32_t mixed = 0;
    for (int shift : {16, 8, 0}) {
        const double a = (stops[k] >> shift) & 0xff;
        const double b = (stops[k + 1] >> shift) & 0xff;
        // Each channel is interpolated linearly and rounded. For example, i = 1 of 3 gives t =
        // 0.5, at = 2.5, k = 2 and f = 0.5, an even mix of 0x21918c and 0x5ec962.
        mixed |= static_cast<std::uint32_t>(std::lround(a + (b - a) * f)) << shift;
    }
    return mixed;
}

Interval clopper_pearson(std::uint64_t affected, std::uint64_t exposed) {
    // With nothing exposed, nothing is known: the whole range.
    if (exposed == 0) return {0, 1};
    const double x = static_cast<double>(affected);
    const double n = static_cast<double>(exposed);
    Interval interval;
    // The lower limit is the 2.5 % quantile of Beta(x, n−x+1) and the upper limit the 97.5 %
    // quantile of Beta(x+1, n−x). Each is fixed at 0 or 1 where that Beta would have a zero
    // parameter.
    interval.lower = affected == 0 ? 0.0 : boost::math::ibeta_inv(x, n - x + 1, 0.025);
    interval.upper = affected >= exposed ? 1.0 : boost::math::ibeta_inv(x + 1, n - x, 0.975);
    return interval;
}

Axis logarithmic_axis(double low, double high, std::string title, Language language) {
    double log_low = std::log10(low);
    double log_high = std::log10(high);
    // One concentration alone still gets an axis: half a decade either side.
    if (!(log_high - log_low > 1e-9)) {
        log_low -= 0.5;
        log_high += 0.5;
    }
    // The room is taken in log units, so both ends are widened by the same factor: a span of 2
    // decades gives 0.12 decade, about ×1.32, either side.
    const double room = (log_high - log_low) * axis_room;
    Axis axis{std::move(title), std::pow(10.0, log_low - room), std::pow(10.0, log_high + room),
              true, {}};
    std::vector<double> ticks = log_ticks(axis.from, axis.to, decades);
    if (ticks.size() < 4) ticks = log_ticks(axis.from, axis.to, one_two_five);
    if (ticks.size() < 4) ticks = log_ticks(axis.from, axis.to, fine_steps);
    if (ticks.size() < 4) ticks = log_ticks(axis.from, axis.to, finest_steps);
    for (double tick : thinned(ticks, 10)) axis.ticks.push_back({tick, tick_text(tick, language)});
    return axis;
}

Axis linear_axis(double low, double high, std::string title, Language language) {
    if (!(high - low > 1e-12)) {
        // A zero span at 0 becomes [-1, 1], and one at 5 becomes [2.5, 7.5].
        const double half = low == 0 ? 1.0 : std::abs(low) * 0.5;
        low -= half;
        high += half;
    }
    const double room = (high - low) * axis_room;
    Axis axis{std::move(title), low - room, high + room, false, {}};
    // A round step giving four to ten ticks: 1, 2 or 5 times a power of ten.
    const double rough = (high - low) / 6.0;
    // For example, 0 to 100: rough is 16.7 and power 10. Factor 1 gives 10 steps, more than 8, so
    // the step becomes 20, and ticks run 0, 20, …, 100 inside the padded [-6, 106].
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if ((high - low) / step <= 8.0) break;
    }
    // Ticks are built by repeated addition, and the small slack still admits a last tick that
    // rounding has nudged past axis.to.
    for (double tick = std::ceil(axis.from / step) * step; tick <= axis.to + step * 1e-9;
         tick += step) {
        // A sum that lands a hair off zero (say -1e-17) is snapped to 0, so its label is "0".
        const double shown = std::abs(tick) < step * 1e-9 ? 0.0 : tick;
        axis.ticks.push_back({shown, tick_text(shown, language)});
    }
    return axis;
}

Axis proportion_axis(std::string title, Language language) {
    Axis axis{std::move(title), 0.0, 1.0, false, {}};
    for (int percent = 0; percent <= 100; percent += 10)
        axis.ticks.push_back({percent / 100.0, format_fixed(percent, 0, language)});
    return axis;
}

std::string tick_text(double value, Language language) {
    return format_fixed(value, decimals_needed(value, 0), language);
}

std::string concentration_text(double value, Language language) {
    // Zero and non-finite values skip the logarithm below.
    if (!std::isfinite(value) || value == 0) return format_fixed(value, 3, language);
    // Three significant digits, never fewer than three decimals (the legends' long-standing form).
    const int significant = 2 - static_cast<int>(std::floor(std::log10(std::abs(value))));
    return format_fixed(value, std::clamp(significant, 3, 10), language);
}

std::string concentration_title(const Form& form, Language language) {
    if (form.concentration_unit.empty()) return std::string(text("chart.axis.concentration", language));
    return text("chart.axis.concentration_unit", {{"unit", form.concentration_unit}}, language);
}

std::optional<double> number(const Json& object, std::string_view key) {
    if (!object.is_object()) return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) return std::nullopt;
    // An integer JSON number is converted to double here as well.
    const double value = found->get<double>();
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::uint64_t> count_value(const Json& value) {
    // Stored unsigned and non-negative signed integers are accepted, and a floating value such as
    // 3.0 is not, since it is neither.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    return std::nullopt;
}

std::optional<std::uint64_t> count(const Json& object, std::string_view key) {
    if (!object.is_object()) return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end()) return std::nullopt;
    return count_value(*found);
}

Estimate estimate_of(const Json& record, int p) {
    // Only an object is searched for "estimates".
    const auto estimates = record.is_object() ? record.find("estimates") : record.end();
    if (record.is_object() && estimates != record.end() && estimates->is_array()) {
        for (const Json& entry : *estimates) {
            const auto level = count(entry, "p");
            // Entries whose p is missing, not a count or another level are skipped, and the first
            // match wins.
            if (!level || *level != static_cast<std::uint64_t>(p)) continue;
            return {number(entry, "value"), number(entry, "lower"), number(entry, "upper")};
        }
        // An estimates array without the level yields an empty estimate and does not fall back to
        // the flat fields.
        return {};
    }
    // A record from before the estimates: the LC50's limits are the record's own.
    if (p == 50) return {number(record, "lc50"), number(record, "lower"), number(record, "upper")};
    const auto extra = record.is_object() ? record.find("additional_values") : record.end();
    if (!record.is_object() || extra == record.end()) return {};
    // Every p other than 10 and 90 reads "bmc20". Levels from these flat fields carry no limits,
    // and a non-object additional_values yields nothing through number.
    return {number(*extra, p == 10 ? "ec10" : p == 90 ? "ec90" : "bmc20"), {}, {}};
}

std::string level_name(int p, const std::string& endpoint, Language language) {
    switch (p) {
    // Only the p = 50 name depends on the endpoint.
    case 50: return std::string(text(endpoint_text_id("chart.level.50", endpoint), language));
    case 10: return std::string(text("chart.level.10", language));
    case 90: return std::string(text("chart.level.90", language));
    default: return std::string(text("chart.level.20", language));
    }
}

}  // namespace vexamor::presentation::chart_parts
