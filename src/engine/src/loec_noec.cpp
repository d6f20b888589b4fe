// LOEC and NOEC, by a test against the control when there is one and by the fixed-threshold
// rule otherwise; and the values assembled around them (MATC, point of departure, PNECs).

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "derived.hpp"
#include "effect_tests.hpp"
#include "exact_proportions.hpp"
#include "extra_binomial.hpp"
#include "validation.hpp"

namespace vexamor::engine {
namespace {

constexpr double alpha = 0.05;

double proportion(GroupCount count) {
    return static_cast<double>(count.dead) / static_cast<double>(count.total);
}

bool mortality_never_falls(GroupCount control, const std::vector<ConcentrationLevel>& levels) {
    double previous = proportion(control);
    for (const ConcentrationLevel& level : levels) {
        const double current = proportion(level.count);
        if (current < previous) return false;
        previous = current;
    }
    return true;
}

// LOEC: the lowest concentration found to differ; NOEC: the one just below it, or the highest
// concentration when none differs.
LoecNoec decide(const std::vector<ConcentrationLevel>& levels, EffectTest test) {
    LoecNoec result;
    const auto& comparisons = test.comparisons;
    const auto first = std::find_if(comparisons.begin(), comparisons.end(),
                                     [](const GroupComparison& c) { return c.significant; });
    const auto index = static_cast<std::size_t>(first - comparisons.begin());
    if (first != comparisons.end()) result.loec = levels[index].concentration;
    if (index > 0) result.noec = levels[index - 1].concentration;
    result.test = std::move(test);
    return result;
}

// Step-down trend test: the control with every group up to a concentration, scores 0, 1, 2, ...;
// from the top down, a significant set marks its highest group, the first set that is not
// significant ends the descent and nothing below it is significant.
EffectTest step_down_trend(GroupCount control, const std::vector<ConcentrationLevel>& levels) {
    EffectTest test{"cochran_armitage_step_down", {}};
    test.comparisons.resize(levels.size());
    std::vector<GroupCount> set{control};
    for (const ConcentrationLevel& level : levels) set.push_back(level.count);
    bool descending = true;
    for (std::size_t j = levels.size(); j-- > 0;) {
        const TrendTest trend = cochran_armitage_trend(std::span(set).first(j + 2));
        const bool significant = descending && trend.p_value < alpha;
        descending = significant;
        test.comparisons[j] = {levels[j].concentration, trend.statistic, trend.p_value,
                               trend.p_value, significant};
    }
    return test;
}

// Each group against the control by Fisher's exact test, Holm-adjusted over the groups. The
// statistic is the group's dead count, the number the test conditions on.
EffectTest fisher_holm(GroupCount control, const std::vector<ConcentrationLevel>& levels) {
    EffectTest test{"fisher_holm", {}};
    std::vector<double> p_values;
    for (const ConcentrationLevel& level : levels) p_values.push_back(fisher_exact_greater(level.count, control));
    const auto adjusted = holm_adjusted(p_values);
    for (std::size_t i = 0; i < levels.size(); ++i)
        test.comparisons.push_back({levels[i].concentration,
                                    static_cast<double>(levels[i].count.dead), p_values[i],
                                    adjusted[i], adjusted[i] < alpha});
    return test;
}

// Counts divided by their concentration's design effect (Rao & Scott 1992): binomial tests on
// them allow for the variation between vessels.
ScaledCount rao_scott(GroupCount count, double concentration, const Overdispersion& vessels) {
    const double d = design_effect_at(vessels.design_effects, concentration);
    return {static_cast<double>(count.dead) / d, static_cast<double>(count.total) / d};
}

// The step-down trend test on the Rao–Scott-adjusted counts.
EffectTest rao_scott_step_down_trend(GroupCount control, const std::vector<ConcentrationLevel>& levels,
                                     const Overdispersion& vessels) {
    EffectTest test{"cochran_armitage_step_down_rao_scott", {}};
    test.comparisons.resize(levels.size());
    std::vector<ScaledCount> set{rao_scott(control, 0.0, vessels)};
    for (const ConcentrationLevel& level : levels)
        set.push_back(rao_scott(level.count, level.concentration, vessels));
    bool descending = true;
    for (std::size_t j = levels.size(); j-- > 0;) {
        const TrendTest trend =
            cochran_armitage_trend(std::span<const ScaledCount>(set).first(j + 2));
        const bool significant = descending && trend.p_value < alpha;
        descending = significant;
        test.comparisons[j] = {levels[j].concentration, trend.statistic, trend.p_value,
                               trend.p_value, significant};
    }
    return test;
}

// Each group against the control by a z test on the Rao–Scott-adjusted counts, Holm-adjusted;
// the statistic is z.
EffectTest rao_scott_z_holm(GroupCount control, const std::vector<ConcentrationLevel>& levels,
                            const Overdispersion& vessels) {
    EffectTest test{"rao_scott_z_holm", {}};
    const ScaledCount scaled_control = rao_scott(control, 0.0, vessels);
    std::vector<TrendTest> tests;
    std::vector<double> p_values;
    for (const ConcentrationLevel& level : levels) {
        tests.push_back(scaled_proportions_test(
            rao_scott(level.count, level.concentration, vessels), scaled_control));
        p_values.push_back(tests.back().p_value);
    }
    const auto adjusted = holm_adjusted(p_values);
    for (std::size_t i = 0; i < levels.size(); ++i)
        test.comparisons.push_back({levels[i].concentration, tests[i].statistic, p_values[i],
                                    adjusted[i], adjusted[i] < alpha});
    return test;
}

// Rule without a control: the lowest concentration is the reference, and a raw mortality more
// than 10 percentage points above it is an effect, decided in whole numbers.
LoecNoec threshold_rule(const ExperimentData& data) {
    const std::size_t count = data.concentrations.size();
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return data.concentrations[a] < data.concentrations[b];
    });
    auto counted = [&](std::size_t group) {
        return GroupCount{data.dead_organisms[group], data.total_organisms[group]};
    };

