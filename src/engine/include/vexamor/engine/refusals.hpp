#pragma once
// The engine's refusals by message id, so a front end can write them in the user's language. The
// engine answers in Croatian; each refusal of its table has an id ("engine.<name>" in the message
// catalogues, whose Croatian text is the table's pattern, byte for byte).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexamor::engine {

struct RefusalText {
    std::string_view id;  // catalogue id
    std::string pattern;  // the engine's Croatian text, a value it fills in written {name}
};

// Every refusal the engine writes, whole or with values filled in.
std::span<const RefusalText> refusal_texts();

struct Refusal {
    std::string_view id;
    std::vector<std::pair<std::string_view, std::string>> values;  // {name} -> the value written
};

// The refusal `message` is, with the values it was written with; nullopt for any other message.
std::optional<Refusal> refusal_of(std::string_view message);

}  // namespace vexamor::engine
