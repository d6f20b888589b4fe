// generate_pdf through the command bridge and through vexamor-cli, under a temporary HOME.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "../files/fault_injection.hpp"
#include "../presentation/croatian_numbers.hpp"
#include "test_support.hpp"
#include "vexamor/bridge/dispatch.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/user_folders.hpp"

namespace vexamor::pdf {
namespace {

using namespace vexamor::pdf::testing;
using vexamor::testing::croatian_numbers;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// An application handle with no configuration folder and no windows. The data folder comes from
// files::user_data_folder, which writes its notes into diagnostic_lines. Everything a command
// writes to the console is kept in console_lines, so a test can compare it after the call.
class NoWindows : public bridge::AppHandle {
public:
    // A command that asks for the configuration folder gets this failure and never touches the
    // real user configuration.
    Result<fs::path> configuration_folder() const override { return fail("no configuration folder in this test"); }
    Result<fs::path> data_folder() const override { return files::user_data_folder(diagnostic_lines); }
    // The callback runs at once with a failure, so a command that wants a help window still gets
    // its answer synchronously.
    void open_help_window(std::function<void(Result<void>)> done) override { done(fail("no windows")); }
    std::ostream& console() const override { return console_lines; }
    std::ostream& diagnostics() const override { return diagnostic_lines; }

    // These are mutable because console() and diagnostics() are const but hand out writable
    // streams.
    mutable std::ostringstream console_lines;
    mutable std::ostringstream diagnostic_lines;
};

// The flat values as the page sent them before the report was built from the analysis record.
Json report_arguments() {
    // Five groups of 20 with 1, 4, 10, 16 and 19 dead give mortalities of 5 % to 95 %. lc50 4.0
    // lies inside its bounds of 3.2 and 5.1. The nulls and the absent matc show that an estimate
    // the method did not give may be null or missing and the call still succeeds.
    return Json{{"testSubstance", "CuSO₄·5H₂O"}, {"organism", "Daphnia magna"}, {"testDate", "2025-01-31"},
                {"testDuration", "48 h"},   {"method", "Spearman–Kärber"},
                {"concentrationUnit", "µg/L"}, {"effectUnit", "%"},
                {"lc50", 4.0}, {"ec10", 1.3651}, {"ec90", 11.7209}, {"loec", 2.5}, {"noec", nullptr},
                // matc missing altogether
                {"slope", nullptr}, {"intercept", nullptr}, {"rSquared", nullptr}, {"lowerCi", 3.2},
                {"upperCi", 5.1}, {"concentrations", {1, 2, 4, 8, 16}}, {"totalOrganisms", {20, 20, 20, 20, 20}},
                {"deadOrganisms", {1, 4, 10, 16, 19}}, {"pod", 0.4}, {"pnecAquatic", 0.004},
                {"pnecTerrestrial", nullptr}, {"pnecSediment", nullptr}, {"bmc10", 1.2}, {"bmcl10", 0.9},
                {"bmcu10", 1.5}, {"bmc20", 1.9}, {"bmcl20", 1.5}, {"bmcu20", 2.3}, {"chartPng", nullptr}};
}

// Points HOME at a fresh temporary folder for each test, so every folder the command makes lands
// under home.path(), and puts the earlier value back afterwards.
class ReportCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // HOME may be unset. Then saved_home stays empty and TearDown unsets HOME again instead of
        // setting it to an empty value.
        const char* saved = std::getenv("HOME");
        if (saved != nullptr) saved_home = saved;
        ::setenv("HOME", home.path().c_str(), 1);
    }
    void TearDown() override {
        // Restoring HOME in TearDown, not at the end of the test body, keeps it right even when an
        // ASSERT ends the test early.
        if (saved_home) ::setenv("HOME", saved_home->c_str(), 1);
        else ::unsetenv("HOME");
    }

    // Runs the command synchronously through the same dispatch the page uses, with a fresh
    // NoWindows for each call. console_lines is replaced with this call's console text, not
    // appended to.
    bridge::Answer generate(const Json& arguments) {
        NoWindows app;
        auto answer = bridge::dispatch_now("generate_pdf", arguments.dump(), app);
        console_lines = app.console_lines.str();
        return answer;
    }

