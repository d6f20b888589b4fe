#pragma once
// The report's texts built from values: estimates with their limits, the goodness of fit, the
// control group, the NOEC/LOEC test, the trim and the line of checks. Where they go on the page
// is the layout's business.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "vexamor/pdf_generator/pdf_data.hpp"

namespace vexamor::pdf {

// The value to N decimals, or "N/A" when absent.
std::string optional_decimals(const std::optional<double>& value, int decimals);

// "EC10: 1.9148 mg/L (95 % CI 0.3948–3.1306)"; the limits only when both exist, "N/A" for an
// absent value. `unit` starts with its blank.
std::string estimate_text(std::string_view label, const std::optional<double>& value,
                          const std::optional<double>& lower, const std::optional<double>& upper,
                          const std::string& unit);

// "Nagib: 1.5303 | R^2: N/A | g: 0.0500", with the wide-limits note when g > 0.4.
std::optional<std::string> slope_text(const PdfData& data);
std::optional<std::string> goodness_of_fit_text(const PdfData& data);
std::optional<std::string> control_text(const PdfData& data);
std::optional<std::string> noec_test_text(const PdfData& data);
std::optional<std::string> trim_text(const PdfData& data);

// A p-value to 4 decimals, "<0.0001" below that, "N/A" when absent.
std::string p_value_text(const std::optional<double>& p);

// True when any of the values beyond the original 32 arguments prints something: a record whose
// added values print nothing keeps the original page.
bool has_extended_results(const PdfData& data);

// Groups with a partial response (0 < dead < total), over the groups all three lists hold.
std::size_t partial_responses(const PdfData& data);

// What the data and the analysis show, item by item, for the interpretation box: never a verdict
// on regulatory acceptance, which no program can give. Two lines, the first with its dash.
std::array<std::string, 2> checks_lines(const PdfData& data);

}  // namespace vexamor::pdf
