/*
 * Reads a recorded analysis from a command's arguments: the form's texts, plus either an analysis
 * to run now or a command and result already answered. The record is then split into shown
 * records: one for a plain answer, or one per analysed time of an observations answer. Each is
 * paired with the groups read back from the analysis arguments. Groups that cannot be read are
 * left null instead of failing the call, while the form, the command name and the result's shape
 * are checked strictly.
 */
#include "recorded_analysis.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "vexamor/engine/observations.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/text_forms.hpp"

namespace vexamor::bridge {

namespace {

using Json = nlohmann::ordered_json;

// The form keys that must be text when present; keys outside this list are not checked here.
constexpr std::array<std::string_view, 9> form_keys{"testSubstance", "organism",          "testDate",
                                                    "testDuration",  "concentrationUnit", "effectUnit",
                                                    "studyId",       "laboratory",        "analyst"};

// The form's fields are texts; anything else there is a page fault worth naming, not an empty
// field printed in a regulatory record.
Result<presentation::Form> read_form(std::string_view command, const Json& form, presentation::Language language) {
    if (!form.is_object())
        return fail(presentation::text("bridge.form_not_object", {{"command", std::string(command)}}, language));
    for (const std::string_view key : form_keys) {
        const auto found = form.find(std::string(key));
        // Absent and null keys pass. Only a present non-text value is refused, naming the first
        // such key in this list's order.
        if (found != form.end() && !found->is_null() && !found->is_string())
            return fail(presentation::text("bridge.form_field_not_text",
                                           {{"command", std::string(command)}, {"key", std::string(key)}}, language));
    }
    return presentation::form_from_json(form);
}

// Groups in the engine's field names; control is null when the data have none.
Json data_json(const engine::ExperimentData& data) {
    Json control = nullptr;
    if (data.control) control = Json{{"total", data.control->total}, {"dead", data.control->dead}};
    return Json{{"concentrations", data.concentrations},
                {"total_organisms", data.total_organisms},
                {"dead_organisms", data.dead_organisms},
                {"control", std::move(control)}};
}

// The groups behind the record(s): `data` (+ `control`) or `observations` split by time; what
// cannot be read is left out (null), since the record itself is what is recorded.
struct Groups {
    Json plain = nullptr;
    std::vector<Json> per_time;
};

// Observations take precedence over data. When present, they are split by time with control_limit
// (defaulting to engine::default_control_limit), giving one group per time in split order. Any
// read or split failure gives empty groups. Otherwise data with an optional control give the
// single plain group.
Groups read_groups(std::string_view command, const Json& args) {
    Groups groups;
    if (!args.is_object()) return groups;
    // Only ok() and the values are used, so the reader's message language never matters here.
    ArgumentReader read{command, args};
    if (read.present("observations")) {
        const auto observations = read.optional_observations("observations");
        const double limit = read.optional_number("control_limit").value_or(engine::default_control_limit);
        if (!read.ok() || !observations) return groups;
        auto split = engine::split_by_time(*observations, limit);
        if (!split) return groups;
        for (const engine::TimePoint& time : split->times) groups.per_time.push_back(data_json(time.data));
        return groups;
    }
    if (!read.present("data")) return groups;
    engine::ExperimentData data = read.experiment_data("data");
    data.control = read.optional_control("control");
    if (read.ok()) groups.plain = data_json(data);
    return groups;
}

Failure not_analysis_command(std::string_view command, std::string_view key, const std::string& name,
                             presentation::Language language) {
    return fail(presentation::text("bridge.not_analysis_command",
                                   {{"command", std::string(command)}, {"key", std::string(key)}, {"name", name}},
                                   language));
}

// Runs the analysis the arguments ask for and answers its record (or per-time answer).
Result<Json> run_analysis(std::string_view command, const Json& analysis, AppHandle& app,
                          std::string& analysis_command, Json& analysis_args) {
    const presentation::Placeholders named{{"command", std::string(command)}};
    if (!analysis.is_object()) return fail(presentation::text("bridge.analysis_not_object", named, app.language()));
    const auto name = analysis.find("command");
    if (name == analysis.end() || !name->is_string())
        return fail(presentation::text("bridge.analysis_unnamed", named, app.language()));
    analysis_command = name->get<std::string>();
    // Only analysis commands are accepted, so a recorded analysis cannot run any other command.
    if (!is_analysis_command(analysis_command))
        return not_analysis_command(command, "analysis", analysis_command, app.language());
    const auto args = analysis.find("args");
    // Absent or null args run the analysis with an empty object, which is also what is recorded.
    analysis_args = args == analysis.end() || args->is_null() ? Json::object() : *args;
    // The analysis is answered synchronously as text and parsed back into a tree.
    auto answer = dispatch_parsed_text_now(analysis_command, analysis_args, app);
    if (!answer) return answer.failure();
    return text::parse_json(*answer);
}

// An observations answer is recognised by its shape alone: an object with a times array and an
// endpoint.
bool is_observed_answer(const Json& record) {
    return record.is_object() && record.contains("times") && record.contains("endpoint") &&
           record["times"].is_array();
}

// One shown record per analysed time; a time the method could not analyse has nothing to show.
std::vector<ShownRecord> shown_records(const Json& record, const Groups& groups) {
    // A plain record is shown once, with no time and the plain groups.
    if (!is_observed_answer(record)) return {ShownRecord{std::nullopt, record, groups.plain}};
    std::vector<ShownRecord> shown;
    const Json& times = record["times"];
    for (std::size_t i = 0; i < times.size(); ++i) {
        const Json& time = times[i];
        // Times without an object result, such as failed times, are skipped. Groups are matched by
        // the index i, and an index past per_time pairs the record with null groups.
        if (!time.is_object() || !time.contains("result") || !time["result"].is_object()) continue;
        // A non-numeric or absent time leaves that record with no time.
        const Json& hours = time.contains("time") ? time["time"] : Json(nullptr);
        shown.push_back(
            ShownRecord{hours.is_number() ? std::optional<double>(hours.get<double>()) : std::nullopt,
                        time["result"], i < groups.per_time.size() ? groups.per_time[i] : Json(nullptr)});
    }
    return shown;
}

}  // namespace

// Any object holding a form key counts as a recorded analysis, whatever else it holds.
bool is_recorded_analysis(const Json& arguments) {
    return arguments.is_object() && arguments.contains("form");
}

Result<RecordedAnalysis> recorded_analysis(presentation::Form form, std::string command, Json args,
                                           Json seed, Json answer, presentation::Language language) {
    RecordedAnalysis recorded{std::move(form), std::move(command), std::nullopt, {},
                              std::move(args), std::move(seed), std::move(answer)};
    const Json& record = recorded.answer;
    // The answer's endpoint, when it is text, is also copied into the form's endpoint.
    if (is_observed_answer(record) && record["endpoint"].is_string()) {
        recorded.endpoint = record["endpoint"].get<std::string>();
        recorded.form.endpoint = *recorded.endpoint;
    }
    recorded.records = shown_records(record, read_groups(recorded.command, recorded.args));
    // An observations answer in which every time failed leaves no records and is refused.
    if (recorded.records.empty()) return fail(std::string(presentation::text("recorded.no_time_result", language)));
    return recorded;
}

Result<RecordedAnalysis> read_recorded_analysis(ArgumentReader& read, AppHandle& app) {
    // The form is read and checked first, so a bad form fails before any analysis runs.
    const Json form_json = read.any_json("form");
    if (!read.ok()) return read.failure();
    auto form = read_form(read.command(), form_json, app.language());
    if (!form) return form.failure();

    std::string command;
    Json args;
    Json seed = nullptr;
    Json record;
    if (read.present("analysis")) {
        const Json analysis = read.any_json("analysis");
        if (!read.ok()) return read.failure();
        // The seed the front end draws with (vexamor-cli --seed), or none: the request's own.
        if (const auto drawn = app.bootstrap_seed()) seed = *drawn;
        auto answer = run_analysis(read.command(), analysis, app, command, args);
        if (!answer) return answer.failure();
        record = std::move(answer).value();
    } else {
        command = read.text("command");
        record = read.any_json("result");
        // The seed is kept as given, without checking its kind.
        if (read.present("seed")) seed = read.any_json("seed");
        if (!read.ok()) return read.failure();
        if (!is_analysis_command(command))
            return not_analysis_command(read.command(), "command", command, app.language());
        if (!record.is_object())
            return fail(presentation::text("bridge.result_not_record", {{"command", std::string(read.command())}},
                                           app.language()));
        // Explicit args take precedence. Otherwise the group keys are gathered from the top level,
        // and if none is present the args are null, which read_groups turns into empty groups.
        if (read.present("args")) {
            args = read.any_json("args");
        } else {
            args = Json::object();
            for (const char* key : {"data", "control", "observations", "control_limit"}) {
                if (read.present(key)) args[key] = read.any_json(key);
            }
            if (args.empty()) args = nullptr;
        }
        if (!read.ok()) return read.failure();
    }
    auto recorded = recorded_analysis(std::move(form).value(), std::move(command), std::move(args),
                                      std::move(seed), std::move(record), app.language());
    // Failures from recorded_analysis are prefixed with the command's name.
    if (!recorded) return fail(std::string(read.command()) + ": " + recorded.message());
    return recorded;
}

}  // namespace vexamor::bridge
