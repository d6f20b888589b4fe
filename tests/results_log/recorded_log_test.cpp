// The log entry built natively from a recorded analysis (save_log_csv with {"form", "command",
// "result"} or {"form", "analysis"}), against real files under a scratch HOME.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../settings/temporary_home.hpp"
#include "vexamor/bridge/dispatch.hpp"
#include "vexamor/presentation/log_row.hpp"
#include "vexamor/presentation/numbers.hpp"
#include "vexamor/presentation/presentation.hpp"
#include "vexamor/results_log/results_log.hpp"
#include "vexamor/user_folders.hpp"

namespace vexamor::bridge {
namespace {

using Json = nlohmann::ordered_json;
using vexamor::testing::TemporaryHome;

// Folders come from the user-folder functions under the scratch HOME. Console and diagnostics
// share the one buffer `lines`. The language the entry's words are written in is whatever
// `shown_in` holds, so a test can switch it between two saves.
class LogApp : public AppHandle {
public:
    Result<std::filesystem::path> configuration_folder() const override { return files::user_configuration_folder(); }
    Result<std::filesystem::path> data_folder() const override { return files::user_data_folder(lines); }
    std::ostream& console() const override { return lines; }
    std::ostream& diagnostics() const override { return lines; }
    void open_help_window(std::function<void(Result<void>)> done) override { done({}); }
    // Defaults to Croatian through `shown_in`; the English test sets it only before its second
    // save.
    presentation::Language language() const override { return shown_in; }
    mutable std::ostringstream lines;
    presentation::Language shown_in = presentation::Language::croatian;
};

// The substance holds a comma, so the written record must quote it and `fields_of` must give back
// "CuSO4, 5H2O" as one field.
const Json form{{"testSubstance", "CuSO4, 5H2O"}, {"organism", "Daphnia magna"}, {"testDate", "2026-12-01"},
                {"testDuration", "48 h"}, {"concentrationUnit", "mg/L"}, {"effectUnit", "/1"}};
// Five groups with arrays of equal length; the unequal variant further down shows that a length
// mismatch makes the analysis fail.
const Json data{{"concentrations", {0.1, 0.5, 1, 5, 10}}, {"total_organisms", {20, 20, 20, 20, 20}},
                {"dead_organisms", {0, 2, 5, 15, 20}}};

// `getline` splits on '\n' only, so an entry's closing blank line becomes one trailing "" element.
// A plain entry after its header therefore counts 6 lines: header, record, three data lines and
// the blank.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A CSV line's fields (quoted fields as written, the quotes kept off).
std::vector<std::string> fields_of(const std::string& line) {
    // Starting with one empty field makes an empty line give {""}. Inside quotes a doubled quote
    // yields one quote character, and only commas outside quotes split. For example `"a, b",c`
    // gives {"a, b", "c"}.
    std::vector<std::string> fields{""};
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') fields.back() += c, ++i;
        else if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) fields.emplace_back();
        else fields.back() += c;
    }
    return fields;
}

// Joins the layout's column names with commas and no quoting, which is the shape the tests expect
// of the header line in the file.
std::string header_of(results_log::LogLayout layout) {
    std::string header;
    for (const std::string_view name : results_log::layout_columns(layout))
        header += (header.empty() ? "" : ",") + std::string(name);
    return header;
}