    LoecNoec result;
    if (count == 0) return result;
    const GroupCount reference = counted(order[0]);
    for (std::size_t j = 1; j < count; ++j) {
        if (difference_exceeds(counted(order[j]), reference, 1, 10)) {
            result.loec = data.concentrations[order[j]];
            if (j >= 2) result.noec = data.concentrations[order[j - 1]];
            return result;
        }
    }
    if (count >= 2) result.noec = data.concentrations[order[count - 1]];
    return result;
}

}  // namespace

LoecNoec calculate_loec_noec(const ExperimentData& data) {
    const bool usable_control =
        data.control && data.control->total > 0 && data.control->dead <= data.control->total;
    if (!usable_control) return threshold_rule(data);
    const GroupCount control{data.control->dead, data.control->total};
    const auto levels = pooled_by_concentration(data);
    // Exact tests assume binomial groups; vessels that vary more are tested on adjusted counts.
    if (data.overdispersion) {
        if (mortality_never_falls(control, levels))
            return decide(levels, rao_scott_step_down_trend(control, levels, *data.overdispersion));
        return decide(levels, rao_scott_z_holm(control, levels, *data.overdispersion));
    }
    if (mortality_never_falls(control, levels)) return decide(levels, step_down_trend(control, levels));
    return decide(levels, fisher_holm(control, levels));
}

AdditionalValues assemble_additional_values(double ec10, double ec90, const LoecNoec& effects,
                                            const BenchmarkDose& benchmark, double lc50) {
    const auto& [loec, noec, test] = effects;
    AdditionalValues values;
    values.noec_loec_test = test;
    values.ec10 = ec10;
    values.ec90 = ec90;
    values.loec = loec;
    values.noec = noec;
    values.benchmark_doses = benchmark;
    if (loec && noec && *noec > 0.0 && *loec > 0.0 && *loec > *noec)
        values.matc = std::sqrt(*loec * *noec);

    // Point of departure: NOEC, else the lower benchmark limit, else LOEC / 3, else the LC50.
    std::optional<double> candidate;
    if (noec && *noec > 0.0) {
        candidate = *noec;
    } else if (std::isfinite(benchmark.bmcl10) && benchmark.bmcl10 > 0.0) {
        candidate = benchmark.bmcl10;
    } else if (loec && *loec > 0.0) {
        candidate = *loec / 3.0;
    }
    const double pod = candidate && *candidate > 0.0 ? *candidate : lc50;
    values.risk_assessment = {pod, pod / 1000.0, pod / 1000.0, pod / 10.0};
    return values;
}

}  // namespace vexamor::engine
