#pragma once
// The answer of an analysis of replicate vessels observed over time: one entry per time, each
// with the method's record for that time's pooled counts and the vessels' replicates block.

#include <functional>
#include <string>

#include "vexamor/engine/observations.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/result.hpp"

namespace vexamor::bridge {

// A method run on one pooled data set, answering its record's JSON text or its message.
using RecordText = std::function<Result<std::string>(const engine::ExperimentData&)>;

// {"endpoint", "times": [{"time", "result", "error", "warnings"}, ...]}: `result` is the record
// with "replicates" as its last key, or null with the method's message in `error`. When no time
// can be analysed the answer is one message naming each time's. The messages and the warnings are
// written in `language`; the records keep the engine's own texts.
Result<std::string> observed_answer(const engine::ObservedTest& observed, const RecordText& run,
                                    presentation::Language language);

}  // namespace vexamor::bridge
