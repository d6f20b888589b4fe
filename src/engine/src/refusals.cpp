/*
 * Turns an engine message back into a stable id and its named values. Each table row pairs an id
 * with a pattern whose literal text comes from the shared messages and whose {name} placeholders
 * stand where a message puts a value. matchers() compiles each pattern once into a regular
 * expression at the same index as its row. refusal_of tries the rows in table order and returns
 * the first whole-text match, so a row that could also match another row's messages must stay
 * above the more general one.
 */
#include "vexamor/engine/refusals.hpp"

#include <regex>

#include "messages.hpp"
#include "result_notes.hpp"

namespace vexamor::engine {

namespace {

// Concatenates the parts in the order given.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text += part;
    return text;
}

// Warning rows reuse the table text of make_warning, so a warning built from a code matches its
// row; a row that appends a placeholder after a space matches the reason make_warning_because
// appends after its space.
std::string warning(WarningCode code) { return make_warning(code).text; }

std::vector<RefusalText> make_table() {
    namespace m = messages;
    const std::string low = joined({m::missing_low_opening, "{low}", m::missing_low_closing});
    const std::string high = joined({m::missing_high_opening, "{high}", m::missing_high_closing});
    // Puts a missing-end phrase between the two fixed sentences; the both-ends row joins the low
    // and high phrases, so it keeps both placeholders.
    const auto untrimmed = [](const std::string& missing) {
        return joined({m::untrimmed_needs_full_range, missing, m::use_trimmed_method});
    };
    // A replicate vessel's fault follows its concentration and name (observations.cpp).
    const auto vessel = [](std::string_view reason) {
        // Prefix shared by every vessel row: the concentration, then the vessel name in quotes,
        // then the reason.
        return joined({"Koncentracija {concentration}, posuda \"{vessel}\": ", reason});
    };
    const auto exceeds = [&](std::string_view counted) {
        return vessel(joined({"broj ", counted, " u {time} h ({affected}) veći je od broja izloženih ({exposed})."}));
    };
    return {
        {"engine.vessel_concentration_negative", vessel(m::vessel_concentration_negative)},
        {"engine.vessel_exposed_zero", vessel(m::vessel_exposed_zero)},
        {"engine.vessel_repeated", vessel(m::vessel_repeated)},
        {"engine.vessel_readings_count",
         vessel("broj očitanja ({readings}) razlikuje se od broja vremena očitanja ({times}).")},
        {"engine.vessel_dead_exceed_exposed", exceeds("uginulih")},
        {"engine.vessel_immobilised_exceed_exposed", exceeds("imobiliziranih")},
        {"engine.vessel_dead_fall",
         vessel("broj uginulih pada s {earlier} ({earlier_time} h) na {later} ({later_time} h); uginuli "
                "organizmi ne mogu oživjeti, a brojevi su kumulativni.")},
        {"engine.too_few_concentrations", std::string(m::too_few_concentrations)},
        {"engine.unequal_lengths", std::string(m::unequal_lengths)},
        {"engine.no_data", std::string(m::no_data)},
        {"engine.too_many_groups", std::string(m::too_many_groups)},
        {"engine.concentration_not_positive", std::string(m::concentration_not_positive)},
        {"engine.dead_exceeds_total", std::string(m::dead_exceeds_total)},
        {"engine.total_is_zero", std::string(m::total_is_zero)},
        {"engine.too_few_points", std::string(m::too_few_points)},
        {"engine.untrimmed_low", untrimmed(low)},
        {"engine.untrimmed_high", untrimmed(high)},
        {"engine.untrimmed_both", untrimmed(joined({low, m::missing_ends_joined, high}))},
        {"engine.control_total_is_zero", std::string(m::control_total_is_zero)},
        {"engine.control_dead_exceeds_total", std::string(m::control_dead_exceeds_total)},
        {"engine.control_limit_out_of_range", std::string(m::control_limit_out_of_range)},
        {"engine.control_mortality_too_high", std::string(m::control_mortality_too_high)},
        {"engine.trim_out_of_range", std::string(m::trim_out_of_range)},
        {"engine.no_trim_works", std::string(m::no_trim_works)},
        {"engine.trim_too_small", joined({m::trim_too_small, "{percent} %."})},
        {"engine.ml_too_few_partial_responses", std::string(m::ml_too_few_partial_responses)},
        {"engine.ml_slope_not_positive", std::string(m::ml_slope_not_positive)},
        {"engine.ml_not_converged", std::string(m::ml_not_converged)},
        {"engine.observations_no_times", std::string(m::observations_no_times)},
        {"engine.observations_times_not_increasing",
         std::string(m::observations_times_not_increasing)},
        {"engine.observations_no_groups", std::string(m::observations_no_groups)},
        {"engine.observations_only_control", std::string(m::observations_only_control)},
        {"engine.observations_too_many_organisms",
         std::string(m::observations_too_many_organisms)},
        // Notes beside a result: why limits or estimates are missing, and the warnings (a reason
        // in a warning is itself one of these notes).
        {"engine.limits_no_curve", std::string(m::limits_no_curve)},
        {"engine.limits_no_line", std::string(m::limits_no_line)},
        {"engine.limits_no_variation", std::string(m::limits_no_variation)},
        {"engine.limits_no_fieller", std::string(m::limits_no_fieller)},
        {"engine.limits_too_few_replicates", std::string(m::limits_too_few_replicates)},
        {"engine.estimate_least_squares_no_limits", std::string(m::estimate_least_squares_no_limits)},
        {"engine.estimate_no_line", std::string(m::estimate_no_line)},
        {"engine.estimate_not_finite", std::string(m::estimate_not_finite)},
        {"engine.estimate_no_curve", std::string(m::estimate_no_curve)},
        {"engine.estimate_zero_variance", std::string(m::estimate_zero_variance)},
        {"engine.warning.control_invalid", warning(WarningCode::control_invalid)},
        {"engine.warning.no_partial_response", warning(WarningCode::no_partial_response)},
        {"engine.warning.lc50_outside_range", warning(WarningCode::lc50_outside_range)},
        {"engine.warning.ec_extrapolated", warning(WarningCode::ec_extrapolated) + " {levels}"},
        {"engine.warning.heterogeneity", warning(WarningCode::heterogeneity)},
        {"engine.warning.limits_wide", warning(WarningCode::limits_wide)},
        {"engine.warning.limits_not_estimable", warning(WarningCode::limits_not_estimable) + " {reason}"},
        {"engine.warning.immobilised_count_falls",
         "Koncentracija {concentration}, posuda \"{vessel}\": broj imobiliziranih pada s {before} "
         "({before_time} h) na {after} ({after_time} h)."},
    };
}

// Built on first use and kept for the program's life, so refusal_texts can hand out a span over
// it.
const std::vector<RefusalText>& table() {
    static const std::vector<RefusalText> refusals = make_table();
    return refusals;
}

// A pattern as a regular expression: literal text, each {name} a captured value.
struct Matcher {
    std::regex expression;
    // Placeholder names in the order they appear, one per capture group.
    std::vector<std::string> names;
};

// Escapes the literal text between placeholders and puts a lazy group in place of each. For the
// pattern "a.{x} b" the expression is a\.(.+?) b and names is {x}. Each captured value must be at
// least one character long.
Matcher matcher_of(const std::string& pattern) {
    // Only lowercase letters and underscores make a placeholder; any other braces stay literal and
    // are escaped by the next expression.
    static const std::regex placeholder(R"(\{([a-z_]+)\})");
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    Matcher matcher;
    std::string expression;
    std::size_t at = 0;
    for (std::sregex_iterator it(pattern.begin(), pattern.end(), placeholder), end; it != end;
         ++it) {
        const auto literal = pattern.substr(at, static_cast<std::size_t>(it->position()) - at);
        // The replacement $& is the matched character, so each special character gets a backslash
        // before it.
        expression += std::regex_replace(literal, special, R"(\$&)") + "(.+?)";
        matcher.names.push_back((*it)[1]);
        at = static_cast<std::size_t>(it->position() + it->length());
    }
    // Literal text after the last placeholder, or the whole pattern when it has none.
    expression += std::regex_replace(pattern.substr(at), special, R"(\$&)");
    matcher.expression = std::regex(expression);
    return matcher;
}

// Compiled in table order, so matchers()[i] belongs to table()[i]; both are static, so each regex
// is compiled once.
const std::vector<Matcher>& matchers() {
    static const std::vector<Matcher> all = [] {
        std::vector<Matcher> built;
        for (const RefusalText& refusal : table()) built.push_back(matcher_of(refusal.pattern));
        return built;
    }();
    return all;
}

}  // namespace

std::span<const RefusalText> refusal_texts() { return table(); }

// regex_match needs the whole message to fit; a message that fits no row gives nullopt. Values
// keep placeholder order, so an exceeds row yields concentration, vessel, time, affected, exposed.
std::optional<Refusal> refusal_of(std::string_view message) {
    const std::string text(message);
    for (std::size_t i = 0; i < table().size(); ++i) {
        std::smatch found;
        if (!std::regex_match(text, found, matchers()[i].expression)) continue;
        Refusal refusal{table()[i].id, {}};
        for (std::size_t k = 0; k < matchers()[i].names.size(); ++k)
            refusal.values.emplace_back(matchers()[i].names[k], found[k + 1].str());
        return refusal;
    }
    return std::nullopt;
}

}  // namespace vexamor::engine
