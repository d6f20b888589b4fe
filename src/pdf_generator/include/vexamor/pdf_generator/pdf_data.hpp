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
    double ec10 = 0;
    double ec90 = 0;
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
};

}  // namespace vexamor::pdf
