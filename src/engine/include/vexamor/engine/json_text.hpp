#pragma once
// Compact JSON written straight into a string, byte for byte what nlohmann::ordered_json's
// dump(-1, ' ', false, error_handler_t::replace) writes for the same tree: shortest round-trip
// doubles ("1.0" for an integral value, "1e-05" exponent form), non-finite doubles as null,
// strings escaped the same way with invalid UTF-8 replaced by U+FFFD. The records write
// themselves through it, so an answer needs no tree.
//
//     JsonText out{text};
//     out.object([&] { out.member("lc50", 1.5); out.member("n", std::uint64_t{5}); });

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexamor::engine {

class JsonText {
public:
    explicit JsonText(std::string& out) : out_(out) {}

    // {...}: `members` writes the members through member()/key().
    template <class Members>
    void object(Members&& members) {
        open('{');
        members();
        close('}');
    }

    // [...]: `elements` writes the elements through element()/the value writers.
    template <class Elements>
    void array(Elements&& elements) {
        open('[');
        elements();
        close(']');
    }

    // The key of the next member; `name` is plain ASCII without characters to escape.
    void key(std::string_view name);

    // Before each array element that is written with a value writer or object()/array().
    void element() { separate(); }

    void value(double number);
    void value(std::uint64_t number);
    void value(bool flag);
    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }  // not the bool overload
    void null();
    void value(const std::optional<double>& number);
    void value(const std::optional<std::string>& text);
    void value(const std::optional<bool>& flag);

    template <class Value>
    void member(std::string_view name, const Value& value_of_member) {
        key(name);
        value(value_of_member);
    }

private:
    void open(char bracket);
    void close(char bracket);
    void separate();

    std::string& out_;
    bool first_ = true;  // no member or element written yet at the current level
};

}  // namespace vexamor::engine
