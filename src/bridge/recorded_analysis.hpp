#pragma once
// What the log and the report record: the form, the analysis command and the record(s) it
// answered. Either given as shown ({"form", "command", "result"}) or asked for
// ({"form", "analysis": {"command", "args"}}), in which case the analysis runs here first.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vexamor/bridge/arguments.hpp"
#include "vexamor/bridge/dispatch.hpp"
#include "vexamor/presentation/form.hpp"
#include "vexamor/result.hpp"

namespace vexamor::bridge {

// One record as a person reads it: the whole answer of a plain analysis, or one observation time
// of an observations answer.
struct ShownRecord {
    std::optional<double> time;  // hours; only for one time of an observations answer
    nlohmann::ordered_json record;
    // The groups the record was computed from ({"concentrations", "total_organisms",
    // "dead_organisms", "control"}), or null when the caller did not say.
    nlohmann::ordered_json data;
};

struct RecordedAnalysis {
    presentation::Form form;
    std::string command;                  // "calculate_…", an analysis command of the table
    std::optional<std::string> endpoint;  // "mortality" | "immobilisation" for observations
    std::vector<ShownRecord> records;     // one, or one per time that was analysed
    nlohmann::ordered_json args;          // the analysis arguments, or null when not given
    nlohmann::ordered_json seed;          // the bootstrap seed drawn with; null: the request's own
    nlohmann::ordered_json answer;        // the analysis answer as a whole
};

// Reads `form` and either `command` + `result` (with the analysis arguments the record was
// computed from: `args`, or its `data`, `control` and `observations` beside it; optionally the
// `seed` it drew with) or `analysis`, through `read` (which names the command in messages).
// A failed analysis answers its own message.
Result<RecordedAnalysis> read_recorded_analysis(ArgumentReader& read, AppHandle& app);

// The same from parts already at hand (vexamor-cli's batch, which ran the analysis itself).
Result<RecordedAnalysis> recorded_analysis(presentation::Form form, std::string command,
                                           nlohmann::ordered_json args, nlohmann::ordered_json seed,
                                           nlohmann::ordered_json answer,
                                           presentation::Language language);

// Whether the arguments are of this form (they hold `form`) rather than an older one.
bool is_recorded_analysis(const nlohmann::ordered_json& arguments);

}  // namespace vexamor::bridge
