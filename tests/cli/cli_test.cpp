// vexamor-cli as a user runs it: the real binary, a scratch HOME, captured streams and exit code.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../files/fault_injection.hpp"
#include "cli_process.hpp"

namespace {

using vexamor::testing::Cli;
using vexamor::testing::file_bytes;
using vexamor::testing::Outcome;
using vexamor::testing::write_bytes;

// Each case runs a fresh process against the same scratch HOME in array order, so state carries
// over: check_log_exists answers false only because it runs before save_log_csv creates the log. A
// success prints the compact JSON answer and a newline with status 0. A failure prints its message
// on standard error with status 1 and nothing on standard output. The Calculate_lc50 case shows
// that command names are matched with their case.
TEST_F(Cli, CallPrintsCompactJsonOrTheMessageWithTheExitCode) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {{"call", "check_log_exists"}, 0, "false\n", ""},
        {{"call", "save_log_csv", R"({"csvContent":"x\n","needsHeader":false})"}, 0,
         "\"" + (home.path() / "Documents/Vexamor/log.csv").string() + "\"\n", ""},
        {{"call", "calculate_lc50", "{}"}, 1, "", "calculate_lc50: argument 'data': nedostaje ključ\n"},
        {{"call", "Calculate_lc50"}, 1, "", "command Calculate_lc50 not found\n"},
        {{"call", "calculate_lc50", "{"}, 1, "",
         "calculate_lc50: argumenti nisu valjan JSON: parse error at line 1, column 2: syntax error "
         "while parsing object key - unexpected end of input; expected string literal\n"},
        {{"call", "open_help_window"}, 1, "", "Prozori su dostupni samo u desktop aplikaciji Vexamor.\n"},
    };
    for (const Case& c : cases) {
        // Every case has a command name after "call", so arguments[1] exists and labels any
        // failure with that name.
        SCOPED_TRACE(c.arguments[1]);
        const Outcome result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

TEST_F(Cli, SettingsConsoleLinesGoToStandardOutputBeforeTheAnswer) {
    // The first load runs before any save, so its console line says nothing is stored and its
    // answer is null.
    const Outcome first = run({"call", "load_settings"});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, "Nema spremljenih postavki na: \"" + settings_file() + "\"\nnull\n");
    EXPECT_EQ(first.err, "");

    const Outcome saved = run({"call", "save_settings", R"({"state":{"test-substance":"Živa"}})"});
    EXPECT_EQ(saved.out, "Postavke spremljene u: \"" + settings_file() + "\"\nnull\n");
    // The file is pretty-printed with two-space indents and no final newline. The non-ASCII "Živa"
    // is kept as raw UTF-8, not escaped, both here and in the later answer.
    EXPECT_EQ(file_bytes(settings_file()), "{\n  \"test-substance\": \"Živa\"\n}");

    // The load answer is the compact form of the stored object, printed after its console line.
    const Outcome loaded = run({"call", "load_settings"});
    EXPECT_EQ(loaded.out, "Postavke učitane iz: \"" + settings_file() +
                              "\"\n{\"test-substance\":\"Živa\"}\n");
}

