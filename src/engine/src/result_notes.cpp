/*
 * Builds the notes that close an analysis record: warnings drawn from a table of code, name and
 * text, one entry per effect level with its limits or the reasons they are missing, and the
 * warnings every record shares. Warnings are looked up by indexing the table with the code's
 * value, which is why a compile-time check keeps each row at its code's index. common_warnings
 * reads the entries effect_estimate produced, using their extrapolated flag to decide which
 * warnings to add.
 */
#include "result_notes.hpp"

#include "validation.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>

namespace vexamor::engine {
namespace {

struct WarningRow {
    WarningCode code;
    std::string_view name;
    std::string_view text;
};

// One row per code, in the enumeration's order. Texts a lab user reads beside the result.
constexpr WarningRow warning_rows[] = {
    {WarningCode::control_invalid, "control_invalid",
     "Smrtnost u kontroli veća je od dopuštene granice: test ne zadovoljava kriterij valjanosti, "
     "pa rezultate treba tumačiti s oprezom."},
    {WarningCode::no_partial_response, "no_partial_response",
     "Nijedna skupina nema djelomičan odgovor (uginuo je dio organizama, ali ne svi): procjene se "
     "oslanjaju samo na skupine s 0 % i 100 % učinka i nisu pouzdane."},
    {WarningCode::lc50_outside_range, "lc50_outside_range",
     "LC50 je izvan raspona ispitanih koncentracija: vrijednost je ekstrapolirana i nije "
     "pouzdana."},
    {WarningCode::ec_extrapolated, "ec_extrapolated",
     "Procjene izvan raspona ispitanih koncentracija (ekstrapolacija, manje pouzdane):"},
    {WarningCode::heterogeneity, "heterogeneity",
     "Podaci značajno odstupaju od modela (hi-kvadrat test, p < 0,05): granice pouzdanosti su "
     "proširene zbog heterogenosti."},
    {WarningCode::limits_wide, "limits_wide",
     "Nagib je slabo određen (g > 0,4): granice pouzdanosti su široke i treba ih tumačiti s "
     "oprezom."},
    {WarningCode::limits_not_estimable, "limits_not_estimable",
     "Granice pouzdanosti LC50 nisu procjenjive."},
    {WarningCode::bmc_limits_not_estimable, "bmc_limits_not_estimable",
     "Granice pouzdanosti benchmark koncentracija nisu procjenjive."},
};

// Checks that each row's code equals its index, so row() may index by code.
constexpr bool rows_in_code_order() {
    for (std::size_t i = 0; i < std::size(warning_rows); ++i)
        if (static_cast<std::size_t>(warning_rows[i].code) != i) return false;
    return true;
}
static_assert(rows_in_code_order());

const WarningRow& row(WarningCode code) { return warning_rows[static_cast<std::size_t>(code)]; }

// How the warning names an effect level: the benchmark level by its record name.
std::string level_name(std::uint64_t p) {
    // Level 20 is named BMC20; any other level is EC plus the number, so 10 gives EC10.
    if (p == 20) return "BMC20";
    return "EC" + std::to_string(p);
}

}  // namespace

std::string_view warning_code(WarningCode code) { return row(code).name; }

ResultWarning make_warning(WarningCode code) {
    return {std::string(row(code).name), std::string(row(code).text)};
}

ResultWarning make_warning(WarningCode code, std::string text) {
    return {std::string(row(code).name), std::move(text)};
}

ResultWarning make_warning_because(WarningCode code, std::string_view reason) {
    return make_warning(code, std::string(row(code).text) + " " + std::string(reason));
}

TestedRange tested_range(const ExperimentData& data) {
    // The concentrations must not be empty; minmax_element returns end for an empty range.
    const auto [low, high] =
        std::minmax_element(data.concentrations.begin(), data.concentrations.end());
    return {*low, *high};
}

EffectEstimate effect_estimate(std::uint64_t p, double value, double lower, double upper,
                               bool extrapolated, std::string_view value_reason,
                               std::string_view limits_reason) {
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    // A non-finite value gives a null value, null limits and a null flag, with value_reason.
    if (!std::isfinite(value))
        return {p, none, none, none, std::nullopt, std::string(value_reason)};
    if (std::isfinite(lower) && std::isfinite(upper))
        return {p, value, lower, upper, extrapolated, std::nullopt};
    // One finite limit alone is also dropped: both limits become null with limits_reason.
    return {p, value, none, none, extrapolated, std::string(limits_reason)};
}

std::vector<ResultWarning> common_warnings(const ExperimentData& data,
                                           const std::optional<ControlSummary>& control,
                                           const std::vector<EffectEstimate>& estimates) {
    std::vector<ResultWarning> warnings;
    // A missing control adds nothing; only a control marked invalid warns.
    if (control && !control->valid) warnings.push_back(make_warning(WarningCode::control_invalid));
    if (!has_partial_response(data)) warnings.push_back(make_warning(WarningCode::no_partial_response));
    std::string outside;
    for (const auto& estimate : estimates) {
        // Entries whose flag is null (no finite value) or false are skipped.
        if (!estimate.extrapolated.value_or(false)) continue;
        // The LC50 gets its own warning and stays out of the list.
        if (estimate.p == 50) {
            warnings.push_back(make_warning(WarningCode::lc50_outside_range));
            continue;
        }
        // EC10 and BMC20 outside the range build "EC10, BMC20", so the warning ends with " EC10,
        // BMC20.".
        outside += outside.empty() ? level_name(estimate.p) : ", " + level_name(estimate.p);
    }
    if (!outside.empty())
        warnings.push_back(make_warning_because(WarningCode::ec_extrapolated, outside + "."));
    return warnings;
}

}  // namespace vexamor::engine
