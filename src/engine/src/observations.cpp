// Replicate vessels observed over time: checks, the split into one pooled data set per time,
// and the replicates block each time's record carries.

#include "vexamor/engine/observations.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "extra_binomial.hpp"
#include "messages.hpp"
#include "vexamor/engine/json_text.hpp"

namespace vexamor::engine {
namespace {

// 2^53 = 9007199254740992: every whole number up to it is exact as a double, so pooled organism
// counts converted to double lose nothing.
constexpr std::uint64_t max_pooled_organisms = std::uint64_t{1} << 53;

// A number as a person writes it: whole numbers without a decimal point.
std::string number_text(double value) {
    // Whole numbers below 1e15 fit a long long and print without a decimal point, so 24.0 gives
    // "24". Fractions such as 0.5 and non-finite values go through JsonText's number writer
    // instead.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    std::string text;
    JsonText out{text};
    out.value(value);
    return text;
}

// Every per-group error starts with this prefix, which names the group by its concentration and
// vessel.
std::string group_name(const VesselObservation& group) {
    return "Koncentracija " + number_text(group.concentration) + ", posuda \"" + group.vessel +
           "\": ";
}

// Only the mortality endpoint gets the first word; every other endpoint gets the second.
std::string_view counted_word(Endpoint endpoint) {
    return endpoint == Endpoint::mortality ? "uginulih" : "imobiliziranih";
}

// Describes the drop from reading k - 1 to reading k. k must be at least 1 and the group index in
// range, as both callers ensure. The text already starts with group_name, so callers use fail
// rather than refuse.
std::string fall_text(const Observations& observations, std::size_t group, std::size_t k) {
    const VesselObservation& g = observations.groups[group];
    return group_name(g) + "broj " + std::string(counted_word(observations.endpoint)) +
           " pada s " + std::to_string(g.affected[k - 1]) + " (" +
           number_text(observations.times[k - 1]) + " h) na " + std::to_string(g.affected[k]) +
           " (" + number_text(observations.times[k]) + " h)";
}

// Times must be finite, the first at least 0 and each later one strictly greater; {0, 24, 24}
// fails at the third time. A NaN first time also fails, since NaN >= 0 is false.
Result<void> check_times(const std::vector<double>& times) {
    if (times.empty()) return fail(std::string(messages::observations_no_times));
    for (std::size_t k = 0; k < times.size(); ++k) {
        const bool ordered = k == 0 ? times[k] >= 0.0 : times[k] > times[k - 1];
        if (!ordered || !std::isfinite(times[k]))
            return fail(std::string(messages::observations_times_not_increasing));
    }
    return {};
}

Result<void> check_group(const Observations& observations, std::size_t index) {
    const VesselObservation& group = observations.groups[index];
    const auto refuse = [&](std::string reason) { return fail(group_name(group) + reason); };
    // Written as a negated >= so that a NaN concentration is refused along with a negative one.
    if (!(group.concentration >= 0.0) || !std::isfinite(group.concentration))
        return refuse(std::string(messages::vessel_concentration_negative));
    if (group.exposed == 0) return refuse(std::string(messages::vessel_exposed_zero));
    if (group.affected.size() != observations.times.size())
        return refuse("broj očitanja (" + std::to_string(group.affected.size()) +
                      ") razlikuje se od broja vremena očitanja (" +
                      std::to_string(observations.times.size()) + ").");
    for (std::size_t k = 0; k < group.affected.size(); ++k) {
        if (group.affected[k] > group.exposed)
            return refuse("broj " + std::string(counted_word(observations.endpoint)) + " u " +
                          number_text(observations.times[k]) + " h (" +
                          std::to_string(group.affected[k]) + ") veći je od broja izloženih (" +
                          std::to_string(group.exposed) + ").");
        // Mortality counts are cumulative and may not fall. For other endpoints a fall is allowed
        // here and becomes a warning in split_by_time.
        if (k > 0 && group.affected[k] < group.affected[k - 1] &&
            observations.endpoint == Endpoint::mortality)
            return fail(fall_text(observations, index, k) +
                        "; uginuli organizmi ne mogu oživjeti, a brojevi su kumulativni.");
    }
    // Each group is compared only with earlier ones, so of two groups with the same concentration
    // and vessel, the later one is reported.
    for (std::size_t other = 0; other < index; ++other) {
        const VesselObservation& earlier = observations.groups[other];
        if (earlier.concentration == group.concentration && earlier.vessel == group.vessel)
            return refuse(std::string(messages::vessel_repeated));
    }
    return {};
}

// The counts pooled by concentration at time k: treated groups ascending, the control apart.
ExperimentData pooled_at(const std::vector<VesselCount>& vessels, double control_limit) {
    // Vessels at concentration 0 are summed into one control group, and the others per
    // concentration into three parallel ascending vectors. For example, vessels at 10, 5 and 10
    // give concentrations [5, 10], with both 10 vessels added at index 1. Only exactly equal
    // concentrations merge.
    ExperimentData data;
    data.control_limit = control_limit;
    for (const VesselCount& vessel : vessels) {
        if (vessel.concentration == 0.0) {
            if (!data.control) data.control = ControlGroup{};
            data.control->total += vessel.exposed;
            data.control->dead += vessel.affected;
            continue;
        }
        // lower_bound gives either the matching entry or the position where inserting keeps the
        // vector ascending.
        const auto at = std::lower_bound(data.concentrations.begin(), data.concentrations.end(),
                                         vessel.concentration);
        const auto i = static_cast<std::size_t>(at - data.concentrations.begin());
        if (at == data.concentrations.end() || *at != vessel.concentration) {
            data.concentrations.insert(at, vessel.concentration);
            // Inserting a zero at the same index in both count vectors keeps them aligned with
            // concentrations before the counts are added.
            data.total_organisms.insert(data.total_organisms.begin() + static_cast<long>(i), 0);
            data.dead_organisms.insert(data.dead_organisms.begin() + static_cast<long>(i), 0);
        }
        data.total_organisms[i] += vessel.exposed;
        data.dead_organisms[i] += vessel.affected;
    }
    return data;
}

}  // namespace

std::string_view endpoint_name(Endpoint endpoint) {
    return endpoint == Endpoint::mortality ? "mortality" : "immobilisation";
}

// All input is checked before anything is built, so a failure returns no partial result. After
// that, each reading time gets its own vessel counts, pooled data, Tarone test and design effects.
Result<ObservedTest> split_by_time(const Observations& observations, double control_limit) {
    if (auto times = check_times(observations.times); !times) return times.failure();
    if (observations.groups.empty()) return fail(std::string(messages::observations_no_groups));
    for (std::size_t i = 0; i < observations.groups.size(); ++i)
        if (auto group = check_group(observations, i); !group) return group.failure();
    // Pooled counts must stay exact, in whole numbers and as doubles.
    std::uint64_t organisms = 0;
    for (const VesselObservation& group : observations.groups) {
        // The grand total bounds every pooled total and, since affected never exceeds exposed,
        // every pooled dead count as well. The builtin catches wraparound and the second test
        // catches the 2^53 limit.
        if (__builtin_add_overflow(organisms, group.exposed, &organisms) ||
            organisms > max_pooled_organisms)
            return fail(std::string(messages::observations_too_many_organisms));
    }
    // Concentrations are already known to be at least 0, so this refuses input where every group
    // is a control.
    if (std::none_of(observations.groups.begin(), observations.groups.end(),
                     [](const VesselObservation& g) { return g.concentration > 0.0; }))
        return fail(std::string(messages::observations_only_control));

    ObservedTest test;
    test.endpoint = observations.endpoint;
    for (std::size_t k = 0; k < observations.times.size(); ++k) {
        std::vector<VesselCount> vessels;
        vessels.reserve(observations.groups.size());
        for (const VesselObservation& group : observations.groups)
            vessels.push_back({group.concentration, group.exposed, group.affected[k]});

        TimePoint point;
        point.time = observations.times[k];
        point.data = pooled_at(vessels, control_limit);
        point.replicates.vessels = vessels.size();
        point.replicates.tarone = tarone_test(vessels);
        // Because the comparison is strict, a p-value equal to the threshold, or a NaN one, is not
        // flagged.
        point.replicates.overdispersed = point.replicates.tarone.p_value < overdispersion_alpha;
        point.replicates.design_effects = design_effects(vessels);
        // Per-vessel counts and design effects are attached to the pooled data only when
        // overdispersion is flagged.
        if (point.replicates.overdispersed)
            point.data.overdispersion = Overdispersion{vessels, point.replicates.design_effects};
        // Only falls for non-mortality endpoints reach here, since check_group refuses falling
        // mortality.
        if (k > 0) {
            for (std::size_t i = 0; i < observations.groups.size(); ++i) {
                const auto& affected = observations.groups[i].affected;
                if (affected[k] < affected[k - 1])
                    point.warnings.push_back(fall_text(observations, i, k) + ".");
            }
        }
        test.times.push_back(std::move(point));
    }
    return test;
}

// Members appear in call order, and each design-effect entry is opened with element() before its
// object.
std::string json_text(const ReplicateSummary& value) {
    std::string text;
    JsonText out{text};
    out.object([&] {
        out.member("vessels", value.vessels);
        out.key("tarone");
        out.object([&] {
            out.member("z", value.tarone.z);
            out.member("p_value", value.tarone.p_value);
        });
        out.member("overdispersed", value.overdispersed);
        out.key("design_effects");
        out.array([&] {
            for (const DesignEffect& effect : value.design_effects) {
                out.element();
                out.object([&] {
                    out.member("concentration", effect.concentration);
                    out.member("d", effect.d);
                });
            }
        });
    });
    return text;
}

}  // namespace vexamor::engine
