/*
 * Turns fitted statistics into graded, localized sentences. Each grade first rejects missing or
 * NaN inputs through usable, then values it cannot grade, and only then picks a band from a
 * constant table and fills that band's text with the formatted value. The R² table holds lower
 * bounds searched from the top. The ratio tables hold upper bounds searched by band_at_most, and
 * each one ends in an infinite bound. checks_line gathers yes/no verdicts for the checks a record
 * supplied into one line.
 */
#include "vexamor/presentation/grades.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "vexamor/presentation/form.hpp"
#include "vexamor/presentation/numbers.hpp"

namespace vexamor::presentation {

namespace {

// Used as the final bound of every ratio table, so any finite ratio falls into the last band at
// worst.
constexpr double unbounded = std::numeric_limits<double>::infinity();

struct Band {
    double bound;
    std::string_view id;
};

// A Number counts only when it holds a value that is not NaN; infinities pass this test and are
// handled, where at all, by the caller.
bool usable(Number value) {
    return value && !std::isnan(*value);
}

// Lower bounds, tried from the top: the first the value reaches wins.
constexpr std::array<Band, 5> r_squared_bands{{
    {0.95, "grade.r_squared.excellent"},
    {0.90, "grade.r_squared.very_good"},
    {0.80, "grade.r_squared.good"},
    {0.70, "grade.r_squared.acceptable"},
    {0.0, "grade.r_squared.poor"},
}};

// Upper bounds on the unrounded ratio, tried from the top.
constexpr std::array<Band, 3> ec_ratio_bands{{
    {10, "grade.ec_ratio.steep"},
    {50, "grade.ec_ratio.moderate"},
    {unbounded, "grade.ec_ratio.shallow"},
}};

constexpr std::array<Band, 4> loec_noec_bands{{
    {2, "grade.loec_noec.narrow"},
    {5, "grade.loec_noec.moderate"},
    {10, "grade.loec_noec.wide"},
    {unbounded, "grade.loec_noec.very_wide"},
}};

constexpr std::array<Band, 3> limits_bands{{
    {2, "grade.limits.narrow"},
    {4, "grade.limits.moderate"},
    {unbounded, "grade.limits.wide"},
}};

// Returns the first band whose bound is at least the ratio: with the EC table a ratio of exactly
// 10 is steep and 10.5 is moderate. The fallback after the loop is reached only by a ratio that no
// bound admits, such as NaN.
template <std::size_t N>
std::string_view band_at_most(const std::array<Band, N>& bands, double ratio) {
    for (const Band& band : bands) {
        if (ratio <= band.bound) return band.id;
    }
    return bands.back().id;
}

std::string yes_no(bool holds, Language language) {
    return std::string(text(holds ? "grade.checks.yes" : "grade.checks.no", language));
}

}  // namespace

// A p below 0.0001 is shown as "<0.0001" ("<0,0001" in Croatian) rather than rounding to 0.0000; a
// missing or NaN p shows the not-available text.
std::string format_p(Number p, Language language) {
    if (!usable(p)) return format_fixed(std::nullopt, 4, language);
    if (*p < 0.0001) return "<" + format_fixed(0.0001, 4, language);
    return format_fixed(p, 4, language);
}

std::string r_squared_grade(Number r_squared, Language language) {
    if (!usable(r_squared)) return std::string(text("grade.r_squared.missing", language));
    // Example: 0.93 fails 0.95 and meets 0.90, so it is graded very_good and shown as 0.9300. A
    // negative value meets no bound and reaches the invalid text.
    for (const Band& band : r_squared_bands) {
        if (*r_squared >= band.bound)
            return text(band.id, {{"value", format_fixed(r_squared, 4, language)}}, language);
    }
    return std::string(text("grade.r_squared.invalid", language));
}

std::string ec_ratio_grade(Number ec90, Number ec10, Language language) {
    if (!usable(ec90) || !usable(ec10)) return std::string(text("grade.ec_ratio.missing", language));
    if (*ec90 <= 0 || *ec10 <= 0) return std::string(text("grade.ec_ratio.invalid_values", language));
    // Example: EC90 25 and EC10 2 give 12.5, which is above 10 and within 50, so the grade is
    // moderate, shown as 12.5.
    const double ratio = *ec90 / *ec10;
    // A ratio below 1 means EC90 lies under EC10. A division that overflows to infinity is
    // rejected here too.
    if (!std::isfinite(ratio) || ratio < 1) return std::string(text("grade.ec_ratio.invalid", language));
    return text(band_at_most(ec_ratio_bands, ratio), {{"ratio", format_fixed(ratio, 1, language)}}, language);
}

std::string loec_noec_grade(Number loec, Number noec, Language language) {
    if (!usable(loec) || !usable(noec)) return std::string(text("grade.loec_noec.missing", language));
    if (*loec <= 0 || *noec <= 0) return std::string(text("grade.loec_noec.invalid_values", language));
    // Equal or reversed values get their own message, and this happens before any division.
    if (*loec <= *noec) return std::string(text("grade.loec_noec.not_above", language));
    const double ratio = *loec / *noec;
    if (!std::isfinite(ratio) || ratio < 1) return std::string(text("grade.loec_noec.invalid", language));
    return text(band_at_most(loec_noec_bands, ratio), {{"ratio", format_fixed(ratio, 1, language)}},
                language);
}

std::string fit_grade(Number p_value, Language language) {
    if (!usable(p_value)) return std::string(text("grade.fit.no_df", language));
    // A p of exactly 0.05 counts as an acceptable fit.
    const std::string id = *p_value >= 0.05 ? "grade.fit.acceptable" : "grade.fit.poor";
    return text(id, {{"p", format_p(p_value, language)}}, language);
}

// The grades always named the median estimate LC₅₀; immobilisation names it EC₅₀.
std::string median_estimate_name(const std::string& endpoint, Language language) {
    return std::string(text(endpoint == "immobilisation" ? "chart.level.50.immobilisation" : "chart.level.50.mortality",
                            language));
}

std::string limits_grade(Number lower, Number upper, Language language, const std::string& endpoint) {
    const std::string estimate = median_estimate_name(endpoint, language);
    // Missing bounds, a lower bound at or below zero and reversed bounds all read as not
    // estimable. Equal bounds pass with a ratio of 1, which is graded narrow.
    if (!usable(lower) || !usable(upper) || *lower <= 0 || *upper < *lower)
        return text("grade.limits.not_estimable", {{"estimate", estimate}}, language);
    const double ratio = *upper / *lower;
    if (!std::isfinite(ratio)) return text("grade.limits.not_estimable", {{"estimate", estimate}}, language);
    // Example: lower 1.5 and upper 4.2 give 2.8, which is above 2 and within 4, so the grade is
    // moderate, shown with two decimals as 2.80.
    return text(band_at_most(limits_bands, ratio),
                {{"ratio", format_fixed(ratio, 2, language)}, {"estimate", estimate}}, language);
}

std::string control_grade(const std::optional<ControlFacts>& control, Language language,
                          const std::string& endpoint) {
    // A control whose mortality could not be read (NaN) is treated the same as having no control.
    if (!control || std::isnan(control->mortality)) return std::string(text("grade.control.none", language));
    // Mortality and limit are proportions shown as percentages: 0.05 and 0.1 become 5.0 and 10.
    const Placeholders values{{"mortality", format_fixed(control->mortality * 100, 1, language)},
                              {"limit", format_fixed(control->limit * 100, 0, language)}};
    // For immobilisation, counted_text_id picks the variant of the text that names immobilised
    // organisms.
    return text(counted_text_id(control->valid ? "grade.control.valid" : "grade.control.invalid", endpoint), values,
                language);
}

std::string checks_line(const Checks& checks, Language language) {
    std::vector<std::string> parts;
    // Counts are truncated toward zero, so 5.9 reads as 5. An infinite or NaN count reads as 0.
    const auto whole = [](double value) {
        return std::isfinite(value) ? static_cast<long long>(std::trunc(value)) : 0LL;
    };
    const long long concentrations = whole(checks.concentrations);
    // The check passes with at least five concentrations; the partial-response check below needs
    // at least two partial groups.
    parts.push_back(
        text("grade.checks.concentrations",
             {{"count", std::to_string(concentrations)}, {"yes_no", yes_no(concentrations >= 5, language)}},
             language));
    const long long partial = whole(checks.partial_responses);
    parts.push_back(text("grade.checks.partial",
                         {{"count", std::to_string(partial)}, {"yes_no", yes_no(partial >= 2, language)}},
                         language));
    // An optional check the record did not supply is left out of the line entirely, not answered
    // with no.
    if (checks.control_valid)
        parts.push_back(
            text("grade.checks.control", {{"yes_no", yes_no(*checks.control_valid, language)}}, language));
    if (checks.r_squared) {
        const Number r2 = *checks.r_squared;
        parts.push_back(text("grade.checks.r_squared",
                             {{"yes_no", yes_no(usable(r2) && *r2 >= 0.9, language)}}, language));
    }
    // A fit check that is present but has no usable p reads "not checkable" instead of no.
    if (checks.fit_p) {
        const Number p = *checks.fit_p;
        const std::string verdict = usable(p) ? yes_no(*p >= 0.05, language)
                                              : std::string(text("grade.checks.not_checkable", language));
        parts.push_back(text("grade.checks.fit", {{"yes_no", verdict}}, language));
    }
    if (checks.limits_estimable)
        parts.push_back(
            text("grade.checks.limits",
                 {{"yes_no", yes_no(*checks.limits_estimable, language)},
                  {"estimate", median_estimate_name(checks.endpoint, language)}},
                 language));
    std::string joined;
    // Parts are joined with "; " and nothing is placed before the first part.
    for (const std::string& part : parts) joined += (joined.empty() ? "" : "; ") + part;
    return text("grade.checks.line", {{"checks", joined}}, language);
}

}  // namespace vexamor::presentation
