#include "vexamor/presentation/engine_texts.hpp"

#include "vexamor/engine/refusals.hpp"
#include "vexamor/presentation/form.hpp"

namespace vexamor::presentation {

std::string engine_text(std::string_view message, Language language, const std::string& endpoint) {
    // Croatian with nothing to rename is the engine's own text.
    if (language == Language::croatian && endpoint != "immobilisation") return std::string(message);
    const auto known = engine::refusal_of(message);
    if (!known) return std::string(message);
    std::string id = counted_text_id(known->id, endpoint);
    if (text(id, language) == id) id = known->id;  // no twin: the text names no deaths
    Placeholders values;
    for (const auto& [name, value] : known->values) {
        // Only a reason is itself one of the engine's texts; other values are numbers and names.
        values.emplace_back(name, name == "reason" ? engine_text(value, language) : value);
    }
    return text(id, values, language);
}

}  // namespace vexamor::presentation
