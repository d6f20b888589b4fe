#include "vexamor/engine/json_text.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

namespace vexamor::engine {

void JsonText::open(char bracket) {
    out_.push_back(bracket);
    first_ = true;
}

// The container itself was the value of a key() or an element(), which already cleared first_.
void JsonText::close(char bracket) {
    out_.push_back(bracket);
    first_ = false;
}

void JsonText::separate() {
    if (!first_) out_.push_back(',');
    first_ = false;
}

void JsonText::key(std::string_view name) {
    separate();
    out_.push_back('"');
    out_.append(name);
    out_.append("\":");
}

void JsonText::value(double number) {
    if (!std::isfinite(number)) {
        null();
        return;
    }
    // The library's own number form through its public writer, so the digits are the tree's.
    out_.append(nlohmann::ordered_json(number).dump());
}

void JsonText::value(std::uint64_t number) {
    std::array<char, 24> buffer{};
    const auto converted = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    out_.append(buffer.data(), static_cast<std::size_t>(converted.ptr - buffer.data()));
}

void JsonText::value(bool flag) { out_.append(flag ? "true" : "false"); }

void JsonText::value(std::string_view text) {
    // Strings are rare in the records (names of tests); the tree's own escaping keeps them exact.
    out_.append(nlohmann::ordered_json(text).dump(-1, ' ', false,
                                                  nlohmann::ordered_json::error_handler_t::replace));
}

void JsonText::null() { out_.append("null"); }

void JsonText::value(const std::optional<double>& number) {
    if (!number) {
        null();
        return;
    }
    value(*number);
}

void JsonText::value(const std::optional<std::string>& text) {
    if (!text) {
        null();
        return;
    }
    value(std::string_view(*text));
}

void JsonText::value(const std::optional<bool>& flag) {
    if (!flag) {
        null();
        return;
    }
    value(*flag);
}

}  // namespace vexamor::engine