    // generate_pdf in a child process in which `folder` is a read-only mount (which binds the
    // superuser too); answers what the call answered there.
    bridge::Answer generate_with_read_only(const fs::path& folder, const Json& arguments) {
        // The outcome file is named by the parent's process id and kept outside HOME. The child
        // can write it even when part of HOME is read-only, and the parent can find it after the
        // child exits.
        const fs::path outcome = fs::temp_directory_path() / ("vexamor-outcome-" + std::to_string(::getpid()));
        // The lambda runs in the child. Its answer comes back only through the outcome file, as
        // JSON holding either an "ok" value or an "error" message.
        const int status = vexamor::testing::run_with_read_only_folder(folder, [&] {
            const auto answer = generate(arguments);
            std::ofstream(outcome) << (answer.ok() ? Json{{"ok", answer.value()}} : Json{{"error", answer.message()}});
            return true;
        });
        // A nonzero status means either that the system gave no private mount namespace or that
        // the child failed; the message tells the two apart.
        EXPECT_EQ(status, 0) << (status == vexamor::testing::cannot_mount_status
                                     ? "no private mount namespace for a read-only folder here"
                                     : "the child failed");
        std::ifstream in(outcome);
        // The parse is told not to throw, so a missing or unreadable file gives a discarded value
        // with neither key, and the call ends in the "no answer from the child" failure.
        const Json answer = Json::parse(in, nullptr, false);
        fs::remove(outcome);
        if (answer.contains("ok")) return answer["ok"];
        return fail(answer.contains("error") ? answer["error"].get<std::string>() : "no answer from the child");
    }

    std::string console_lines;  // what the last call wrote to the handle's console
    TemporaryFolder home;
    // Stays empty when HOME was unset at SetUp.
    std::optional<std::string> saved_home;
};

// Accepts only "LC50_Report_", eight digits, an underscore, six digits and ".pdf". No other prefix
// or extension is accepted.
bool is_report_name(const std::string& name) {
    return std::regex_match(name, std::regex(R"(LC50_Report_\d{8}_\d{6}\.pdf)"));
}

TEST_F(ReportCommand, WritesTheReportIntoDocumentsAndAnswersItsPath) {
    const auto answer = generate(report_arguments());
    ASSERT_TRUE(answer.ok()) << answer.message();
    ASSERT_TRUE(answer->is_string());
    const fs::path path = answer->get<std::string>();
    EXPECT_EQ(path.parent_path(), home.path() / "Documents" / "Vexamor");
    EXPECT_TRUE(is_report_name(path.filename().string())) << path;
    // Probe files and the temporary file are gone; only the report remains.
    EXPECT_EQ(files_in(path.parent_path()), std::vector<std::string>{path.filename().string()});
    // The writer's line goes to the application's console, not to the process's standard output.
    EXPECT_EQ(console_lines, "PDF uspješno generiran: \"" + path.string() + "\"\n");

    // qpdf --check exits with 0 only when the file's structure is sound; its output is shown if
    // the check fails.
    const auto check = run("qpdf --check " + shell_quote(path.string()));
    EXPECT_EQ(check.exit_code, 0) << check.output;
    // Each expected line is written with decimal points and passed through croatian_numbers before
    // the search, so that it matches the numbers as the report prints them.
    const std::string text = raw_text(path);
    for (const char* expected : {"Spearman–Kärber", "CuSO₄·5H₂O", "LOEC 2.5000 µg/L", "NOEC N/A",
                                 "3.2000 – 5.1000 µg/L", "BMC10 1.2000 µg/L 0.9000 – 1.5000 µg/L",
                                 "PNEC (voda) 0.0040 µg/L"})
        EXPECT_NE(text.find(croatian_numbers(expected)), std::string::npos) << expected << "\n" << text;
    // slope is null in the arguments. Its whole line is dropped instead of being printed as N/A,
    // which differs from how NOEC is printed.
    EXPECT_EQ(text.find(std::string(presentation::text("report.flat.slope"))), std::string::npos);
}

