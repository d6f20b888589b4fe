#include "batch.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "ordered_workers.hpp"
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

enum class LineRead { line, too_long, end };

// Reads one line without its newline, keeping at most `max_bytes` of it; the rest of a longer
// line is read and dropped.
LineRead read_request_line(std::istream& in, std::string& line, std::size_t max_bytes) {
    line.clear();
    std::streambuf* input = in.rdbuf();
    bool any = false;
    bool too_long = false;
    for (;;) {
        const int c = input->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            if (!any) return LineRead::end;
            break;
        }
        any = true;
        if (c == '\n') break;
        if (line.size() < max_bytes) line.push_back(static_cast<char>(c));
        else too_long = true;
    }
    if (too_long) line.clear();
    return too_long ? LineRead::too_long : LineRead::line;
}

std::string too_long_answer(std::size_t max_bytes) {
    return error_line("zahtjev je predug: redak ima više od " + std::to_string(max_bytes) + " bajtova");
}

// A request line read as far as the dispatcher needs it: the command's name and its arguments,
// or the error line that answers it.
struct Request {
    std::string command;
    Json args;
    std::optional<std::string> error_answer;
};

Request parse_request(std::string_view line) {
    // The JSON reader would stop at a NUL and answer the part before it.
    if (line.find('\0') != std::string_view::npos) return {{}, {}, error_line("zahtjev sadrži NUL bajt")};
    auto request = text::parse_json(line);
    if (!request) return {{}, {}, error_line("zahtjev nije valjan JSON: " + request.message())};
    if (!request->is_object()) {
        return {{}, {}, error_line("zahtjev mora biti JSON objekt {\"command\": ..., \"args\": {...}}")};
    }
    const auto command = request->find("command");
    if (command == request->end() || !command->is_string()) {
        return {{}, {}, error_line("zahtjevu nedostaje naziv naredbe (\"command\" kao tekst)")};
    }
    const auto args = request->find("args");
    return {command->get<std::string>(), args == request->end() ? Json::object() : std::move(*args),
            std::nullopt};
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
    return request.error_answer || request.command.starts_with("calculate_");
}

// The run's handle for one request, with a bootstrap seed of the request's own.
class RequestHandle final : public bridge::AppHandle {
public:
    RequestHandle(bridge::AppHandle& run, std::uint64_t seed) : run_(run), seed_(seed) {}
    Result<std::filesystem::path> configuration_folder() const override {
        return run_.configuration_folder();
    }
    Result<std::filesystem::path> data_folder() const override { return run_.data_folder(); }
    void open_help_window(std::function<void(Result<void>)> done) override {
        run_.open_help_window(std::move(done));
    }
    std::ostream& console() const override { return run_.console(); }
    std::ostream& diagnostics() const override { return run_.diagnostics(); }
    std::optional<std::uint64_t> bootstrap_seed() const override { return seed_; }

private:
    bridge::AppHandle& run_;
    std::uint64_t seed_;
};

std::string answer_numbered_request(const Request& request, std::uint64_t line_number,
                                    const std::optional<std::uint64_t>& seed, bridge::AppHandle& app) {
    if (!seed) return answer_request(request, app);
    // Streams count lines from 0, so the first request draws what a single `call` draws.
    RequestHandle handle(app, engine::derived_seed(*seed, line_number - 1));
    return answer_request(request, handle);
}

}  // namespace

std::string answer_request_line(std::string_view line, bridge::AppHandle& app) {
    return answer_request(parse_request(line), app);
}

bool run_batch(std::istream& requests, std::ostream& answers, bridge::AppHandle& app, bool flush_each,
               std::size_t max_line_bytes) {
    std::string line;
    for (;;) {
        const LineRead read = read_request_line(requests, line, max_line_bytes);
        if (read == LineRead::end) break;
        answers << (read == LineRead::too_long ? too_long_answer(max_line_bytes) : answer_request_line(line, app))
                << '\n';
        if (flush_each) answers.flush();
        if (!answers) return false;
    }
    answers.flush();
    return static_cast<bool>(answers);
}

bool run_parallel_batch(std::istream& requests, std::ostream& answers, bridge::AppHandle& app,
                        const BatchOptions& options) {
    // Declared before the workers, so that it outlives the jobs still running when they go.
    InOrderTurns turns;
    // Enough requests in flight to keep every worker busy while the head one finishes.
    const std::size_t window = 64 * std::max(1u, options.jobs);
    OrderedWorkers workers(std::max(1u, options.jobs), window, [&](const std::string& answer) {
        answers << answer << '\n';
        if (options.flush_each) answers.flush();
        return static_cast<bool>(answers);
    });
    std::string line;
    for (std::uint64_t line_number = 1;; ++line_number) {
        const LineRead read = read_request_line(requests, line, options.max_line_bytes);
        if (read == LineRead::end) break;
        if (read == LineRead::too_long) {
            if (!workers.submit([max = options.max_line_bytes] { return too_long_answer(max); })) return false;
            continue;
        }
        auto request = std::make_shared<const Request>(parse_request(line));
        OrderedWorkers::Job job;
        if (runs_independently(*request)) {
            job = [request, line_number, &options, &app] {
                return answer_numbered_request(*request, line_number, options.seed, app);
            };
        } else {
            job = [request, line_number, &options, &app, &turns, ticket = turns.take_ticket()] {
                return turns.run_in_turn(ticket, [&] {
                    return answer_numbered_request(*request, line_number, options.seed, app);
                });
            };
        }
        if (!workers.submit(std::move(job))) return false;
    }
    if (!workers.finish()) return false;
    answers.flush();
    return static_cast<bool>(answers);
}

}  // namespace vexamor::cli
