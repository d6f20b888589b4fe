/*
 * Answers the texts command: each catalogue id of the handle's language mapped to its text, beside
 * that language's code.
 */
#include "texts_command.hpp"

#include "vexamor/presentation/language.hpp"

namespace vexamor::bridge {

Answer run_texts(ArgumentReader& read, AppHandle& app) {
    // Takes no arguments, but any failure the reader already holds answers instead.
    if (!read.ok()) return read.failure();
    const presentation::Language language = app.language();
    nlohmann::ordered_json texts = nlohmann::ordered_json::object();
    for (std::string_view id : presentation::catalogue_ids(language))
        texts[std::string(id)] = std::string(presentation::text(id, language));
    return nlohmann::ordered_json{{"language", presentation::language_code(language)},
                                  {"texts", std::move(texts)}};
}

}  // namespace vexamor::bridge