// The keys the maximum-likelihood methods, the control group, the NOEC/LOEC test and the trimmed
// Spearman-Kärber add, as the page fills them for the longest report.
Json added_arguments() {
    // noecTestPValues has one entry for each of the five concentration groups. The last entry is
    // null and prints as N/A. trim is null, as it is for a method that does not trim.
    return Json{{"ec10Lower", 0.3948}, {"ec10Upper", 3.1306}, {"ec90Lower", 7.456}, {"ec90Upper", 21.935},
                {"chiSquare", 0.926}, {"chiSquareDf", 3}, {"chiSquareP", 0.819}, {"heterogeneity", false},
                {"controlTotal", 20}, {"controlDead", 2}, {"controlMortality", 0.1}, {"controlLimit", 0.1},
                {"controlValid", true}, {"noecTest", "Cochran-Armitageov test trenda, postupno"},
                {"noecTestPValues", Json::array({0.5, 0.4075, 0.02072, 3.3e-5, nullptr})}, {"trim", nullptr},
                {"g", 0.1834}};
}

// The page without what differs between two runs of different arguments: the time of making and
// the hash of the attached arguments.
std::string comparable_text(const fs::path& pdf) {
    // Both substitutions are needed because two runs differ in their time of writing, and
    // different arguments change the attached analysis and so its printed hash.
    std::string text = raw_text(pdf);
    // The time of writing, as a Croatian report prints it ("13.12.2026. 10:44:15").
    text = std::regex_replace(text, std::regex("[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}\\. [0-9:]{8}"), "T");
    // Any run of 64 lowercase hex characters, which is how a SHA-256 digest prints, is replaced by
    // "H".
    return std::regex_replace(text, std::regex("[0-9a-f]{64}"), "H");
}

TEST_F(ReportCommand, LongestReportIsOneValidPageShowingEveryLine) {
    Json arguments = report_arguments();
    // The method name is printed exactly as given, after "Metoda".
    arguments["method"] = "Probit (najveća vjerodostojnost)";
    const Json result{{"lc50", 4.42406}, {"ec10", 1.91482},  {"ec90", 10.22149}, {"loec", 4},
                      {"noec", 2},       {"matc", 2.8284271}, {"slope", 1.5303},   {"lowerCi", 2.3776},
                      {"upperCi", 5.9797}, {"deadOrganisms", Json::array({3, 5, 10, 16, 20})}};
    // update overrides keys that exist in both objects. The dead counts become 3, 5, 10, 16 and
    // 20, so the first row shows 3 of 20 = 15.0 % and the last shows 20 of 20 = 100.0 %.
    arguments.update(result);
    arguments.update(added_arguments());
    const auto answer = generate(arguments);
    ASSERT_TRUE(answer.ok()) << answer.message();
    const fs::path path = answer->get<std::string>();
    const auto check = run("qpdf --check " + shell_quote(path.string()));
    EXPECT_EQ(check.exit_code, 0) << check.output;
    // pdfinfo pads the field, so the exact spacing of "Pages:" followed by 1 is matched.
    EXPECT_NE(run("pdfinfo " + shell_quote(path.string())).output.find("Pages:           1\n"), std::string::npos);
    const std::string text = raw_text(path);
    // Worked rows: a p value of 0.02072 prints as 0.0207, 3.3e-5 prints as "< 0.0001", and the
    // null fifth p value prints as N/A. The control is 2 of 20, which prints as 10.0 % against the
    // 10.0 % limit.
    for (const char* expected :
         {"Metoda Probit (najveća vjerodostojnost)", "LC50/EC50 4.4241 µg/L 2.3776 – 5.9797 µg/L",
          "EC10 1.9148 µg/L 0.3948 – 3.1306 µg/L", "EC90 10.2215 µg/L 7.4560 – 21.9350 µg/L",
          "NOEC 2.0000 µg/L", "LOEC 4.0000 µg/L", "MATC 2.8284 µg/L", "Nagib 1.5303", "g (Fieller) 0.1834",
          "χ² (Pearson) 0.9260 df = 3, p = 0.8190", "2 od 20 (10.0 %) granica 10.0 %", "Kontrola valjana DA",
          "Test Cochran-Armitageov test", "BMC10 1.2000 µg/L 0.9000 – 1.5000 µg/L",
          "Točka polazišta (POD) 0.4000 µg/L", "kontrola 20 2 10.0 –", "1.000 20 3 15.0 0.5000",
          "2.000 20 5 25.0 0.4075", "4.000 20 10 50.0 0.0207", "8.000 20 16 80.0 < 0.0001",
          "16.000 20 20 100.0 N/A", "p: p-vrijednost usporedbe koncentracije s kontrolom", "Stranica 1 od 1"})
        EXPECT_NE(text.find(croatian_numbers(expected)), std::string::npos) << expected << "\n" << text;
    // With controlValid true, the invalid-test banner must not appear anywhere in the text.
    EXPECT_EQ(text.find("TEST NIJE VALJAN"), std::string::npos) << text;
}

