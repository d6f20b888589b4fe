// Reports made from an analysis (run by the report, or recorded by the page), through the
// dispatcher as the application calls it and through vexamor-cli, and checked by `verify`.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <regex>
#include <cctype>
#include <sstream>

#include "../presentation/croatian_numbers.hpp"
#include "test_support.hpp"
#include "vexamor/bridge/dispatch.hpp"
#include "vexamor/pdf_generator/embedded_analysis.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/presentation/chart.hpp"
#include "vexamor/presentation/presentation.hpp"
#include "vexamor/user_folders.hpp"

namespace vexamor::pdf {
namespace {

using namespace vexamor::pdf::testing;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;
namespace pr = vexamor::presentation;

// Test AppHandle that gives no configuration folder and fails the help window. It writes console
// and diagnostics into the same in-memory stream. It does not override the language, and the tests
// that use it expect reports with no English-only text.
class Handle : public bridge::AppHandle {
public:
    // Any path that needs a configuration folder gets an error rather than a real folder.
    Result<fs::path> configuration_folder() const override { return fail("none"); }
    Result<fs::path> data_folder() const override { return files::user_data_folder(lines); }
    // Calls the callback with a failure before returning, so nothing waits on a window.
    void open_help_window(std::function<void(Result<void>)> done) override { done(fail("none")); }
    std::ostream& console() const override { return lines; }
    std::ostream& diagnostics() const override { return lines; }
    // Mutable because console() and diagnostics() are const yet return a writable stream. Both
    // return this one buffer, so their output interleaves.
    mutable std::ostringstream lines;
};

// Overrides only the language, so dispatch through it gives English reports while everything else
// behaves as in Handle.
class EnglishHandle : public Handle {
public:
    pr::Language language() const override { return pr::Language::english; }
};

// A label for SCOPED_TRACE, plus the request as the application sends it.
struct Analysis {
    const char* name;
    Json request;  // {"command", "args"}
};

// Builds the analysis arguments from the sample data plus a control group of 20 organisms. The
// table below uses 1 dead (1 of 20, labelled valid) and 6 dead (6 of 20, 30 %, labelled invalid).
Json with_control(int dead) {
    return Json{{"data", sample_data()}, {"control", {{"total", 20}, {"dead", dead}}}};
}

// Spearman–Kärber without trimming needs no effect at the lowest and full effect at the highest.
Json spearman_karber_data() {
    // Dead counts rise from 0 of 20 at concentration 1 to 20 of 20 at 16, which satisfies the
    // untrimmed method's end conditions.
    return Json{{"concentrations", {1, 2, 4, 8, 16}},
                {"total_organisms", {20, 20, 20, 20, 20}},
                {"dead_organisms", {0, 4, 10, 16, 20}}};
}

// Later tests refer to these by index: 0 is probit with a valid control, 2 is least squares and 3
// is Spearman–Kärber. Reordering the table changes what those tests exercise.
const Analysis analyses[] = {
    {"maximum likelihood, valid control", {{"command", "calculate_probit_ml"}, {"args", with_control(1)}}},
    {"maximum likelihood, invalid control", {{"command", "calculate_logit_ml"}, {"args", with_control(6)}}},
    {"least squares", {{"command", "calculate_lc50"}, {"args", {{"data", sample_data()}}}}},
    {"Spearman–Kärber", {{"command", "calculate_spearman_karber"}, {"args", {{"data", spearman_karber_data()}}}}},
};

// Removes every whitespace character so that text the PDF wraps or spaces differently still
// compares. For example, "a b\nc" becomes "abc". Each byte is cast to unsigned char so that UTF-8
// bytes above 127 never reach isspace as negative values.
std::string squeezed(std::string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
    return s;
}

// The texts a report can print that `other` writes and `shown` writes differently (without
// placeholders, and long enough not to occur by chance): none may be in a report made in `shown`.
std::vector<std::string> texts_only_in(pr::Language other, pr::Language shown) {
    std::vector<std::string> foreign;
    for (const std::string_view id : pr::catalogue_ids(other)) {
        // Only catalogue ids under these nine prefixes count as printable report text; every other
        // id is ignored.
        const bool printed = id.starts_with("report.") || id.starts_with("section.") ||
                             id.starts_with("label.") || id.starts_with("interpretation.") ||
                             id.starts_with("grade.") || id.starts_with("table.") || id.starts_with("chart.") ||
                             id.starts_with("note.") || id.starts_with("method.");
        const std::string_view own = pr::text(id, other);
        // Skips texts that are identical in both languages, that contain a '{' placeholder, or
        // that are shorter than 6 bytes. size() counts bytes, so a short UTF-8 word can pass with
        // fewer than 6 letters.
        if (!printed || own == pr::text(id, shown) || own.find('{') != std::string_view::npos || own.size() < 6)
            continue;
        // Stored squeezed, in the same form the callers give the report text, so the search
        // ignores line breaks.
        foreign.push_back(squeezed(std::string(own)));
    }
    return foreign;
}

// What the user typed (the laboratory's name, …) is printed as typed, whatever its language.
void expect_no_text_of(pr::Language other, const std::string& report_text, const Json& form) {
    const std::string shown = squeezed(report_text);
    const std::string typed = squeezed(form.dump());
    // The language the report is in is the other one of the two. For croatian the check is against
    // english; for anything else it is against croatian.
    const pr::Language language = other == pr::Language::croatian ? pr::Language::english : pr::Language::croatian;
    for (const std::string& foreign : texts_only_in(other, language)) {
        // The form is searched as its squeezed JSON dump, so a catalogue text also found among the
        // form's values is not counted against the report.
        if (typed.find(foreign) != std::string::npos) continue;
        EXPECT_EQ(shown.find(foreign), std::string::npos) << foreign << "\n" << report_text;
    }
}

// Each test gets a fresh temporary folder as HOME. Every report, argument file and verdict in that
// test works beneath it.
class AnalysisReport : public ::testing::Test {
protected:
    // Overwrites HOME for this process, so that in-process dispatch and any child started through
    // run see the temporary folder.
    void SetUp() override { ::setenv("HOME", home.path().c_str(), 1); }

