#pragma once
// The chart commands: the chart of an analysis record drawn natively, as SVG for the page and as
// PNG for the report writer that still takes an image.

#include "vexamor/bridge/arguments.hpp"
#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::bridge {

// chart_svg {"form": {...}, "command": "calculate_…", "result": {...}} or {"form": {...},
// "analysis": {"command", "args"}} (run first), with optional
//   "data":         the analysis's data argument, whose counts give the observed proportions
//                   their binomial limits (the args' own data or observations when `analysis`),
//   "observations": the analysis's observations argument, the counts of every time,
//   "time":         with a single time's record and observations, the time the record is of,
//   "view":         "dose_response" (the default) or "time_response",
//   "width", "height": the drawing's size in px (default 600 × 420, each 100 to 4000).
// Answers {"svg": "<svg…>"}; with "view": "time_response" and an observations answer
// {"endpoint", "times": [{"time", "result"}, …]} as the result, {"svg": [LC50 against time,
// the proportion affected per concentration against time]}.
Answer run_chart_svg(ArgumentReader& read, AppHandle& app);

// chart_png: the same arguments (dose–response view only); answers {"png": "<base64 PNG>"}.
Answer run_chart_png(ArgumentReader& read, AppHandle& app);

}  // namespace vexamor::bridge