// The data has 0, 2, 5, 8 and 10 of 10 dead at 1, 2, 4, 8 and 16. The proportions are symmetric
// about 4, where exactly half die, so LC50 is 4 and log_LC50 is ln 4, about 1.3863.
TEST_F(Cli, SpearmanKarberDiagnosticsGoToStandardError) {
    const Outcome result = run({"call", "calculate_spearman_karber",
                                R"({"data":[[1,2,4,8,16],[10,10,10,10,10],[0,2,5,8,10]]})"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.find("S-K Debug"), std::string::npos);
    EXPECT_EQ(result.err, "S-K Debug: log_LC50=1.3863, LC50=4.0000\n");
}

TEST_F(Cli, BatchAnswersEveryLineInOrderAndGoesOnAfterBadLines) {
    const std::string input =
        "{\"command\":\"check_log_exists\",\"args\":{}}\n"
        "not json\n"
        "[1,2]\n"
        "{\"args\":{}}\n"
        "\n"
        "{\"command\":\"nope\",\"args\":{}}\n"
        "{\"command\":\"calculate_lc50\",\"args\":{\"data\":{}}}\n"
        "{\"command\":\"save_log_csv\",\"args\":{\"csvContent\":\"a\\n\",\"needsHeader\":true}}\n"
        "{\"command\":\"check_log_exists\"}";  // last line without a line end, args omitted
    // One answer per input line, the blank line included, and status 0 even though six lines are
    // refused.
    const Outcome result = run({"batch"}, input);
    EXPECT_EQ(result.status, 0);
    const std::string log = (home.path() / "Documents/Vexamor/log.csv").string();
    // Answers follow input order. The blank line is parsed and fails at column 1 rather than being
    // skipped. The final check_log_exists answers true because save_log_csv on the line before it
    // already ran.
    EXPECT_EQ(result.out,
              "{\"ok\":false}\n"
              "{\"error\":\"zahtjev nije valjan JSON: parse error at line 1, column 2: syntax error "
              "while parsing value - invalid literal; last read: 'no'\"}\n"
              "{\"error\":\"zahtjev mora biti JSON objekt {\\\"command\\\": ..., \\\"args\\\": {...}}\"}\n"
              "{\"error\":\"zahtjevu nedostaje naziv naredbe (\\\"command\\\" kao tekst)\"}\n"
              "{\"error\":\"zahtjev nije valjan JSON: parse error at line 1, column 1: syntax error "
              "while parsing value - unexpected end of input; expected '[', '{', or a literal\"}\n"
              "{\"error\":\"command nope not found\"}\n"
              "{\"error\":\"calculate_lc50: argument 'data': nedostaje ključ 'concentrations'\"}\n"
              "{\"ok\":\"" + log + "\"}\n"
              "{\"ok\":true}\n");
}

// Lines that are not a request as a whole are answered with an error, and the batch goes on.
TEST_F(Cli, BatchRefusesLinesWithNulBytesOrBeyondTheLengthLimit) {
    // The NUL byte sits inside the first line, so the whole line is refused and its
    // check_log_exists never runs. The second line holds a string of 65 << 20 = 68157440 bytes,
    // above the 67108864 limit named in the message. The third line is answered normally, so the
    // batch resumes after the oversized line.
    const std::string check = "{\"command\":\"check_log_exists\"}";
    const std::string input = check + std::string(1, '\0') + "{\"x\":1}\n" +
                              "\"" + std::string(65u << 20, 'x') + "\"\n" + check + "\n";
    const Outcome result = run({"batch"}, input);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              "{\"error\":\"zahtjev sadrži NUL bajt\"}\n"
              "{\"error\":\"zahtjev je predug: redak ima više od 67108864 bajtova\"}\n"
              "{\"ok\":false}\n");
}

