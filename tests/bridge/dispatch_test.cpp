// The command bridge through dispatch_now / dispatch, with the real engine and real files under
// a scratch HOME.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <iterator>
#include <sstream>
#include <thread>

#include "../settings/temporary_home.hpp"
#include "vexamor/identity.hpp"
#include "vexamor/user_folders.hpp"
#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::bridge {
namespace {

using Json = nlohmann::ordered_json;
using vexamor::testing::file_bytes;
using vexamor::testing::TemporaryHome;

// An application handle whose answers each test chooses.
class TestApp : public AppHandle {
public:
    // The configuration folder is whatever the test passes in, either a path or a failure.
    explicit TestApp(Result<std::filesystem::path> folder) : folder_(std::move(folder)) {}
    Result<std::filesystem::path> configuration_folder() const override { return folder_; }
    // The data folder is the real user data folder resolved under the scratch HOME, and it is
    // given the diagnostic stream.
    Result<std::filesystem::path> data_folder() const override { return files::user_data_folder(diagnostic_lines); }
    // The streams are mutable so that the const accessors can hand them out for writing; tests
    // read them back with str().
    std::ostream& console() const override { return console_lines; }
    std::ostream& diagnostics() const override { return diagnostic_lines; }
    // Counts every call. With on_other_thread set, done runs on a detached thread, with the
    // outcome copied at call time. Otherwise done runs before this call returns.
    void open_help_window(std::function<void(Result<void>)> done) override {
        ++help_calls;
        if (on_other_thread) {
            std::thread([done, outcome = help_outcome] { done(outcome); }).detach();
            return;
        }
        done(help_outcome);
    }

    // Success by default; a test sets a failure here to see it passed through unchanged.
    Result<void> help_outcome{};
    bool on_other_thread = false;
    mutable std::ostringstream console_lines;
    mutable std::ostringstream diagnostic_lines;
    int help_calls = 0;

private:
    Result<std::filesystem::path> folder_;
};

// Five concentrations, doubling from 1 to 16, with ten organisms each. At 4, 5 of 10 died, and the
// deaths at 2 and 8 (2 and 8 of 10) sit symmetrically around it, so the tests expect an lc50 of
// 4.0.
constexpr const char* valid_data =
    R"({"concentrations":[1,2,4,8,16],"total_organisms":[10,10,10,10,10],"dead_organisms":[0,2,5,8,10]})";

class Bridge : public ::testing::Test {
protected:
    // dispatch_now answers synchronously, on the calling thread.
    Answer call(std::string_view command, std::string_view args) {
        return dispatch_now(command, args, app);
    }
    // Expects a failure. If the call succeeded instead, the unexpected value is printed and an
    // empty string is returned, so the caller's comparison fails as well.
    std::string failure(std::string_view command, std::string_view args) {
        Answer answer = call(command, args);
        EXPECT_FALSE(answer) << answer.value().dump();
        return answer ? std::string() : answer.message();
    }
    // Where the log commands write under the scratch HOME.
    std::filesystem::path log_file() const { return home.path() / "Documents/Vexamor/log.csv"; }

