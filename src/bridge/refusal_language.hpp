#pragma once
// The engine refuses in Croatian; a refusal of its table is written in the language of the call.

#include <string>

#include "vexamor/presentation/catalogue.hpp"

namespace vexamor::bridge {

// `message` in `language` when it is one of the engine's refusals; any other message as it is.
std::string refusal_in_language(const std::string& message, presentation::Language language);

}  // namespace vexamor::bridge
