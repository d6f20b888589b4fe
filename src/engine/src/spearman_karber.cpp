// The Spearman–Kärber estimators (Hamilton, Russo & Thurston 1977): the mean of the tolerance
// distribution on ln concentration, the proportions first pooled by concentration, smoothed by
// pooling adjacent violators and corrected for the control; the response curve is linear between
// the tested concentrations. The plain estimator uses the whole curve and needs it to run from
// 0 % to 100 %; the trimmed one drops a proportion from each end.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "control.hpp"
#include "derived.hpp"
#include "messages.hpp"
#include "result_notes.hpp"
#include "validation.hpp"
#include "vexamor/engine/analysis.hpp"

namespace vexamor::engine {
namespace {

constexpr std::size_t min_concentrations = 3;
constexpr double z_975 = 1.959963984540054;
// Proportions this close are equal, rounding apart: a requested trim this close below the
// smallest workable one, or a top group this close below 1 - trim.
constexpr double trim_rounding = 1e-12;

struct Point {
    double x;          // ln concentration
    double total;
    double mortality;  // smoothed, then corrected for the control
};

// Pool adjacent violators, weighted by the totals: the closest non-decreasing curve.
std::vector<Point> smoothed(const std::vector<ConcentrationLevel>& levels) {
    struct Block {
        double weight;
        double dead;
        std::size_t size;
    };
    std::vector<Block> blocks;
    for (const auto& level : levels) {
        blocks.push_back({static_cast<double>(level.count.total),
                          static_cast<double>(level.count.dead), 1});
        while (blocks.size() > 1) {
            const Block& upper = blocks.back();
            const Block& lower = blocks[blocks.size() - 2];
            if (lower.dead / lower.weight <= upper.dead / upper.weight) break;
            const Block merged{lower.weight + upper.weight, lower.dead + upper.dead,
                               lower.size + upper.size};
            blocks.pop_back();
            blocks.back() = merged;
        }
    }
    std::vector<Point> points;
    points.reserve(levels.size());
    for (const Block& block : blocks)
        for (std::size_t i = 0; i < block.size; ++i) {
            const auto& level = levels[points.size()];
            points.push_back({std::log(level.concentration),
                              static_cast<double>(level.count.total), block.dead / block.weight});
        }
    return points;
}

// The point as separator whatever the process's locale (the desktop shell sets the user's).
std::string percent(double proportion) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, proportion * 100.0,
                                       std::chars_format::fixed, 2);
    return std::string(text, written.ptr);
}

// A number with a fixed count of decimals and the point as separator, whatever the locale.
std::string fixed(double value, int decimals) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(decimals);
    out << value;
    return out.str();
}

// The test as both estimators read it: the groups pooled by concentration (lowest first), their
// smoothed and corrected curve, and the control.
struct SmoothedTest {
    std::vector<ConcentrationLevel> levels;
    std::vector<Point> points;
    std::optional<ControlSummary> control;
};

Result<SmoothedTest> smoothed_test(const ExperimentData& data) {
    if (auto valid = validate_groups(data); !valid) return valid.failure();
    auto control = summarise_control(data);
    if (!control) return control.failure();
    SmoothedTest test{pooled_by_concentration(data), {}, *control};
    test.points = smoothed(test.levels);
    const double natural_mortality = test.control ? test.control->mortality : 0.0;
    if (natural_mortality > 0.0)
        for (auto& point : test.points)
            point.mortality = abbott_corrected(point.mortality, natural_mortality);
    return test;
}

struct Estimate {
    double log_lc50;
    double variance;
};