    // Dispatches generate_pdf in-process the way the application does. The answer is the report's
    // path as a JSON string. On failure it records a non-fatal failure and returns an empty path,
    // which callers assert against before reading the file.
    fs::path generate(const Json& arguments) {
        Handle app;
        const auto answer = bridge::dispatch_now("generate_pdf", arguments.dump(), app);
        EXPECT_TRUE(answer.ok()) << answer.message();
        return answer.ok() ? fs::path(answer->get<std::string>()) : fs::path();
    }
    // vexamor-cli writes in the locale's language: these reports and verdicts are Croatian.
    const std::string croatian = "LC_ALL= LC_MESSAGES= LANG=hr_HR.UTF-8 ";
    // Through the real vexamor-cli; answers the report's path.
    fs::path generate_with_cli(const Json& arguments) {
        // The arguments go through a file and "$(cat …)", so the JSON needs only the file name
        // quoted for the shell.
        const fs::path file = home.path() / "arguments.json";
        write_file(file, arguments.dump());
        // stderr is dropped and only the last output line is kept, which is the JSON answer.
        const auto out = run(croatian + "HOME=" + shell_quote(home.path().string()) + " " + VEXAMOR_CLI +
                             " call generate_pdf \"$(cat " + shell_quote(file.string()) + ")\" 2>/dev/null | tail -n 1");
        EXPECT_EQ(out.exit_code, 0) << out.output;
        // Parsed with exceptions off, so output that is not JSON yields a discarded value instead
        // of throwing. Only a JSON string is taken as a path; anything else becomes an empty path.
        return Json::parse(out.output, nullptr, false).is_string() ? fs::path(Json::parse(out.output).get<std::string>())
                                                                  : fs::path();
    }
    // Runs vexamor-cli verify in the Croatian locale with the test's HOME. The tests treat exit
    // status 0 as verified, 1 as a report that disagrees and 2 as a file that is no report.
    CommandOutput verify(const fs::path& report) {
        return run(croatian + "HOME=" + shell_quote(home.path().string()) + " " + VEXAMOR_CLI + " verify " +
                   shell_quote(report.string()));
    }
    // What the screen shows for the same analysis.
    static pr::Presentation screen(const Analysis& analysis) {
        // Runs the same analysis directly, then builds the screen presentation from the sample
        // form. A failed analysis is presented from an empty Json, so the comparison still runs
        // after the recorded failure.
        Handle app;
        const auto record = bridge::dispatch_now(analysis.request["command"].get<std::string>(),
                                                 analysis.request["args"].dump(), app);
        EXPECT_TRUE(record.ok()) << record.message();
        return pr::present(pr::form_from_json(sample_form()), analysis.request["command"].get<std::string>(),
                           record.ok() ? *record : Json());
    }

