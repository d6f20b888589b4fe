#pragma once
// The report's older flat arguments (one per printed value, as the page sent them before the
// report was built from the analysis record), read in their fixed order and laid out as a
// presentation of their own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vexamor/bridge/arguments.hpp"
#include "vexamor/pdf_generator/report.hpp"

namespace vexamor::bridge {

struct FlatReport {
    std::string test_substance, organism, test_date, test_duration, method, concentration_unit,
        effect_unit;
    double lc50 = 0;
    std::optional<double> ec10, ec90, loec, noec, matc, slope, intercept, r_squared, lower_ci,
        upper_ci;
    std::vector<double> concentrations;
    std::vector<std::uint64_t> total_organisms, dead_organisms;
    std::optional<double> pod, pnec_aquatic, pnec_terrestrial, pnec_sediment, bmc10, bmcl10,
        bmcu10, bmc20, bmcl20, bmcu20;
    std::optional<std::string> chart_png;  // read for its type only: the chart is drawn as vectors
    std::optional<double> ec10_lower, ec10_upper, ec90_lower, ec90_upper, chi_square, chi_square_df,
        chi_square_p;
    std::optional<bool> heterogeneity;
    std::optional<std::uint64_t> control_total, control_dead;
    std::optional<double> control_mortality, control_limit;
    std::optional<bool> control_valid;
    std::optional<std::string> noec_test;
    std::vector<std::optional<double>> noec_test_p_values;
    std::optional<double> trim, g;
    std::optional<std::string> study_id, laboratory, analyst;  // the study's identification
};

// Reads the flat arguments in their order; the first unreadable key ends the reading (read.ok()).
FlatReport read_flat_report(ArgumentReader& read);

// The report of flat arguments; `arguments` are embedded as they came, without the chart image.
pdf::ReportContent flat_report_content(const FlatReport& flat, const nlohmann::ordered_json& arguments,
                                       presentation::Language language);

}  // namespace vexamor::bridge
