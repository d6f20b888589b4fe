// Whole reports written by the report writer and read back with qpdf and poppler.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "test_support.hpp"
#include "vexamor/pdf_generator/embedded_analysis.hpp"
#include "vexamor/pdf_generator/report.hpp"
#include "vexamor/presentation/catalogue.hpp"

namespace vexamor::pdf {
namespace {

using namespace vexamor::pdf::testing;
namespace pr = vexamor::presentation;
using Json = nlohmann::ordered_json;

// A presentation as the presentation module gives it: sections, grades, warnings, the data.
pr::Presentation sample_presentation(std::size_t groups, bool valid) {
    // Fills three sections, one interpretation, one warning and `groups` data rows. invalid is set
    // only when valid is false. The numbers are already in Croatian format, so tests search for
    // them as typed.
    pr::Presentation shown;
    shown.method = "Probit (najveća vjerodostojnost)";
    if (!valid) shown.invalid = "smrtnost u kontroli 30,0 % prelazi granicu 10,0 %";
    shown.sections = {
        {"estimates", "Procjene", {{"lc50", "LC50", "5,1607 µg/L", "3,4793 – 6,9960 µg/L", ""},
                                   {"ec10", "EC10", "1,6520 µg/L", "", "granice nisu procijenjene: g ≥ 1"}}},
        {"fit", "Prilagodba", {{"chi_square", "χ²", "1,23", "", "df = 3, p = 0,746"},
                               {"r_squared", "R²", "0,9700", "", ""}}},
        {"derived", "Referentne koncentracije", {{"bmc10", "BMC10", "1,2000 µg/L", "0,9000 – 1,5000 µg/L", ""},
                                                 {"pod", "POD", "0,9000 µg/L", "", "BMCL10"},
                                                 {"pnec_aquatic", "PNEC (voda)", "0,0090 µg/L", "", "faktor procjene 100"}}},
    };
    shown.interpretations = {{"steepness", "Nagib", "STRMA krivulja doza–odgovor (χ² ≥ 0)", "", ""}};
    shown.warnings = {{"extrapolated", "EC10 je ekstrapoliran izvan ispitanih koncentracija."}};
    shown.data.columns = {"Koncentracija (µg/L)", "Ukupno", "Uginulo", "Smrtnost (%)", "p"};
    shown.data.note = "p: usporedba s kontrolom (Fisherov egzaktni test)";
    for (std::size_t i = 0; i < groups; ++i)
        shown.data.rows.push_back({std::to_string(i + 1) + ",000", "20", std::to_string(i % 20), "5,0", "0,5000"});
    return shown;
}

// The default of 13 groups, twelve and a control, is the size the one-page tests use. The fixed
// attachment string is what the footer hash and the embedded-file checks compare against.
ReportContent sample_content(std::size_t groups = 13, bool valid = true) {
    ReportContent content;
    content.form = pr::form_from_json(sample_form());
    content.method = "Probit (najveća vjerodostojnost)";
    content.endpoint = "smrtnost";
    content.parts.push_back(ReportPart{{}, sample_presentation(groups, valid), {}});
    content.attachment = R"({"command":"calculate_probit_ml","args":{},"seed":null,"version":"1.0.0","result":{}})";
    return content;
}

class ReportFile : public ::testing::Test {
protected:
    // Writes under a fixed report name in the fixture's own temporary folder. The writer's console
    // line is collected and then dropped.
    std::filesystem::path write(const ReportContent& content) {
        std::ostringstream console;
        auto written = generate_report(content, folder.path() / "LC50_Report_20250131_142305.pdf", console);
        EXPECT_TRUE(written.ok()) << written.message();
        // On failure the error is recorded and an empty path is returned.
        return written.ok() ? *written : std::filesystem::path();
    }
    TemporaryFolder folder;
};

TEST_F(ReportFile, OnePageWithEveryBlockAndEveryCharacterAsTyped) {
    const auto pdf = write(sample_content());
    const auto check = run("qpdf --check " + shell_quote(pdf.string()));
    EXPECT_EQ(check.exit_code, 0) << check.output;
    // pdfimages lists a two-line header and one line per image.
    const auto images = run("pdfimages -list " + shell_quote(pdf.string()));
    // Exactly two newlines means the header only, so the report embeds no images.
    EXPECT_EQ(std::count(images.output.begin(), images.output.end(), '\n'), 2) << images.output;

    const std::string text = raw_text(pdf);
    // The strings are searched as typed, without croatian_numbers. Several of them come from
    // sample_form, not from the presentation.
    for (const std::string& expected :
         {std::string("CuSO₄·5H₂O"), std::string("5,1607 µg/L"), std::string("GLP-2025-017"),
          std::string("Laboratorij za ekotoksikologiju Đakovo"), std::string("Ana Šimić"),
          std::string("Daphnia magna"), std::string("31.01.2025."), std::string("48 h"),
          std::string("Vexamor 1.0.0"), std::string("χ²"), std::string("R²"), std::string("df = 3, p = 0,746"),
          std::string("faktor procjene 100"), std::string("p: usporedba s kontrolom"),
          std::string("STRMA krivulja doza–odgovor (χ² ≥ 0)"), std::string("EC10 je ekstrapoliran"),
          pr::text("report.footer.page", {{"page", "1"}, {"pages", "1"}}),
          std::string(pr::text("report.signature.analysed")), std::string(pr::text("report.signature.approved"))})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // The sample is a valid test, so the invalid-test banner must be absent.
    EXPECT_EQ(text.find("TEST NIJE VALJAN"), std::string::npos);
}

TEST_F(ReportFile, AnInvalidTestSaysSoBeforeAnythingElse) {
    const auto pdf = write(sample_content(5, false));
    const std::string text = raw_text(pdf);
    // The banner is catalogue text with the reason filled in. It must appear before the study id
    // label, so it comes first on the page.
    const std::string banner =
        pr::text("report.invalid", {{"reason", "smrtnost u kontroli 30,0 % prelazi granicu 10,0 %"}});
    const auto at = text.find(banner);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_LT(at, text.find(std::string(pr::text("report.field.study_id")))) << text;
}

TEST_F(ReportFile, FooterPrintsTheHashOfTheAttachedAnalysis) {
    const ReportContent content = sample_content();
    const auto pdf = write(content);
    // The footer prints sha256_hex of the attachment string exactly as stored.
    const std::string hash = sha256_hex(content.attachment);
    EXPECT_NE(raw_text(pdf).find(hash), std::string::npos);
    // qpdf extracts the attachment by its file name, and its output must equal the stored string
    // byte for byte.
    const auto attached = run("qpdf --show-attachment=vexamor-analysis.json " + shell_quote(pdf.string()));
    EXPECT_EQ(attached.output, content.attachment);

    // read_embedded_analysis recovers both the attachment and the printed hash from the PDF bytes
    // alone.
    const auto read = read_embedded_analysis(read_file(pdf));
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_EQ(read->attachment, content.attachment);
    EXPECT_EQ(read->printed_hash, hash);
}

TEST_F(ReportFile, ALongNameWrapsWithinThePageAndKeepsEveryWord) {
    ReportContent content = sample_content();
    std::string name;
    // Words of 16 or 17 characters are added until the name reaches 300 characters. That takes 19
    // words, about 313 characters in all.
    for (int i = 0; name.size() < 300; ++i) name += "klorfenilmetil" + std::to_string(i) + " ";
    content.form.test_substance = name;
    const auto pdf = write(content);
    const std::string text = raw_text(pdf);
    std::istringstream words(name);
    // Every word must survive the wrapping. Words are split on whitespace, so the trailing space
    // adds no empty word.
    for (std::string word; words >> word;) EXPECT_NE(text.find(word), std::string::npos) << word;
    // Wrapping the long name still keeps the report on one page.
    EXPECT_NE(text.find(pr::text("report.footer.page", {{"page", "1"}, {"pages", "1"}})), std::string::npos);
}

TEST_F(ReportFile, LongDataFlowsOntoMorePagesWithTheHeaderRepeated) {
    const auto pdf = write(sample_content(120));
    EXPECT_EQ(run("qpdf --check " + shell_quote(pdf.string())).exit_code, 0);
    const std::string text = raw_text(pdf);
    // sed prints only the number that follows "Pages:", and stoi reads it.
    const auto pages = std::stoi(run("pdfinfo " + shell_quote(pdf.string()) + " | sed -n 's/^Pages: *//p'").output);
    ASSERT_GE(pages, 2);
    const std::string count = std::to_string(pages);
    for (int page = 1; page <= pages; ++page)
        EXPECT_NE(text.find(pr::text("report.footer.page", {{"page", std::to_string(page)}, {"pages", count}})),
                  std::string::npos) << page;
    // Every row printed once; the header on each page the table reaches.
    for (std::size_t i = 1; i <= 120; ++i)
        EXPECT_NE(text.find(std::to_string(i) + ",000"), std::string::npos) << i;
    // Header occurrences are counted by the first column title. Two or more show that the header
    // is repeated on a later page.
    std::size_t headers = 0;
    for (auto at = text.find("Koncentracija (µg/L)"); at != std::string::npos;
         at = text.find("Koncentracija (µg/L)", at + 1))
        ++headers;
    EXPECT_GE(headers, 2u);
}

// Twelve groups and a control, as many result lines as an analysis gives (the estimates at four
// levels, the fit, the control, NOEC/LOEC/MATC with the test, both benchmark concentrations, the
// POD and three PNECs), grades and warnings, an invalid test: still one page.
TEST_F(ReportFile, TheFullestSingleTimeReportFitsOnePage) {
    ReportContent content = sample_content(13, false);
    pr::Presentation& shown = content.parts.front().presentation;
    // Adds three sections of 3, 4 and 4 lines. Two estimates, two fit lines, four grades and three
    // warnings follow, all on top of an invalid test with 13 groups.
    const std::pair<const char*, int> added[] = {{"Kontrola", 3}, {"NOEC/LOEC", 4}, {"Procjena rizika", 4}};
    for (const auto& [heading, count] : added) {
        pr::Section extra{"extra", heading, {}};
        for (int line = 0; line < count; ++line)
            extra.lines.push_back({"x", "Vrijednost " + std::to_string(line), "1,2345 µg/L", "", ""});
        shown.sections.push_back(extra);
    }
    shown.sections[0].lines.push_back({"ec20", "EC20", "2,3456 µg/L", "1,9000 – 2,8000 µg/L", ""});
    shown.sections[0].lines.push_back({"ec90", "EC90", "16,1000 µg/L", "",
                                       "ekstrapolirano izvan ispitanog raspona koncentracija"});
    shown.sections[1].lines.push_back({"slope", "Nagib", "2,6000", "", ""});
    shown.sections[1].lines.push_back({"g", "g", "0,1834", "", ""});
    for (int i = 0; i < 4; ++i)
        shown.interpretations.push_back({"grade", "Ocjena", "Krivulja je strma, a prag učinka dobro definiran.", "", ""});
    for (int i = 0; i < 3; ++i)
        shown.warnings.push_back({"w", "Granice pouzdanosti su široke jer je g veći od 0,4."});
    const auto pdf = write(content);
    const std::string info = run("pdfinfo " + shell_quote(pdf.string())).output;
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
}

TEST_F(ReportFile, StaysSmallForASingleTime) {
    const auto pdf = write(sample_content(13));
    // The limit is 150 KiB, which is 153600 bytes.
    EXPECT_LE(std::filesystem::file_size(pdf), 150u * 1024);
}

TEST(EmbeddedAnalysis, InputsThatAreNoReportOfOursAreRefusedWithTheirKind) {
    TemporaryFolder folder;
    std::ostringstream console;
    const auto written = generate_report(sample_content(), folder.path() / "r.pdf", console);
    ASSERT_TRUE(written.ok());
    const std::string report = read_file(*written);
    // qpdf --empty with "-" writes a minimal valid PDF to standard output, so the bytes are a real
    // PDF that has no attachment.
    const std::string blank = run("qpdf --empty -").output;
    struct Case {
        const char* what;
        std::string bytes;
        ReadProblem problem;
    };
    // not_a_report covers input that is not a PDF, or a PDF without the attachment. damaged covers
    // input that starts like a PDF but cannot be read.
    const Case cases[] = {
        {"empty", "", ReadProblem::not_a_report},
        {"text", "hello", ReadProblem::not_a_report},
        {"a PDF without the attachment", blank, ReadProblem::not_a_report},
        {"cut in half", report.substr(0, report.size() / 2), ReadProblem::damaged},
        {"header only", "%PDF-1.7\n", ReadProblem::damaged},
    };
    for (const auto& c : cases) {
        // why starts zeroed and is filled by the reader; its detail is shown whenever the problem
        // kind does not match.
        ReadFailure why{};
        const auto read = read_embedded_analysis(c.bytes, &why);
        EXPECT_FALSE(read.ok()) << c.what;
        EXPECT_EQ(why.problem, c.problem) << c.what << ": " << why.detail;
    }
}

}  // namespace
}  // namespace vexamor::pdf
