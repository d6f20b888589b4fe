#pragma once
// The batch loop of vexamor-cli: one request per input line, one answer line per request.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::cli {

// No request comes near this; a longer line is answered with an error and skipped, so a hostile
// or broken input cannot make the process hold it whole.
inline constexpr std::size_t max_request_line_bytes = std::size_t{64} << 20;

// The answer line (without its newline) for one request line {"command": NAME, "args": {...}}:
// {"ok":VALUE} or {"error":MESSAGE}. A line that is not such a request answers an error.
std::string answer_request_line(std::string_view line, bridge::AppHandle& app);

// Answers every line of `requests` in order; flushes after each answer when `flush_each` is set
// (an interactive terminal), otherwise leaves buffering to the stream. Stops at the first answer
// that cannot be written and answers false; true when every answer was written.
bool run_batch(std::istream& requests, std::ostream& answers, bridge::AppHandle& app, bool flush_each,
               std::size_t max_line_bytes = max_request_line_bytes);

struct BatchOptions {
    unsigned jobs = 1;                  // workers answering requests at once
    std::optional<std::uint64_t> seed;  // with it, line L (from 1) draws from (seed, L - 1)
    bool flush_each = false;
    std::size_t max_line_bytes = max_request_line_bytes;
};

// The same answers as run_batch, strictly in input order, from `options.jobs` workers with a
// bounded number of requests in flight. The settings, log, report and window commands run one
// at a time in input order; with a seed, the output does not depend on the number of workers.
bool run_parallel_batch(std::istream& requests, std::ostream& answers, bridge::AppHandle& app,
                        const BatchOptions& options);

}  // namespace vexamor::cli
