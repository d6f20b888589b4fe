#pragma once
// Everything the report shows, as the report command reads it from the page's arguments.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexamor::pdf {

// Fields in argument order; the report command reads one argument per field.
struct PdfData {
    std::string test_substance;
    std::string organism;
    std::string test_date;
    std::string test_duration;
    std::string method;
    std::string concentration_unit;
    std::string effect_unit;  // carried, not printed
    double lc50 = 0;
    std::optional<double> ec10;  // absent where the method does not estimate it
    std::optional<double> ec90;
    std::optional<double> loec;
    std::optional<double> noec;
    std::optional<double> matc;
    std::optional<double> slope;
    std::optional<double> intercept;  // carried, not printed
    std::optional<double> r_squared;
    std::optional<double> lower_ci;
    std::optional<double> upper_ci;
    std::vector<double> concentrations;
    std::vector<std::uint64_t> total_organisms;
    std::vector<std::uint64_t> dead_organisms;
    // Risk assessment and benchmark values: carried, not printed.
    std::optional<double> pod;
    std::optional<double> pnec_aquatic;
    std::optional<double> pnec_terrestrial;
    std::optional<double> pnec_sediment;
    std::optional<double> bmc10;
    std::optional<double> bmcl10;
    std::optional<double> bmcu10;
    std::optional<double> bmc20;
    std::optional<double> bmcl20;
    std::optional<double> bmcu20;
    std::optional<std::string> chart_png;  // PNG file as padded base64, no "data:" prefix

    // What the maximum-likelihood methods, the control group, the NOEC/LOEC test and the trimmed
    // Spearman-Kärber add. Every one is optional: absent, it prints nothing, and a record
    // without any of them gives the page it always gave.
    std::optional<double> ec10_lower;  // 95 % limits; LC50's are lower_ci/upper_ci
    std::optional<double> ec10_upper;
    std::optional<double> ec90_lower;
    std::optional<double> ec90_upper;
    std::optional<double> chi_square;  // Pearson goodness of fit
    std::optional<double> chi_square_df;
    std::optional<double> chi_square_p;
    std::optional<bool> heterogeneity;  // limits widened because chi_square_p < 0.05
    std::optional<std::uint64_t> control_total;
    std::optional<std::uint64_t> control_dead;
    std::optional<double> control_mortality;  // fraction 0..1
    std::optional<double> control_limit;      // fraction 0..1
    std::optional<bool> control_valid;
    std::optional<std::string> noec_test;  // the test's name as the page shows it
    // One p-value per entry of `concentrations` (null where none); empty when not given.
    std::vector<std::optional<double>> noec_test_p_values;
    std::optional<double> trim;  // trimmed Spearman-Kärber, fraction 0..0.5
    std::optional<double> g;     // Fieller's g of the slope
};

}  // namespace vexamor::pdf
