// Analyses of replicate vessels observed over time (`observations` in place of `data`), through
// the real dispatcher and engine.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "pure_app.hpp"
#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::bridge {
namespace {

using Json = nlohmann::ordered_json;

// Daphnia acute immobilisation: 0, 1, 2, 4, 8, 16 mg/L, four vessels of five, 24 and 48 h;
// spread between vessels within the binomial.
Json daphnia(const char* endpoint = "immobilisation") {
    // Index i stands for concentration i / 4 and vessel i % 4. For example, index 22 is 16 mg/L,
    // vessel C, with 4 affected at 24 h and 5 at 48 h. Every 48 h count is at least its 24 h
    // count, so the counts never fall.
    const int at24[] = {0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 2, 1, 2, 3, 2, 3, 3, 4, 5, 4, 4};
    const int at48[] = {0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 2, 1, 2, 3, 2, 3, 4, 4, 3, 4, 5, 5, 5, 5};
    const double concentrations[] = {0, 1, 2, 4, 8, 16};
    Json groups = Json::array();
    // The 24 groups are 6 concentrations of 4 vessels each. Each "affected" pair follows the order
    // of "times": 24 h first, then 48 h.
    for (int i = 0; i < 24; ++i)
        groups.push_back({{"concentration", concentrations[i / 4]},
                          {"vessel", std::string(1, char('A' + i % 4))},
                          {"exposed", 5},
                          {"affected", {at24[i], at48[i]}}});
    // The endpoint parameter lets tests pass one that is refused ("lethality") or one under which
    // a falling count is an error ("mortality").
    return {{"times", {24, 48}}, {"endpoint", endpoint}, {"groups", groups}};
}

// Numbers equal to a relative 1e-12, everything else exactly, keys in the same order.
void expect_same_record(const Json& actual, const Json& expected, const std::string& where) {
    // Numbers are compared before the type check, so an integer in one record and a double in the
    // other, such as 24 and 24.0, count as equal. The tolerance scales with the expected value, so
    // an expected 0 must match exactly.
    if (expected.is_number() && actual.is_number()) {
        const double a = actual.get<double>();
        const double e = expected.get<double>();
        EXPECT_NEAR(a, e, 1e-12 * std::fabs(e)) << where;
        return;
    }
    // A failed ASSERT here returns only from this call of the function. The caller goes on with
    // its next key or element.
    ASSERT_EQ(actual.type(), expected.type()) << where;
    if (expected.is_object()) {
        ASSERT_EQ(actual.size(), expected.size()) << where;
        // Sizes are already equal, so stepping `a` alongside `e` never runs past the end.
        // Comparing keys pairwise checks that both records keep their keys in the same order.
        auto a = actual.begin();
        for (auto e = expected.begin(); e != expected.end(); ++e, ++a) {
            ASSERT_EQ(a.key(), e.key()) << where;
            expect_same_record(a.value(), e.value(), where + "." + e.key());
        }
    } else if (expected.is_array()) {
        ASSERT_EQ(actual.size(), expected.size()) << where;
        for (std::size_t i = 0; i < expected.size(); ++i)
            expect_same_record(actual[i], expected[i], where + "[" + std::to_string(i) + "]");
    } else {
        // Strings, booleans and null must be exactly equal.
        EXPECT_EQ(actual, expected) << where;
    }
}

// Each test gets its own PureApp, so console and diagnostic lines from one test never carry into
// another.
class ObservedAnalysis : public ::testing::Test {
protected:
    // The arguments are serialised with dump() and handed to dispatch_now as text, so the
    // command's JSON parsing runs as well.
    Answer call(std::string_view command, const Json& args) {
        return dispatch_now(command, args.dump(), app);
    }
    PureApp app;
};

// The pooled counts are the vessel sums of daphnia(). For example, the 24 h counts at 4 mg/L are
// 1+2+1+2 = 6, and the 48 h control is 0+0+1+0 = 1.
TEST_F(ObservedAnalysis, EachTimeIsThePlainAnalysisOfItsPooledCountsWithTheControl) {
    // Pooled by concentration (20 organisms each): 24 h and 48 h.
    const Json pooled[] = {
        {{"data", {{1, 2, 4, 8, 16}, {20, 20, 20, 20, 20}, {1, 2, 6, 11, 17}}},
         {"control", {{"total", 20}, {"dead", 0}}}},
        {{"data", {{1, 2, 4, 8, 16}, {20, 20, 20, 20, 20}, {2, 5, 10, 15, 20}}},
         {"control", {{"total", 20}, {"dead", 1}}}},
    };
    // Each of the seven analysis commands must give, at each time, the same record as its plain
    // form.
    for (const char* command :
         {"calculate_lc50", "calculate_logit", "calculate_weibull", "calculate_probit_ml",
          "calculate_logit_ml", "calculate_weibull_ml", "calculate_trimmed_spearman_karber"}) {
        SCOPED_TRACE(command);
        // Only "observations" is passed. The control comes from the concentration 0 vessels, as in
        // the pooled "control" above.
        const Answer answer = call(command, {{"observations", daphnia()}});
        ASSERT_TRUE(answer) << answer.message();
        EXPECT_EQ(answer->at("endpoint"), "immobilisation");
        const Json& times = answer->at("times");
        ASSERT_EQ(times.size(), 2u);
        // The entries in "times" keep the order of the input times: 24 h, then 48 h.
        for (std::size_t k = 0; k < 2; ++k) {
            const Json& entry = times[k];
            EXPECT_EQ(entry.at("time"), k == 0 ? 24 : 48);
            EXPECT_TRUE(entry.at("error").is_null());
            EXPECT_EQ(entry.at("warnings"), Json::array());
            Json record = entry.at("result");
            ASSERT_TRUE(record.is_object());
            EXPECT_EQ(std::prev(record.end()).key(), "replicates");  // the block comes last
            // The count of 24 includes the four control vessels.
            EXPECT_EQ(record.at("replicates").at("vessels"), 24);
            EXPECT_EQ(record.at("replicates").at("overdispersed"), false);
            // With the replicates block removed, the rest must match the plain record key for key,
            // in order.
            record.erase("replicates");
            // The plain analysis gets the pooled counts for this time, pooled[k].
            const Answer plain = call(command, pooled[k]);
            ASSERT_TRUE(plain) << plain.message();
            expect_same_record(record, *plain, std::string(command) + "@" + std::to_string(k));
        }
    }
}

TEST_F(ObservedAnalysis, ArgumentsThatCannotBeObservationsAreRefusedWithTheirPlace) {
    // The first variant gives a count as a string in group 3. The second drops "affected" from
    // group 0. The third has vessel C at 16 mg/L falling from 5 to 4 under "mortality".
    Json text_count = daphnia();
    text_count["groups"][3]["exposed"] = "5";
    Json missing = daphnia();
    missing["groups"][0].erase("affected");
    Json fallen = daphnia("mortality");
    fallen["groups"][22]["affected"] = {5, 4};
    struct Case {
        Json args;
        const char* message;
    };
    // Each message starts with the command and the argument, then names the place: the key, the
    // element index, or the concentration and vessel. Passing 'data' or 'control' beside
    // 'observations' is refused outright.
    const Case cases[] = {
        {{{"observations", daphnia()}, {"data", {{1}, {5}, {1}}}},
         "calculate_probit_ml: argument 'observations': uz promatranja posuda ne zadaju se 'data' "
         "ni 'control' (kontrola su posude koncentracije 0)."},
        {{{"observations", daphnia()}, {"control", {{"total", 5}, {"dead", 0}}}},
         "calculate_probit_ml: argument 'observations': uz promatranja posuda ne zadaju se 'data' "
         "ni 'control' (kontrola su posude koncentracije 0)."},
        {{{"observations", daphnia("lethality")}},
         "calculate_probit_ml: argument 'observations': 'endpoint': očekuje se \"mortality\" ili "
         "\"immobilisation\", primljeno: tekst"},
        {{{"observations", text_count}},
         "calculate_probit_ml: argument 'observations': 'groups': element 3: 'exposed': očekuje se "
         "nenegativan cijeli broj, primljeno: tekst"},
        {{{"observations", missing}},
         "calculate_probit_ml: argument 'observations': 'groups': element 0: nedostaje ključ "
         "'affected'"},
        {{{"observations", fallen}},
         "calculate_probit_ml: argument 'observations': Koncentracija 16, posuda \"C\": broj "
         "uginulih pada s 5 (24 h) na 4 (48 h); uginuli organizmi ne mogu oživjeti, a brojevi su "
         "kumulativni."},
        {{{"observations", daphnia()}, {"control_limit", 1.5}},
         "calculate_probit_ml: argument 'control_limit': očekuje se broj od 0 do 1 (bez 1), "
         "primljeno: 1.5"},
    };
    // Every case runs through calculate_probit_ml, since each expected message names that command.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.dump());
        const Answer answer = call("calculate_probit_ml", c.args);
        // Each case must fail at argument checking, before any time is analysed.
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.message(), c.message);
    }
}

