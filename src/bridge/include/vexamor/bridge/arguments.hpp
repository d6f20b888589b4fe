#pragma once
// Reading a command's named arguments by kind.
//
// A command reads its keys in order through one ArgumentReader and checks ok() once at the end:
// the first key that cannot be read records a message naming the command, the key and the reason,
// and every later read returns an empty value without looking at the arguments. So
//
//     ArgumentReader read{"save_log_csv", arguments};
//     std::string content = read.text("csvContent");
//     bool needs_header = read.yes_no("needsHeader");
//     if (!read.ok()) return read.failure();
//
// Members that no read asks for are ignored. Arguments that are not a JSON object fail at the
// first key read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "vexamor/engine/observations.hpp"
#include "vexamor/engine/records.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/result.hpp"

namespace vexamor::bridge {

class ArgumentReader {
public:
    // `command` names the command in messages; both must outlive the reader. Messages are
    // written in `language`, the language of the call.
    ArgumentReader(std::string_view command, const nlohmann::ordered_json& arguments,
                   presentation::Language language = presentation::Language::croatian);

    // Kinds whose key must be present.
    std::string text(std::string_view key);                  // a string
    bool yes_no(std::string_view key);                       // true or false
    double number(std::string_view key);                     // any JSON number, as a double
    std::vector<double> number_list(std::string_view key);   // array of any JSON numbers
    std::vector<std::uint64_t> count_list(std::string_view key);  // array of non-negative integers
    engine::ExperimentData experiment_data(std::string_view key);  // object, or [[..],[..],[..]]
    nlohmann::ordered_json any_json(std::string_view key);   // kept as it is

    // Kinds for which an absent key and null both read as no value.
    std::optional<double> optional_number(std::string_view key);
    std::optional<std::string> optional_text(std::string_view key);
    std::optional<bool> optional_yes_no(std::string_view key);
    std::optional<std::uint64_t> optional_count(std::string_view key);  // a non-negative integer
    // An array whose elements are numbers or null (a value that does not exist for that element).
    std::optional<std::vector<std::optional<double>>> optional_number_list(std::string_view key);
    // An object {"total": count, "dead": count} with dead <= total and total > 0.
    std::optional<engine::ControlGroup> optional_control(std::string_view key);
    // {"times": [numbers], "endpoint": "mortality" | "immobilisation", "groups": [{"concentration":
    // number, "vessel": text, "exposed": count, "affected": [counts]}, ...]}; the counts' meaning
    // is checked by the engine.
    std::optional<engine::Observations> optional_observations(std::string_view key);

    // Whether the arguments hold `key` with a value other than null; reads nothing.
    bool present(std::string_view key) const;

    // The arguments as given (a command that embeds its request keeps them).
    const nlohmann::ordered_json& arguments() const { return arguments_; }

    bool ok() const { return !failure_; }
    std::string_view command() const { return command_; }
    // The first read failure; only when !ok().
    Failure failure() const { return Failure{*failure_}; }

private:
    // The member under `key`: nullptr after recording a failure when absent (or when the
    // arguments are no object), or when an earlier read already failed.
    const nlohmann::ordered_json* required(std::string_view key);
    // Like required(), but an absent key or null is no value and no failure.
    const nlohmann::ordered_json* optional(std::string_view key);
    void fail_key(std::string_view key, std::string_view reason);

    std::string_view command_;
    const nlohmann::ordered_json& arguments_;
    presentation::Language language_;
    std::optional<std::string> failure_;
};

}  // namespace vexamor::bridge
