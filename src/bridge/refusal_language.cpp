/*
 * Translates an engine refusal into the call's language by matching it against the engine's table
 * and filling in its placeholder values.
 */
#include "refusal_language.hpp"

#include "vexamor/engine/refusals.hpp"

namespace vexamor::bridge {

std::string refusal_in_language(const std::string& message, presentation::Language language) {
    // Croatian is what the engine refuses in, so nothing needs rewriting.
    if (language == presentation::Language::croatian) return message;
    const auto refusal = engine::refusal_of(message);
    if (!refusal) return message;
    const presentation::Placeholders values(refusal->values.begin(), refusal->values.end());
    return presentation::text(refusal->id, values, language);
}

}  // namespace vexamor::bridge