TEST_F(ObservedAnalysis, ATimeThatCannotBeAnalysedSaysWhyBesideTheOthers) {
    // At 24 h nothing is immobilised yet; the 48 h analysis still answers.
    Json observations = daphnia();
    // Zeroing each vessel's first count leaves 24 h with no response at any concentration. It
    // cannot make a count fall, because 0 is at most every 48 h count.
    for (Json& group : observations["groups"]) group["affected"][0] = 0;
    const Answer answer = call("calculate_probit_ml", {{"observations", observations}});
    ASSERT_TRUE(answer) << answer.message();
    const Json& times = answer->at("times");
    EXPECT_TRUE(times[0].at("result").is_null());
    // rfind(prefix, 0) == 0 checks that the error starts with that text. A time that fails fills
    // "error" and leaves "result" null, while the other time still answers.
    EXPECT_EQ(times[0].at("error").get<std::string>().rfind("Metoda najveće vjerodostojnosti", 0), 0u);
    EXPECT_TRUE(times[1].at("result").is_object());
    EXPECT_TRUE(times[1].at("error").is_null());

    // When no time can be analysed the command fails, each time's message named.
    const Answer none = call("calculate_spearman_karber", {{"observations", daphnia()}});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.message().rfind("Nijedno vrijeme očitanja nije moguće analizirati. 24 h: ", 0), 0u)
        << none.message();
    EXPECT_NE(none.message().find(" 48 h: Spearman-Kärber bez obrezivanja"), std::string::npos);
}

