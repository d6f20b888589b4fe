#include "vexamor/bridge/dispatch.hpp"

#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>

#include "chart_command.hpp"
#include "observed_answer.hpp"
#include "recorded_analysis.hpp"
#include "report_command.hpp"
#include "store_commands.hpp"
#include "texts_command.hpp"
#include "vexamor/bridge/arguments.hpp"
#include "vexamor/engine/analysis.hpp"
#include "vexamor/engine/observations.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/presentation/engine_texts.hpp"
#include "vexamor/presentation/presentation.hpp"
#include "vexamor/table_import/observations_csv.hpp"
#include "vexamor/table_import/table_file.hpp"
#include "vexamor/text_forms.hpp"

namespace vexamor::bridge {

namespace {

using Json = nlohmann::ordered_json;

// A command that runs in the dispatcher and answers at once.
using RunCommand = Answer (*)(ArgumentReader& read, AppHandle& app);
// A command that runs elsewhere and answers later through the reply.
using StartCommand = void (*)(AppHandle& app, Reply reply);
// A command that writes its answer as JSON text straight from its record (the analyses).
using WriteCommand = TextAnswer (*)(ArgumentReader& read, AppHandle& app);

struct Command {
    std::string_view name;
    CommandKind kind = CommandKind::ordered;
    RunCommand run = nullptr;
    StartCommand start = nullptr;
    WriteCommand write = nullptr;
    bool answers_record = false;  // an analysis: answers a method's record
};

using presentation::Placeholders;

// A message of the bridge's own, in the language of the call.
Failure message(const AppHandle& app, std::string_view id, const Placeholders& values = {}) {
    return fail(presentation::text(id, values, app.language()));
}

// The engine refuses in Croatian; a refusal of its table is written in the language of the call.
Failure in_language(Failure failure, const AppHandle& app) {
    failure.message = presentation::engine_text(failure.message, app.language());
    return failure;
}

std::string compact(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A record's answer text: written directly where the record can, else through its tree.
template <class Record>
std::string answer_text(const Record& record) {
    if constexpr (requires { engine::json_text(record); }) return engine::json_text(record);
    else return compact(Json(record));
}

// What an analysis reads: the pooled groups, or replicate vessels observed over time.
struct AnalysisInput {
    engine::ExperimentData data;
    std::optional<engine::ObservedTest> observed;
    presentation::Language language = presentation::Language::croatian;  // of the call's messages
};

// The arguments every analysis reads: the groups (`data`, or `observations` in its place), the
// optional control group with the highest control mortality of a valid test.
Result<AnalysisInput> read_analysis_input(ArgumentReader& read, const AppHandle& app) {
    AnalysisInput input;
    input.language = app.language();
    // Plain counts are the usual request: a message about missing arguments names `data`.
    const auto observations = read.present("observations")
                                  ? read.optional_observations("observations")
                                  : std::nullopt;
    if (!observations) input.data = read.experiment_data("data");
    if (!observations) input.data.control = read.optional_control("control");
    const std::optional<double> limit = read.optional_number("control_limit");
    if (!read.ok()) return read.failure();
    const std::string command(read.command());
    if (observations && (read.present("data") || read.present("control")))
        return message(app, "bridge.observations_with_groups", {{"command", command}});
    if (limit) {
        if (!(*limit >= 0.0 && *limit < 1.0))
            return message(app, "bridge.control_limit_range",
                           {{"command", command}, {"value", Json(*limit).dump()}});
        input.data.control_limit = *limit;
    }
    if (observations) {
        auto observed = engine::split_by_time(*observations, input.data.control_limit);
        if (!observed)
            return fail(command + ": argument 'observations': " +
                        presentation::engine_text(observed.message(), app.language()));
        input.observed = std::move(observed).value();
    }
    return input;
}

// The answer for the input: one record for the groups, or one per observation time.
// `run` analyses one data set and answers its record's text.
template <class Run>
TextAnswer analysed(const AnalysisInput& input, Run run) {
    if (input.observed) return observed_answer(*input.observed, RecordText(run), input.language);
    auto record = run(input.data);
    if (!record) return record.failure();
    return std::move(record).value();
}

// One analysis command: reads its input, runs the analysis, writes its record.
template <auto Analyse>
TextAnswer analysis(ArgumentReader& read, AppHandle& app) {
    auto input = read_analysis_input(read, app);
    if (!input) return input.failure();
    return analysed(*input, [](const engine::ExperimentData& data) -> Result<std::string> {
        auto result = Analyse(data);
        if (!result) return result.failure();
        return answer_text(result.value());
    });
}

// A least-squares analysis, whose bootstrap draws with the front end's seed when it has one and
// otherwise with the seed the request itself gives (per observation time, its pooled counts).
template <class Record, Result<Record> (*Analyse)(const engine::ExperimentData&, std::uint64_t)>
TextAnswer resampling_analysis(ArgumentReader& read, AppHandle& app) {
    auto input = read_analysis_input(read, app);
    if (!input) return input.failure();
    return analysed(*input, [&](const engine::ExperimentData& data) -> Result<std::string> {
        const std::uint64_t seed =
            app.bootstrap_seed().value_or(engine::request_seed(read.command(), data));
        auto result = Analyse(data, seed);
        if (!result) return result.failure();
        return answer_text(result.value());
    });
}

// Spearman–Kärber writes its debug line on the front end's diagnostics stream.
TextAnswer spearman_karber(ArgumentReader& read, AppHandle& app) {
    auto input = read_analysis_input(read, app);
    if (!input) return input.failure();
    return analysed(*input, [&](const engine::ExperimentData& data) -> Result<std::string> {
        auto result = engine::calculate_spearman_karber(data, app.diagnostics());
        if (!result) return result.failure();
        return answer_text(result.value());
    });
}

// The trimmed Spearman–Kärber method also reads an optional trim in [0, 0.5).
TextAnswer trimmed_spearman_karber(ArgumentReader& read, AppHandle& app) {
    auto input = read_analysis_input(read, app);
    if (!input) return input.failure();
    const std::optional<double> trim = read.optional_number("trim");
    if (!read.ok()) return read.failure();
    if (trim && !(*trim >= 0.0 && *trim < 0.5))
        return message(app, "bridge.trim_range",
                       {{"command", std::string(read.command())}, {"value", Json(*trim).dump()}});
    return analysed(*input, [&](const engine::ExperimentData& data) -> Result<std::string> {
        auto result = engine::calculate_trimmed_spearman_karber(data, trim);
        if (!result) return result.failure();
        return answer_text(result.value());
    });
}

// What a person reads of a record (or of each time of an observations answer).
Answer present_result(ArgumentReader& read, AppHandle& app) {
    auto recorded = read_recorded_analysis(read, app);
    if (!recorded) return recorded.failure();
    const auto present = [&](const ShownRecord& shown) {
        return presentation::to_json(presentation::present(recorded->form, recorded->command,
                                                           shown.record, shown.data,
                                                           app.language()));
    };
    if (!recorded->endpoint) return present(recorded->records.front());
    Json times = Json::array();
    for (const ShownRecord& shown : recorded->records)
        times.push_back(
            Json{{"time", shown.time ? Json(*shown.time) : Json(nullptr)}, {"presentation", present(shown)}});
    return Json{{"endpoint", *recorded->endpoint}, {"times", std::move(times)}};
}

Answer generate_pdf(ArgumentReader& read, AppHandle& app) { return run_generate_pdf(read, app); }

// A replicate-vessel table brought from a spreadsheet (a CSV file's text or a pasted block with
// its header), read into the rows of the page's grid.
Answer read_observations_csv(ArgumentReader& read, AppHandle& app) {
    const std::string csv = read.text("text");
    if (!read.ok()) return read.failure();
    auto table = table_import::read_observations_csv(csv, app.language());
    if (!table) return table.failure();
    return table_import::to_json(*table);
}

void open_help_window(AppHandle& app, Reply reply) {
    // `done` must answer exactly once even if the shell both calls it and then throws.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto shared_reply = std::make_shared<Reply>(std::move(reply));
    auto answer_once = [answered, shared_reply](Answer answer) {
        if (!answered->exchange(true)) (*shared_reply)(std::move(answer));
    };
    try {
        app.open_help_window([answer_once](Result<void> shown) {
            answer_once(shown ? Answer(Json(nullptr)) : Answer(shown.failure()));
        });
    } catch (const std::exception& error) {
        app.diagnostics() << "open_help_window: " << error.what() << '\n';
        answer_once(message(app, "bridge.help_window_failed"));
    }
}

// The replicate-vessel table from a CSV file the user chooses; null when the dialog is cancelled.
void open_observations_csv(AppHandle& app, Reply reply) {
    auto shared_reply = std::make_shared<Reply>(std::move(reply));
    const presentation::Language language = app.language();
    app.choose_file_to_open(std::string(presentation::text("import.file.choose_title", language)),
                            [shared_reply, language](AppHandle::ChosenFile chosen) {
                                if (!chosen) return (*shared_reply)(chosen.failure());
                                if (!chosen->has_value()) return (*shared_reply)(Json(nullptr));
                                const std::filesystem::path& path = **chosen;
                                auto table = table_import::read_observations_csv_file(path, language);
                                if (!table) return (*shared_reply)(table.failure());
                                Json answer{{"file", path.filename().string()}};
                                answer.update(table_import::to_json(*table));
                                (*shared_reply)(std::move(answer));
                            });
}

// Sized by its rows, so adding a command is adding a row.
constexpr Command commands[]{
    // The analyses write their answers straight from their records.
    {"calculate_lc50", CommandKind::analysis, nullptr, nullptr,
     &resampling_analysis<engine::ProbitResult, &engine::calculate_lc50>, true},
    {"calculate_logit", CommandKind::analysis, nullptr, nullptr,
     &resampling_analysis<engine::LogitResult, &engine::calculate_logit>, true},
    {"calculate_weibull", CommandKind::analysis, nullptr, nullptr,
     &resampling_analysis<engine::WeibullResult, &engine::calculate_weibull>, true},
    {"calculate_spearman_karber", CommandKind::analysis, nullptr, nullptr, &spearman_karber, true},
    {"calculate_trimmed_spearman_karber", CommandKind::analysis, nullptr, nullptr,
     &trimmed_spearman_karber, true},
    {"calculate_probit_ml", CommandKind::analysis, nullptr, nullptr,
     &analysis<&engine::calculate_probit_ml>, true},
    {"calculate_logit_ml", CommandKind::analysis, nullptr, nullptr,
     &analysis<&engine::calculate_logit_ml>, true},
    {"calculate_weibull_ml", CommandKind::analysis, nullptr, nullptr,
     &analysis<&engine::calculate_weibull_ml>, true},
    // Pure: runs at most the analysis it is asked to present.
    {"present_result", CommandKind::analysis, &present_result},
    {"save_settings", CommandKind::stores, &save_settings},
    {"load_settings", CommandKind::ordered, &load_settings},
    {"check_log_exists", CommandKind::ordered, &check_log_exists},
    {"save_log_csv", CommandKind::stores, &save_log_csv},
    {"read_log_header", CommandKind::ordered, &read_log_header},
    {"read_log_format", CommandKind::ordered, &read_log_format},
    {"append_log_entry", CommandKind::stores, &append_log_entry},
    {"generate_pdf", CommandKind::stores, &generate_pdf},
    // Pure: a chart keeps nothing and touches no file (see chart_command.hpp).
    {"chart_svg", CommandKind::analysis, &run_chart_svg},
    {"chart_png", CommandKind::analysis, &run_chart_png},
    {"open_help_window", CommandKind::ordered, nullptr, &open_help_window},
    // Reads only its argument: may run beside any other command, as the analyses do.
    {"read_observations_csv", CommandKind::analysis, &read_observations_csv},
    {"open_observations_csv", CommandKind::ordered, nullptr, &open_observations_csv},
    {"texts", CommandKind::analysis, &run_texts},
};

const Command* find_command(std::string_view name) {
    for (const Command& command : commands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

Answer not_found(std::string_view name) {
    return fail("command " + std::string(name) + " not found");
}

// No exception may cross the bridge: anything a library throws becomes a message, and the
// details go to the diagnostics stream.
template <class Call>
auto guarded(const Command& command, AppHandle& app, Call call) -> decltype(call()) {
    try {
        return call();
    } catch (const std::exception& error) {
        app.diagnostics() << command.name << ": " << error.what() << '\n';
    } catch (...) {
        app.diagnostics() << command.name << ": unknown exception\n";
    }
    return message(app, "bridge.command_failed", {{"command", std::string(command.name)}});
}

Answer run_guarded(const Command& command, const Json& args, AppHandle& app) {
    Answer answer = guarded(command, app, [&]() -> Answer {
        ArgumentReader read{command.name, args, app.language()};
        if (command.run) return command.run(read, app);
        TextAnswer text = command.write(read, app);
        if (!text) return text.failure();
        return Json::parse(*text);
    });
    if (!answer) return in_language(answer.failure(), app);
    return answer;
}

TextAnswer write_guarded(const Command& command, const Json& args, AppHandle& app) {
    TextAnswer text = guarded(command, app, [&]() -> TextAnswer {
        ArgumentReader read{command.name, args, app.language()};
        if (command.write) return command.write(read, app);
        Answer answer = command.run(read, app);
        if (!answer) return answer.failure();
        return compact(answer.value());
    });
    if (!text) return in_language(text.failure(), app);
    return text;
}

void run(const Command& command, const Json& args, AppHandle& app, Reply& reply) {
    if (command.start) {
        command.start(app, std::move(reply));
        return;
    }
    reply(run_guarded(command, args, app));
}

}  // namespace

void AppHandle::choose_file_to_open(const std::string&, std::function<void(ChosenFile)> done) {
    done(fail(std::string(presentation::text("import.file.no_windows", language()))));
}

std::optional<CommandKind> command_kind(std::string_view command) {
    const Command* found = find_command(command);
    if (!found) return std::nullopt;
    return found->kind;
}

bool is_analysis_command(std::string_view command) {
    const Command* found = find_command(command);
    return found != nullptr && found->answers_record;
}

void dispatch_parsed(std::string_view command, const nlohmann::ordered_json& args, AppHandle& app,
                     Reply reply) {
    const Command* found = find_command(command);
    if (!found) {
        reply(not_found(command));
        return;
    }
    run(*found, args, app, reply);
}

void dispatch(std::string_view command, std::string_view args_json, AppHandle& app, Reply reply) {
    const Command* found = find_command(command);
    if (!found) {
        reply(not_found(command));
        return;
    }
    // No arguments at all reads like an empty argument object.
    if (args_json.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        run(*found, Json::object(), app, reply);
        return;
    }
    auto args = text::parse_json(args_json);
    if (!args) {
        reply(message(app, "bridge.arguments_not_json",
                      {{"command", std::string(found->name)}, {"detail", args.message()}}));
        return;
    }
    run(*found, *args, app, reply);
}

namespace {

Answer wait_for(const AppHandle& app, const std::function<void(Reply)>& call) {
    std::optional<Answer> answer;
    call([&answer](Answer given) { answer.emplace(std::move(given)); });
    if (!answer) return message(app, "bridge.no_answer");
    return std::move(*answer);
}

}  // namespace

Answer dispatch_now(std::string_view command, std::string_view args_json, AppHandle& app) {
    return wait_for(app, [&](Reply reply) { dispatch(command, args_json, app, std::move(reply)); });
}

Answer dispatch_parsed_now(std::string_view command, const nlohmann::ordered_json& args,
                           AppHandle& app) {
    return wait_for(app,
                    [&](Reply reply) { dispatch_parsed(command, args, app, std::move(reply)); });
}

TextAnswer dispatch_parsed_text_now(std::string_view command, const nlohmann::ordered_json& args,
                                    AppHandle& app) {
    const Command* found = find_command(command);
    if (!found) return not_found(command).failure();
    if (found->start) {
        Answer answer = dispatch_parsed_now(command, args, app);
        if (!answer) return answer.failure();
        return compact(answer.value());
    }
    return write_guarded(*found, args, app);
}

}  // namespace vexamor::bridge