    // The chart model the page would draw for the same record, used only for its axis titles.
    static pr::ChartModel shown_chart(const Analysis& analysis) {
        Handle app;
        const std::string command = analysis.request["command"].get<std::string>();
        const auto record = bridge::dispatch_now(command, analysis.request["args"].dump(), app);
        return pr::dose_response_chart(pr::form_from_json(sample_form()), command, record.ok() ? *record : Json());
    }

    // A member, so it is created before SetUp reads its path.
    TemporaryFolder home;
};

// Each analysis is reported twice, once in-process and once through the CLI, and each file must
// pass the same checks.
TEST_F(AnalysisReport, EveryAnalysisGivesOneVerifiablePageThatSaysWhatTheScreenSays) {
    for (const Analysis& analysis : analyses) {
        SCOPED_TRACE(analysis.name);
        const Json arguments{{"form", sample_form()}, {"analysis", analysis.request}};
        for (const fs::path& pdf : {generate(arguments), generate_with_cli(arguments)}) {
            ASSERT_FALSE(pdf.empty());
            // qpdf must find the file structurally sound.
            const auto check = run("qpdf --check " + shell_quote(pdf.string()));
            EXPECT_EQ(check.exit_code, 0) << check.output;
            const std::string images = run("pdfimages -list " + shell_quote(pdf.string())).output;
            // Two lines of pdfimages -list output are only its column header and rule, so the page
            // holds no raster image.
            EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;

            const std::string text = raw_text(pdf);
            std::vector<std::string> expected{"CuSO₄·5H₂O", "µg/L", "GLP-2025-017", "Ana Šimić",
                                              "Laboratorij za ekotoksikologiju Đakovo",
                                              pr::text("report.footer.page", {{"page", "1"}, {"pages", "1"}}),
                                              std::string(pr::text("report.signature.analysed")),
                                              std::string(pr::text("report.signature.approved"))};
            const pr::Presentation shown = screen(analysis);
            // A report of an invalid analysis must carry the presentation's own reason in the
            // report.invalid text.
            if (shown.invalid) expected.push_back(pr::text("report.invalid", {{"reason", *shown.invalid}}));
            // Every value the screen shows must also be on the page.
            for (const pr::Section& section : shown.sections)
                for (const pr::Line& line : section.lines) expected.push_back(line.value);
            // The chart is vectors: its axis titles are text on the page (the vertical one set
            // word by word, so compared without the spaces between).
            const pr::ChartModel chart = shown_chart(analysis);
            // Both axis titles must be non-empty and found in the page text.
            for (const std::string& title : {chart.x.title, chart.y.title}) {
                EXPECT_FALSE(title.empty());
                EXPECT_NE(squeezed(text).find(squeezed(title)), std::string::npos) << title;
            }
            // A long value wraps in its cell: compared without the breaks.
            for (const std::string& wanted : expected)
                EXPECT_NE(squeezed(text).find(squeezed(wanted)), std::string::npos) << wanted << "\n" << text;
            // A report made through Handle must contain no text that only English writes.
            expect_no_text_of(pr::Language::english, text, sample_form());
            // The test date and the time of writing, both day first.
            EXPECT_NE(text.find("31.01.2025."), std::string::npos) << text;
            // A day-first date with a time to the second, for the moment of writing.
            EXPECT_TRUE(std::regex_search(text, std::regex(R"(\d{2}\.\d{2}\.\d{4}\. \d{2}:\d{2}:\d{2})"))) << text;

            const auto verdict = verify(pdf);
            EXPECT_EQ(verdict.exit_code, 0) << verdict.output;
            // rfind at position 0 checks that the output starts with the Croatian verdict word
            // rather than merely contains it.
            EXPECT_EQ(verdict.output.rfind("potvrđeno", 0), 0u) << verdict.output;
            // Removed after checking so that the reports of the two passes and four analyses do
            // not pile up in HOME.
            fs::remove(pdf);
        }
    }
}

// Twelve groups and a control, the most a single-time test is laid out for on one page: every
// method's fullest record still fits, nothing of it cut.
TEST_F(AnalysisReport, TwelveGroupsAndAControlFitOnePage) {
    // Twelve concentrations, each about 1.5 times the last, from 1 to 86.498, with dead rising
    // from 0 to 20 of 20.
    const Json twelve{{"concentrations", {1, 1.5, 2.25, 3.375, 5.062, 7.594, 11.391, 17.086, 25.629, 38.443, 57.665, 86.498}},
                      {"total_organisms", std::vector<int>(12, 20)},
                      {"dead_organisms", {0, 0, 1, 2, 4, 8, 12, 16, 18, 19, 20, 20}}};
    // Shadows the free function of the same name. All three methods receive these same arguments,
    // control included.
    const Json with_control{{"data", twelve}, {"control", {{"total", 20}, {"dead", 1}}}};
    const Analysis fullest[] = {
        {"least squares", {{"command", "calculate_lc50"}, {"args", with_control}}},
        {"maximum likelihood", {{"command", "calculate_probit_ml"}, {"args", with_control}}},
        {"Spearman–Kärber", {{"command", "calculate_spearman_karber"}, {"args", with_control}}},
    };
    for (const Analysis& analysis : fullest) {
        SCOPED_TRACE(analysis.name);
        const fs::path pdf = generate({{"form", sample_form()}, {"analysis", analysis.request}});
        ASSERT_FALSE(pdf.empty());
        const std::string text = raw_text(pdf);
        // "page 1 of 1" in the footer shows that the whole record fitted on a single page.
        EXPECT_NE(text.find(pr::text("report.footer.page", {{"page", "1"}, {"pages", "1"}})), std::string::npos)
            << text;
        // Every value and every note is there; a note many lines share is printed once.
        const std::string flat = squeezed(text);
        for (const pr::Section& section : screen(analysis).sections)
            for (const pr::Line& line : section.lines) {
                // A value is searched together with its mark, so both must be printed next to each
                // other.
                EXPECT_NE(flat.find(squeezed(line.value + line.mark)), std::string::npos) << line.value;
                // The method line and lines without a note are skipped; every other note must
                // appear exactly once.
                if (line.key == "method" || line.note.empty()) continue;
                const auto first = flat.find(squeezed(line.note));
                EXPECT_NE(first, std::string::npos) << line.note;
                // A second search starting one past the first hit must find nothing, so a note
                // shared by several lines is printed only once.
                EXPECT_EQ(flat.find(squeezed(line.note), first + 1), std::string::npos) << line.note;
            }
        // The largest concentration, written in Croatian number form, must be present, so the last
        // row is not cut off.
        EXPECT_NE(text.find(vexamor::testing::croatian_numbers("86.498")), std::string::npos);
    }
}

TEST_F(AnalysisReport, TheAttachmentHoldsTheRequestTheSeedTheVersionAndTheRecord) {
    // Declared before generate but used only afterwards, to recompute the record.
    Handle seeded_app;
    const fs::path pdf = generate({{"form", sample_form()}, {"analysis", analyses[2].request}});
    // qpdf prints the attachment's bytes, and Json::parse throws on anything else. A missing
    // attachment therefore fails the test.
    const Json attached = Json::parse(run("qpdf --show-attachment=vexamor-analysis.json " + shell_quote(pdf.string())).output);
    EXPECT_EQ(attached["command"], "calculate_lc50");
    EXPECT_EQ(attached["args"], analyses[2].request["args"]);
    // Only the presence of the seed is checked, not its value.
    EXPECT_TRUE(attached.contains("seed"));
    EXPECT_EQ(attached["version"], "1.0.0");
    const auto record = bridge::dispatch_now("calculate_lc50", analyses[2].request["args"].dump(), seeded_app);
    ASSERT_TRUE(record.ok());
    // Holds only if a second run of the same least-squares arguments gives an identical record,
    // which requires the analysis to be reproducible for these arguments.
    EXPECT_EQ(attached["result"], *record);
}

TEST_F(AnalysisReport, VerifyNamesTheFirstDifference) {
    const Json request = analyses[0].request;
    const fs::path untouched = generate({{"form", sample_form()}, {"analysis", request}});

    // The attachment swapped for another: its hash no longer matches the printed one.
    const fs::path other = home.path() / "vexamor-analysis.json";
    // A well-formed attachment with empty args and result, standing in for the report's own.
    write_file(other, R"({"command":"calculate_probit_ml","args":{},"seed":null,"version":"1.0.0","result":{}})");
    const fs::path replaced = home.path() / "replaced.pdf";
    // --replace lets the new file take over the existing key, leaving the rest of the PDF
    // untouched.
    const auto swap = run("qpdf " + shell_quote(untouched.string()) + " --add-attachment " + shell_quote(other.string()) +
                          " --key=vexamor-analysis.json --replace -- " + shell_quote(replaced.string()));
    ASSERT_EQ(swap.exit_code, 0) << swap.output;
    auto verdict = verify(replaced);
    // Status 1, with a message about the checksum, because the printed hash no longer matches the
    // attachment.
    EXPECT_EQ(verdict.exit_code, 1) << verdict.output;
    EXPECT_NE(verdict.output.find("kontrolni zbroj"), std::string::npos) << verdict.output;

    // A record whose number was changed before it was reported: its own hash agrees, the
    // recomputation does not.
    Handle app;
    auto record = bridge::dispatch_now("calculate_probit_ml", request["args"].dump(), app);
    ASSERT_TRUE(record.ok());
    Json changed = *record;
    // lc50 raised by 1 %, before the report is written, so the report's own hashes agree with it.
    changed["lc50"] = changed["lc50"].get<double>() * 1.01;
    // Reports a given record, with command, result and args, instead of running the analysis.
    // verify must recompute it and name the field that differs.
    const fs::path edited = generate({{"form", sample_form()}, {"command", "calculate_probit_ml"},
                                      {"result", changed}, {"args", request["args"]}});
    verdict = verify(edited);
    EXPECT_EQ(verdict.exit_code, 1) << verdict.output;
    EXPECT_NE(verdict.output.find("result.lc50"), std::string::npos) << verdict.output;
}

TEST_F(AnalysisReport, VerifyRefusesWhatIsNoReportOfOursWithStatusTwo) {
    const fs::path report = generate({{"form", sample_form()}, {"analysis", analyses[3].request}});
    const std::string bytes = read_file(report);
    struct Case {
        const char* what;
        std::string content;
    };
    // Random bytes, an empty file, the first third of a real report, and a blank PDF that qpdf
    // writes to stdout. None of these is a report, so each must give status 2.
    const Case cases[] = {
        {"garbage", std::string(4096, '\x9c')},
        {"empty", ""},
        {"cut short", bytes.substr(0, bytes.size() / 3)},
        {"another PDF", run("qpdf --empty -").output},
    };
    for (const auto& c : cases) {
        const fs::path file = home.path() / "input.pdf";
        write_file(file, c.content);
        const auto verdict = verify(file);
        EXPECT_EQ(verdict.exit_code, 2) << c.what << ": " << verdict.output;
        // The refusal must name the file that was checked.
        EXPECT_NE(verdict.output.find(file.string()), std::string::npos) << c.what << ": " << verdict.output;
    }
    // A missing path and a directory are refused with the same status 2.
    EXPECT_EQ(verify(home.path() / "missing.pdf").exit_code, 2);
    EXPECT_EQ(verify(home.path()).exit_code, 2);
}

TEST_F(AnalysisReport, ArgumentsThatCannotBeReportedAreRefusedBeforeAnyFile) {
    // Each key is the argument named at the start of the expected error. The cases are a form that
    // is a string, a form whose studyId is a number, a command that is no analysis, and a result
    // that is a number.
    const std::pair<const char*, Json> cases[] = {
        {"form", {{"form", "x"}, {"analysis", analyses[0].request}}},
        {"form", {{"form", {{"studyId", 17}}}, {"analysis", analyses[0].request}}},
        {"analysis", {{"form", sample_form()}, {"analysis", {{"command", "save_settings"}, {"args", Json::object()}}}}},
        {"result", {{"form", sample_form()}, {"command", "calculate_lc50"}, {"result", 3}}},
    };
    for (const auto& [key, arguments] : cases) {
        Handle app;
        const auto answer = bridge::dispatch_now("generate_pdf", arguments.dump(), app);
        ASSERT_FALSE(answer.ok()) << key;
        // The message must begin with "generate_pdf: argument '<key>'".
        EXPECT_EQ(answer.message().rfind(std::string("generate_pdf: argument '") + key + "'", 0), 0u) << answer.message();
        // The check runs before any file is written, so HOME stays empty.
        EXPECT_TRUE(files_in(home.path()).empty()) << key;
    }
    // The analysis's own message when its data are refused.
    Handle app;
    // A single concentration with no counts, which calculate_lc50 refuses on its own.
    const Json bad{{"form", sample_form()},
                   {"analysis", {{"command", "calculate_lc50"}, {"args", {{"data", {{"concentrations", {1}}}}}}}}};
    const auto answer = bridge::dispatch_now("generate_pdf", bad.dump(), app);
    const auto direct = bridge::dispatch_now("calculate_lc50", bad["analysis"]["args"].dump(), app);
    ASSERT_FALSE(answer.ok());
    ASSERT_FALSE(direct.ok());
    // generate_pdf passes the analysis's own error through unchanged.
    EXPECT_EQ(answer.message(), direct.message());
}

// Replicate vessels observed at 24 and 48 h: one part per time, each under its own heading.
TEST_F(AnalysisReport, ObservationsOverTimeGiveOnePartPerTimeAndVerify) {
    Json groups = Json::array();
    // Affected totals at 24 and 48 h per concentration, split between two vessels of 10. Vessel A
    // gets half rounded down and B gets the rest, so 7 splits into 3 and 4, and 15 into 7 and 8.
    const int affected[][2] = {{0, 0}, {1, 2}, {2, 4}, {4, 9}, {7, 15}, {9, 19}};
    const double concentrations[] = {0, 1, 2, 4, 8, 16};
    for (int i = 0; i < 6; ++i)
        for (int vessel = 0; vessel < 2; ++vessel)
            groups.push_back({{"concentration", concentrations[i]}, {"vessel", vessel ? "B" : "A"}, {"exposed", 10},
                              {"affected", {affected[i][0] / 2 + vessel * (affected[i][0] % 2),
                                            affected[i][1] / 2 + vessel * (affected[i][1] % 2)}}});
    const Json observations{{"times", {24, 48}}, {"endpoint", "mortality"}, {"groups", groups}};
    const fs::path pdf = generate({{"form", sample_form()},
                                   {"analysis", {{"command", "calculate_probit_ml"},
                                                 {"args", {{"observations", observations}}}}}});
    const std::string text = raw_text(pdf);
    // One heading per observation time must be printed.
    for (const char* time : {"24", "48"})
        EXPECT_NE(text.find(pr::text("report.time.heading", {{"time", time}})), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(pr::text("report.endpoint.mortality"))), std::string::npos) << text;
    // A multi-time report must verify like a single-time one.
    EXPECT_EQ(verify(pdf).exit_code, 0);
}

TEST_F(AnalysisReport, BatchWritesAVerifiableReportPerAnalysisLine) {
    const fs::path requests = home.path() / "requests.jsonl";
    const fs::path reports = home.path() / "reports";
    std::string lines;
    // Least squares first, then probit, so the reports are numbered in that order.
    for (const Analysis& analysis : {analyses[2], analyses[0]})
        lines += Json{{"command", analysis.request["command"]}, {"args", analysis.request["args"]},
                      {"form", sample_form()}}.dump() + "\n";
    // A line with a command that is no analysis and no form; it must be answered but get no
    // report.
    lines += R"({"command":"check_log_exists","args":{}})" "\n";
    write_file(requests, lines);
    // With --seed the least-squares bootstrap draws with the line's own seed, which the report keeps.
    const auto out = run("(HOME=" + shell_quote(home.path().string()) + " " + VEXAMOR_CLI + " --seed 7 batch --reports " +
                         shell_quote(reports.string()) + " < " + shell_quote(requests.string()) + " 2>/dev/null)");
    ASSERT_EQ(out.exit_code, 0) << out.output;
    std::istringstream answers(out.output);
    std::vector<Json> answered;
    // One JSON answer per request line, so three lines in all.
    for (std::string line; std::getline(answers, line);) answered.push_back(Json::parse(line));
    ASSERT_EQ(answered.size(), 3u) << out.output;
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(answered[i].contains("report")) << answered[i].dump();
        const fs::path pdf = answered[i]["report"].get<std::string>();
        // Reports are named by the request's line number, zero-padded to six digits.
        EXPECT_EQ(pdf, reports / ("report-00000" + std::to_string(i + 1) + ".pdf"));
        const auto verdict = verify(pdf);
        EXPECT_EQ(verdict.exit_code, 0) << verdict.output;
        EXPECT_NE(raw_text(pdf).find("CuSO₄·5H₂O"), std::string::npos);
    }
    EXPECT_FALSE(answered[2].contains("report")) << answered[2].dump();
    // Only the two analysis lines wrote files into the reports folder.
    EXPECT_EQ(files_in(reports).size(), 2u);
}