// This drop is the one refused under "mortality" above. Under "immobilisation" it only adds a
// warning.
TEST_F(ObservedAnalysis, ImmobilisedOrganismsThatRecoverAreAWarningOfThatTime) {
    Json observations = daphnia();
    observations["groups"][22]["affected"] = {5, 4};
    const Answer answer = call("calculate_logit_ml", {{"observations", observations}});
    ASSERT_TRUE(answer) << answer.message();
    // The warning belongs to 48 h, the time at which the count fell. 24 h has none.
    EXPECT_EQ(answer->at("times")[0].at("warnings"), Json::array());
    EXPECT_EQ(answer->at("times")[1].at("warnings"),
              Json::array({"Koncentracija 16, posuda \"C\": broj imobiliziranih pada s 5 (24 h) "
                           "na 4 (48 h)."}));
}

TEST_F(ObservedAnalysis, OverdispersedVesselsNameTheAdjustedTestInTheRecord) {
    // Four vessels of ten, far more spread than binomial (Tarone's Z = 5.38).
    const int affected[] = {0, 1, 0, 0, 0, 4, 0, 1, 1, 6, 0, 3, 8, 2, 9, 3, 10, 6, 10, 9};
    const int exposed[] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 8, 12, 10, 10, 10, 10, 10, 10, 10, 10, 10};
    const double concentrations[] = {0, 1, 2, 4, 8};
    Json groups = Json::array();
    for (int i = 0; i < 20; ++i)
        groups.push_back({{"concentration", concentrations[i / 4]}, {"vessel", i % 4 + 1},
                          {"exposed", exposed[i]}, {"affected", {affected[i]}}});
    // There is a single time, 96 h, so each "affected" holds one count.
    const Json args{{"observations", {{"times", {96}}, {"endpoint", "mortality"}, {"groups", groups}}}};
    const Answer answer = call("calculate_weibull", args);
    ASSERT_TRUE(answer) << answer.message();
    const Json& record = answer->at("times")[0].at("result");
    const Json& replicates = record.at("replicates");
    EXPECT_EQ(replicates.at("overdispersed"), true);
    EXPECT_NEAR(replicates.at("tarone").at("z").get<double>(), 5.3797628171501692, 1e-12);
    // The design effects begin with the control, concentration 0.
    EXPECT_EQ(replicates.at("design_effects")[0].at("concentration"), 0);
    // When the vessels are overdispersed, the record names the Rao–Scott adjusted step-down test
    // as its NOEC/LOEC test.
    EXPECT_EQ(record.at("additional_values").at("noec_loec_test").at("test"),
              "cochran_armitage_step_down_rao_scott");
}

}  // namespace
}  // namespace vexamor::bridge
