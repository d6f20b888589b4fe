#pragma once
// The batch loop of vexamor-cli: one request per input line, one answer line per request.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::cli {

class LineSink;

// No request comes near this; a longer line is answered with an error and skipped, so a hostile
// or broken input cannot make the process hold it whole.
inline constexpr std::size_t max_request_line_bytes = std::size_t{64} << 20;

// The answer line (without its newline) for one request line {"command": NAME, "args": {...}}:
// {"ok":VALUE} or {"error":MESSAGE}. A line that is not such a request answers an error.
std::string answer_request_line(std::string_view line, bridge::AppHandle& app);

// Whether the command changes what is stored (the settings, the log, a report).
bool has_side_effect(std::string_view command);

struct BatchOptions {
    unsigned jobs = 1;                  // workers answering requests at once
    std::optional<std::uint64_t> seed;  // with it, line L (from 1) draws from (seed, L - 1)
    std::size_t max_line_bytes = max_request_line_bytes;
    // With it, every analysis answered also gets its report in this folder, named after its line
    // ("report-000001.pdf"); its path or failure joins the answer line as "report" or
    // "report_error". The line's own "form" member is the report's form.
    std::optional<std::filesystem::path> reports_folder;
};

// How a batch ended.
struct BatchOutcome {
    std::uint64_t lines_read = 0;      // whole request lines read
    std::uint64_t lines_answered = 0;  // answer lines written whole, from the first
    int read_error = 0;                // errno of the failed read; 0 when the input simply ended
    bool cut_line_dropped = false;     // the failed read cut a line short; it was not run
    int write_error = 0;               // errno of the failed answer write; 0 when all were written
    // The command with a side effect on line lines_answered + 1 that ran although its answer was
    // not written (at most one: none starts before every answer ahead of it is written).
    std::optional<std::string> unanswered_side_effect;

    bool all_answered() const { return read_error == 0 && write_error == 0; }
};

// Answers every request line read from `requests` on `answers`, strictly in input order, from
// `options.jobs` workers with a bounded number of requests in flight; one writer thread writes
// each answer as soon as it and all before it are ready. Analyses run side by side; every other
// command (settings, log, report, windows) starts only once every answer ahead of it is written,
// so they run one at a time in input order and none starts after an answer could not be written.
// The commands' console lines and diagnostics go to `console` and `diagnostics` a whole line at a
// time. With a seed, the answers do not depend on the number of workers. Stops reading at a read
// error and writing at a write error.
BatchOutcome run_batch(int requests, int answers, bridge::AppHandle& app, LineSink& console,
                       LineSink& diagnostics, const BatchOptions& options);

}  // namespace vexamor::cli
