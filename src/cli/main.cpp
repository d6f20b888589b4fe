// vexamor-cli: the application's commands without windows, for scripts and laboratories' tools.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <charconv>
#include <iostream>
#include <thread>
#include <optional>
#include <string>
#include <string_view>

#include "app_handle.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/presentation/language.hpp"
#include "batch.hpp"
#include "seed_option.hpp"
#include "standard_streams.hpp"
#include "verify.hpp"

namespace {

using Json = nlohmann::ordered_json;

using vexamor::presentation::text;

// The locale's language, for the run's own lines (the commands ask their handle per call).
const vexamor::presentation::Language language = vexamor::presentation::language_of_environment();

std::string usage() { return std::string(text("cli.usage", language)) + "\n"; }

// An answer that could not be written, or requests that could not be read, fail the run: a lost
// answer or an unread request never passes for success.
constexpr int unwritten_answer_status = 3;

constexpr std::string_view prefix = "vexamor-cli: ";

int report_unwritten_answer(int error_number) {
    std::cerr << prefix << text("cli.answer_not_written", language)
              << (error_number != 0 ? std::string(": ") + std::strerror(error_number) : std::string())
              << '\n';
    return unwritten_answer_status;
}

// With standard output closed nothing could be answered, so nothing is run.
int refuse_closed_output(std::string_view not_done_id) {
    std::cerr << prefix << text("cli.answer_not_written", language) << ": "
              << text("cli.output_closed", language) << '\n'
              << prefix << text(not_done_id, language) << '\n';
    return unwritten_answer_status;
}

// A stream that went bad during the last write still has that write's errno.
int output_status(std::ostream& answers) {
    if (answers) {
        errno = 0;
        answers.flush();
    }
    return answers ? 0 : report_unwritten_answer(errno);
}

struct BatchArguments {
    unsigned jobs = 1;
    std::optional<std::string> reports;
};

std::optional<unsigned> read_jobs(std::string_view text) {
    unsigned jobs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    if (error != std::errc() || end != text.data() + text.size() || jobs < 1 || jobs > 1024)
        return std::nullopt;
    return jobs;
}

// After "batch": "--jobs N" (1 to 1024; without it, one per core) and "--reports DIR", each at
// most once, in either order.
std::optional<BatchArguments> read_batch_arguments(int argc, char** argv) {
    BatchArguments read{std::max(1u, std::thread::hardware_concurrency()), std::nullopt};
    bool jobs_given = false;
    for (int i = 2; i < argc; i += 2) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) return std::nullopt;
        if (option == "--jobs" && !jobs_given) {
            const auto jobs = read_jobs(argv[i + 1]);
            if (!jobs) return std::nullopt;
            read.jobs = *jobs;
            jobs_given = true;
        } else if (option == "--reports" && !read.reports && argv[i + 1][0] != '\0') {
            read.reports = argv[i + 1];
        } else {
            return std::nullopt;
        }
    }
    return read;
}

// Tells how far a batch that failed got, so that a caller re-runs exactly the lines that were not
// answered and nothing is stored twice.
void report_unfinished_batch(const vexamor::cli::BatchOutcome& outcome, bool input_closed) {
    if (outcome.write_error != 0) report_unwritten_answer(outcome.write_error);
    if (outcome.read_error != 0) {
        const std::string reason = input_closed ? std::string(text("cli.input_closed", language))
                                                : std::strerror(outcome.read_error);
        std::cerr << prefix << text("cli.input_unreadable", {{"reason", reason}}, language) << '\n';
    }
    std::cerr << prefix
              << text("cli.lines_answered", {{"count", std::to_string(outcome.lines_answered)}},
                      language);
    if (outcome.write_error != 0) {
        std::uint64_t next = outcome.lines_answered + 1;
        if (outcome.unanswered_side_effect) {
            std::cerr << text("cli.side_effect_unanswered_line",
                              {{"command", *outcome.unanswered_side_effect},
                               {"line", std::to_string(next)}},
                              language);
            ++next;
        }
        if (next <= outcome.lines_read)
            std::cerr << text("cli.nothing_stored_from_line", {{"line", std::to_string(next)}},
                              language);
    } else if (outcome.cut_line_dropped) {
        std::cerr << text("cli.cut_line_not_run", {{"line", std::to_string(outcome.lines_read + 1)}},
                          language);
    }
    std::cerr << ".\n";
}