// In batch mode standard output is nothing but JSON lines; console lines go to standard error.
TEST_F(Cli, BatchStandardOutputHoldsOnlyAnswerLines) {
    // The console lines that call mode puts on standard output go to standard error here. A bare 1
    // is accepted as the whole state and loads back as 1.
    const Outcome result = run({"batch"}, "{\"command\":\"save_settings\",\"args\":{\"state\":1}}\n"
                                          "{\"command\":\"load_settings\"}\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "{\"ok\":null}\n{\"ok\":1}\n");
    const std::string quoted = "\"" + settings_file() + "\"";
    EXPECT_EQ(result.err, "Postavke spremljene u: " + quoted + "\nPostavke učitane iz: " + quoted + "\n");
}

// With Documents/Vexamor refusing new files the log goes where the report goes (the report
// command's own test): ~/.local/share/Vexamor, and the reason is on standard error.
TEST_F(Cli, LogFallsBackWhenDocumentsRefusesNewFiles) {
    const auto documents = home.path() / "Documents/Vexamor";
    std::filesystem::create_directories(documents);
    vexamor::testing::ImmutableFolder sealed(documents);
    // A folder that cannot be sealed is a failure, not a skip: the fallback would go untested.
    ASSERT_TRUE(sealed.applied()) << "chattr +i is not available on this file system";
    const auto fallback = home.path() / ".local/share/Vexamor";
    // The save answers the fallback path, not Documents/Vexamor.
    const Outcome log = run({"call", "save_log_csv", R"({"csvContent":"a\n","needsHeader":true})"});
    EXPECT_EQ(log.status, 0) << log.err;
    EXPECT_EQ(log.out, "\"" + (fallback / "log.csv").string() + "\"\n");
    // A second process finds the log in the fallback folder, and its standard error carries the
    // system's text for the refused write.
    const Outcome exists = run({"call", "check_log_exists"});
    EXPECT_EQ(exists.out, "true\n");
    EXPECT_EQ(exists.err, "Ne mogu pisati u Documents direktorij: Operation not permitted\n");
}

TEST_F(Cli, BatchAnalysesMatchSingleCalls) {
    const std::string data = R"({"data":[[1,2,4,8,16],[10,10,10,10,10],[0,2,5,8,10]]})";
    const Outcome single = run({"call", "calculate_spearman_karber", data});
    const Outcome batch = run({"batch"}, "{\"command\":\"calculate_spearman_karber\",\"args\":" + data + "}\n");
    ASSERT_EQ(single.status, 0);
    // The call's output ends in one newline. Dropping that byte and wrapping the rest in
    // {"ok":...} must give exactly the batch line, so both modes serialise an answer the same way.
    EXPECT_EQ(batch.out, "{\"ok\":" + single.out.substr(0, single.out.size() - 1) + "}\n");
}

TEST_F(Cli, SeedMakesTheBootstrapLimitsRepeat) {
    const std::string data = R"({"data":[[1,2,4,8,16],[10,10,10,10,10],[0,2,5,8,10]]})";
    const std::string requests = "{\"command\":\"calculate_lc50\",\"args\":" + data + "}\n"
                                 "{\"command\":\"calculate_logit\",\"args\":" + data + "}\n"
                                 "{\"command\":\"calculate_weibull\",\"args\":" + data + "}\n";
    // --seed comes before the command. Two runs with 42 must match byte for byte, and 43 must
    // differ.
    const Outcome first = run({"--seed", "42", "batch"}, requests);
    const Outcome again = run({"--seed", "42", "batch"}, requests);
    const Outcome other = run({"--seed", "43", "batch"}, requests);
    const Outcome unseeded = run({"batch"}, requests);
    const Outcome unseeded_again = run({"batch"}, requests);
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.out.find("error"), std::string::npos) << first.out;
    EXPECT_EQ(again.out, first.out);
    EXPECT_NE(other.out, first.out);
    // Without a seed each request seeds its own bootstrap: the same request, the same answer.
    EXPECT_EQ(unseeded_again.out, unseeded.out);
    // A seed moves the bootstrap's values only: everything before the benchmark limits is equal.
    const auto before_limits = [](const std::string& out) { return out.substr(0, out.find("\"bmcl10\"")); };
    // find gives the offset of the first "bmcl10" key, so this compares the first answer up to
    // that key. The key must be present: without it substr keeps the whole output, and the
    // inequality below could not also hold.
    EXPECT_EQ(before_limits(first.out), before_limits(unseeded.out));
    EXPECT_NE(first.out, unseeded.out);

    // A single call with the same seed repeats its output exactly.
    const Outcome call = run({"--seed", "42", "call", "calculate_lc50", data});
    const Outcome call_again = run({"--seed", "42", "call", "calculate_lc50", data});
    ASSERT_EQ(call.status, 0);
    EXPECT_EQ(call_again.out, call.out);
    // A call's generator is fresh, like the first request of a batch.
    EXPECT_EQ("{\"ok\":" + call.out.substr(0, call.out.size() - 1) + "}",
              first.out.substr(0, first.out.find('\n')));

    // Each case is refused with status 2 before any request runs. The cases are: no value; "batch"
    // taken as the value; a negative number; 2^64, which does not fit in 64 unsigned bits;
    // trailing characters; a seed with no command; and --seed after batch.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--seed"}, std::vector<std::string>{"--seed", "batch"},
          std::vector<std::string>{"--seed", "-1", "batch"},
          std::vector<std::string>{"--seed", "18446744073709551616", "batch"},
          std::vector<std::string>{"--seed", "7x", "batch"}, std::vector<std::string>{"--seed", "7"},
          std::vector<std::string>{"batch", "--seed", "7"}}) {
        const Outcome misuse = run(arguments, requests);
        // arguments.back() labels the failing case.
        EXPECT_EQ(misuse.status, 2) << arguments.back();
        EXPECT_EQ(misuse.out, "");
        EXPECT_NE(misuse.err.find("--seed"), std::string::npos);
    }
}

