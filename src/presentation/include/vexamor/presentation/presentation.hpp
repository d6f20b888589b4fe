#pragma once
// What a person reads of one analysis record: its sections of labelled values with units and
// limits, the grades and interpretations, the warnings, the validity of the test and the raw
// data. The page renders it, the report lays it out and the log row is built beside it, so the
// three say the same thing in the same words.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/presentation/form.hpp"

namespace vexamor::presentation {

struct Line {
    std::string key;     // stable, machine-readable ("lc50", "ec10", "r_squared", …)
    std::string label;   // as printed ("LC50/EC50")
    std::string value;   // the value with its unit, or "N/A"
    std::string limits;  // its 95 % limits as printed, empty when the method gives none
    std::string note;    // why a value or its limits are missing, or why it is extrapolated
    std::string mark;    // printed after the value and its limits (" (ekstrapolirano)")
};

struct Section {
    std::string key;
    std::string heading;
    std::vector<Line> lines;
};

struct Notice {
    std::string code;
    std::string text;
};

struct Table {
    std::string heading;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    std::string note;  // explains a column that needs it
    // One per row: "control", "group", "omitted" (rows left out of a very long table), "summary".
    std::vector<std::string> row_kinds;
};

struct Presentation {
    std::string method;                 // the method's name, from the command
    std::string title;                  // the heading of the result's chart
    std::optional<std::string> invalid; // the reason the test is not valid, when it is not
    std::vector<Section> sections;
    std::string interpretations_heading;
    std::vector<Line> interpretations;  // the grades, each a plain-language sentence in `value`
    std::vector<Notice> warnings;
    Table data;                          // the test's data as analysed
};

// `record` is the analysis record `command` answered with.
Presentation present(const Form& form, std::string_view command,
                     const nlohmann::ordered_json& record, Language language = Language::croatian);

// The same with the groups the record was computed from ({"concentrations", "total_organisms",
// "dead_organisms", "control"}), which give the data table and the checks that count groups.
Presentation present(const Form& form, std::string_view command, const nlohmann::ordered_json& record,
                     const nlohmann::ordered_json& data, Language language = Language::croatian);

// The method's name as the screen, the log and the report print it; empty for a command that
// is no analysis.
std::string method_name(std::string_view command, Language language = Language::croatian);

// The name of the test that gave the record's NOEC and LOEC (or of the rule used without one).
std::string effect_test_name(const nlohmann::ordered_json& record, Language language = Language::croatian,
                             const std::string& endpoint = {});

nlohmann::ordered_json to_json(const Presentation& presentation);

}  // namespace vexamor::presentation