TEST_F(ReportCommand, AddedKeysAbsentOrNullGiveTheReportOfTheOriginalArguments) {
    // Each page is read as soon as it is written: two reports in one second share a name.
    const auto text_of = [this](const Json& arguments) {
        // A failed call gives an empty string, so the equality checks below fail as well and do
        // not pass quietly.
        const auto answer = generate(arguments);
        EXPECT_TRUE(answer.ok()) << answer.message();
        return answer.ok() ? comparable_text(answer->get<std::string>()) : std::string();
    };
    const std::string original = text_of(report_arguments());
    EXPECT_NE(original.find(croatian_numbers("3.2000 – 5.1000 µg/L")), std::string::npos) << original;

    Json with_nulls = report_arguments();
    const Json added = added_arguments();
    // Every added key is set to null. The masked page must match the one made without those keys,
    // so null counts the same as absent.
    for (const auto& [key, value] : added.items()) with_nulls[key] = nullptr;
    EXPECT_EQ(text_of(with_nulls), original);

    // Values that print nothing on their own (a bound without its partner, the flag, the
    // mortality without counts) keep the original page as well.
    Json lone_values = report_arguments();
    // ec10Lower has no ec10Upper, and chiSquareP has no chiSquare. The control fields come without
    // controlTotal and controlDead, so none of them has anything to print.
    lone_values.update(Json{{"ec10Lower", 0.4}, {"heterogeneity", false}, {"controlMortality", 0.1},
                            {"controlLimit", 0.1}, {"controlValid", true}, {"chiSquareP", 0.5}});
    EXPECT_EQ(text_of(lone_values), original);
}

TEST_F(ReportCommand, EstimatesTheMethodDoesNotGiveMayBeNull) {
    Json arguments = report_arguments();
    // A null ec10 and a missing ec90 are both accepted, and the report prints no EC10 or EC90 line
    // at all.
    arguments["ec10"] = nullptr;
    arguments.erase("ec90");
    arguments["trim"] = 0.12;
    const auto answer = generate(arguments);
    ASSERT_TRUE(answer.ok()) << answer.message();
    const std::string text = raw_text(answer->get<std::string>());
    EXPECT_EQ(text.find("EC10"), std::string::npos) << text;
    EXPECT_EQ(text.find("EC90"), std::string::npos) << text;
    // A trim of 0.12 is printed after the trim label as 12.00 %, which is the fraction times 100
    // with two decimals.
    EXPECT_NE(text.find(std::string(presentation::text("report.flat.trim")) + croatian_numbers(" 12.00 %")), std::string::npos) << text;
}

