#include "vexamor/presentation/log_row.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <regex>

#include "record_reading.hpp"
#include "vexamor/presentation/numbers.hpp"
#include "vexamor/presentation/presentation.hpp"

namespace vexamor::presentation {

namespace {

using reading::Json;
using reading::member;
using reading::number;

// The log is language-neutral in its numbers: "N/A" and the decimal point whatever the screen
// (as English writes them; Croatian would write the decimal comma, the log's field separator).
constexpr Language log_numbers = Language::english;

// No column of the first 27 holds a meaningful zero: a degenerate fit yields an LC50 or EC of
// exactly 0, so 0 reads N/A like a value that could not be computed.
std::string value_column(std::optional<double> value, int decimals) {
    if (!value || !std::isfinite(*value) || *value == 0.0)
        return format_fixed(std::nullopt, decimals, log_numbers);
    return format_fixed(value, decimals, log_numbers);
}

// Later columns: zero is a real value (a p, a control without deaths), only what is missing is N/A.
std::string measured(std::optional<double> value, int decimals) {
    return format_fixed(value, decimals, log_numbers);
}

struct ValueColumn {
    std::string_view block;  // "" (the record), "additional_values", or a block inside it
    std::string_view key;
    int decimals;
};

constexpr std::array<ValueColumn, 19> value_columns{{
    {"", "lc50", 4},
    {"additional_values", "ec10", 4},
    {"additional_values", "ec90", 4},
    {"additional_values", "loec", 4},
    {"additional_values", "noec", 4},
    {"additional_values", "matc", 4},
    {"", "slope", 4},
    {"", "intercept", 4},
    {"", "r_squared", 4},
    {"benchmark_doses", "bmc10", 4},
    {"benchmark_doses", "bmcl10", 4},
    {"benchmark_doses", "bmcu10", 4},
    {"benchmark_doses", "bmc20", 4},
    {"benchmark_doses", "bmcl20", 4},
    {"benchmark_doses", "bmcu20", 4},
    {"risk_assessment", "pod", 4},
    {"risk_assessment", "pnec_aquatic", 6},
    {"risk_assessment", "pnec_terrestrial", 6},
    {"risk_assessment", "pnec_sediment", 4},
}};

const Json* block_of(const Json& record, std::string_view block) {
    if (block.empty()) return &record;
    const Json* extra = member(record, "additional_values");
    if (block == "additional_values") return extra;
    return member(extra, block);
}

// The screen's trim ("12.00 %"), with the log's decimal point: Croatian's comma is the log's
// field separator.
std::string trim_column(std::optional<double> proportion) {
    if (!proportion) return format_fixed(std::nullopt, 2, log_numbers);
    return format_fixed(*proportion * 100, 2, log_numbers) + " %";
}

}  // namespace

std::string csv_field(std::string_view text) {
    static const std::regex plain_number(R"(^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$)");
    const std::string value(text);
    const bool formula = !value.empty() &&
                         std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos &&
                         !std::regex_match(value, plain_number);
    if (!formula && value.find_first_of("\",\r\n") == std::string::npos) return value;
    std::string quoted;
    quoted.push_back('"');
    if (formula) quoted.push_back('\'');
    for (const char c : value) {
        quoted.push_back(c);
        if (c == '"') quoted.push_back('"');
    }
    quoted.push_back('"');
    return quoted;
}

std::string shortest_number(double value) {
    std::array<char, 64> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), written.ptr);
}

std::vector<std::string> log_row(const Form& form, const LogRecord& shown, const std::string& timestamp,
                                 Language language) {
    const Json& record = shown.record;
    const Presentation presentation = present(form, shown.command, record, language);
    std::vector<std::string> row{
        timestamp,          form.test_substance, form.organism,           form.test_date,
        form.test_duration, presentation.method, form.concentration_unit, form.effect_unit};
    for (std::string& field : row) field = csv_field(field);
    for (const ValueColumn& column : value_columns)
        row.push_back(value_column(number(block_of(record, column.block), column.key), column.decimals));

    const Json* fiducial = member(record, "confidence_limits");
    const Json* fit = member(record, "goodness_of_fit");
    const Json* control = member(record, "control");
    const auto limit = [&](std::string_view level, std::string_view side) {
        return measured(number(member(fiducial, level), side), 4);
    };
    const std::optional<bool> valid = reading::yes_no(control, "valid");
    const bool has_trim = reading::has_key(record, "trim");
    for (std::string value :
         {measured(number(record, "lower"), 4), measured(number(record, "upper"), 4), limit("ec10", "lower"),
          limit("ec10", "upper"), limit("ec90", "lower"), limit("ec90", "upper"),
          measured(number(fit, "chi_square"), 4), measured(number(fit, "df"), 0),
          measured(number(fit, "p_value"), 4), measured(number(control, "total"), 0),
          measured(number(control, "dead"), 0), measured(number(control, "mortality"), 4),
          valid ? std::string(*valid ? "Yes" : "No") : format_fixed(std::nullopt, 0, log_numbers),
          csv_field(effect_test_name(record, language, form.endpoint)),
          has_trim ? trim_column(number(record, "trim")) : format_fixed(std::nullopt, 0, log_numbers),
          shown.time ? shortest_number(*shown.time) : format_fixed(std::nullopt, 0, log_numbers),
          shown.endpoint ? csv_field(*shown.endpoint) : format_fixed(std::nullopt, 0, log_numbers)})
        row.push_back(std::move(value));
    return row;
}

}  // namespace vexamor::presentation
