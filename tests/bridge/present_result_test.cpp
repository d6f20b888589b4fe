// present_result: the presentation of the record shown or of the analysis asked for, per time for
// observations, and the messages for requests it cannot present.

#include <gtest/gtest.h>

#include <sstream>

#include "pure_app.hpp"
#include "vexamor/bridge/dispatch.hpp"
#include "vexamor/presentation/catalogue.hpp"

namespace vexamor::bridge {
namespace {

using Json = nlohmann::ordered_json;

// The form gives the substance and the unit. A non-string substance is refused further down.
const Json form{{"testSubstance", "KCl"}, {"concentrationUnit", "mg/L"}};
// The three arrays run in parallel, one entry per concentration.
const Json data{{"concentrations", {0.1, 0.5, 1, 5, 10}}, {"total_organisms", {20, 20, 20, 20, 20}},
                {"dead_organisms", {0, 2, 5, 15, 20}}};

TEST(PresentResult, TheRecordShownAndTheAnalysisAskedForArePresentedAlike) {
    PureApp app;
    // dispatch_parsed_now takes the arguments as Json, with no text parsing.
    const Answer record = dispatch_parsed_now("calculate_logit_ml", Json{{"data", data}}, app);
    ASSERT_TRUE(record.ok());
    // Here present_result gets a finished record, together with the command and data that produced
    // it.
    const Answer shown = dispatch_parsed_now(
        "present_result", Json{{"form", form}, {"command", "calculate_logit_ml"}, {"result", record.value()}, {"data", data}},
        app);
    // Here present_result runs the named analysis on its args itself. The two presentations must
    // be equal.
    const Answer asked = dispatch_parsed_now(
        "present_result", Json{{"form", form}, {"analysis", {{"command", "calculate_logit_ml"}, {"args", {{"data", data}}}}}},
        app);
    ASSERT_TRUE(shown.ok()) << shown.message();
    ASSERT_TRUE(asked.ok()) << asked.message();
    EXPECT_EQ(shown.value(), asked.value());
    EXPECT_EQ(shown.value()["method"], presentation::text("method.logit_ml"));
    // present_result is dispatched as an analysis kind but is not an analysis command, so an
    // "analysis" naming it is refused below.
    EXPECT_EQ(command_kind("present_result"), CommandKind::analysis);
    EXPECT_FALSE(is_analysis_command("present_result"));
}

TEST(PresentResult, ObservationsArePresentedPerTime) {
    PureApp app;
    Json groups = Json::array();
    const double concentrations[] = {0, 1, 2, 4, 8};
    // There is one vessel per concentration, so pooling leaves the counts as they are.
    const int at24[] = {0, 1, 3, 5, 8};
    const int at48[] = {0, 2, 5, 8, 10};
    for (int i = 0; i < 5; ++i)
        groups.push_back({{"concentration", concentrations[i]}, {"vessel", "A"}, {"exposed", 10},
                          {"affected", {at24[i], at48[i]}}});
    const Json observations{{"times", {24, 48}}, {"endpoint", "mortality"}, {"groups", groups}};
    const Answer shown = dispatch_parsed_now(
        "present_result",
        Json{{"form", form}, {"analysis", {{"command", "calculate_probit_ml"}, {"args", {{"observations", observations}}}}}},
        app);
    ASSERT_TRUE(shown.ok()) << shown.message();
    EXPECT_EQ(shown.value()["endpoint"], "mortality");
    ASSERT_EQ(shown.value()["times"].size(), 2u);
    EXPECT_EQ(shown.value()["times"][1]["time"], 48.0);
    // Each time's table holds that time's pooled counts (the control row first).
    EXPECT_EQ(shown.value()["times"][1]["presentation"]["data"]["rows"][1][2], "2");
}

TEST(PresentResult, RequestsItCannotPresentAreRefusedWithAMessage) {
    PureApp app;
    // The requests lack a form, give a numeric substance, name a command that is no analysis, nest
    // present_result, or give "data" as a plain number.
    const Json requests[] = {
        Json{{"command", "calculate_lc50"}, {"result", Json::object()}},                  // no form
        Json{{"form", {{"testSubstance", 5}}}, {"command", "calculate_lc50"}, {"result", Json::object()}},
        Json{{"form", form}, {"command", "save_settings"}, {"result", Json::object()}},  // no analysis
        Json{{"form", form}, {"analysis", {{"command", "present_result"}}}},
        Json{{"form", form}, {"analysis", {{"command", "calculate_lc50"}, {"args", {{"data", 1}}}}}},
    };
    for (const Json& request : requests) {
        const Answer answer = dispatch_parsed_now("present_result", request, app);
        ASSERT_FALSE(answer.ok()) << request.dump();
        // Only the presence of a message is checked, not its wording.
        EXPECT_FALSE(answer.message().empty());
    }
}

}  // namespace
}  // namespace vexamor::bridge