// The trimmed mean and its delta-method variance, each group's proportion binomial with its
// own total and the trim held fixed. Requires p.front() <= trim and p.back() >= 1 - trim (up
// to rounding), trim < 0.5.
Estimate trimmed_mean(const std::vector<Point>& points, double trim) {
    const std::size_t k = points.size();
    const double top = 1.0 - trim;
    const double scale = 1.0 - 2.0 * trim;
    auto p = [&](std::size_t i) { return points[i].mortality; };
    auto x = [&](std::size_t i) { return points[i].x; };

    std::size_t low = 0;  // the last group at or below the trim
    while (low + 1 < k && p(low + 1) <= trim) ++low;
    std::size_t high = low + 1;  // the first group at or above 1 - trim
    while (high + 1 < k && p(high) < top - trim_rounding) ++high;

    // Where the curve crosses trim and 1 - trim, and how those places move with the proportions.
    const double low_rise = p(low + 1) - p(low);
    const double low_step = x(low + 1) - x(low);
    const double x_low = x(low) + (trim - p(low)) / low_rise * low_step;
    const double high_rise = p(high) - p(high - 1);
    const double high_step = x(high) - x(high - 1);
    const double x_high =
        x(high - 1) + std::min(1.0, (top - p(high - 1)) / high_rise) * high_step;

    // The trimmed curve as points (z, q), q rising from 0 to 1.
    std::vector<double> z{x_low};
    std::vector<double> q{0.0};
    for (std::size_t i = low + 1; i < high; ++i) {
        z.push_back(x(i));
        q.push_back((p(i) - trim) / scale);
    }
    z.push_back(x_high);
    q.push_back(1.0);
    const std::size_t m = z.size();

    double mean = 0.0;
    for (std::size_t j = 0; j + 1 < m; ++j) mean += (q[j + 1] - q[j]) * (z[j] + z[j + 1]) / 2.0;

    std::vector<double> gradient(k, 0.0);
    for (std::size_t j = 1; j + 1 < m; ++j)
        gradient[low + j] += (z[j - 1] - z[j + 1]) / 2.0 / scale;
    const double at_low = (q[1] - q[0]) / 2.0;           // d mean / d x_low
    const double at_high = (q[m - 1] - q[m - 2]) / 2.0;  // d mean / d x_high
    gradient[low] += at_low * -low_step * (p(low + 1) - trim) / (low_rise * low_rise);
    gradient[low + 1] += at_low * -low_step * (trim - p(low)) / (low_rise * low_rise);
    gradient[high - 1] += at_high * -high_step * (p(high) - top) / (high_rise * high_rise);
    gradient[high] += at_high * -high_step * (top - p(high - 1)) / (high_rise * high_rise);

    double variance = 0.0;
    for (std::size_t i = 0; i < k; ++i)
        variance += gradient[i] * gradient[i] * p(i) * (1.0 - p(i)) / points[i].total;
    return {mean, variance};
}

// The estimates and warnings of both records: an LC50 with its interval, no other level.
template <class Record>
void add_estimates_and_warnings(Record& result, const ExperimentData& data) {
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    const auto no_curve = [](std::uint64_t p) {
        return effect_estimate(p, none, none, none, false, messages::estimate_no_curve, {});
    };
    result.estimates = {
        effect_estimate(50, result.lc50, result.lower, result.upper,
                        tested_range(data).outside(result.lc50), messages::estimate_not_finite,
                        messages::estimate_zero_variance),
        no_curve(10), no_curve(90), no_curve(20)};
    result.warnings = common_warnings(data, result.control, result.estimates);
    const bool interval = std::isfinite(result.lower) && std::isfinite(result.upper);
    if (std::isfinite(result.lc50) && !interval) {
        result.warnings.push_back(make_warning_because(WarningCode::limits_not_estimable,
                                                       messages::estimate_zero_variance));
    }
}