// Each test gets its own scratch HOME, so the log always starts absent under Documents/Vexamor.
class RecordedLog : public ::testing::Test {
protected:
    std::filesystem::path log() const { return home.path() / "Documents/Vexamor/log.csv"; }
    std::string log_text() const {
        std::ifstream in(log());
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    Answer call(std::string_view command, const Json& args) { return dispatch_parsed_now(command, args, app); }
    // Asks save_log_csv to run `command` with `args` itself, rather than passing a result already
    // computed.
    Json analysis(const char* command, Json args) const {
        return Json{{"form", form}, {"analysis", {{"command", command}, {"args", std::move(args)}}}};
    }
    // Creates the folder and overwrites the log, so a test can seed a header in an older layout
    // before saving.
    void write_log(const std::string& bytes) const {
        std::filesystem::create_directories(log().parent_path());
        std::ofstream(log()) << bytes;
    }

    TemporaryHome home;
    LogApp app;
};

TEST_F(RecordedLog, ANewLogStartsInTheTimedLayoutWithTheScreensWords) {
    // A control group of 20 with 1 dead goes into the same analysis as the five test groups.
    const Json args{{"data", data}, {"control", {{"total", 20}, {"dead", 1}}}};
    const Answer saved = call("save_log_csv", analysis("calculate_probit_ml", args));
    ASSERT_TRUE(saved.ok()) << saved.message();
    EXPECT_EQ(saved.value()["path"], log().string());

    const auto lines = lines_of(log_text());
    // Header, one record, three data lines and the blank line: 6 lines, so the header is written
    // only because the log was new.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], header_of(results_log::LogLayout::timed));
    const auto fields = fields_of(lines[1]);
    ASSERT_EQ(fields.size(), results_log::timed_layout_columns);
    EXPECT_EQ(fields[1], "CuSO4, 5H2O");
    EXPECT_EQ(fields[5], presentation::text("method.probit_ml"));
    EXPECT_EQ(fields[39], "Yes");
    EXPECT_EQ(fields[40], presentation::text("test.fisher_holm"));
    EXPECT_EQ(fields[41], "N/A");  // no trim in this method
    EXPECT_EQ(fields[42], "N/A");
    EXPECT_EQ(lines[2], "Concentrations:,0.1,0.5,1,5,10");
    EXPECT_EQ(lines[3], "Total Organisms:,20,20,20,20,20");
    EXPECT_EQ(lines[4], "Dead Organisms:,0,2,5,15,20");
    EXPECT_EQ(lines[5], "");
}

// The log's words are the screen's, in its language; its numbers and Yes/No/N/A are the same.
TEST_F(RecordedLog, AnEnglishEntryHasTheEnglishScreensWordsAndTheSameValues) {
    const Json args{{"data", data}, {"control", {{"total", 20}, {"dead", 1}}}};
    // The first save starts the log in Croatian. The second save, in English, appends without a
    // second header: 1 + 5 + 5 = 11 lines, with the English record at index 6.
    ASSERT_TRUE(call("save_log_csv", analysis("calculate_probit_ml", args)).ok());
    app.shown_in = presentation::Language::english;
    ASSERT_TRUE(call("save_log_csv", analysis("calculate_probit_ml", args)).ok());
    const auto lines = lines_of(log_text());
    ASSERT_EQ(lines.size(), 11u);
    auto croatian = fields_of(lines[1]);
    auto english = fields_of(lines[6]);
    EXPECT_EQ(english[5], presentation::text("method.probit_ml", presentation::Language::english));
    EXPECT_EQ(english[40], presentation::text("test.fisher_holm", presentation::Language::english));
    EXPECT_NE(english[40], croatian[40]);
    // Blanking the timestamp (0), the method name (5) and the effect test's name (40) leaves only
    // numbers and Yes/No/N/A, which must match across the two languages.
    for (std::size_t column : {std::size_t{0}, std::size_t{5}, std::size_t{40}}) croatian[column] = english[column] = "";
    EXPECT_EQ(croatian, english);
    // The concentrations line carries no words and so is byte-identical in both languages.
    EXPECT_EQ(lines[7], lines[2]);
}

TEST_F(RecordedLog, TheRecordShownAndTheAnalysisAskedForGiveTheSameEntry) {
    const Json args{{"data", data}};
    const Answer record = call("calculate_trimmed_spearman_karber", args);
    ASSERT_TRUE(record.ok());
    ASSERT_TRUE(call("save_log_csv", analysis("calculate_trimmed_spearman_karber", args)).ok());
    // Besides the record, the groups must be passed as `data`; the failure test further down shows
    // a record without them is refused.
    ASSERT_TRUE(call("save_log_csv", Json{{"form", form}, {"command", "calculate_trimmed_spearman_karber"},
                                          {"result", record.value()}, {"data", data}}).ok());
    const auto lines = lines_of(log_text());
    ASSERT_EQ(lines.size(), 11u);
    auto asked = fields_of(lines[1]);
    auto shown = fields_of(lines[6]);
    asked[0] = shown[0] = "";  // the timestamps
    EXPECT_EQ(asked, shown);
    // The screen's trim, written with the log's decimal point, never Croatian's comma.
    const std::string trim =
        presentation::format_fixed(record.value()["trim"].get<double>() * 100, 2, presentation::Language::english) + " %";
    EXPECT_EQ(shown[41], trim);
    // From column 8 on, only the effect test's name may contain a comma; any number written with a
    // decimal comma would be caught here.
    for (std::size_t i = 8; i < shown.size(); ++i) {
        if (i == 40) continue;  // the effect test's name, words
        EXPECT_EQ(shown[i].find(','), std::string::npos) << i << ": " << shown[i];
    }
    EXPECT_EQ(shown[40], presentation::text("test.threshold_rule"));
}

TEST_F(RecordedLog, OlderLogsKeepTheirLayouts) {
    for (const auto layout : {results_log::LogLayout::older, results_log::LogLayout::full}) {
        // Only a header line is seeded, so the new entry must follow the layout that header
        // announces instead of starting the timed layout.
        write_log(header_of(layout) + "\n");
        ASSERT_TRUE(call("save_log_csv", analysis("calculate_lc50", Json{{"data", data}})).ok());
        const auto lines = lines_of(log_text());
        // 6 lines means no second header was added before the entry.
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(fields_of(lines[1]).size(), results_log::layout_columns(layout).size());
    }
}

TEST_F(RecordedLog, ObservationsWriteOneEntryPerTimeWithItsTimeAndEndpoint) {
    Json groups = Json::array();
    const double concentrations[] = {0, 1, 2, 4, 8};
    const int affected24[] = {0, 1, 3, 5, 8};
    const int affected48[] = {0, 2, 5, 8, 10};
    // Each group carries one affected count per observation time, first for 24 h and then for 48
    // h.
    for (int i = 0; i < 5; ++i)
        groups.push_back({{"concentration", concentrations[i]}, {"vessel", "A"}, {"exposed", 10},
                          {"affected", {affected24[i], affected48[i]}}});
    const Json observations{{"times", {24, 48}}, {"endpoint", "immobilisation"}, {"groups", groups}};
    // Observations at two times give two entries of 5 lines after one header: 11 lines, with the
    // records at indices 1 and 6.
    const Answer saved = call("save_log_csv", analysis("calculate_probit_ml", Json{{"observations", observations}}));
    ASSERT_TRUE(saved.ok()) << saved.message();
    const auto lines = lines_of(log_text());
    ASSERT_EQ(lines.size(), 11u);
    for (const auto& [row, hours] : {std::pair{1, "24"}, std::pair{6, "48"}}) {
        const auto fields = fields_of(lines[row]);
        ASSERT_EQ(fields.size(), results_log::timed_layout_columns);
        EXPECT_EQ(fields[42], hours);
        EXPECT_EQ(fields[43], "immobilisation");
        EXPECT_EQ(fields[4], "48 h");  // the form's duration stays as typed
    }
    // The group at concentration 0 does not appear in the data lines, so four values remain.
    EXPECT_EQ(lines[2], "Concentrations:,1,2,4,8");
    // Index 9 is the dead line of the second entry, which holds the 48 h counts.
    EXPECT_EQ(lines[9], "Dead Organisms:,2,5,8,10");
}

// All three refusals must leave the log uncreated, not merely empty.
TEST_F(RecordedLog, ARecordWithoutItsGroupsOrAFailedAnalysisWritesNothing) {
    const Answer record = call("calculate_lc50", Json{{"data", data}});
    ASSERT_TRUE(record.ok());
    const Answer without_data =
        call("save_log_csv", Json{{"form", form}, {"command", "calculate_lc50"}, {"result", record.value()}});
    ASSERT_FALSE(without_data.ok());
    // Two concentrations against one total make the analysis itself fail.
    const Json unequal{{"concentrations", {1, 2}}, {"total_organisms", {20}}, {"dead_organisms", {1, 2}}};
    const Answer failed = call("save_log_csv", analysis("calculate_lc50", Json{{"data", unequal}}));
    ASSERT_FALSE(failed.ok());
    // `save_settings` is a command but not an analysis, so there is nothing to log.
    const Answer not_an_analysis = call("save_log_csv", analysis("save_settings", Json::object()));
    ASSERT_FALSE(not_an_analysis.ok());
    EXPECT_FALSE(std::filesystem::exists(log()));
}

TEST(CsvField, TextsThatWouldBreakTheRowOrRunAsAFormulaAreQuoted) {
    // Commas, quotes and line breaks force quoting, with inner quotes doubled. A leading `=` or
    // `@` gets an apostrophe inside quotes. Signed numbers such as "-2.5" and "+5", and an `=`
    // that is not first, are written as they are.
    const std::pair<const char*, const char*> rows[] = {
        {"Daphnia", "Daphnia"}, {"a, b", "\"a, b\""}, {"say \"x\"", "\"say \"\"x\"\"\""},
        {"=SUM(A1)", "\"'=SUM(A1)\""}, {"@A1", "\"'@A1\""}, {"-2.5", "-2.5"}, {"+5", "+5"}, {"a=b", "a=b"}, {"line\nbreak", "\"line\nbreak\""},
    };
    for (const auto& [text, written] : rows) EXPECT_EQ(presentation::csv_field(text), written) << text;
}

}  // namespace
}  // namespace vexamor::bridge
