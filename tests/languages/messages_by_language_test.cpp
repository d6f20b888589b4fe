// Every command writes its messages in the language of the call: the engine's refusals and the
// bridge's own messages alike, with the Croatian texts exactly the engine's.

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../bridge/pure_app.hpp"
#include "vexamor/bridge/dispatch.hpp"
#include "vexamor/engine/refusals.hpp"
#include "vexamor/presentation/catalogue.hpp"

namespace vexamor {
namespace {

using presentation::Language;

TEST(EngineRefusals, TheCroatianCatalogueHoldsTheEnginesOwnText) {
    // The Croatian catalogue must hold each engine pattern unchanged. For English, getting the id
    // back is taken as a missing entry.
    for (const engine::RefusalText& refusal : engine::refusal_texts()) {
        EXPECT_EQ(presentation::text(refusal.id, Language::croatian), refusal.pattern)
            << refusal.id;
        EXPECT_NE(presentation::text(refusal.id, Language::english), refusal.id) << refusal.id;
    }
}

// `id` and `values` build the expected message. `values` must match the texts the command fills
// in, the numbers' formatting included.
struct Call {
    const char* what;
    const char* command;
    const char* args;
    const char* id;
    presentation::Placeholders values;
};

TEST(MessagesByLanguage, EachCallAnswersInItsLanguage) {
    // The first call gives one dead count for two concentrations. The expected 20.00 and 80.00 are
    // 2 and 8 dead out of 10, the lowest and highest responses. A trim of 0.7 is refused by the
    // bridge before any analysis.
    const Call calls[] = {
        {"engine refusal", "calculate_lc50",
         R"({"data": {"concentrations": [1, 2], "total_organisms": [10, 10],
            "dead_organisms": [1]}})",
         "engine.unequal_lengths", {}},
        {"engine refusal with a value", "calculate_trimmed_spearman_karber",
         R"({"data": {"concentrations": [1, 2, 4], "total_organisms": [10, 10, 10],
            "dead_organisms": [2, 5, 8]}, "trim": 0})",
         "engine.trim_too_small", {{"percent", "20.00"}}},
        {"bridge argument", "calculate_trimmed_spearman_karber",
         R"({"data": {"concentrations": [1, 2, 4], "total_organisms": [10, 10, 10],
            "dead_organisms": [2, 5, 8]}, "trim": 0.7})",
         "bridge.trim_range", {{"command", "calculate_trimmed_spearman_karber"}, {"value", "0.7"}}},
        {"a refusal composed of its parts", "calculate_spearman_karber",
         R"({"data": {"concentrations": [1, 2, 4], "total_organisms": [10, 10, 10],
            "dead_organisms": [2, 5, 8]}})",
         "engine.untrimmed_both", {{"low", "20.00"}, {"high", "80.00"}}},
        {"arguments that are not JSON", "calculate_lc50", "{", "bridge.arguments_not_json", {}},
        {"a form that is no object", "present_result", R"({"form": 1})", "bridge.form_not_object",
         {{"command", "present_result"}}},
        {"a result of no analysis", "present_result", R"({"form": {}, "command": "save_log_csv", "result": {}})",
         "bridge.not_analysis_command", {{"command", "present_result"}, {"key", "command"}, {"name", "save_log_csv"}}},
    };
    for (const Call& call : calls) {
        for (Language language : {Language::croatian, Language::english}) {
            bridge::PureApp app(language);
            const bridge::Answer answer = bridge::dispatch_now(call.command, call.args, app);
            // Every call here must fail, so each answer carries a message.
            ASSERT_FALSE(answer) << call.what;
            // The detail of a JSON parse failure does not come from the catalogue, so the text
            // filled with an empty detail serves as the opening.
            if (std::string_view(call.id) == "bridge.arguments_not_json") {
                const std::string opening = presentation::text(
                    call.id, {{"command", call.command}, {"detail", ""}}, language);
                EXPECT_TRUE(answer.message().starts_with(opening)) << answer.message();
                continue;
            }
            EXPECT_EQ(answer.message(), presentation::text(call.id, call.values, language))
                << call.what;
        }
    }
}