// In batch mode standard output carries only the JSON answer lines: the commands' own console
// lines (settings store, report writer) go to standard error, a whole line at a time.
int batch(const BatchArguments& arguments, std::optional<std::uint64_t> seed,
          const vexamor::cli::ClosedStandardStreams& closed) {
    if (closed.output) return refuse_closed_output("cli.nothing_run");
    vexamor::cli::BatchOutcome outcome;
    if (closed.input) {
        outcome.read_error = EBADF;
    } else {
        vexamor::cli::LineSink errors(STDERR_FILENO);
        // The folders and windows of the run; each request writes through streams of its own.
        vexamor::cli::CliAppHandle app(std::cerr, std::cerr, seed);
        vexamor::cli::BatchOptions options;
        options.jobs = arguments.jobs;
        if (arguments.reports) options.reports_folder = std::filesystem::path(*arguments.reports);
        options.seed = seed;
        outcome = vexamor::cli::run_batch(STDIN_FILENO, STDOUT_FILENO, app, errors, errors, options);
    }
    if (outcome.all_answered()) return 0;
    report_unfinished_batch(outcome, closed.input);
    return unwritten_answer_status;
}

// For `call` the commands' own console lines go where they go in the desktop application (the
// settings store and the report writer to standard output, before the answer; diagnostics to
// standard error), so a session reads the same whichever front end ran it.
int call(std::string_view command, std::string_view args, std::ostream& answers,
         std::optional<std::uint64_t> seed, const vexamor::cli::ClosedStandardStreams& closed) {
    if (closed.output) return refuse_closed_output("cli.command_not_run");
    vexamor::cli::CliAppHandle app(answers, std::cerr, seed);
    const vexamor::bridge::Answer answer = vexamor::bridge::dispatch_now(command, args, app);
    if (!answer) {
        std::cerr << answer.message() << '\n';
        return 1;
    }
    answers << answer.value().dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    const int status = output_status(answers);
    if (status != 0 && vexamor::cli::has_side_effect(command))
        std::cerr << prefix
                  << text("cli.side_effect_unanswered", {{"command", std::string(command)}}, language)
                  << '\n';
    return status;
}

// The verdict on standard output when the report could be judged, on standard error otherwise.
// The re-run's own diagnostics (Spearman–Kärber's notes) are not the verdict: they go nowhere.
int verify(const char* report, std::ostream& answers) {
    std::ostream nowhere(nullptr);
    vexamor::cli::CliAppHandle app(nowhere, nowhere);
    const vexamor::cli::Verdict verdict = vexamor::cli::verify_report(report, app);
    (verdict.status == 2 ? std::cerr : answers) << verdict.message << '\n';
    return verdict.status;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything opens a file: a closed standard stream gets /dev/null, so that the log or a
    // report never takes its number and receives answers or diagnostics.
    const vexamor::cli::ClosedStandardStreams closed = vexamor::cli::open_closed_standard_streams();
    // A reader that went away (`| head`) makes writes fail with EPIPE, which is reported, instead
    // of ending the process without a word.
    ::signal(SIGPIPE, SIG_IGN);
    // A diagnostic line must never flush the answers, least of all from a worker thread.
    std::cerr.tie(nullptr);
    std::ostream& answers = std::cout;

    const vexamor::cli::SeedOption seed = vexamor::cli::take_seed_option(argc, argv);
    if (seed.error) {
        std::cerr << *seed.error << '\n' << usage();
        return 2;
    }

    const std::string_view mode = argc > 1 ? argv[1] : "";
    int status = 0;
    if ((argc == 1 && !seed.seed) || mode == "--help" || mode == "-h") {
        if (closed.output) return refuse_closed_output("cli.help_not_written");
        answers << usage();
    } else if (mode == "call" && (argc == 3 || argc == 4)) {
        status = call(argv[2], argc == 4 ? argv[3] : "{}", answers, seed.seed, closed);
    } else if (mode == "verify" && argc == 3) {
        if (closed.output) return refuse_closed_output("cli.report_not_verified");
        status = verify(argv[2], answers);
    } else if (const auto arguments = mode == "batch" ? read_batch_arguments(argc, argv) : std::nullopt;
               arguments) {
        // Batch answers are written by the batch's own writer, never through std::cout.
        return batch(*arguments, seed.seed, closed);
    } else {
        std::cerr << usage();
        status = 2;
    }
    if (status == 0) status = output_status(answers);
    return status;
}
