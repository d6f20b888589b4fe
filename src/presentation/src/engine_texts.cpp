#include "vexamor/presentation/engine_texts.hpp"

#include "vexamor/engine/refusals.hpp"

namespace vexamor::presentation {

std::string engine_text(std::string_view message, Language language) {
    if (language == Language::croatian) return std::string(message);
    const auto known = engine::refusal_of(message);
    if (!known) return std::string(message);
    Placeholders values;
    for (const auto& [name, value] : known->values) {
        // Only a reason is itself one of the engine's texts; other values are numbers and names.
        values.emplace_back(name, name == "reason" ? engine_text(value, language) : value);
    }
    return text(known->id, values, language);
}

}  // namespace vexamor::presentation
