#include "batch.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ordered_workers.hpp"
#include "standard_streams.hpp"
#include "vexamor/bridge/recorded_report.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/user_folders.hpp"
#include "vexamor/text_forms.hpp"

namespace vexamor::cli {

namespace {

using Json = nlohmann::ordered_json;

// Answers never fail to print: a byte that is not UTF-8 becomes U+FFFD.
std::string compact(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string error_line(std::string_view message) {
    return "{\"error\":" + compact(Json(message)) + "}";
}

using presentation::Language;
using presentation::text;

std::string too_long_answer(std::size_t max_bytes, Language language) {
    return error_line(
        text("cli.request_too_long", {{"bytes", std::to_string(max_bytes)}}, language));
}

// A request line read as far as the dispatcher needs it: the command's name and its arguments,
// or the error line that answers it.
struct Request {
    std::string command;
    Json args;
    std::optional<std::string> error_answer;
    Json form = nullptr;  // the report's form, with --reports
};

Request parse_request(std::string_view line, Language language) {
    const auto refused = [&](std::string_view id, const presentation::Placeholders& values = {}) {
        return Request{{}, {}, error_line(text(id, values, language))};
    };
    // The JSON reader would stop at a NUL and answer the part before it.
    if (line.find('\0') != std::string_view::npos) return refused("cli.request_nul");
    auto request = vexamor::text::parse_json(line);
    if (!request) return refused("cli.request_not_json", {{"detail", request.message()}});
    if (!request->is_object()) return refused("cli.request_not_object");
    const auto command = request->find("command");
    if (command == request->end() || !command->is_string()) return refused("cli.request_no_command");
    const auto args = request->find("args");
    const auto form = request->find("form");
    return {command->get<std::string>(), args == request->end() ? Json::object() : std::move(*args),
            std::nullopt, form == request->end() ? Json(nullptr) : std::move(*form)};
}

std::string answer_request(const Request& request, bridge::AppHandle& app) {
    if (request.error_answer) return *request.error_answer;
    const bridge::TextAnswer answer = bridge::dispatch_parsed_text_now(request.command, request.args, app);
    if (!answer) return error_line(answer.message());
    return "{\"ok\":" + *answer + "}";
}

// The analyses keep nothing and touch no file; every other command (settings, log, report,
// windows) shares state with its neighbours and keeps its place in the input order.
bool runs_independently(const Request& request) {
    return request.error_answer ||
           bridge::command_kind(request.command) == bridge::CommandKind::analysis;
}

// The run's handle for one request: its own console and diagnostics streams, so that lines from
// requests on other workers never split its lines, and with a seed a bootstrap seed of its own.
class RequestHandle final : public bridge::AppHandle {
public:
    RequestHandle(bridge::AppHandle& run, LineSink& console, LineSink& diagnostics,
                  std::optional<std::uint64_t> seed)
        : run_(run), console_(console), diagnostics_(diagnostics), seed_(seed) {}
    Result<std::filesystem::path> configuration_folder() const override {
        return run_.configuration_folder();
    }
    // The same folder as the run's handle finds, with the fallback's line on this request's stream.
    Result<std::filesystem::path> data_folder() const override {
        return files::user_data_folder(diagnostics_, run_.language());
    }
    void open_help_window(std::function<void(Result<void>)> done) override {
        run_.open_help_window(std::move(done));
    }
    std::ostream& console() const override { return console_; }
    std::ostream& diagnostics() const override { return diagnostics_; }
    std::optional<std::uint64_t> bootstrap_seed() const override { return seed_; }
    presentation::Language language() const override { return run_.language(); }

private:
    bridge::AppHandle& run_;
    mutable LineStream console_;
    mutable LineStream diagnostics_;
    std::optional<std::uint64_t> seed_;
};

// A pipe that becomes readable once raised; what the reader polls beside its input.
class StopSignal {
public:
    StopSignal() {
        if (::pipe2(ends_, O_CLOEXEC | O_NONBLOCK) != 0) ends_[0] = ends_[1] = -1;
    }
    ~StopSignal() {
        for (const int fd : ends_)
            if (fd >= 0) ::close(fd);
    }
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;
    // -1 when no pipe could be made: the reader then only notices the stop at its next line.
    int fd() const { return ends_[0]; }
    void raise() const {
        if (ends_[1] >= 0) (void)!::write(ends_[1], "x", 1);
    }

private:
    int ends_[2] = {-1, -1};
};

// Everything a running batch shares between its reader, its workers and its writer.
struct Run {
    bridge::AppHandle& app;
    LineSink& console;
    LineSink& diagnostics;
    const BatchOptions& options;
    std::mutex mutex;
    // The last command with a side effect that started, and its line.
    std::uint64_t side_effect_line = 0;
    std::string side_effect_command;
};

std::string report_name(std::uint64_t line_number) {
    std::string digits = std::to_string(line_number);
    if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
    return "report-" + digits + ".pdf";
}

// The answer line of an analysis with its report's path (or why there is none) added.
std::string with_report(const Request& request, const bridge::TextAnswer& answer,
                        std::optional<std::uint64_t> seed, std::uint64_t line_number,
                        const std::filesystem::path& folder, bridge::AppHandle& handle) {
    if (!answer) return error_line(answer.message());
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    bridge::RecordedRequest recorded{request.form, request.command, request.args,
                                     seed ? Json(*seed) : Json(nullptr), Json::parse(*answer),
                                     handle.language()};
    const auto written = made ? Result<std::filesystem::path>(fail(folder.string() + ": " + made.message()))
                              : bridge::write_recorded_report(recorded, folder / report_name(line_number),
                                                              handle.console());
    const std::string tail = written ? ",\"report\":" + compact(Json(written->string()))
                                     : ",\"report_error\":" + compact(Json(written.message()));
    return "{\"ok\":" + *answer + tail + "}";
}

std::string answer_numbered_request(const Request& request, std::uint64_t line_number, Run& run) {
    std::optional<std::uint64_t> seed;
    // Streams count lines from 0, so the first request draws what a single `call` draws.
    if (run.options.seed) seed = engine::derived_seed(*run.options.seed, line_number - 1);
    RequestHandle handle(run.app, run.console, run.diagnostics, seed);
    const bool reported = run.options.reports_folder && !request.error_answer &&
                          bridge::command_kind(request.command) == bridge::CommandKind::analysis;
    if (!reported) return answer_request(request, handle);
    const bridge::TextAnswer answer = bridge::dispatch_parsed_text_now(request.command, request.args, handle);
    return with_report(request, answer, seed, line_number, *run.options.reports_folder, handle);
}

}  // namespace

std::string answer_request_line(std::string_view line, bridge::AppHandle& app) {
    return answer_request(parse_request(line, app.language()), app);
}

// Once an answer could not be written none of these may start: a caller re-running the
// unanswered lines would store their entries twice.
bool has_side_effect(std::string_view command) {
    return bridge::command_kind(command) == bridge::CommandKind::stores;
}

BatchOutcome run_batch(int requests, int answers, bridge::AppHandle& app, LineSink& console,
                       LineSink& diagnostics, const BatchOptions& options) {
    BatchOutcome outcome;
    Run run{app, console, diagnostics, options, {}, 0, {}};
    // Wakes the reader when an answer could not be written, so that a batch whose input is slow
    // or never ends (`tail -f requests | vexamor-cli batch | head`) stops at once.
    const StopSignal answers_failed;
    // Enough requests in flight to keep every worker busy while the head one finishes.
    const std::size_t window = 64 * std::max(1u, options.jobs);
    OrderedWorkers workers(std::max(1u, options.jobs), window, [&](const std::vector<std::string>& ready) {
        const LinesWritten written = write_lines(answers, ready);
        if (written.error != 0) {
            outcome.write_error = written.error;
            answers_failed.raise();
        }
        return written.whole;
    });
    LineReader reader(requests, answers_failed.fd());
    std::string line;
    bool stopped = false;
    for (std::uint64_t line_number = 1; !stopped; ++line_number) {
        const LineReader::Status read = reader.next(line, options.max_line_bytes);
        if (read == LineReader::Status::end) break;
        if (read == LineReader::Status::stopped) {
            stopped = true;
            break;
        }
        if (read == LineReader::Status::error) {
            outcome.read_error = reader.error();
            outcome.cut_line_dropped = reader.cut_a_line();
            break;
        }
        ++outcome.lines_read;
        if (read == LineReader::Status::too_long) {
            stopped = !workers.submit([max = options.max_line_bytes, language = app.language()] {
                return too_long_answer(max, language);
            });
            continue;
        }
        auto request = std::make_shared<const Request>(parse_request(line, app.language()));
        OrderedWorkers::Job job;
        if (runs_independently(*request)) {
            job = [request, line_number, &run] { return answer_numbered_request(*request, line_number, run); };
        } else {
            job = [request, line_number, &run, &workers] {
                // Never ahead of an answer not yet written: so these commands keep their input
                // order, and none starts once an answer could not be written.
                if (!workers.wait_delivered(line_number - 1)) return std::string();
                if (has_side_effect(request->command)) {
                    std::lock_guard lock(run.mutex);
                    run.side_effect_line = line_number;
                    run.side_effect_command = request->command;
                }
                return answer_numbered_request(*request, line_number, run);
            };
        }
        stopped = !workers.submit(std::move(job));
    }
    // Returns at once after a failed write, but only once the pool has counted it: from then on
    // the writer touches neither the outcome nor the count.
    workers.finish();
    outcome.lines_answered = workers.delivered();
    std::lock_guard lock(run.mutex);
    if (outcome.write_error != 0 && run.side_effect_line == outcome.lines_answered + 1)
        outcome.unanswered_side_effect = run.side_effect_command;
    return outcome;
}

}  // namespace vexamor::cli
