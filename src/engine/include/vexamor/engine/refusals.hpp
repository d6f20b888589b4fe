#pragma once
// The engine's refusals by message id, so a front end can write them in the user's language. The
// engine answers in Croatian; each refusal of its message table has an id ("engine.<name>" in
// the message catalogues, whose Croatian text is the engine's own, byte for byte).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexamor::engine {

struct RefusalText {
    std::string_view id;    // catalogue id
    std::string_view text;  // the engine's Croatian text; for a refusal with a value, the part
                            // before it
    std::string_view value_name;  // empty: the text is the whole message; else the value after
                                  // `text` and before `suffix` fills {value_name}
    std::string_view suffix;
};

// Every refusal the engine writes whole or as a text with one value.
std::span<const RefusalText> refusal_texts();

struct Refusal {
    std::string_view id;
    std::vector<std::pair<std::string_view, std::string>> values;
};

// The refusal `message` is, when it is one of the table's; nullopt for anything else (a message
// composed from several parts stays as the engine wrote it).
std::optional<Refusal> refusal_of(std::string_view message);

}  // namespace vexamor::engine