TEST_F(ReportCommand, AddedKeysOfTheWrongKindStopTheCall) {
    // Each case uses a real added key with a value of the wrong kind or range. The kinds are a
    // number sent as a string, a number where a flag belongs, a negative or a fractional count, a
    // string flag, a number as the test name, a scalar or a mixed array for the p values, and an
    // array for g.
    const std::pair<const char*, Json> cases[] = {{"ec10Lower", "0.4"},
                                                  {"heterogeneity", 1},
                                                  {"controlTotal", -20},
                                                  {"controlDead", 2.5},
                                                  {"controlValid", "da"},
                                                  {"noecTest", 3},
                                                  {"noecTestPValues", 0.5},
                                                  {"noecTestPValues", Json::array({0.5, "0.4"})},
                                                  {"g", Json::array()}};
    for (const auto& [key, value] : cases) {
        Json arguments = report_arguments();
        arguments[key] = value;
        const auto answer = generate(arguments);
        ASSERT_FALSE(answer.ok()) << key;
        // rfind with position 0 tests for a prefix. The message must start with the command name
        // followed by the offending key.
        EXPECT_EQ(answer.message().rfind(std::string("generate_pdf: argument '") + key + "'", 0), 0u)
            << answer.message();
        // The call is refused before any folder is made, so HOME stays empty.
        EXPECT_TRUE(files_in(home.path()).empty()) << key;
    }
}

// Each row prepares the home folder so that one step of the folder choice fails. Obstacles are
// files in the way and read-only mounts, which refuse even a superuser.
TEST_F(ReportCommand, FallsBackToLocalShareAndNamesTheFolderThatFailed) {
    struct Case {
        const char* situation;
        std::vector<std::string> files;    // regular files to create, relative to HOME
        std::vector<std::string> folders;  // folders to create, relative to HOME
        const char* sealed;                // a folder to create that refuses new files (read-only), or nullptr
        const char* lands_in;              // nullptr: the call fails
        // The exact error expected when lands_in is null; it is empty for the rows where the call
        // succeeds.
        std::string message;
    };
    const std::string home_text = home.path().string();
    // In the third row both Documents and .local are files, so neither folder can be made, and the
    // message names the folder with "~". In the last row the folder exists but refuses the final
    // probe, and the message names it with the full path.
    const Case cases[] = {
        {"Documents is a file", {"Documents"}, {}, nullptr, ".local/share/Vexamor", ""},
        {"primary refuses new files", {}, {}, "Documents/Vexamor", ".local/share/Vexamor", ""},
        {"secondary cannot be created", {"Documents", ".local"}, {}, nullptr, nullptr,
         "Ne mogu kreirati ~/.local/share/Vexamor: Not a directory"},
        {"secondary refuses the final probe", {"Documents"}, {}, ".local/share/Vexamor", nullptr,
         "Direktorij " + home_text + "/.local/share/Vexamor nije writable: Read-only file system"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        // HOME is emptied before each row so that one row's obstacles cannot affect the next.
        for (const auto& entry : fs::directory_iterator(home.path())) fs::remove_all(entry.path());
        for (const auto& f : c.folders) fs::create_directories(home.path() / f);
        for (const auto& f : c.files) std::ofstream(home.path() / f) << "x";
        // Only rows with a sealed folder need the child process with its read-only mount.
        const auto answer = c.sealed ? generate_with_read_only(home.path() / c.sealed, report_arguments())
                                     : generate(report_arguments());
        if (c.lands_in == nullptr) {
            ASSERT_FALSE(answer.ok());
            EXPECT_EQ(answer.message(), c.message);
            // A failed call must leave no PDF, whole or partial, anywhere under HOME.
            for (const auto& entry : fs::recursive_directory_iterator(home.path()))
                EXPECT_NE(entry.path().extension(), ".pdf") << entry.path();
            continue;
        }
        ASSERT_TRUE(answer.ok()) << answer.message();
        const fs::path path = answer->get<std::string>();
        EXPECT_EQ(path.parent_path(), home.path() / c.lands_in);
        EXPECT_TRUE(fs::is_regular_file(path));
        // Only the report is left in the chosen folder, because the probe files and the temporary
        // file have been removed.
        EXPECT_EQ(files_in(path.parent_path()), std::vector<std::string>{path.filename().string()});
    }
}

// A read-only mount binds the superuser too, so this runs wherever the tests run (CI runs as root).
TEST_F(ReportCommand, ReadOnlyDocumentsSendsTheReportToLocalShare) {
    // Documents is created and mounted read-only inside the child, so the primary folder cannot
    // take the report.
    const auto answer = generate_with_read_only(home.path() / "Documents", report_arguments());
    ASSERT_TRUE(answer.ok()) << answer.message();
    EXPECT_EQ(fs::path(answer->get<std::string>()).parent_path(), home.path() / ".local/share/Vexamor");
}

// The chart is drawn from the values as vectors: an image from the page is no longer needed, and
// one that is sent is not embedded.
TEST_F(ReportCommand, FlatValuesNeedNoChartImageAndTheReportHoldsNone) {
    // A null value and a string that is no image are both accepted. pdfimages then prints only its
    // two header lines, which means the file holds no image.
    for (const Json& chart : {Json(nullptr), Json("abc")}) {
        Json arguments = report_arguments();
        arguments["chartPng"] = chart;
        const auto answer = generate(arguments);
        ASSERT_TRUE(answer.ok()) << answer.message();
        const std::string images = run("pdfimages -list " + shell_quote(answer->get<std::string>())).output;
        EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;
        fs::remove(answer->get<std::string>());
    }
    Json wrong = report_arguments();
    // A number is the wrong kind for chartPng and stops the call, with that argument named at the
    // start of the message.
    wrong["chartPng"] = 5;
    const auto refused = generate(wrong);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message().rfind("generate_pdf: argument 'chartPng'", 0), 0u) << refused.message();
}

