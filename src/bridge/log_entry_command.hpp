#pragma once
// The log entry of a recorded analysis, built natively: one entry per record (per observation
// time for an observations answer), in the layout of the log it is appended to.

#include "recorded_analysis.hpp"
#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::bridge {

// Appends the entries whole and answers {"path", "notes"}: the log's path and what the user is
// told besides. A record whose groups are not known is refused: the log keeps the raw data.
Answer log_recorded_analysis(const RecordedAnalysis& recorded, AppHandle& app);

}  // namespace vexamor::bridge
