/*
 * Builds the result sections shown for one analysis record. Each section function reads its own
 * block of the record JSON through the reading helpers and turns values into labelled lines, with
 * texts in the view's language. A function with an optional result returns nothing when its block
 * is absent. result_sections calls them in a fixed order: results, fit, control, NOEC/LOEC test,
 * benchmark, risk, statistics. The results, test and statistics sections always appear. A missing
 * or non-finite number is shown with format_fixed's no-value text. effect_test_name, outside the
 * anonymous namespace, also serves other callers.
 */
#include "sections.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "record_reading.hpp"
#include "vexamor/presentation/engine_texts.hpp"
#include "vexamor/presentation/grades.hpp"
#include "vexamor/presentation/numbers.hpp"

namespace vexamor::presentation::sections {

namespace {

using reading::Json;
using reading::member;
using reading::number;

std::string t(std::string_view id, Language language) {
    return std::string(text(id, language));
}

// Truncates toward zero before formatting, so 12.9 shows as 12 and -2.5 as -2; a missing or
// non-finite value gets the no-value text.
std::string whole(std::optional<double> value, Language language) {
    if (!value || !std::isfinite(*value)) return format_fixed(std::nullopt, 0, language);
    return format_fixed(std::trunc(*value), 0, language);
}

// "1.2345 mg/L", or "N/A" alone when there is no number to show.
std::string with_unit(std::optional<double> value, int decimals, const RecordView& view) {
    // The unit is appended only after a finite number, so that no-value text never carries a unit
    // after it.
    if (!value || !std::isfinite(*value)) return format_fixed(std::nullopt, decimals, view.language);
    return format_fixed(value, decimals, view.language) + " " + view.unit;
}

// A proportion becomes a percentage, e.g. 0.125 with 2 decimals is formatted from 12.5 and
// followed by " %".
std::string percent(std::optional<double> proportion, int decimals, Language language) {
    if (!proportion) return format_fixed(std::nullopt, decimals, language);
    return format_fixed(*proportion * 100, decimals, language) + " %";
}

// Fills key, translated label, value and optional note, leaving the other two Line members empty.
Line line(std::string key, std::string label_id, std::string value, const RecordView& view,
          std::string note = {}) {
    return Line{std::move(key), t(label_id, view.language), std::move(value), {}, std::move(note), {}};
}

// A line that is a remark of its own, shown under the lines before it.
Line remark(std::string key, std::string_view id, const RecordView& view) {
    // Only the note is filled: no label and no value, so the text stands on its own.
    return Line{std::move(key), {}, {}, {}, t(id, view.language), {}};
}

// The input of estimate_line: the value plus everything needed to pick the note, the limits text
// and the extrapolation mark.
struct Estimate {
    std::optional<double> value;
    bool has_limits = false;  // the method gives limits for it
    std::optional<double> lower;
    std::optional<double> upper;
    bool extrapolated = false;
    std::string missing;         // why the value is N/A
    std::string limits_missing;  // why its limits are N/A
    std::string hover;           // what the line means, for the methods without a line
};

// Picks the note in steps, each able to override the last. Without a finite value the missing
// reason wins over the hover text, and limits and mark are skipped. Otherwise the hover text
// starts the note, and incomplete limits replace it with limits_missing. Extrapolation is added to
// the end after "; ". Example: a value of 1.2 with limits, lower 0.9, no upper, extrapolated gives
// the limits_missing text as limits and a note of "<limits_missing>; <extrapolated>".
Line estimate_line(std::string key, std::string_view label_id, const Estimate& estimate,
                   const RecordView& view) {
    Line shown{std::move(key), t(label_id, view.language), {}, {}, {}, {}};
    if (!estimate.value || !std::isfinite(*estimate.value)) {
        shown.value = format_fixed(std::nullopt, 4, view.language);
        shown.note = estimate.missing.empty() ? estimate.hover : estimate.missing;
        return shown;
    }
    shown.value = with_unit(estimate.value, 4, view);
    shown.note = estimate.hover;
    if (estimate.has_limits) {
        const bool both = estimate.lower && estimate.upper && std::isfinite(*estimate.lower) &&
                          std::isfinite(*estimate.upper);
        shown.limits = both ? text("result.limits",
                                   {{"lower", format_fixed(estimate.lower, 4, view.language)},
                                    {"upper", format_fixed(estimate.upper, 4, view.language)}},
                                   view.language)
                            : t("result.limits_missing", view.language);
        if (!both) shown.note = estimate.limits_missing;
    }
    if (estimate.extrapolated) {
        shown.mark = t("result.extrapolated_mark", view.language);
        const std::string why = t("note.extrapolated", view.language);
        shown.note = shown.note.empty() ? why : shown.note + "; " + why;
    }
    return shown;
}

std::vector<Line> estimate_lines(const RecordView& view) {
    const Json& record = view.record;
    const Json* extra = member(record, "additional_values");
    const Json* fiducial = member(record, "confidence_limits");
    const Json* extrapolated = member(record, "extrapolated");
    const bool estimate_method = !view.regression;
    // Only an explicit false for limits_exist selects the g-based reason; true, absent or
    // non-boolean all read as not estimable.
    const std::string limits_missing = reading::yes_no(&record, "limits_exist") == false
                                           ? t("note.no_limits_g", view.language)
                                           : t("note.limits_not_estimable", view.language);
    const std::string ec_missing =
        t(view.regression ? "note.ec_not_estimable" : "note.not_by_method", view.language);
    // Hover texts are given only for a method that is not a regression; for a regression the
    // lambda returns an empty note.
    const auto hover = [&](std::string_view id) {
        return estimate_method ? t(id, view.language) : std::string{};
    };
    // Only a boolean true under the key in "extrapolated" counts; a missing block or key reads as
    // not extrapolated.
    const auto is_extrapolated = [&](std::string_view key) {
        return reading::yes_no(extrapolated, key) == true;
    };

    // Whether LC50 has limits depends on the key "lower" being present at all, even when its value
    // is null; the bounds themselves come from "lower" and "upper".
    const Estimate lc50{number(record, "lc50"),  reading::has_key(record, "lower"),
                        number(record, "lower"), number(record, "upper"),
                        is_extrapolated("lc50"), t("note.lc50_not_estimable", view.language),
                        limits_missing,          hover("note.lc50")};
    // For EC10 and EC90, limits are expected whenever "confidence_limits" exists. A block lacking
    // this key's bounds therefore shows the limits_missing text.
    const auto ec = [&](std::string_view key, std::string_view hover_id) {
        const Json* limits = member(fiducial, key);
        return Estimate{number(extra, key),      fiducial != nullptr,  number(limits, "lower"),
                        number(limits, "upper"), is_extrapolated(key), ec_missing,
                        limits_missing,          hover(hover_id)};
    };
    // LOEC, NOEC and MATC have no limits or extrapolation: a plain value with a unit from
    // "additional_values", plus the method hover text.
    const auto plain = [&](std::string key, std::string_view label_id, std::string_view hover_id) {
        return line(std::move(key), std::string(label_id), with_unit(number(extra, key), 4, view), view,
                    hover(hover_id));
    };
    // The line order here is the order on the page: method, LC50, EC10, EC90, LOEC, NOEC, MATC.
    return {
        line("method", "label.method", view.method, view, t("note.method", view.language)),
        estimate_line("lc50", endpoint_text_id("label.lc50", view.endpoint), lc50, view),
        estimate_line("ec10", estimate_method ? "label.ec10_estimate" : "label.ec10", ec("ec10", "note.ec10"),
                      view),
        estimate_line("ec90", estimate_method ? "label.ec90_estimate" : "label.ec90", ec("ec90", "note.ec90"),
                      view),
        plain("loec", "label.loec", "note.loec"),
        plain("noec", "label.noec", "note.noec"),
        plain("matc", "label.matc", "note.matc"),
    };
}

Section basic_section(const RecordView& view) {
    Section section{"results", t("section.results", view.language), estimate_lines(view)};
    const Json& record = view.record;
    // The separate lower, upper and n lines are added only for a method that is not a regression.
    if (!view.regression) {
        section.lines.push_back(
            line("lower", "label.lower", with_unit(number(record, "lower"), 4, view), view));
        section.lines.push_back(
            line("upper", "label.upper", with_unit(number(record, "upper"), 4, view), view));
        section.lines.push_back(line("n", "label.n", whole(number(record, "n"), view.language), view));
    }
    // The trim line appears whenever the key exists, so a null or non-numeric trim still shows,
    // with the no-value text.
    if (reading::has_key(record, "trim"))
        section.lines.push_back(line("trim", "label.trim", percent(number(record, "trim"), 2, view.language),
                                     view, t("note.trim", view.language)));
    return section;
}

// Pearson's χ², Fieller's g and what they warn of; only a maximum-likelihood record has them.
std::optional<Section> fit_section(const RecordView& view) {
    const Json* fit = member(view.record, "goodness_of_fit");
    // member already turns a null into nullptr; the object check also drops a fit member of any
    // other kind.
    if (fit == nullptr || !fit->is_object()) return std::nullopt;
    const std::optional<double> p = number(fit, "p_value");
    Section section{"fit", t("section.fit", view.language), {}};
    section.lines.push_back(line("chi_square", "label.chi_square",
                                 format_fixed(number(fit, "chi_square"), 4, view.language), view));
    section.lines.push_back(line("df", "label.df", whole(number(fit, "df"), view.language), view));
    // When there is no p value, the note explains it as a p value without degrees of freedom.
    section.lines.push_back(line("p_value", "label.p", format_p(p, view.language), view,
                                 p ? std::string{} : t("note.p_without_df", view.language)));
    if (reading::yes_no(fit, "heterogeneity") == true)
        section.lines.push_back(remark("heterogeneity", "note.heterogeneity", view));
    section.lines.push_back(
        line("g", "label.g", format_fixed(number(view.record, "g"), 4, view.language), view));
    // An explicit false for limits_exist takes precedence; the wide-limits remark is considered
    // only when that is not the case.
    if (reading::yes_no(&view.record, "limits_exist") == false)
        section.lines.push_back(remark("limits_exist", "note.g_at_least_one", view));
    else if (reading::yes_no(&view.record, "limits_wide") == true)
        section.lines.push_back(remark("limits_wide", "note.g_above_04", view));
    // Shown whenever natural_mortality is a number, zero included, since only an empty optional
    // skips it.
    if (const auto natural = number(view.record, "natural_mortality"))
        section.lines.push_back(line("natural_mortality", counted_text_id("label.natural_mortality", view.endpoint),
                                     percent(natural, 2, view.language), view,
                                     t(counted_text_id("note.natural_mortality", view.endpoint), view.language)));
    return section;
}

std::optional<Section> control_section(const RecordView& view) {
    const Json* control = member(view.record, "control");
    if (control == nullptr || !control->is_object()) return std::nullopt;
    // Only an explicit boolean true makes the test valid; a missing or non-boolean value reads as
    // invalid.
    const bool valid = reading::yes_no(control, "valid") == true;
    const std::string counts = text(
        counted_text_id("result.control_counts", view.endpoint),
        {{"dead", whole(number(control, "dead"), view.language)},
         {"total", whole(number(control, "total"), view.language)},
         {"mortality", format_fixed(number(control, "mortality").value_or(NAN) * 100, 1, view.language)}},
        view.language);
    return Section{"control",
                   t("section.control", view.language),
                   {line("control", "label.control", counts, view),
                    line("control_limit", "label.control_limit",
                         percent(number(control, "limit"), 0, view.language), view),
                    line("control_valid", "label.control_valid",
                         t(valid ? "result.test_valid" : "result.test_invalid", view.language), view,
                         t(counted_text_id(valid ? "note.control_valid" : "note.control_invalid", view.endpoint),
                           view.language))}};
}

Section effect_test_section(const RecordView& view) {
    // Chained member calls tolerate a missing "additional_values": test is then nullptr and every
    // read below finds nothing.
    const Json* test = member(member(view.record, "additional_values"), "noec_loec_test");
    Section section{
        "noec_loec",
        t("section.noec_loec", view.language),
        {line("noec_loec_test", "label.test", effect_test_name(view.record, view.language, view.endpoint), view)}};
    const Json* comparisons = member(test, "comparisons");
    // Without a comparisons array the section holds only the test-name line.
    if (comparisons == nullptr || !comparisons->is_array()) return section;
    // Only the Fisher–Holm test adds the adjusted p value after the raw one.
    const bool holm = reading::text_of(test, "test") == "fisher_holm";
    for (const Json& comparison : *comparisons) {
        std::string shown = format_p(number(comparison, "p_value"), view.language);
        if (holm)
            shown +=
                text("result.holm", {{"p", format_p(number(comparison, "adjusted_p_value"), view.language)}},
                     view.language);
        // Each comparison reads "p - significant" or "p - not significant"; only an explicit true
        // counts as significant.
        shown += " - " + t(reading::yes_no(&comparison, "significant") == true ? "result.significant"
                                                                               : "result.not_significant",
                           view.language);
        // Every comparison line shares the key "p_value_at"; the label, which includes the
        // concentration and unit, tells them apart.
        section.lines.push_back(
            Line{"p_value_at",
                 text("label.p_at",
                      {{"concentration", format_fixed(number(comparison, "concentration"), 4, view.language)},
                       {"unit", view.unit}},
                      view.language),
                 shown,
                 {},
                 t("note.one_sided_p", view.language),
                 {}});
    }
    return section;
}

struct Row {
    std::string_view key;
    std::string_view label_id;
    int decimals;
};

// Benchmark concentrations at the 10 % and 20 % levels with their lower and upper bounds, all with
// 4 decimals.
constexpr std::array<Row, 6> benchmark_rows{{
    {"bmc10", "label.bmc10", 4},
    {"bmcl10", "label.bmcl10", 4},
    {"bmcu10", "label.bmcu10", 4},
    {"bmc20", "label.bmc20", 4},
    {"bmcl20", "label.bmcl20", 4},
    {"bmcu20", "label.bmcu20", 4},
}};

// The two PNEC rows for aquatic and terrestrial use 6 decimals; POD and sediment use 4.
constexpr std::array<Row, 4> risk_rows{{
    {"pod", "label.pod", 4},
    {"pnec_aquatic", "label.pnec_aquatic", 6},
    {"pnec_terrestrial", "label.pnec_terrestrial", 6},
    {"pnec_sediment", "label.pnec_sediment", 4},
}};

// Emits one line per row, in table order; a missing block or key gives the no-value text with no
// unit.
template <std::size_t N>
std::vector<Line> value_lines(const Json* block, const std::array<Row, N>& rows, const RecordView& view) {
    std::vector<Line> lines;
    for (const Row& row : rows)
        lines.push_back(line(std::string(row.key), std::string(row.label_id),
                             with_unit(number(block, row.key), row.decimals, view), view));
    return lines;
}

std::optional<Section> benchmark_section(const RecordView& view) {
    const Json* doses = member(member(view.record, "additional_values"), "benchmark_doses");
    // The whole section is left out unless bmc10 is a non-zero number; a zero bmc10 hides it like
    // an absent one.
    if (!reading::present_non_zero(number(doses, "bmc10"))) return std::nullopt;
    Section section{"benchmark", t("section.benchmark", view.language),
                    value_lines(doses, benchmark_rows, view)};
    // Limits the analysis could not give read N/A, and the record says why.
    const auto reason = reading::text_of(doses, "limits_reason");
    // An empty reason is treated like no reason; a present one is turned into the display language
    // by engine_text.
    if (reason && !reason->empty())
        section.lines.push_back(
            line("limits_reason", "label.limits_reason", engine_text(*reason, view.language), view));
    return section;
}

std::optional<Section> risk_section(const RecordView& view) {
    const Json* risk = member(member(view.record, "additional_values"), "risk_assessment");
    // Same gate as the benchmark section, keyed on pod: zero or absent leaves the section out.
    if (!reading::present_non_zero(number(risk, "pod"))) return std::nullopt;
    return Section{"risk", t("section.risk", view.language), value_lines(risk, risk_rows, view)};
}

// A record without a fitted line (Spearman–Kärber) has none of the three: they read N/A.
Section statistics_section(const RecordView& view) {
    Section section{"statistics", t("section.statistics", view.language), {}};
    for (const auto& [key, label_id] :
         {std::pair{"slope", "label.slope"}, std::pair{"intercept", "label.intercept"},
          std::pair{"r_squared", "label.r_squared"}}) {
        const std::optional<double> value = number(view.record, key);
        // For a regression every value is shown as read; otherwise only a non-zero number is
        // shown, so a zero slope reads as no value.
        const bool shown = view.regression || reading::present_non_zero(value);
        section.lines.push_back(
            line(key, label_id, format_fixed(shown ? value : std::nullopt, 4, view.language), view));
    }
    return section;
}

}  // namespace

// Optional sections that returned nothing are simply skipped; the rest keep this fixed order.
std::vector<Section> result_sections(const RecordView& view) {
    std::vector<Section> all{basic_section(view)};
    for (auto section : {fit_section(view), control_section(view)})
        if (section) all.push_back(std::move(*section));
    all.push_back(effect_test_section(view));
    for (auto section : {benchmark_section(view), risk_section(view)})
        if (section) all.push_back(std::move(*section));
    all.push_back(statistics_section(view));
    return all;
}

}  // namespace vexamor::presentation::sections

namespace vexamor::presentation {

// One name per test, the one the screen has always shown; the log and the report use it too.
std::string effect_test_name(const nlohmann::ordered_json& record, Language language, const std::string& endpoint) {
    const reading::Json* test = reading::member(reading::member(record, "additional_values"), "noec_loec_test");
    const auto name = reading::text_of(test, "test");
    // Without a test name, the threshold-rule text for the endpoint is used. The two known names
    // map to their texts, and any other name is returned as it stands.
    if (!name) return std::string(text(counted_text_id("test.threshold_rule", endpoint), language));
    if (*name == "cochran_armitage_step_down") return std::string(text("test.cochran_armitage_step_down", language));
    if (*name == "fisher_holm") return std::string(text("test.fisher_holm", language));
    return *name;
}

}  // namespace vexamor::presentation