// Concentration 0 pools to 1 of 10 and is passed as the control, not as a data point. The other
// groups pool to 1, 3 and 7 of 10 at 48 h, as the pooled request states.
TEST_F(Cli, ObservationsAnswerOneRecordPerTimeAsThePooledCountsDo) {
    // Two vessels per concentration, 24 and 48 h; pooled at 48 h: 1, 3, 7 of 10, control 1 of 10.
    const std::string observations =
        R"({"observations":{"times":[24,48],"endpoint":"mortality","groups":[)"
        R"({"concentration":0,"vessel":"A","exposed":5,"affected":[0,0]},)"
        R"({"concentration":0,"vessel":"B","exposed":5,"affected":[0,1]},)"
        R"({"concentration":1,"vessel":"A","exposed":5,"affected":[0,1]},)"
        R"({"concentration":1,"vessel":"B","exposed":5,"affected":[0,0]},)"
        R"({"concentration":2,"vessel":"A","exposed":5,"affected":[1,2]},)"
        R"({"concentration":2,"vessel":"B","exposed":5,"affected":[0,1]},)"
        R"({"concentration":4,"vessel":"A","exposed":5,"affected":[2,4]},)"
        R"({"concentration":4,"vessel":"B","exposed":5,"affected":[2,3]}]}})";
    const std::string pooled =
        R"({"data":[[1,2,4],[10,10,10],[1,3,7]],"control":{"total":10,"dead":1}})";
    const Outcome observed = run({"call", "calculate_lc50", observations});
    const Outcome plain = run({"call", "calculate_lc50", pooled});
    ASSERT_EQ(observed.status, 0) << observed.err;
    ASSERT_EQ(plain.status, 0) << plain.err;
    // rfind starting at 0 can only match at offset 0, so this is a prefix test. The answer must
    // open with the endpoint and the 24 h record, with times printed as doubles.
    EXPECT_EQ(observed.out.rfind(R"({"endpoint":"mortality","times":[{"time":24.0,"result":)", 0), 0u);
    // The 48 h record is the plain record's text with the replicates block before its last brace.
    const std::string record = plain.out.substr(0, plain.out.size() - 2);
    const std::size_t at48 = observed.out.find(R"({"time":48.0,"result":)");
    ASSERT_NE(at48, std::string::npos);
    // 22 is the length of {"time":48.0,"result":, so the comparison starts where the 48 h result
    // begins.
    EXPECT_EQ(observed.out.compare(at48 + 22, record.size(), record), 0) << observed.out.substr(at48);
    // 15 is the length of ,"replicates":{.
    EXPECT_EQ(observed.out.compare(at48 + 22 + record.size(), 15, R"(,"replicates":{)"), 0);
}