TEST_F(ReportCommand, UnreadableArgumentsStopTheCallBeforeAnyFolderIsMade) {
    struct Case {
        const char* key;
        Json value;
    };
    // A fractional count, a negative count, a null lc50 and a number as the substance. lc50 may
    // not be null, although ec10 may.
    const Case cases[] = {{"totalOrganisms", Json::array({20, 10.5, 20, 20, 20})},
                          {"deadOrganisms", Json::array({1, -1, 10, 16, 19})},
                          {"lc50", nullptr},
                          {"testSubstance", 5}};
    for (const auto& c : cases) {
        Json arguments = report_arguments();
        arguments[c.key] = c.value;
        const auto answer = generate(arguments);
        ASSERT_FALSE(answer.ok()) << c.key;
        // This check is looser than the one for the added keys: the key and the command name only
        // need to appear somewhere in the message.
        EXPECT_NE(answer.message().find(c.key), std::string::npos) << answer.message();
        EXPECT_NE(answer.message().find("generate_pdf"), std::string::npos) << answer.message();
        EXPECT_TRUE(files_in(home.path()).empty()) << c.key;
    }
}

TEST_F(ReportCommand, WithoutHomeNothingIsCreated) {
    ::unsetenv("HOME");
    const auto answer = generate(report_arguments());
    ASSERT_FALSE(answer.ok());
    // Without HOME the call fails with this message and does not choose any other folder.
    EXPECT_EQ(answer.message(), "Ne mogu dobiti HOME direktorij");
}

// Links planted where the probes used to write point at the user's files: the probes make new
// files of their own and never open, truncate or follow anything that is there.
TEST_F(ReportCommand, ProbesNeverTouchALinkPlantedInTheFolder) {
    const fs::path victim = home.path() / "thesis.txt";
    std::ofstream(victim) << "precious thesis";
    const fs::path folder = home.path() / "Documents" / "Vexamor";
    fs::create_directories(folder);
    // Symlinks named like the probe files point at a file outside the report folder.
    for (const char* planted : {".test_write", ".test_write_final"}) fs::create_symlink(victim, folder / planted);

    const auto answer = generate(report_arguments());
    ASSERT_TRUE(answer.ok()) << answer.message();
    EXPECT_EQ(fs::path(answer->get<std::string>()).parent_path(), folder);
    // The target's contents are unchanged, and the link is still a link, so it was neither
    // replaced nor removed.
    EXPECT_EQ(read_file(victim), "precious thesis");
    EXPECT_TRUE(fs::is_symlink(folder / ".test_write"));
}

