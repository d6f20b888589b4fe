#pragma once
// One record's row of the results log, in the newest layout's column order (every older layout
// is a prefix of it), with the same words the screen shows, in its language: the method's and the
// test's names, the trim in percent. Numbers always with the decimal point and "N/A", "Yes", "No"
// always in English: the log is read by programs too.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/presentation/form.hpp"

namespace vexamor::presentation {

struct LogRecord {
    std::string_view command;
    const nlohmann::ordered_json& record;
    std::optional<double> time;            // hours, for one time of an observations answer
    std::optional<std::string> endpoint;   // "mortality" | "immobilisation" for observations
};

// The 44 values of the record line, CSV-ready (text fields quoted where needed), the first being
// `timestamp` ("YYYY-MM-DD HH:MM:SS", UTC).
std::vector<std::string> log_row(const Form& form, const LogRecord& shown, const std::string& timestamp,
                                 Language language = Language::croatian);

// A text field as the log writes it: as typed, quoted (inner quotes doubled) when it holds a
// separator, a quote or a line break, and opened with a single quote when a spreadsheet would
// run it as a formula.
std::string csv_field(std::string_view text);

// A number in its shortest form that reads back the same (1, 0.1, 1e-07).
std::string shortest_number(double value);

}  // namespace vexamor::presentation
