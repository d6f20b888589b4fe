/*
 * Builds the fixed-wording lines of a results block from PdfData. Each *_text function returns
 * nothing when its inputs are absent, so a caller adds a line only where data exist.
 * has_extended_results and checks_lines call these same functions, so the checks speak of exactly
 * what is printed. Numbers go through to_decimals with a fixed number of decimals, and a missing
 * value reads "N/A".
 */
#include "result_texts.hpp"

#include <algorithm>

#include "vexamor/pdf_generator/number_format.hpp"

namespace vexamor::pdf {

namespace {

// Smallest number of concentrations of the acute test guidelines, and of partial responses
// without which a dose-response estimate cannot be trusted.
constexpr std::size_t minimum_concentrations = 5;
// Groups with some but not all organisms dead (see partial_responses). A fit passes when its p is
// at or above fit_significance, and a g above wide_limits_g adds the remark about wide limits.
constexpr std::size_t minimum_partial_responses = 2;
constexpr double fit_significance = 0.05;
constexpr double wide_limits_g = 0.4;

// A fraction printed as a percentage with one decimal: 0.125 gives "12.5 %".
std::string percent(double fraction) { return to_decimals(fraction * 100, 1) + " %"; }

std::string yes_no(bool holds) { return holds ? "DA" : "NE"; }

}  // namespace

std::string optional_decimals(const std::optional<double>& value, int decimals) {
    return value ? to_decimals(*value, decimals) : "N/A";
}

// The unit is appended right after the number with no space of its own, so it must carry any
// leading space. The interval is added only when both bounds are present.
std::string estimate_text(std::string_view label, const std::optional<double>& value,
                          const std::optional<double>& lower, const std::optional<double>& upper,
                          const std::string& unit) {
    std::string text = std::string(label) + ": ";
    if (!value) return text + "N/A";
    text += to_decimals(*value, 4) + unit;
    if (lower && upper) text += " (95 % CI " + to_decimals(*lower, 4) + "–" + to_decimals(*upper, 4) + ")";
    return text;
}

std::optional<std::string> slope_text(const PdfData& data) {
    // Returns nothing only when all three values are absent; with just g known, the slope and R^2
    // read "N/A".
    if (!data.slope && !data.r_squared && !data.g) return std::nullopt;
    std::string text = "Nagib: " + optional_decimals(data.slope, 4) + " | R^2: " + optional_decimals(data.r_squared, 4);
    if (data.g) {
        text += " | g: " + to_decimals(*data.g, 4);
        if (*data.g > wide_limits_g) text += " (g > 0.4: granice su široke, nagib je slabo određen)";
    }
    return text;
}

std::optional<std::string> goodness_of_fit_text(const PdfData& data) {
    if (!data.chi_square) return std::nullopt;
    std::string text = "Prilagodba modela (Pearson): chi^2 = " + to_decimals(*data.chi_square, 4) +
                       ", df = " + optional_decimals(data.chi_square_df, 0) + ", p = " + p_value_text(data.chi_square_p);
    if (data.heterogeneity.value_or(false)) text += " - heterogenost: granice proširene";
    return text;
}

std::optional<std::string> control_text(const PdfData& data) {
    if (!data.control_total || !data.control_dead) return std::nullopt;
    // A given control mortality takes precedence; otherwise it is dead over total, so 1 of 20
    // gives 0.05, printed as "5.0 %".
    const double mortality = data.control_mortality.value_or(static_cast<double>(*data.control_dead) /
                                                             static_cast<double>(*data.control_total));
    std::string text = "Kontrola: " + std::to_string(*data.control_dead) + " od " + std::to_string(*data.control_total) +
                       " uginulo (" + percent(mortality) + ")";
    if (data.control_limit) text += ", granica " + percent(*data.control_limit);
    if (data.control_valid) text += *data.control_valid ? " - test valjan" : " - test nije valjan";
    return text;
}

std::optional<std::string> noec_test_text(const PdfData& data) {
    if (!data.noec_test) return std::nullopt;
    return "NOEC/LOEC test: " + *data.noec_test;
}

std::optional<std::string> trim_text(const PdfData& data) {
    if (!data.trim) return std::nullopt;
    // The trim is a fraction printed with two decimals: 0.05 gives "5.00 %".
    return "Obrezivanje (trim): " + to_decimals(*data.trim * 100, 2) + " %";
}

std::string p_value_text(const std::optional<double>& p) {
    if (!p) return "N/A";
    // Values below 0.0001 are shown as a bound rather than rounded to zero.
    if (*p < 0.0001) return "<0.0001";
    return to_decimals(*p, 4);
}

bool has_extended_results(const PdfData& d) {
    // True when any line beyond the basic estimates would print, including NOEC p-values.
    return (d.ec10_lower && d.ec10_upper) || (d.ec90_lower && d.ec90_upper) || d.g || goodness_of_fit_text(d) ||
           control_text(d) || noec_test_text(d) || trim_text(d) || !d.noec_test_p_values.empty();
}

// Counts groups with 0 < dead < total, over the shortest of the three vectors so mismatched sizes
// are never read past. Dead {0, 3, 10} of {10, 10, 10} gives 1.
std::size_t partial_responses(const PdfData& data) {
    const std::size_t groups =
        std::min({data.concentrations.size(), data.total_organisms.size(), data.dead_organisms.size()});
    std::size_t partial = 0;
    for (std::size_t i = 0; i < groups; ++i)
        if (data.dead_organisms[i] > 0 && data.dead_organisms[i] < data.total_organisms[i]) ++partial;
    return partial;
}

// With 6 concentrations and 1 partial response, the first line ends "... 6 (najmanje 5): DA |
// djelomičnih odgovora 1 (najmanje 2): NE".
std::array<std::string, 2> checks_lines(const PdfData& data) {
    const std::size_t concentrations = data.concentrations.size();
    const std::size_t partial = partial_responses(data);
    std::string first = "- PROVJERE: broj koncentracija " + std::to_string(concentrations) + " (najmanje " +
                        std::to_string(minimum_concentrations) + "): " +
                        yes_no(concentrations >= minimum_concentrations) + " | djelomičnih odgovora " +
                        std::to_string(partial) + " (najmanje " + std::to_string(minimum_partial_responses) +
                        "): " + yes_no(partial >= minimum_partial_responses);

    // A check speaks only of what the results block shows: a control with its counts, a fit
    // with its statistic.
    std::string second = "  ";
    // control_text is absent exactly when the counts are, so this check matches whether the
    // control line is printed.
    if (!control_text(data)) second += "kontrola: nije unesena";
    else if (data.control_valid) second += "kontrola valjana: " + yes_no(*data.control_valid);
    else second += "kontrola valjana: nije navedeno";
    // Written so that NaN fails the check.
    if (data.chi_square && data.chi_square_p)
        second += " | prilagodba modela (p >= 0.05): " + yes_no(*data.chi_square_p >= fit_significance);
    else second += " | prilagodba modela: nije testirana";
    // Limits count as estimated only when both bounds are present.
    second += " | granice pouzdanosti LC50: " + std::string(data.lower_ci && data.upper_ci ? "procijenjene" : "nisu procijenjene");
    return {first, second};
}

}  // namespace vexamor::pdf
