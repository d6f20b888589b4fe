#pragma once
// The `texts` command: every text of the catalogue in the language of the call, for the pages'
// static texts and their own messages.

#include "vexamor/bridge/arguments.hpp"
#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::bridge {

// {"language": "hr"|"en", "texts": {id: text, ...}} in catalogue order.
Answer run_texts(ArgumentReader& read, AppHandle& app);

}  // namespace vexamor::bridge