    // Must stay declared before app: members are built in declaration order, and app's folder is
    // taken from home.path().
    TemporaryHome home;
    TestApp app{home.path() / ".config"};
};

// Names match exactly: a different case, a trailing space and the empty name all miss. The message
// quotes the name as it was given.
TEST_F(Bridge, UnknownNamesAreMatchedExactly) {
    for (const char* name : {"Calculate_lc50", "calculate_lc50 ", "save_log", "", "CALCULATE_LOGIT"}) {
        EXPECT_EQ(failure(name, "{}"), "command " + std::string(name) + " not found");
    }
    // The name is checked before the arguments are looked at.
    EXPECT_EQ(failure("nope", "not json"), "command nope not found");
}

// Front ends schedule by the table's kind: analyses side by side, commands that store in order.
TEST(CommandTable, EveryCommandHasTheKindThatSaysWhatItTouches) {
    // Nineteen names, each checked against command_kind one at a time, including both table-import
    // commands.
    const std::pair<const char*, CommandKind> rows[] = {
        {"calculate_lc50", CommandKind::analysis},
        {"calculate_logit", CommandKind::analysis},
        {"calculate_weibull", CommandKind::analysis},
        {"calculate_spearman_karber", CommandKind::analysis},
        {"calculate_trimmed_spearman_karber", CommandKind::analysis},
        {"calculate_probit_ml", CommandKind::analysis},
        {"calculate_logit_ml", CommandKind::analysis},
        {"calculate_weibull_ml", CommandKind::analysis},
        {"save_settings", CommandKind::stores},
        {"save_log_csv", CommandKind::stores},
        {"append_log_entry", CommandKind::stores},
        {"generate_pdf", CommandKind::stores},
        {"load_settings", CommandKind::ordered},
        {"check_log_exists", CommandKind::ordered},
        {"read_log_header", CommandKind::ordered},
        {"read_log_format", CommandKind::ordered},
        {"open_help_window", CommandKind::ordered},
        {"read_observations_csv", CommandKind::analysis},
        {"open_observations_csv", CommandKind::ordered},
    };
    for (const auto& [name, kind] : rows) EXPECT_EQ(command_kind(name), kind) << name;
    // A name the table does not hold has no kind, whatever it looks like.
    EXPECT_EQ(command_kind("calculate_nothing"), std::nullopt);
    // The lookup is case-sensitive, just as dispatch is.
    EXPECT_EQ(command_kind("Calculate_lc50"), std::nullopt);
}

// Every argument refusal starts with the command and the top-level key. Failures inside a value
// add the inner key and the element index, as in 'data': 'total_organisms': element 1.
TEST_F(Bridge, ArgumentFailuresNameTheCommandAndTheKey) {
    struct Case {
        const char* command;
        std::string args;
        const char* message;
    };
    // Even when the whole argument text is an array, the message is tied to the key data. A
    // control with more dead than total, and a control_limit of 1.5, are refused before any
    // analysis runs.
    const Case cases[] = {
        {"calculate_lc50", "{}", "calculate_lc50: argument 'data': nedostaje ključ"},
        {"calculate_logit", R"({"data":{"concentrations":[1,2],"total_organisms":[10,10.0],"dead_organisms":[0,1]}})",
         "calculate_logit: argument 'data': 'total_organisms': element 1: očekuje se nenegativan "
         "cijeli broj, primljeno: 10.0"},
        {"calculate_weibull", R"({"data":{"concentrations":[1,2],"total_organisms":[10,10],"dead_organisms":[-1,1]}})",
         "calculate_weibull: argument 'data': 'dead_organisms': element 0: očekuje se nenegativan "
         "cijeli broj, primljeno: -1"},
        {"calculate_lc50", R"({"data":{"concentrations":[1,"2"],"total_organisms":[10,10],"dead_organisms":[0,1]}})",
         "calculate_lc50: argument 'data': 'concentrations': element 1: očekuje se broj, primljeno: tekst"},
        {"calculate_spearman_karber", R"({"data":{"concentrations":[1],"total_organisms":[1]}})",
         "calculate_spearman_karber: argument 'data': nedostaje ključ 'dead_organisms'"},
        {"calculate_lc50", R"({"data":[[1,2],[10,10]]})",
         "calculate_lc50: argument 'data': očekuje se objekt s ključevima concentrations, "
         "total_organisms, dead_organisms ili niz od tri niza, primljeno: niz"},
        {"calculate_lc50", R"({"data":null})",
         "calculate_lc50: argument 'data': očekuje se objekt s ključevima concentrations, "
         "total_organisms, dead_organisms ili niz od tri niza, primljeno: null"},
        {"calculate_lc50", "[1,2]",
         "calculate_lc50: argument 'data': argumenti moraju biti JSON objekt, primljeno: niz"},
        {"save_log_csv", R"({"csvContent":5,"needsHeader":true})",
         "save_log_csv: argument 'csvContent': očekuje se tekst, primljeno: 5"},
        {"save_log_csv", R"({"csvContent":"a\n"})",
         "save_log_csv: argument 'needsHeader': nedostaje ključ"},
        {"save_log_csv", R"({"csvContent":"a\n","needsHeader":"true"})",
         "save_log_csv: argument 'needsHeader': očekuje se true ili false, primljeno: tekst"},
        {"save_settings", R"({"State":{}})", "save_settings: argument 'state': nedostaje ključ"},
        {"calculate_probit_ml", R"({"data":[[1,2],[10,10],[1,5]],"control":{"total":10,"dead":11}})",
         "calculate_probit_ml: argument 'control': broj uginulih veći je od ukupnog broja organizama"},
        {"calculate_logit_ml", R"({"data":[[1,2],[10,10],[1,5]],"control":{"total":10}})",
         "calculate_logit_ml: argument 'control': nedostaje ključ 'dead'"},
        {"calculate_weibull_ml", R"({"data":[[1,2],[10,10],[1,5]],"control_limit":1.5})",
         "calculate_weibull_ml: argument 'control_limit': očekuje se broj od 0 do 1 (bez 1), "
         "primljeno: 1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(failure(c.command, c.args), c.message);
    }
    // No command ran: nothing was written anywhere.
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Documents"));
    EXPECT_FALSE(std::filesystem::exists(home.path() / ".config"));
}

// Truncated JSON, text after a complete value, a stray byte and 100000 nested brackets are all
// refused. The rest of each message comes from the parser, so only the common prefix is compared.
TEST_F(Bridge, ArgumentTextThatIsNotOneSafeJsonValueIsAMessage) {
    for (const std::string& args : {std::string("{"), std::string("{} x"), std::string("\xff"),
                                   std::string(100000, '[')}) {
        const std::string message = failure("calculate_lc50", args);
        EXPECT_EQ(message.rfind("calculate_lc50: argumenti nisu valjan JSON: ", 0), 0u) << message;
    }
    // No argument text at all reads like an empty object.
    EXPECT_EQ(failure("calculate_lc50", ""), "calculate_lc50: argument 'data': nedostaje ključ");
}

// Extra members anywhere are ignored and member order does not matter. The array form lists
// concentrations, totals and deaths, in that order.
TEST_F(Bridge, AnalysisAcceptsTheRecordAsObjectOrAsThreeArraysAndIgnoresExtraMembers) {
    const std::string forms[] = {
        std::string(R"({"data":)") + valid_data + "}",
        std::string(R"({"extra":[1,2],"data":)") + valid_data + R"(,"zzz":null})",
        R"({"data":{"dead_organisms":[0,2,5,8,10],"unknown":1,"total_organisms":[10,10,10,10,10],"concentrations":[1,2,4,8,16]}})",
        R"({"data":[[1,2,4,8,16],[10,10,10,10,10],[0,2,5,8,10]]})",
    };
    for (const std::string& args : forms) {
        SCOPED_TRACE(args);
        Answer answer = call("calculate_lc50", args);
        ASSERT_TRUE(answer) << answer.message();
        // With 5 of 10 dead at 4 the lc50 is 4, and probit_data has one entry for each of the five
        // concentrations.
        EXPECT_NEAR(answer.value().at("lc50").get<double>(), 4.0, 1e-9);
        EXPECT_EQ(answer.value().at("probit_data").size(), 5u);
    }
}

// All eight analyses take the same record and answer in the same overall shape.
TEST_F(Bridge, EachAnalysisAnswersItsRecordOrTheEnginesMessage) {
    const std::string args = std::string(R"({"data":)") + valid_data + "}";
    const std::pair<const char*, const char*> commands[] = {
        {"calculate_lc50", "probit_data"},
        {"calculate_logit", "logit_data"},
        {"calculate_weibull", "weibull_data"},
        {"calculate_spearman_karber", "upper"},
        {"calculate_trimmed_spearman_karber", "trim"},
        {"calculate_probit_ml", "probit_data"},
        {"calculate_logit_ml", "logit_data"},
        {"calculate_weibull_ml", "weibull_data"},
    };
    for (const auto& [command, key] : commands) {
        SCOPED_TRACE(command);
        Answer answer = call(command, args);
        ASSERT_TRUE(answer) << answer.message();
        // begin().key() relies on ordered_json keeping the members in the order the record was
        // built.
        EXPECT_EQ(answer.value().begin().key(), "lc50");
        EXPECT_TRUE(answer.value().contains(key));
        // Every record ends with its estimates (50, 10, 90, 20) and its warnings.
        const auto last = std::prev(answer.value().end(), 2);
        EXPECT_EQ(last.key(), "estimates");
        EXPECT_EQ(std::next(last).key(), "warnings");
        EXPECT_EQ(last->size(), 4u);
        EXPECT_EQ(last->at(0).at("p"), 50);
        EXPECT_TRUE(std::next(last)->is_array());
        // A zero total passes argument checking and reaches the engine, whose message comes back
        // without the command prefix that argument refusals carry.
        EXPECT_EQ(failure(command, R"({"data":[[1,2,3],[10,0,10],[1,0,2]]})"),
                  "Ukupan broj organizama ne može biti nula.");
    }
}

// control, control_limit and trim are all checked before the analysis runs.
TEST_F(Bridge, ControlAndTrimArgumentsAreCheckedAndNamed) {
    const std::string data = R"("data":[[1,2,4,8,16],[20,20,20,20,20],[3,5,10,16,20]])";
    struct Case {
        const char* command;
        std::string extra;
        const char* message;
    };
    // The upper bounds are exclusive: a control_limit of 1 and a trim of 0.5 are refused, and a
    // whole number is echoed with .0. A trim given as text gets the optional-number message, since
    // trim may also be null.
    const Case cases[] = {
        {"calculate_lc50", R"("control":{"total":20})",
         "calculate_lc50: argument 'control': nedostaje ključ 'dead'"},
        {"calculate_spearman_karber", R"("control":{"total":10,"dead":11})",
         "calculate_spearman_karber: argument 'control': broj uginulih veći je od ukupnog broja "
         "organizama"},
        {"calculate_trimmed_spearman_karber", R"("control_limit":1)",
         "calculate_trimmed_spearman_karber: argument 'control_limit': očekuje se broj od 0 do 1 "
         "(bez 1), primljeno: 1.0"},
        {"calculate_trimmed_spearman_karber", R"("trim":0.5)",
         "calculate_trimmed_spearman_karber: argument 'trim': očekuje se broj od 0 do 0.5 (bez "
         "0.5), primljeno: 0.5"},
        {"calculate_trimmed_spearman_karber", R"("trim":"0.1")",
         "calculate_trimmed_spearman_karber: argument 'trim': očekuje se broj ili null, primljeno: tekst"},
        {"calculate_trimmed_spearman_karber", R"("trim":-0.0001)",
         "calculate_trimmed_spearman_karber: argument 'trim': očekuje se broj od 0 do 0.5 (bez "
         "0.5), primljeno: -0.0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        EXPECT_EQ(failure(c.command, "{" + data + "," + c.extra + "}"), c.message);
    }
}

// The control loses 2 of 20, a mortality of 0.1. With no control_limit given, the record shows a
// limit of 0.1 and still marks the control valid, so a mortality equal to the limit passes.
TEST_F(Bridge, WithAControlTheAnswerCarriesItAndTheTestThatDecidedNoec) {
    const std::string args =
        R"({"data":[[1,2,4,8,16],[20,20,20,20,20],[3,5,10,16,20]],"control":{"total":20,"dead":2},"trim":null})";
    // The untrimmed Spearman–Kärber refuses these data (5.56 % after correction at the lowest
    // concentration), so it is not among them.
    for (const char* command : {"calculate_lc50", "calculate_trimmed_spearman_karber"}) {
        SCOPED_TRACE(command);
        Answer answer = call(command, args);
        ASSERT_TRUE(answer) << answer.message();
        const Json& result = answer.value();
        EXPECT_EQ(result.at("control").dump(),
                  R"({"total":20,"dead":2,"mortality":0.1,"limit":0.1,"valid":true})");
        // NOEC 2 and LOEC 4, decided by the named step-down test, with five comparisons for the
        // five concentrations.
        const Json& values = result.at("additional_values");
        EXPECT_EQ(values.at("noec"), 2.0);
        EXPECT_EQ(values.at("loec"), 4.0);
        EXPECT_EQ(values.at("noec_loec_test").at("test"), "cochran_armitage_step_down");
        EXPECT_EQ(values.at("noec_loec_test").at("comparisons").size(), 5u);
    }
    // Without a control, the record's control is null, and trim echoes the value that was given.
    Answer trimmed = call("calculate_trimmed_spearman_karber",
                          R"({"data":[[10.2,7.7,5.1,3.8,2.6],[50,49,46,48,50],[44,42,24,16,6]],"trim":0.2})");
    ASSERT_TRUE(trimmed) << trimmed.message();
    EXPECT_EQ(trimmed.value().at("trim"), 0.2);
    // ec10 is present as null here, not left out.
    EXPECT_TRUE(trimmed.value().at("additional_values").at("ec10").is_null());
    EXPECT_TRUE(trimmed.value().at("control").is_null());
}

// An explicit control_limit of 0.2 shows up in the control record. natural_mortality comes back
// near 0.1244, which differs from the observed 2 of 20 (0.1) reported under control.
TEST_F(Bridge, MaximumLikelihoodWithAControlEstimatesNaturalMortality) {
    Answer answer = call("calculate_probit_ml",
                         R"({"data":[[1,2,4,8,16],[20,20,20,20,20],[3,5,10,16,20]],)"
                         R"("control":{"total":20,"dead":2},"control_limit":0.2})");
    ASSERT_TRUE(answer) << answer.message();
    // lc50 is checked to a relative tolerance of 1e-4.
    EXPECT_NEAR(answer.value().at("lc50").get<double>(), 4.42406, 1e-4 * 4.42406);
    EXPECT_NEAR(answer.value().at("natural_mortality").get<double>(), 0.12440, 2e-5);
    EXPECT_EQ(answer.value().at("control").dump(),
              R"({"total":20,"dead":2,"mortality":0.1,"limit":0.2,"valid":true})");
    // The refusals are the engine's Croatian messages, unchanged.
    EXPECT_EQ(failure("calculate_logit_ml", R"({"data":[[1,2,4,8],[10,10,10,10],[0,0,10,10]]})")
                  .rfind("Metoda najveće vjerodostojnosti zahtijeva", 0),
              0u);
}

TEST_F(Bridge, NonFiniteResultsReachThePageAsNull) {
    // Every group at one concentration: the fit is degenerate, the call still succeeds.
    Answer answer = call("calculate_lc50", R"({"data":[[2,2,2],[10,10,10],[1,5,9]]})");
    ASSERT_TRUE(answer) << answer.message();
    // A non-finite lc50 reaches the page as JSON null, and the call is still a success.
    EXPECT_TRUE(answer.value().at("lc50").is_null()) << answer.value().at("lc50");
}

// load_settings answers null while nothing has been saved yet.
TEST_F(Bridge, SettingsCommandsStoreAnyValueAndAnswerNullWhenNothingIsStored) {
    Answer fresh = call("load_settings", "{}");
    ASSERT_TRUE(fresh) << fresh.message();
    EXPECT_TRUE(fresh.value().is_null());

    // Any JSON value round-trips: a number, a string, an array and an object, with member order
    // kept (b before a, z before a).
    for (const char* state : {"7", R"("tekst")", R"([1,{"b":2,"a":1}])", R"({"z":"1","a":"č"})"}) {
        SCOPED_TRACE(state);
        Answer saved = call("save_settings", std::string(R"({"state":)") + state + "}");
        ASSERT_TRUE(saved) << saved.message();
        EXPECT_TRUE(saved.value().is_null());
        // Arguments given to load_settings are ignored.
        Answer loaded = call("load_settings", R"({"ignored":true})");
        ASSERT_TRUE(loaded) << loaded.message();
        EXPECT_EQ(loaded.value().dump(), Json::parse(state).dump());
    }

    // When the handle's configuration folder fails, the answer is the bridge's own fixed text, not
    // the handle's reason "no folder".
    TestApp no_folder{fail("no folder")};
    Answer failed = dispatch_now("save_settings", R"({"state":{}})", no_folder);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.message(), "Ne mogu dobiti app_config_dir putanju.");
}

// Nothing below the front ends writes to the process's streams: each line goes to the stream the
// handle names, so vexamor-cli batch can keep standard output for its answers.
TEST_F(Bridge, ConsoleLinesAndDiagnosticsGoToTheHandlesStreams) {
    // Saving and then loading each write one console line naming the settings file in quotes. The
    // file sits in a folder named by the application id inside .config.
    ASSERT_TRUE(call("save_settings", R"({"state":{"a":1}})"));
    ASSERT_TRUE(call("load_settings", "{}"));
    const std::string settings_file =
        (home.path() / ".config" / identity::kApplicationId / "settings.json").string();
    EXPECT_EQ(app.console_lines.str(), "Postavke spremljene u: \"" + settings_file +
                                           "\"\nPostavke učitane iz: \"" + settings_file + "\"\n");
    EXPECT_EQ(app.diagnostic_lines.str(), "");

    // Cleared so that only the analysis's own output is examined.
    app.console_lines.str("");
    ASSERT_TRUE(call("calculate_spearman_karber", std::string(R"({"data":)") + valid_data + "}"));
    EXPECT_EQ(app.console_lines.str(), "");
    // The Spearman–Kärber analysis writes its debug lines to diagnostics and nothing to the
    // console.
    EXPECT_EQ(app.diagnostic_lines.str().rfind("S-K Debug: ", 0), 0u) << app.diagnostic_lines.str();
}

// Before any save, check_log_exists answers false and read_log_header answers null, even with
// empty argument text.
TEST_F(Bridge, LogCommandsAppendTheSameBytesWhateverTheHeaderFlag) {
    Answer before = call("check_log_exists", "{}");
    ASSERT_TRUE(before);
    EXPECT_EQ(before.value(), Json(false));
    Answer no_header = call("read_log_header", "");
    ASSERT_TRUE(no_header) << no_header.message();
    EXPECT_TRUE(no_header.value().is_null());

    // Each save appends the given content and answers with the log file's path, whichever value
    // needsHeader has.
    for (const char* flag : {"true", "false"}) {
        Answer saved = call("save_log_csv", std::string(R"({"csvContent":"a,b\n","needsHeader":)") + flag + "}");
        ASSERT_TRUE(saved) << saved.message();
        EXPECT_EQ(saved.value(), Json(log_file().string()));
    }
    // Two appends, and neither flag added anything else to the file.
    EXPECT_EQ(file_bytes(log_file()), "a,b\na,b\n");
    EXPECT_EQ(call("check_log_exists", "{}").value(), Json(true));
    // The header is the file's first line, without its line break.
    EXPECT_EQ(call("read_log_header", "{}").value(), Json("a,b"));
}

// open_help_window answers null on success and passes the shell's failure text through unchanged.
TEST_F(Bridge, HelpWindowAnswersNullOrTheShellsTextExactlyOnce) {
    Answer shown = call("open_help_window", "{}");
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown.value().is_null());

    app.help_outcome = fail("window label helpwin already exists");
    EXPECT_EQ(failure("open_help_window", "{}"), "window label helpwin already exists");

    // The shell may answer later from its task pool; the dispatcher returns at once.
    app.on_other_thread = true;
    // The promise and the counter live in this stack frame. The callback may run on the detached
    // thread, and the test blocks on the future before leaving, so the callback never outlives
    // them.
    std::promise<Answer> answered;
    std::atomic<int> replies{0};
    dispatch("open_help_window", "{}", app, [&](Answer answer) {
        ++replies;
        answered.set_value(std::move(answer));
    });
    Answer later = answered.get_future().get();
    ASSERT_FALSE(later);
    EXPECT_EQ(later.message(), "window label helpwin already exists");
    // Exactly one reply arrives for the asynchronous call.
    EXPECT_EQ(replies.load(), 1);
    // Three calls in all: the success, the synchronous failure and the asynchronous one.
    EXPECT_EQ(app.help_calls, 3);
}

}  // namespace
}  // namespace vexamor::bridge
