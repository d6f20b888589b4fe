#pragma once
// The batch loop of vexamor-cli: one request per input line, one answer line per request.

#include <istream>
#include <ostream>
#include <string_view>

#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::cli {

// The answer line (without its newline) for one request line {"command": NAME, "args": {...}}:
// {"ok":VALUE} or {"error":MESSAGE}. A line that is not such a request answers an error.
std::string answer_request_line(std::string_view line, bridge::AppHandle& app);

// Answers every line of `requests` in order; flushes after each answer when `flush_each` is set
// (an interactive terminal), otherwise leaves buffering to the stream.
void run_batch(std::istream& requests, std::ostream& answers, bridge::AppHandle& app,
               bool flush_each);

}  // namespace vexamor::cli