// A value in the language: a catalogue text, or a value written the same in both.
using Value = std::function<std::string(Language)>;

// The lambda keeps the `string_view`, so `id` must outlive the `Value`. The literals passed here
// do.
Value catalogue(std::string_view id) {
    return [id](Language language) { return std::string(presentation::text(id, language)); };
}

Value as_written(std::string value) {
    return [value](Language) { return value; };
}

struct Reading {
    const char* what;
    // Each is handed to calculate_lc50 as its whole argument text.
    const char* args;   // to calculate_lc50
    const char* place;  // where in the arguments, as the message names it
    const char* id;
    std::vector<std::pair<std::string_view, Value>> values;
};

// The argument reader's messages and the engine's refusals of single vessels, as an analysis of
// the call answers them: "calculate_lc50: argument <place><the reason in the call's language>".
TEST(MessagesByLanguage, ArgumentsAreReadInTheLanguageOfTheCall) {
    // A valid `data` member, so the later cases fail only on the part they add.
    const std::string data = R"("data": {"concentrations": [1, 2], "total_organisms": [10, 10], "dead_organisms": [1, 5]})";
    // The dead in vessel A fall from 5 at 24 hours to 3 at 48 hours.
    const std::string fall = R"({"observations": {"times": [24, 48], "endpoint": "mortality",
        "groups": [{"concentration": 1, "vessel": "A", "exposed": 10, "affected": [5, 3]}]}})";
    // Two times but one reading for vessel B.
    const std::string readings = R"({"observations": {"times": [24, 48], "endpoint": "mortality",
        "groups": [{"concentration": 0.5, "vessel": "B", "exposed": 10, "affected": [5]}]}})";
    // 11 affected out of 10 exposed. The vessel is the number 3 and is expected written as "3".
    const std::string exceeded = R"({"observations": {"times": [24], "endpoint": "immobilisation",
        "groups": [{"concentration": 2, "vessel": 3, "exposed": 10, "affected": [11]}]}})";
    // Two groups share concentration 2 and vessel "A".
    const std::string repeated = R"({"observations": {"times": [24], "endpoint": "mortality",
        "groups": [{"concentration": 2, "vessel": "A", "exposed": 10, "affected": [1]},
                   {"concentration": 2, "vessel": "A", "exposed": 10, "affected": [2]}]}})";
    // Each of these three appends one faulty member to the valid `data`: a control of zero
    // organisms, 6 dead out of 5, and a limit written as the text "0.1".
    const std::string control_empty = "{" + data + R"(, "control": {"total": 0, "dead": 0}})";
    const std::string control_over = "{" + data + R"(, "control": {"total": 5, "dead": 6}})";
    const std::string limit_text = "{" + data + R"(, "control_limit": "0.1"})";
    const Reading readings_table[] = {
        {"arguments that are no object", "[1]", "'data': ", "arguments.not_object",
         {{"received", catalogue("arguments.received.array")}}},
        {"a missing argument", "{}", "'data': ", "arguments.missing_key", {}},
        {"a missing member", R"({"data": {"concentrations": [1]}})", "'data': ", "arguments.missing_named_key",
         {{"key", as_written("total_organisms")}}},
        {"a text among the concentrations",
         R"({"data": {"concentrations": [1, "x"], "total_organisms": [10, 10], "dead_organisms": [1, 5]}})",
         "'data': 'concentrations': element 1: ", "arguments.expected",
         {{"what", catalogue("arguments.kind.number")}, {"received", catalogue("arguments.received.text")}}},
        {"a negative count",
         R"({"data": {"concentrations": [1, 2], "total_organisms": [10, -1], "dead_organisms": [1, 5]}})",
         "'data': 'total_organisms': element 1: ", "arguments.expected",
         {{"what", catalogue("arguments.kind.count")}, {"received", as_written("-1")}}},
        {"a control without organisms", control_empty.c_str(), "'control': ", "arguments.control_empty", {}},
        {"a control with more dead than exposed", control_over.c_str(), "'control': ",
         "arguments.control_dead_exceeds_total", {}},
        {"a control limit written as text", limit_text.c_str(), "'control_limit': ", "arguments.expected",
         {{"what", catalogue("arguments.kind.number_or_null")}, {"received", catalogue("arguments.received.text")}}},
        {"a vessel without its counts",
         R"({"observations": {"times": [24], "endpoint": "mortality", "groups": [{"concentration": 1}]}})",
         "'observations': 'groups': element 0: ", "arguments.missing_named_key", {{"key", as_written("vessel")}}},
        {"an unknown endpoint", R"({"observations": {"times": [24], "endpoint": "growth", "groups": []}})",
         "'observations': 'endpoint': ", "arguments.expected",
         {{"what", catalogue("arguments.kind.endpoint")}, {"received", catalogue("arguments.received.text")}}},
        {"the dead falling over time", fall.c_str(), "'observations': ", "engine.vessel_dead_fall",
         {{"concentration", as_written("1")}, {"vessel", as_written("A")}, {"earlier", as_written("5")},
          {"earlier_time", as_written("24")}, {"later", as_written("3")}, {"later_time", as_written("48")}}},
        {"fewer readings than times", readings.c_str(), "'observations': ", "engine.vessel_readings_count",
         {{"concentration", as_written("0.5")}, {"vessel", as_written("B")}, {"readings", as_written("1")},
          {"times", as_written("2")}}},
        {"more immobilised than exposed", exceeded.c_str(), "'observations': ",
         "engine.vessel_immobilised_exceed_exposed",
         {{"concentration", as_written("2")}, {"vessel", as_written("3")}, {"time", as_written("24")},
          {"affected", as_written("11")}, {"exposed", as_written("10")}}},
        {"a vessel given twice", repeated.c_str(), "'observations': ", "engine.vessel_repeated",
         {{"concentration", as_written("2")}, {"vessel", as_written("A")}}},
    };
    for (const Reading& reading : readings_table) {
        for (Language language : {Language::croatian, Language::english}) {
            SCOPED_TRACE(std::string(reading.what) + (language == Language::english ? " in English" : " in Croatian"));
            bridge::PureApp app(language);
            const bridge::Answer answer = bridge::dispatch_now("calculate_lc50", reading.args, app);
            ASSERT_FALSE(answer);
            presentation::Placeholders values;
            // Values are filled per language, since catalogue values differ between the two.
            for (const auto& [name, value] : reading.values) values.emplace_back(name, value(language));
            // Argument and engine messages alike come prefixed by the command and the argument's
            // place.
            EXPECT_EQ(answer.message(), std::string("calculate_lc50: argument ") + reading.place +
                                            presentation::text(reading.id, values, language));
        }
        // Checked once per reading, outside the language loop, without values.
        EXPECT_NE(presentation::text(reading.id, Language::english),
                  presentation::text(reading.id, Language::croatian))
            << reading.id;
    }
}

TEST(MessagesByLanguage, TheTextsCommandAnswersTheCatalogueOfTheCall) {
    bridge::PureApp english(Language::english);
    // The call passes no arguments and the app answers for its own language.
    const bridge::Answer answer = bridge::dispatch_now("texts", "{}", english);
    ASSERT_TRUE(answer) << answer.message();
    EXPECT_EQ(answer->at("language"), "en");
    EXPECT_EQ(answer->at("texts").at("menu.about"), "About…");
    // As many texts as the catalogue has ids, so no English text is left out.
    EXPECT_EQ(answer->at("texts").size(), presentation::catalogue_ids(Language::english).size());
}

}  // namespace
}  // namespace vexamor
