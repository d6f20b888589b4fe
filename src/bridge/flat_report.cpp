/*
 * Turns a flat report call, which gives one value per key, into the report's content.
 * read_flat_report copies every key into a FlatReport. flat_report_content then builds the form,
 * up to five titled sections of labelled lines, the table of observed groups, and a chart of the
 * groups and estimate levels. Sections that end up with no lines are left out. The attachment
 * stores the call's arguments, without chartPng, as a generate_pdf command whose seed and result
 * are null.
 */
#include "flat_report.hpp"

#include <algorithm>
#include <cmath>

#include "vexamor/identity.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/presentation/chart.hpp"
#include "vexamor/presentation/numbers.hpp"

namespace vexamor::bridge {

namespace {

namespace pr = vexamor::presentation;
using Json = nlohmann::ordered_json;

// Four decimals unless a caller asks for another count; the table uses 3 for concentrations and 0
// for degrees of freedom.
std::string fixed(std::optional<double> value, int decimals = 4) {
    return pr::format_fixed(value, decimals);
}

std::string with_unit(std::optional<double> value, const std::string& unit) {
    const std::string shown = fixed(value);
    // The unit follows only a present, finite value and a non-empty unit, so a NaN estimate never
    // reads as if it had a unit.
    return value && std::isfinite(*value) && !unit.empty() ? shown + " " + unit : shown;
}

// Both bounds are needed, or the cell stays empty. The unit appears once, after the upper bound,
// as "lower – upper unit".
std::string limits(std::optional<double> lower, std::optional<double> upper, const std::string& unit) {
    if (!lower || !upper) return {};
    return fixed(lower) + " – " + with_unit(upper, unit);
}

std::string label(pr::Language language, std::string_view id) { return std::string(pr::text(id, language)); }

void add(pr::Section& section, pr::Language language, std::string key, std::string_view label_id, std::string value,
         std::string shown_limits = {}, std::string note = {}) {
    section.lines.push_back(pr::Line{std::move(key), label(language, label_id), std::move(value),
                                     std::move(shown_limits), std::move(note)});
}

std::string p_value(std::optional<double> p) {
    // Anything below 0.0001 prints as "< " followed by the formatted threshold instead of rounding
    // to zero.
    if (p && *p < 0.0001) return "< " + fixed(0.0001);
    return fixed(p);
}

// Takes a fraction: 0.125 prints as format_fixed(12.5, 1) followed by " %".
std::string percent(double fraction) { return pr::format_fixed(fraction * 100, 1) + " %"; }

pr::Section estimates(const FlatReport& f, pr::Language language) {
    const std::string& unit = f.concentration_unit;
    pr::Section section{"estimates", label(language, "report.flat.estimates"), {}};
    // The LC50 line is always added, even without limits; the other estimates appear only when
    // present.
    add(section, language, "lc50", "report.flat.lc50", with_unit(f.lc50, unit), limits(f.lower_ci, f.upper_ci, unit));
    if (f.ec10) add(section, language, "ec10", "report.flat.ec10", with_unit(f.ec10, unit), limits(f.ec10_lower, f.ec10_upper, unit));
    if (f.ec90) add(section, language, "ec90", "report.flat.ec90", with_unit(f.ec90, unit), limits(f.ec90_lower, f.ec90_upper, unit));
    // Trim is given as a fraction and shown with two decimals: 0.05 is formatted as 5 with 2
    // decimals, then " %".
    if (f.trim) add(section, language, "trim", "report.flat.trim", pr::format_fixed(*f.trim * 100, 2) + " %");
    return section;
}

pr::Section fit(const FlatReport& f, pr::Language language) {
    pr::Section section{"fit", label(language, "report.flat.fit"), {}};
    if (f.slope) add(section, language, "slope", "report.flat.slope", fixed(f.slope));
    if (f.r_squared) add(section, language, "r_squared", "report.flat.r_squared", fixed(f.r_squared));
    // The note carries the degrees of freedom with no decimals and p with four.
    if (f.chi_square)
        add(section, language, "chi_square", "report.flat.chi_square", fixed(f.chi_square),
            {}, pr::text("report.flat.chi_square_note",
                         {{"df", fixed(f.chi_square_df, 0)}, {"p", fixed(f.chi_square_p)}}, language));
    // Only an explicit yes adds the line; an absent flag and a no both add nothing.
    if (f.heterogeneity.value_or(false))
        add(section, language, "heterogeneity", "report.flat.heterogeneity", label(language, "report.flat.limits_widened"));
    if (f.g) add(section, language, "g", "report.flat.g", fixed(f.g));
    return section;
}

pr::Section control(const FlatReport& f, pr::Language language) {
    pr::Section section{"control", label(language, "report.flat.control"), {}};
    // A given controlMortality wins over the computed share dead / total, which is 0 when total is
    // 0; 2 dead of 20 gives 0.1, shown as 10.0 %.
    if (f.control_total && f.control_dead) {
        const double mortality = f.control_mortality.value_or(
            *f.control_total ? static_cast<double>(*f.control_dead) / static_cast<double>(*f.control_total) : 0);
        add(section, language, "control_mortality", "report.flat.control_mortality",
            pr::text("report.flat.control_counts", {{"dead", std::to_string(*f.control_dead)},
                                                    {"total", std::to_string(*f.control_total)},
                                                    {"percent", percent(mortality)}},
                     language),
            {}, f.control_limit ? pr::text("report.flat.control_limit", {{"limit", percent(*f.control_limit)}}, language)
                                : std::string());
    }
    // Alone, without the counts it judges, the flag prints nothing (the banner still says so).
    if (f.control_valid && f.control_total && f.control_dead)
        add(section, language, "control_valid", "report.flat.control_valid",
            label(language, *f.control_valid ? "report.flat.yes" : "report.flat.no"));
    // An empty section returned here is dropped by flat_report_content.
    return section;
}

pr::Section thresholds(const FlatReport& f, pr::Language language) {
    const std::string& unit = f.concentration_unit;
    pr::Section section{"noec_loec", label(language, "report.flat.noec_loec"), {}};
    if (f.noec_test) add(section, language, "noec_test", "report.flat.noec_test", *f.noec_test);
    // Any one of the three values brings all three lines, so the missing ones still show their
    // placeholder.
    if (f.noec || f.loec || f.matc) {
        add(section, language, "noec", "report.flat.noec", with_unit(f.noec, unit));
        add(section, language, "loec", "report.flat.loec", with_unit(f.loec, unit));
        add(section, language, "matc", "report.flat.matc", with_unit(f.matc, unit));
    }
    return section;
}

pr::Section benchmarks_and_risk(const FlatReport& f, pr::Language language) {
    const std::string& unit = f.concentration_unit;
    pr::Section section{"derived", label(language, "report.flat.derived"), {}};
    // A benchmark line prints its limits only when both bounds for that level are given.
    if (f.bmc10) add(section, language, "bmc10", "report.flat.bmc10", with_unit(f.bmc10, unit), limits(f.bmcl10, f.bmcu10, unit));
    if (f.bmc20) add(section, language, "bmc20", "report.flat.bmc20", with_unit(f.bmc20, unit), limits(f.bmcl20, f.bmcu20, unit));
    if (f.pod) add(section, language, "pod", "report.flat.pod", with_unit(f.pod, unit));
    if (f.pnec_aquatic) add(section, language, "pnec_aquatic", "report.flat.pnec_aquatic", with_unit(f.pnec_aquatic, unit));
    if (f.pnec_terrestrial)
        add(section, language, "pnec_terrestrial", "report.flat.pnec_terrestrial", with_unit(f.pnec_terrestrial, unit));
    if (f.pnec_sediment) add(section, language, "pnec_sediment", "report.flat.pnec_sediment", with_unit(f.pnec_sediment, unit));
    return section;
}

pr::Table data_table(const FlatReport& f, pr::Language language) {
    pr::Table table;
    table.columns = {pr::text("report.flat.column.concentration", {{"unit", f.concentration_unit}}, language),
                     label(language, "report.flat.column.total"), label(language, "report.flat.column.dead"),
                     label(language, "report.flat.column.mortality")};
    // The p column and its note appear only when p-values were passed.
    const bool with_p = !f.noec_test_p_values.empty();
    if (with_p) {
        table.columns.push_back(label(language, "report.flat.column.p"));
        table.note = pr::text("report.flat.column.p_note", {{"test", f.noec_test.value_or("")}}, language);
    }
    // The control row comes first, needs both counts and a positive total, and gets a dash in the
    // p column.
    if (f.control_total && f.control_dead && *f.control_total > 0) {
        const double share = static_cast<double>(*f.control_dead) / static_cast<double>(*f.control_total);
        std::vector<std::string> row{label(language, "report.flat.control_row"), std::to_string(*f.control_total),
                                     std::to_string(*f.control_dead), pr::format_fixed(share * 100, 1)};
        if (with_p) row.push_back("–");
        table.rows.push_back(std::move(row));
    }
    // No row reads past the end of a shorter list.
    const std::size_t groups =
        std::min({f.concentrations.size(), f.total_organisms.size(), f.dead_organisms.size()});
    // The rows stop at the shortest of the three lists. A group with total 0 shows the placeholder
    // instead of dividing; 3 dead of 10 shows 30.0.
    for (std::size_t i = 0; i < groups; ++i) {
        const double total = static_cast<double>(f.total_organisms[i]);
        std::vector<std::string> row{fixed(f.concentrations[i], 3), std::to_string(f.total_organisms[i]),
                                     std::to_string(f.dead_organisms[i]),
                                     total > 0 ? pr::format_fixed(static_cast<double>(f.dead_organisms[i]) / total * 100, 1)
                                               : fixed(std::nullopt)};
        // The p-values line up with the groups by index; a shorter p list leaves the placeholder
        // in the later rows.
        if (with_p) row.push_back(i < f.noec_test_p_values.size() ? p_value(f.noec_test_p_values[i]) : fixed(std::nullopt));
        table.rows.push_back(std::move(row));
    }
    return table;
}

Json estimate(int p, std::optional<double> value, std::optional<double> lower, std::optional<double> upper) {
    // A bound without its partner is no interval: it prints nothing, and it draws nothing.
    const bool interval = lower.has_value() && upper.has_value();
    // When the bounds come as a pair the value_or(0) never applies, and a lone bound is written as
    // null, just as the value is when it is absent.
    return Json{{"p", p},
                {"value", value ? Json(*value) : Json(nullptr)},
                {"lower", interval ? Json(lower.value_or(0)) : Json(nullptr)},
                {"upper", interval ? Json(upper.value_or(0)) : Json(nullptr)}};
}

// The chart of the values: the observed groups and the levels with their limits. The flat values
// carry no fitted line, so no curve is drawn.
pr::ChartModel chart(const FlatReport& f, const pr::Form& form, pr::Language language) {
    std::vector<pr::CountedGroup> groups;
    const std::size_t count =
        std::min({f.concentrations.size(), f.total_organisms.size(), f.dead_organisms.size()});
    for (std::size_t i = 0; i < count; ++i)
        groups.push_back({f.concentrations[i], f.total_organisms[i], f.dead_organisms[i]});
    // The record holds only estimates at p 50, 10 and 90, which is why no fitted curve can be
    // drawn from it.
    const Json record{{"estimates", {estimate(50, f.lc50, f.lower_ci, f.upper_ci),
                                     estimate(10, f.ec10, f.ec10_lower, f.ec10_upper),
                                     estimate(90, f.ec90, f.ec90_lower, f.ec90_upper)}}};
    return pr::dose_response_chart(form, "calculate_spearman_karber", record, groups, language);
}

}  // namespace

// Reads every key in one pass without checking the reader; whatever it records about missing or
// malformed keys is left for the caller to inspect.
FlatReport read_flat_report(ArgumentReader& read) {
    FlatReport d;
    d.test_substance = read.text("testSubstance");
    d.organism = read.text("organism");
    d.test_date = read.text("testDate");
    d.test_duration = read.text("testDuration");
    d.method = read.text("method");
    d.concentration_unit = read.text("concentrationUnit");
    d.effect_unit = read.text("effectUnit");
    // LC50 is the one number read with number; every other numeric key here is optional.
    d.lc50 = read.number("lc50");
    d.ec10 = read.optional_number("ec10");
    d.ec90 = read.optional_number("ec90");
    d.loec = read.optional_number("loec");
    d.noec = read.optional_number("noec");
    d.matc = read.optional_number("matc");
    d.slope = read.optional_number("slope");
    d.intercept = read.optional_number("intercept");
    d.r_squared = read.optional_number("rSquared");
    d.lower_ci = read.optional_number("lowerCi");
    d.upper_ci = read.optional_number("upperCi");
    d.concentrations = read.number_list("concentrations");
    d.total_organisms = read.count_list("totalOrganisms");
    d.dead_organisms = read.count_list("deadOrganisms");
    d.pod = read.optional_number("pod");
    d.pnec_aquatic = read.optional_number("pnecAquatic");
    d.pnec_terrestrial = read.optional_number("pnecTerrestrial");
    d.pnec_sediment = read.optional_number("pnecSediment");
    d.bmc10 = read.optional_number("bmc10");
    d.bmcl10 = read.optional_number("bmcl10");
    d.bmcu10 = read.optional_number("bmcu10");
    d.bmc20 = read.optional_number("bmc20");
    d.bmcl20 = read.optional_number("bmcl20");
    d.bmcu20 = read.optional_number("bmcu20");
    d.chart_png = read.optional_text("chartPng");
    d.ec10_lower = read.optional_number("ec10Lower");
    d.ec10_upper = read.optional_number("ec10Upper");
    d.ec90_lower = read.optional_number("ec90Lower");
    d.ec90_upper = read.optional_number("ec90Upper");
    d.chi_square = read.optional_number("chiSquare");
    d.chi_square_df = read.optional_number("chiSquareDf");
    d.chi_square_p = read.optional_number("chiSquareP");
    // controlValid and heterogeneity are yes/no flags that stay empty when absent, which the
    // sections treat as neither yes nor no.
    d.heterogeneity = read.optional_yes_no("heterogeneity");
    d.control_total = read.optional_count("controlTotal");
    d.control_dead = read.optional_count("controlDead");
    d.control_mortality = read.optional_number("controlMortality");
    d.control_limit = read.optional_number("controlLimit");
    d.control_valid = read.optional_yes_no("controlValid");
    d.noec_test = read.optional_text("noecTest");
    // An absent list becomes empty, which removes the p column from the data table.
    d.noec_test_p_values =
        read.optional_number_list("noecTestPValues").value_or(std::vector<std::optional<double>>{});
    d.trim = read.optional_number("trim");
    d.g = read.optional_number("g");
    d.study_id = read.optional_text("studyId");
    d.laboratory = read.optional_text("laboratory");
    d.analyst = read.optional_text("analyst");
    return d;
}

pdf::ReportContent flat_report_content(const FlatReport& f, const Json& arguments, pr::Language language) {
    pdf::ReportContent content;
    content.language = language;
    // Study id, laboratory and analyst become empty strings when absent.
    content.form = pr::Form{.test_substance = f.test_substance,
                            .organism = f.organism,
                            .test_date = f.test_date,
                            .test_duration = f.test_duration,
                            .concentration_unit = f.concentration_unit,
                            .effect_unit = f.effect_unit,
                            .study_id = f.study_id.value_or(""),
                            .laboratory = f.laboratory.value_or(""),
                            .analyst = f.analyst.value_or("")};
    content.method = f.method;

    pr::Presentation shown;
    shown.method = f.method;
    // The sections are built in this fixed order and copied into the loop; empty ones are skipped,
    // so a call without fit values shows no fit heading.
    for (pr::Section section : {estimates(f, language), fit(f, language), control(f, language), thresholds(f, language),
                               benchmarks_and_risk(f, language)})
        if (!section.lines.empty()) shown.sections.push_back(std::move(section));
    // The invalid banner needs an explicit no; an absent controlValid shows none.
    if (f.control_valid && !*f.control_valid) shown.invalid = label(language, "report.flat.control_invalid");
    shown.data = data_table(f, language);
    // The report has a single part, holding the presentation and the chart.
    content.parts.push_back(pdf::ReportPart{{}, std::move(shown), chart(f, content.form, language)});

    Json embedded = arguments;
    // chartPng is removed only from an object; any other arguments value is stored unchanged.
    if (embedded.is_object()) embedded.erase("chartPng");
    // The replace handler swaps invalid UTF-8 in the stored texts for the replacement character
    // rather than letting dump throw.
    content.attachment = Json{{"command", "generate_pdf"},
                              {"args", std::move(embedded)},
                              {"seed", nullptr},
                              {"version", identity::kVersion},
                              {"result", nullptr}}
                             .dump(-1, ' ', false, Json::error_handler_t::replace);
    return content;
}

}  // namespace vexamor::bridge