// Workers change the speed, never the answers: the same bytes for any --jobs with a seed, and
// the settings commands interleaved with analyses still see each other in input order.
TEST_F(Cli, ParallelBatchAnswersAsOneWorkerInInputOrder) {
    std::string requests;
    const char* methods[] = {"calculate_lc50", "calculate_logit", "calculate_weibull",
                             "calculate_probit_ml", "calculate_spearman_karber",
                             "calculate_trimmed_spearman_karber"};
    // dead = i % 9 makes the second and third counts run from 0 to 2 and from 1 to 5, so
    // neighbouring requests differ. Meanwhile i % 6 cycles through the methods.
    for (int i = 0; i < 300; ++i) {
        const int dead = i % 9;
        requests += std::string("{\"command\":\"") + methods[i % 6] +
                    "\",\"args\":{\"data\":[[1,2,4,8,16],[10,10,10,10,10],[0," + std::to_string(dead / 3) +
                    "," + std::to_string(dead / 2 + 1) + ",8,10]]}}\n";
        // Six bad lines are added, at i = 7, 57, …, 257.
        if (i % 50 == 7) requests += "not json\n";
        // Eight save/load pairs are added, at i = 3, 43, …, 283, each saving n = i.
        if (i % 40 == 3) {
            requests += "{\"command\":\"save_settings\",\"args\":{\"state\":{\"n\":" + std::to_string(i) + "}}}\n";
            requests += "{\"command\":\"load_settings\"}\n";
        }
    }
    // One worker is the reference, and every larger --jobs must reproduce its bytes exactly.
    const Outcome one = run({"--seed", "5", "batch", "--jobs", "1"}, requests);
    ASSERT_EQ(one.status, 0) << one.err;
    for (const char* jobs : {"2", "3", "8"}) {
        const Outcome many = run({"--seed", "5", "batch", "--jobs", jobs}, requests);
        EXPECT_EQ(many.status, 0) << many.err;
        EXPECT_EQ(many.out, one.out) << jobs;
    }
    // Every load answers the state saved on the line before it.
    for (std::size_t at = one.out.find("{\"ok\":{\"n\":"); at != std::string::npos;
         at = one.out.find("{\"ok\":{\"n\":", at + 1)) {
        // at is where a load answer begins, and at - 1 is the newline ending the line before it.
        // Searching back from at - 2 finds the newline before that line. If that line is the
        // first, rfind gives npos, and npos + 1 wraps to 0, which is still its start.
        const std::size_t line_start = one.out.rfind('\n', at - 2);
        // These 9 bytes, {"ok":nul, identify the save's null answer.
        EXPECT_EQ(one.out.substr(line_start + 1, 9), "{\"ok\":nul");
    }
    // 300 requests, 6 bad lines and 8 pairs give 322 answer lines.
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 300 + 6 + 2 * 8);

    // The refused --jobs values are zero, a non-number, 2000 (so the accepted range ends below it)
    // and an empty string. Each exits with status 2 and nothing on standard output.
    for (const char* jobs : {"0", "x", "2000", ""}) {
        const Outcome misuse = run({"batch", "--jobs", jobs}, requests);
        EXPECT_EQ(misuse.status, 2) << jobs;
        EXPECT_EQ(misuse.out, "");
    }
}

TEST_F(Cli, UsageOnHelpAndOnMisuse) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"},
                                                      std::vector<std::string>{}}) {
        // Both --help and no arguments print usage to standard output with status 0. The usage
        // must list the analysis commands, including the three _ml ones, and the --seed form.
        const Outcome help = run(arguments);
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find("vexamor-cli call NAREDBA [ARGUMENTI_JSON]"), std::string::npos);
        EXPECT_NE(help.out.find("calculate_trimmed_spearman_karber"), std::string::npos);
        for (const char* command : {"calculate_probit_ml", "calculate_logit_ml", "calculate_weibull_ml"})
            EXPECT_NE(help.out.find(command), std::string::npos) << command;
        EXPECT_NE(help.out.find("vexamor-cli --seed N"), std::string::npos);
    }
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"frobnicate"}, std::vector<std::string>{"call"},
          std::vector<std::string>{"batch", "extra"}}) {
        // An unknown command, call without a command, and batch with an extra argument are all
        // misuse: status 2, with usage on standard error only.
        const Outcome misuse = run(arguments);
        EXPECT_EQ(misuse.status, 2);
        EXPECT_EQ(misuse.out, "");
        EXPECT_NE(misuse.err.find("Upotreba:"), std::string::npos);
    }
}

}  // namespace
