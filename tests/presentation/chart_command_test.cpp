// The chart commands through the real dispatcher: the page's SVG, the report's PNG, the
// time–response pair, and the refusals.

#include <gtest/gtest.h>

#include <sstream>

#include "../bridge/pure_app.hpp"
#include "vexamor/bridge/dispatch.hpp"
#include "vexamor/presentation/chart.hpp"

namespace vexamor::bridge {
namespace {

using Json = nlohmann::ordered_json;

// Five groups of ten, shared by the tests below.
const Json data{{"concentrations", {1, 2, 4, 8, 16}},
                {"total_organisms", {10, 10, 10, 10, 10}},
                {"dead_organisms", {0, 2, 5, 8, 10}}};
const Json form{{"concentrationUnit", "mg/L"}, {"testSubstance", "CuSO₄"}};

// Each call gets a fresh PureApp, so no state carries from one call to the next.
Answer call(std::string_view command, const Json& args) {
    PureApp app;
    return dispatch_parsed_now(command, args, app);
}

// chart_svg can take a record already computed (result plus data) or an analysis to run itself
// (command plus args). Given the same data, both routes must produce identical SVG.
TEST(ChartCommand, TheRecordGivenAndTheAnalysisRunHereDrawTheSameSvg) {
    const Answer record = call("calculate_probit_ml", {{"data", data}});
    ASSERT_TRUE(record) << record.message();
    const Answer given = call("chart_svg", {{"form", form}, {"command", "calculate_probit_ml"},
                                            {"result", *record}, {"data", data}});
    const Answer run = call("chart_svg", {{"form", form},
                                          {"analysis", {{"command", "calculate_probit_ml"},
                                                        {"args", {{"data", data}}}}}});
    ASSERT_TRUE(given) << given.message();
    ASSERT_TRUE(run) << run.message();
    const std::string svg = (*given)["svg"].get<std::string>();
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    // No size was given here, so this checks that the drawing comes out 600 pixels wide.
    EXPECT_NE(svg.find("width=\"600px\""), std::string::npos);
    // EXPECT_TRUE instead of EXPECT_EQ keeps a failure from printing both whole SVG documents.
    EXPECT_TRUE(svg == (*run)["svg"].get<std::string>()) << "the two drawings differ";

    // An explicit width and height must appear as the drawing's viewBox.
    const Answer sized = call("chart_svg", {{"form", form}, {"command", "calculate_probit_ml"},
                                            {"result", *record}, {"width", 480}, {"height", 300}});
    ASSERT_TRUE(sized) << sized.message();
    EXPECT_NE((*sized)["svg"].get<std::string>().find("viewBox=\"0 0 480 300\""), std::string::npos);
}

// chart_png returns the image under "png" as a base64 string. rfind at position 0 equal to 0 is a
// starts-with test.
TEST(ChartCommand, ThePngIsBase64OfAPngFile) {
    const Answer png = call("chart_png", {{"form", form},
                                          {"analysis", {{"command", "calculate_lc50"},
                                                        {"args", {{"data", data}}}}}});
    ASSERT_TRUE(png) << png.message();
    // "\x89PNG\r\n" in base64.
    EXPECT_EQ((*png)["png"].get<std::string>().rfind("iVBORw0KGgo", 0), 0u);
}

// Each group's affected list holds one count per entry in times, so here each list has counts at
// 24 and 48 hours. The time_response view returns an array of two SVG documents instead of one
// string.
TEST(ChartCommand, AnObservationsAnswerGivesTheTwoTimeResponseCharts) {
    const Json observations{{"times", {24, 48}},
                            {"endpoint", "mortality"},
                            {"groups", {{{"concentration", 1}, {"vessel", "A"}, {"exposed", 10}, {"affected", {0, 1}}},
                                        {{"concentration", 2}, {"vessel", "A"}, {"exposed", 10}, {"affected", {1, 3}}},
                                        {{"concentration", 4}, {"vessel", "A"}, {"exposed", 10}, {"affected", {3, 6}}},
                                        {{"concentration", 8}, {"vessel", "A"}, {"exposed", 10}, {"affected", {6, 9}}},
                                        {{"concentration", 16}, {"vessel", "A"}, {"exposed", 10}, {"affected", {8, 10}}}}}};
    const Answer answer = call("calculate_logit_ml", {{"observations", observations}});
    ASSERT_TRUE(answer) << answer.message();
    const Answer charts = call("chart_svg", {{"form", form}, {"command", "calculate_logit_ml"},
                                             {"result", *answer}, {"observations", observations},
                                             {"view", "time_response"}});
    ASSERT_TRUE(charts) << charts.message();
    ASSERT_TRUE((*charts)["svg"].is_array());
    ASSERT_EQ((*charts)["svg"].size(), 2u);
    for (const Json& svg : (*charts)["svg"]) EXPECT_NE(svg.get<std::string>().find("<svg"), std::string::npos);

    // One time's record with the observations: that time's counts.
    const Answer one = call("chart_svg", {{"form", form}, {"command", "calculate_logit_ml"},
                                          {"result", *answer}, {"observations", observations},
                                          {"time", 48}});
    // This only checks that the call succeeds.
    ASSERT_TRUE(one) << one.message();
}

// Each case must be refused with a message beginning with the given prefix, which names chart_svg
// and the argument at fault. A missing form, a non-analysis command, chart_svg named as its own
// analysis, a width of 20, an unknown view and a result that holds reading times are all refused.
TEST(ChartCommand, RefusesWhatIsNoChartRequest) {
    const Json record = *call("calculate_lc50", {{"data", data}});
    const struct {
        Json args;
        std::string message;
    } cases[] = {
        {{{"command", "calculate_lc50"}, {"result", record}}, "chart_svg: argument 'form'"},
        {{{"form", form}, {"command", "save_settings"}, {"result", record}},
         "chart_svg: argument 'command': 'save_settings' nije naredba analize"},
        {{{"form", form}, {"analysis", {{"command", "chart_svg"}, {"args", Json::object()}}}},
         "chart_svg: argument 'analysis': 'chart_svg' nije naredba analize"},
        {{{"form", form}, {"command", "calculate_lc50"}, {"result", record}, {"width", 20}},
         "chart_svg: argument 'width': očekuje se broj od 100 do 4000"},
        {{{"form", form}, {"command", "calculate_lc50"}, {"result", record}, {"view", "pie"}},
         "chart_svg: argument 'view'"},
        {{{"form", form}, {"command", "calculate_lc50"}, {"result", {{"times", Json::array()}}}},
         "chart_svg: argument 'result': odgovor s vremenima očitanja"},
    };
    for (const auto& c : cases) {
        const Answer answer = call("chart_svg", c.args);
        ASSERT_FALSE(answer) << c.args.dump();
        // Only the prefix is compared, so a message may add detail after it without failing the
        // test.
        EXPECT_EQ(answer.message().rfind(c.message, 0), 0u) << answer.message();
    }
}

}  // namespace
}  // namespace vexamor::bridge
