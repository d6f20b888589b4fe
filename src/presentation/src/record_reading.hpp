#pragma once
// Reading an analysis record's JSON without trusting its shape: a missing member, a null and a
// member of the wrong kind all read as "not there".

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vexamor::presentation::reading {

using Json = nlohmann::ordered_json;

inline const Json* member(const Json* object, std::string_view key) {
    if (object == nullptr || !object->is_object()) return nullptr;
    const auto found = object->find(std::string(key));
    if (found == object->end() || found->is_null()) return nullptr;
    return &*found;
}

inline const Json* member(const Json& object, std::string_view key) {
    return member(&object, key);
}

inline bool has_key(const Json& object, std::string_view key) {
    return object.is_object() && object.contains(std::string(key));
}

inline std::optional<double> number(const Json* value) {
    if (value == nullptr || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

inline std::optional<double> number(const Json* object, std::string_view key) {
    return number(member(object, key));
}

inline std::optional<double> number(const Json& object, std::string_view key) {
    return number(member(object, key));
}

inline std::optional<bool> yes_no(const Json* object, std::string_view key) {
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

inline std::optional<std::string> text_of(const Json* object, std::string_view key) {
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// A value the page would call present: a number that is not zero.
inline bool present_non_zero(std::optional<double> value) {
    return value && *value != 0.0;
}

}  // namespace vexamor::presentation::reading
