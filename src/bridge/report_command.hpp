#pragma once
// The report command: reads the report's arguments, checks the groups it prints, probes the data
// folder, names the file after the local time and has the report writer write it.

#include "vexamor/bridge/arguments.hpp"
#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::bridge {

// Reads the 32 report arguments through `read` (command name generate_pdf), writes the report
// into the application's data folder and answers the written file's full path, or a message.
Answer run_generate_pdf(ArgumentReader& read, const AppHandle& app);

}  // namespace vexamor::bridge
