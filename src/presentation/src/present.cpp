/*
 * Builds the displayable Presentation of one analysis record: method name, chart title, result
 * sections, graded interpretations, localized warnings and a table of the input groups. present
 * looks the command up in method_rows, reads the optional input data into Groups, and passes the
 * record, groups and form through helpers. Each helper reads only the members it needs and
 * tolerates absent or malformed ones. All text is rendered in the requested language and wording
 * for the endpoint, and to_json then flattens the result into an ordered JSON object with fixed
 * keys.
 */
#include "vexamor/presentation/presentation.hpp"

#include <array>
#include <cmath>

#include "record_reading.hpp"
#include "sections.hpp"
#include "vexamor/presentation/engine_texts.hpp"
#include "vexamor/presentation/grades.hpp"
#include "vexamor/presentation/numbers.hpp"

namespace vexamor::presentation {

namespace {

using reading::Json;
using reading::member;
using reading::number;

// One row per analysis command: its method's name, its chart's heading, whether it fits a line.
struct MethodRow {
    std::string_view command;
    std::string_view id;  // "method.<id>" names it, "chart.<id>" heads its chart
    // False for the two Spearman–Kärber rows, which fit no line.
    bool regression;
};

// A command not listed here gets no method name or chart title, and present treats it as a
// regression.
constexpr std::array<MethodRow, 8> method_rows{{
    {"calculate_lc50", "probit", true},
    {"calculate_logit", "logit", true},
    {"calculate_weibull", "weibull", true},
    {"calculate_spearman_karber", "spearman_karber", false},
    {"calculate_probit_ml", "probit_ml", true},
    {"calculate_logit_ml", "logit_ml", true},
    {"calculate_weibull_ml", "weibull_ml", true},
    {"calculate_trimmed_spearman_karber", "trimmed_spearman_karber", false},
}};

// Linear search over the eight rows; returns nullptr for an unknown command.
const MethodRow* method_row(std::string_view command) {
    for (const MethodRow& row : method_rows)
        if (row.command == command) return &row;
    return nullptr;
}

std::string t(std::string_view id, Language language) {
    return std::string(text(id, language));
}

// The groups as the data table reads them; empty when the caller did not give them.
struct Groups {
    std::vector<double> concentrations;
    std::vector<double> exposed;
    std::vector<double> dead;
    std::optional<std::pair<double, double>> control;  // (total, dead)
    // Set as soon as the data is an object, even if every list is empty. This tells "no data
    // given" apart from "data given but empty".
    bool known = false;
};

std::vector<double> numbers_of(const Json* list) {
    std::vector<double> values;
    if (list == nullptr || !list->is_array()) return values;
    // Non-numeric entries become NaN instead of being dropped, so the three lists stay aligned by
    // position.
    for (const Json& value : *list) values.push_back(value.is_number() ? value.get<double>() : NAN);
    return values;
}

Groups groups_of(const Json& data) {
    Groups groups;
    if (!data.is_object()) return groups;
    groups.known = true;
    groups.concentrations = numbers_of(member(data, "concentrations"));
    groups.exposed = numbers_of(member(data, "total_organisms"));
    groups.dead = numbers_of(member(data, "dead_organisms"));
    const Json* control = member(data, "control");
    const auto total = number(control, "total");
    const auto dead = number(control, "dead");
    // A control is kept only when both counts are present and the total is positive; otherwise the
    // table gets no control row.
    if (total && dead && *total > 0) groups.control = std::pair{*total, *dead};
    return groups;
}

std::size_t group_count(const Groups& groups) {
    // Lists of unequal length are read only up to the shortest, which keeps indexing all three
    // lists in range.
    return std::min({groups.concentrations.size(), groups.exposed.size(), groups.dead.size()});
}

// A long test stays a readable table: the rows beyond this are counted in the summary only.
constexpr std::size_t max_table_rows = 500;

std::vector<std::string> table_row(std::string first, double exposed, double dead, Language language) {
    // Zero exposed reads as 0% mortality and 100% survival instead of dividing by zero. Example:
    // 20 exposed and 7 dead give 35.0 and 65.0.
    const double mortality = exposed == 0 ? 0 : dead / exposed * 100;
    return {std::move(first), format_fixed(exposed, 0, language), format_fixed(dead, 0, language),
            format_fixed(mortality, 1, language), format_fixed(100 - mortality, 1, language)};
}

Table data_table(const Groups& groups, const std::string& unit, const std::string& endpoint, Language language) {
    Table table;
    table.heading = t("table.heading", language);
    const std::size_t count = group_count(groups);
    // This tests the concentrations list, not the aligned count. Concentrations without matching
    // counts still get the columns, but no group rows.
    if (groups.concentrations.empty()) {
        table.note = t("table.empty", language);
        return table;
    }
    // Immobilised daphnids are counted and named as such; the unsaid endpoint reads as deaths.
    const auto counted = [&](std::string_view id) { return t(counted_text_id(id, endpoint), language); };
    table.columns = {text("table.concentration", {{"unit", unit}}, language), t("table.exposed", language),
                     counted("table.dead"), counted("table.mortality"), counted("table.survival")};
    const auto add = [&](std::vector<std::string> row, std::string kind) {
        table.rows.push_back(std::move(row));
        table.row_kinds.push_back(std::move(kind));
    };
    if (groups.control)
        add(table_row(t("table.control", language), groups.control->first, groups.control->second, language),
            "control");
    // Example: 620 groups show 500 rows followed by one omitted row that counts 120.
    const std::size_t shown = std::min(count, max_table_rows);
    for (std::size_t i = 0; i < shown; ++i)
        add(table_row(format_fixed(groups.concentrations[i], 3, language), groups.exposed[i], groups.dead[i],
                      language),
            "group");
    if (shown < count)
        add({text("table.omitted", {{"count", std::to_string(count - shown)}}, language)}, "omitted");
    // The summary adds up every exposed and dead entry, including rows beyond those shown or
    // beyond the shortest list, and leaves out the control. A single NaN entry makes the totals
    // read as not available.
    if (!groups.exposed.empty() && !groups.dead.empty()) {
        double exposed = 0;
        double dead = 0;
        for (double value : groups.exposed) exposed += value;
        for (double value : groups.dead) dead += value;
        add(table_row(t("table.summary", language), exposed, dead, language), "summary");
    }
    return table;
}

// Concentrations are counted from the full list, but partial responses only over aligned groups. A
// partial response is a group where some, but not all, organisms died.
Checks checks_of(const Json& record, const Groups& groups, const std::string& endpoint) {
    Checks checks;
    checks.endpoint = endpoint;
    const std::size_t count = group_count(groups);
    checks.concentrations = static_cast<double>(groups.concentrations.size());
    for (std::size_t i = 0; i < count; ++i)
        if (groups.dead[i] > 0 && groups.dead[i] < groups.exposed[i]) checks.partial_responses += 1;
    // A control member with a missing valid flag counts as not valid.
    if (const Json* control = member(record, "control"))
        checks.control_valid = reading::yes_no(control, "valid") == true;
    const Json* fit = member(record, "goodness_of_fit");
    // A goodness-of-fit block takes precedence, so R² is checked only for records without one,
    // which matches the interpretation lines.
    if (fit != nullptr)
        checks.fit_p = number(fit, "p_value");
    else if (reading::has_key(record, "r_squared"))
        checks.r_squared = number(record, "r_squared");
    if (reading::has_key(record, "lower")) {
        const auto lower = number(record, "lower");
        const auto upper = number(record, "upper");
        // Limits count as estimable only when both are present and finite, so a lower key without
        // an upper one is not estimable.
        checks.limits_estimable = lower && upper && std::isfinite(*lower) && std::isfinite(*upper);
    }
    return checks;
}

std::optional<ControlFacts> control_facts(const Json& record) {
    const Json* control = member(record, "control");
    if (control == nullptr || !control->is_object()) return std::nullopt;
    // A missing mortality or limit becomes NaN; control_grade then treats a NaN mortality as no
    // control.
    return ControlFacts{number(control, "mortality").value_or(NAN), number(control, "limit").value_or(NAN),
                        reading::yes_no(control, "valid") == true};
}

Line sentence(std::string key, std::string value) {
    return Line{std::move(key), {}, std::move(value), {}, {}, {}};
}

std::vector<Line> interpretations_of(const Json& record, const Groups& groups, const Form& form,
                                     Language language) {
    const std::string& unit = form.concentration_unit;
    const Json* extra = member(record, "additional_values");
    const Json* fit = member(record, "goodness_of_fit");
    const auto lc50 = number(record, "lc50");
    // A non-finite LC50 shows the not-available text without the unit.
    const std::string lc50_shown = lc50 && std::isfinite(*lc50) ? format_fixed(lc50, 4, language) + " " + unit
                                                                : format_fixed(std::nullopt, 4, language);
    std::vector<Line> lines{sentence(
        "lc50", text(endpoint_text_id("interpretation.lc50", form.endpoint), {{"value", lc50_shown}},
                     language))};
    // The R² line appears only for records that have no goodness-of-fit block, so a record gets
    // the R² line or the fit line, never both.
    if (reading::has_key(record, "r_squared") && fit == nullptr)
        lines.push_back(sentence("r_squared", r_squared_grade(number(record, "r_squared"), language)));
    if (fit != nullptr) lines.push_back(sentence("fit", fit_grade(number(fit, "p_value"), language)));
    if (reading::has_key(record, "lower"))
        lines.push_back(
            sentence("limits",
                     limits_grade(number(record, "lower"), number(record, "upper"), language, form.endpoint)));
    if (const auto control = control_facts(record))
        lines.push_back(sentence("control", control_grade(control, language, form.endpoint)));
    const auto ec10 = number(extra, "ec10");
    const auto ec90 = number(extra, "ec90");
    // Requires both values to be present and positive, so the missing and invalid-values texts of
    // ec_ratio_grade are never produced from here.
    if (ec10 && ec90 && *ec10 > 0 && *ec90 > 0)
        lines.push_back(sentence("ec_ratio", ec_ratio_grade(ec90, ec10, language)));
    const auto loec = number(extra, "loec");
    const auto noec = number(extra, "noec");
    // Added whenever both values are present; the grade itself reports values that are
    // non-positive or not ascending.
    if (loec && noec) lines.push_back(sentence("loec_noec", loec_noec_grade(loec, noec, language)));
    // Counting groups needs the groups; without them the line would state wrong facts.
    if (groups.known)
        lines.push_back(sentence("checks", checks_line(checks_of(record, groups, form.endpoint), language)));
    return lines;
}

std::vector<Notice> warnings_of(const Json& record, Language language, const std::string& endpoint) {
    std::vector<Notice> notices;
    const Json* warnings = member(record, "warnings");
    if (warnings == nullptr || !warnings->is_array()) return notices;
    for (const Json& warning : *warnings) {
        const auto code = reading::text_of(&warning, "code");
        const auto said = reading::text_of(&warning, "text");
        // Warnings without text are skipped, and a missing code becomes an empty string.
        if (said) notices.push_back(Notice{code.value_or(""), engine_text(*said, language, endpoint)});
    }
    return notices;
}

Json to_json(const Line& line) {
    return Json{{"key", line.key},       {"label", line.label}, {"value", line.value},
                {"limits", line.limits}, {"note", line.note},   {"mark", line.mark}};
}

// The JSON array keeps the order of the lines.
Json to_json(const std::vector<Line>& lines) {
    Json all = Json::array();
    for (const Line& line : lines) all.push_back(to_json(line));
    return all;
}

}  // namespace

std::string method_name(std::string_view command, Language language) {
    const MethodRow* row = method_row(command);
    if (row == nullptr) return {};
    return t("method." + std::string(row->id), language);
}

Presentation present(const Form& form, std::string_view command, const Json& record, Language language) {
    // Without input data the groups stay unknown, so the table shows the empty note and the checks
    // line is left out.
    return present(form, command, record, Json(nullptr), language);
}

Presentation present(const Form& form, std::string_view command, const Json& record, const Json& data,
                     Language language) {
    const MethodRow* row = method_row(command);
    // An unknown command is passed on to the sections as a regression.
    const bool regression = row == nullptr || row->regression;
    Presentation shown;
    shown.method = method_name(command, language);
    // The title stays empty for an unknown command.
    if (row != nullptr) shown.title = t("chart." + std::string(row->id), language);
    const Groups groups = groups_of(data);
    const std::string& unit = form.concentration_unit;
    // Only an invalid control sets the invalid banner; a valid or absent control leaves it unset.
    if (const auto control = control_facts(record); control && !control->valid)
        shown.invalid = control_grade(control, language, form.endpoint);
    shown.sections =
        sections::result_sections({record, shown.method, unit, regression, language, form.endpoint});
    shown.interpretations_heading = t("interpretation.heading", language);
    shown.interpretations = interpretations_of(record, groups, form, language);
    shown.warnings = warnings_of(record, language, form.endpoint);
    shown.data = data_table(groups, unit, form.endpoint, language);
    return shown;
}

nlohmann::ordered_json to_json(const Presentation& presentation) {
    Json sections = Json::array();
    for (const Section& section : presentation.sections)
        sections.push_back(
            Json{{"key", section.key}, {"heading", section.heading}, {"lines", to_json(section.lines)}});
    Json warnings = Json::array();
    for (const Notice& warning : presentation.warnings)
        warnings.push_back(Json{{"code", warning.code}, {"text", warning.text}});
    return Json{{"method", presentation.method},
                {"title", presentation.title},
                {"invalid", presentation.invalid ? Json(*presentation.invalid) : Json(nullptr)},
                {"sections", std::move(sections)},
                {"interpretations_heading", presentation.interpretations_heading},
                {"interpretations", to_json(presentation.interpretations)},
                {"warnings", std::move(warnings)},
                {"data", Json{{"heading", presentation.data.heading},
                              {"columns", presentation.data.columns},
                              {"rows", presentation.data.rows},
                              {"row_kinds", presentation.data.row_kinds},
                              {"note", presentation.data.note}}}};
}

}  // namespace vexamor::presentation