// A report made in English says everything of its own in English, and verifies whatever language
// the checking machine reads.
TEST_F(AnalysisReport, AnEnglishCallWritesTheReportInEnglishAndItVerifiesInEitherLanguage) {
    // A single vessel of 20 per concentration, with immobilisation as the endpoint, observed at
    // two times.
    const Json observations{{"times", {24, 48}}, {"endpoint", "immobilisation"},
                            {"groups", {{{"concentration", 0}, {"vessel", "A"}, {"exposed", 20}, {"affected", {0, 1}}},
                                        {{"concentration", 1}, {"vessel", "A"}, {"exposed", 20}, {"affected", {2, 4}}},
                                        {{"concentration", 2}, {"vessel", "A"}, {"exposed", 20}, {"affected", {5, 9}}},
                                        {{"concentration", 4}, {"vessel", "A"}, {"exposed", 20}, {"affected", {9, 14}}},
                                        {{"concentration", 8}, {"vessel", "A"}, {"exposed", 20}, {"affected", {15, 19}}}}}};
    EnglishHandle app;
    const auto answer = bridge::dispatch_now(
        "generate_pdf",
        Json{{"form", sample_form()},
             {"analysis", {{"command", "calculate_probit_ml"}, {"args", {{"observations", observations}}}}}}
            .dump(),
        app);
    ASSERT_TRUE(answer.ok()) << answer.message();
    const std::string text = raw_text(answer->get<std::string>());
    const auto english = [](std::string_view id) { return std::string(pr::text(id, pr::Language::english)); };
    // However many pages the two times take: "Page 1 of ".
    const std::string footer = pr::text("report.footer.page", {{"page", "1"}, {"pages", "{pages}"}}, pr::Language::english);
    // The pages placeholder is filled with the literal "{pages}" and cut there. This leaves the
    // footer text before the page count, which fits however many pages the report has.
    const std::string first_page_footer = footer.substr(0, footer.find("{pages}"));
    for (const std::string& wanted :
         {english("report.title"), english("report.signature.analysed"), english("report.signature.approved"),
          english("report.field.test_substance"), english("report.endpoint.immobilisation"),
          first_page_footer,
          pr::text("report.time.heading", {{"time", "48"}}, pr::Language::english)})
        EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;
    // The English report must contain no text that only Croatian writes, apart from the typed form
    // values.
    expect_no_text_of(pr::Language::croatian, text, sample_form());
    // Both dates in the ISO form, none day first.
    EXPECT_NE(text.find(sample_form()["testDate"].get<std::string>()), std::string::npos) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})"))) << text;
    // No day-first date may appear anywhere in the English report.
    EXPECT_FALSE(std::regex_search(text, std::regex(R"(\d{2}\.\d{2}\.\d{4})"))) << text;

    // The same English report must verify under either locale.
    for (const char* locale : {"LANG=en_US.UTF-8", "LANG=hr_HR.UTF-8"}) {
        const auto checked = run(std::string("LC_ALL= LC_MESSAGES= ") + locale + " HOME=" +
                                 shell_quote(home.path().string()) + " " + VEXAMOR_CLI + " verify " +
                                 shell_quote(answer->get<std::string>()));
        EXPECT_EQ(checked.exit_code, 0) << locale << ": " << checked.output;
    }
}

}  // namespace
}  // namespace vexamor::pdf
