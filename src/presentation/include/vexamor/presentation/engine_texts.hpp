#pragma once
// The engine's own texts in the language a person reads. The engine, free of the catalogue,
// writes its refusals, its notes (why limits are missing) and its warnings in Croatian; each has
// an id in the catalogue whose Croatian text is the engine's, byte for byte.

#include <string>
#include <string_view>

#include "vexamor/presentation/catalogue.hpp"

namespace vexamor::presentation {

// `message` as `language` writes it: a text of the engine's table by its id, with the values it
// was written with (a reason inside a warning translated too); any other text unchanged. The
// engine speaks of deaths; for `endpoint` "immobilisation" a text with an immobilisation twin in
// the catalogue (Form's counted_text_id) is written as the twin.
std::string engine_text(std::string_view message, Language language, const std::string& endpoint = {});

}  // namespace vexamor::presentation