// The three refused cases are a group with a total of zero, more dead than exposed, and four
// totals against five dead counts and five concentrations.
TEST_F(ReportCommand, GroupsThatNoAnalysisAcceptsAreRefusedBeforeAnyFileIsWritten) {
    struct Case {
        Json totals;
        Json dead;
        const char* message;
    };
    const Case cases[] = {
        {Json::array({0, 20, 20, 20, 20}), Json::array({0, 4, 10, 16, 19}), "total_is_zero"},
        {Json::array({20, 20, 20, 20, 20}), Json::array({21, 4, 10, 16, 19}), "dead_exceeds_total"},
        {Json::array({20, 20, 20, 20}), Json::array({1, 4, 10, 16, 19}), "unequal_lengths"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Json arguments = report_arguments();
        arguments["totalOrganisms"] = c.totals;
        arguments["deadOrganisms"] = c.dead;
        const auto answer = generate(arguments);
        ASSERT_FALSE(answer.ok());
        // The same words the analyses use for the same data.
        Json data{{"concentrations", arguments["concentrations"]}, {"total_organisms", c.totals},
                  {"dead_organisms", c.dead}};
        NoWindows app;
        const auto analysis = bridge::dispatch_now("calculate_lc50", Json{{"data", data}}.dump(), app);
        ASSERT_FALSE(analysis.ok());
        // Both commands must refuse the same data with exactly the same message.
        EXPECT_EQ(answer.message(), analysis.message());
        EXPECT_TRUE(files_in(home.path()).empty());
    }
}

TEST_F(ReportCommand, TwoReportsInOneBatchAreTwoFiles) {
    const fs::path requests = home.path() / "requests.jsonl";
    // The same request three times, all within the same second, must still give three different
    // paths.
    const std::string line = Json{{"command", "generate_pdf"}, {"args", report_arguments()}}.dump() + "\n";
    std::ofstream(requests) << line << line << line;
    // Standard output holds the answer lines only; the writer's console lines go to standard error.
    const auto result = run("(HOME=" + shell_quote(home.path().string()) + " " + VEXAMOR_CLI + " batch < " +
                            shell_quote(requests.string()) + " 2>/dev/null)");
    ASSERT_EQ(result.exit_code, 0) << result.output;
    std::set<std::string> answered;
    std::istringstream lines(result.output);
    // Each line of standard output is an answer object whose "ok" member holds the path. at
    // throws, and so fails the test, if a line has none.
    for (std::string answer; std::getline(lines, answer);) answered.insert(Json::parse(answer).at("ok").get<std::string>());
    // A set drops duplicates, so a size of 3 shows that the three answers are distinct paths.
    EXPECT_EQ(answered.size(), 3u) << result.output;
    for (const auto& path : answered) EXPECT_EQ(run("qpdf --check " + shell_quote(path)).exit_code, 0) << path;
    // Three files in the folder show that no report overwrote another.
    EXPECT_EQ(files_in(home.path() / "Documents" / "Vexamor").size(), 3u);
}

TEST_F(ReportCommand, CommandLineCompanionAnswersThePath) {
    const fs::path arguments_file = home.path() / "arguments.json";
    std::ofstream(arguments_file) << report_arguments().dump();
    // The writer's console line comes first on standard output, then the answer line.
    const auto result = run("(HOME=" + shell_quote(home.path().string()) + " " + VEXAMOR_CLI +
                            " call generate_pdf \"$(cat " + shell_quote(arguments_file.string()) + ")\" 2>/dev/null)");
    ASSERT_EQ(result.exit_code, 0) << result.output;
    const auto line_end = result.output.find('\n');
    ASSERT_NE(line_end, std::string::npos) << result.output;
    // Everything after the first line parses as the answer, a JSON string holding the path.
    const fs::path path = Json::parse(result.output.substr(line_end + 1)).get<std::string>();
    // In call mode the writer's line goes to standard output ahead of the answer, whereas batch
    // mode sends it to standard error.
    EXPECT_EQ(result.output.substr(0, line_end), "PDF uspješno generiran: \"" + path.string() + "\"");
    EXPECT_EQ(path.parent_path(), home.path() / "Documents" / "Vexamor");
    EXPECT_EQ(run("qpdf --check " + shell_quote(path.string())).exit_code, 0);
}

}  // namespace
}  // namespace vexamor::pdf
