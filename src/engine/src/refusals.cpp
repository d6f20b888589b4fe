#include "vexamor/engine/refusals.hpp"

#include "messages.hpp"

namespace vexamor::engine {

namespace {

constexpr RefusalText table[] = {
    {"engine.too_few_concentrations", messages::too_few_concentrations, "", ""},
    {"engine.unequal_lengths", messages::unequal_lengths, "", ""},
    {"engine.no_data", messages::no_data, "", ""},
    {"engine.too_many_groups", messages::too_many_groups, "", ""},
    {"engine.concentration_not_positive", messages::concentration_not_positive, "", ""},
    {"engine.dead_exceeds_total", messages::dead_exceeds_total, "", ""},
    {"engine.total_is_zero", messages::total_is_zero, "", ""},
    {"engine.too_few_points", messages::too_few_points, "", ""},
    {"engine.control_total_is_zero", messages::control_total_is_zero, "", ""},
    {"engine.control_dead_exceeds_total", messages::control_dead_exceeds_total, "", ""},
    {"engine.control_limit_out_of_range", messages::control_limit_out_of_range, "", ""},
    {"engine.control_mortality_too_high", messages::control_mortality_too_high, "", ""},
    {"engine.trim_out_of_range", messages::trim_out_of_range, "", ""},
    {"engine.no_trim_works", messages::no_trim_works, "", ""},
    {"engine.trim_too_small", messages::trim_too_small, "percent", " %."},
    {"engine.ml_too_few_partial_responses", messages::ml_too_few_partial_responses, "", ""},
    {"engine.ml_slope_not_positive", messages::ml_slope_not_positive, "", ""},
    {"engine.ml_not_converged", messages::ml_not_converged, "", ""},
    {"engine.observations_no_times", messages::observations_no_times, "", ""},
    {"engine.observations_times_not_increasing", messages::observations_times_not_increasing,
     "", ""},
    {"engine.observations_no_groups", messages::observations_no_groups, "", ""},
    {"engine.observations_only_control", messages::observations_only_control, "", ""},
    {"engine.observations_too_many_organisms", messages::observations_too_many_organisms, "",
     ""},
};

}  // namespace

std::span<const RefusalText> refusal_texts() { return table; }

std::optional<Refusal> refusal_of(std::string_view message) {
    for (const RefusalText& refusal : table) {
        if (refusal.value_name.empty()) {
            if (message == refusal.text) return Refusal{refusal.id, {}};
            continue;
        }
        if (message.size() < refusal.text.size() + refusal.suffix.size() ||
            !message.starts_with(refusal.text) || !message.ends_with(refusal.suffix))
            continue;
        const std::string_view value = message.substr(
            refusal.text.size(), message.size() - refusal.text.size() - refusal.suffix.size());
        return Refusal{refusal.id, {{refusal.value_name, std::string(value)}}};
    }
    return std::nullopt;
}

}  // namespace vexamor::engine
