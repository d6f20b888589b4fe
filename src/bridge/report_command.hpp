#pragma once
// The report command: reads the report's arguments and writes the one-page PDF report.

#include "vexamor/bridge/arguments.hpp"
#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::bridge {

// Reads the report arguments through `read` (command name generate_pdf) and answers the written
// file's path, or a message.
Answer run_generate_pdf(ArgumentReader& read);

}  // namespace vexamor::bridge
