#pragma once
// The report command: reads what the report shows (an analysis to run, an analysis record, or the
// older flat values), lays it out through the presentation, names the file after the local time
// and has the report writer write it into the data folder.

#include "vexamor/bridge/arguments.hpp"
#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::bridge {

// Accepts {"form", "analysis": {"command", "args"}} (runs the analysis, then reports it),
// {"form", "command", "result"} (optionally with "args" and "seed": what verify re-runs), or the
// flat values in their fixed order. Answers the written file's full path, or a message.
Answer run_generate_pdf(ArgumentReader& read, AppHandle& app);

}  // namespace vexamor::bridge