// The fields both records share, from the estimate on ln concentration.
template <class Record>
Record record_of(const ExperimentData& data, const SmoothedTest& test, const Estimate& estimate) {
    Record result;
    result.lc50 = std::exp(estimate.log_lc50);
    // With no partial response inside the range used the variance is zero: an interval of no
    // width would claim a precision the data do not have.
    result.lower = std::numeric_limits<double>::quiet_NaN();
    result.upper = std::numeric_limits<double>::quiet_NaN();
    if (estimate.variance > 0.0) {
        const double half_width = z_975 * std::sqrt(estimate.variance);
        result.lower = std::exp(estimate.log_lc50 - half_width);
        result.upper = std::exp(estimate.log_lc50 + half_width);
    }
    result.n = data.concentrations.size();
    result.additional_values = calculate_additional_values_spearman_karber(data, result.lc50);
    result.control = test.control;
    for (const auto& level : test.levels)
        result.mortality_data.push_back(
            {level.concentration, raw_mortality(level.count.dead, level.count.total)});
    add_estimates_and_warnings(result, data);
    return result;
}

// What the untrimmed estimator misses at either end of the curve, for its refusal.
std::string missing_ends(const std::vector<Point>& points) {
    std::string missing;
    if (points.front().mortality > 0.0)
        missing += std::string(messages::missing_low_opening) + percent(points.front().mortality) +
                   std::string(messages::missing_low_closing);
    if (points.back().mortality < 1.0) {
        if (!missing.empty()) missing += messages::missing_ends_joined;
        missing += std::string(messages::missing_high_opening) +
                   percent(points.back().mortality) + std::string(messages::missing_high_closing);
    }
    return missing;
}

}  // namespace

AdditionalValues calculate_additional_values_spearman_karber(const ExperimentData& data,
                                                             double lc50) {
    // No dose–response curve, so nothing in the data supports an EC10, an EC90 or a benchmark
    // concentration: they are not estimable, and the point of departure uses its fallbacks.
    constexpr double not_estimable = std::numeric_limits<double>::quiet_NaN();
    BenchmarkDose benchmark{not_estimable, not_estimable, not_estimable,
                            not_estimable, not_estimable, not_estimable};
    benchmark.limits_reason = std::string(messages::limits_no_curve);
    return assemble_additional_values(not_estimable, not_estimable, calculate_loec_noec(data),
                                      benchmark, lc50);
}

Result<SpearmanKarberResult> calculate_spearman_karber(const ExperimentData& data,
                                                       std::ostream& diagnostics) {
    if (data.concentrations.size() < min_concentrations)
        return fail(std::string(messages::too_few_concentrations));
    auto test = smoothed_test(data);
    if (!test) return test.failure();
    const auto& points = test->points;
    // The whole tolerance distribution must lie inside the tested range; a curve that does not
    // reach 0 % and 100 % leaves part of it unobserved, and only a trim can do without that part.
    if (points.front().mortality > 0.0 || points.back().mortality < 1.0)
        return fail(std::string(messages::untrimmed_needs_full_range) + missing_ends(points) +
                    std::string(messages::use_trimmed_method));

    const Estimate estimate = trimmed_mean(points, 0.0);
    auto result = record_of<SpearmanKarberResult>(data, *test, estimate);
    diagnostics << "S-K Debug: log_LC50=" + fixed(estimate.log_lc50, 4) +
                       ", LC50=" + fixed(result.lc50, 4) + '\n';
    return result;
}

Result<TrimmedSpearmanKarberResult> calculate_trimmed_spearman_karber(const ExperimentData& data,
                                                                      std::optional<double> trim) {
    auto test = smoothed_test(data);
    if (!test) return test.failure();
    if (trim && !(*trim >= 0.0 && *trim < 0.5)) return fail(std::string(messages::trim_out_of_range));
    const auto& points = test->points;

    const double needed = std::max(points.front().mortality, 1.0 - points.back().mortality);
    if (!(needed < 0.5)) return fail(std::string(messages::no_trim_works));
    if (trim && *trim < needed - trim_rounding)
        return fail(std::string(messages::trim_too_small) + percent(needed) + " %.");
    const double used = trim ? std::max(*trim, needed) : needed;

    auto result = record_of<TrimmedSpearmanKarberResult>(data, *test, trimmed_mean(points, used));
    result.trim = used;
    return result;
}

}  // namespace vexamor::engine
