// Whole reports written to real files and read back with qpdf and poppler.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "test_support.hpp"
#include "vexamor/pdf_generator/report_writer.hpp"

namespace vexamor::pdf {
namespace {

using namespace vexamor::pdf::testing;

// Object number -> byte offset, from the file's cross-reference table.
std::map<int, std::size_t> cross_reference(const std::string& file) {
    std::map<int, std::size_t> offsets;
    const std::size_t start = file.rfind("\nxref\n");
    std::istringstream in(file.substr(start + 6));
    int first = 0, count = 0;
    in >> first >> count;
    for (int i = 0; i < count; ++i) {
        std::size_t offset = 0;
        int generation = 0;
        char kind = 0;
        in >> offset >> generation >> kind;
        if (kind == 'n') offsets[first + i] = offset;
    }
    return offsets;
}

std::string qpdf_object(const std::filesystem::path& pdf, int number, bool raw_stream = false) {
    return run("qpdf --show-object=" + std::to_string(number) + (raw_stream ? " --raw-stream-data " : " ") +
               shell_quote(pdf.string()))
        .output;
}

class ReportFile : public ::testing::Test {
protected:
    TemporaryFolder folder;
    std::filesystem::path pdf = folder.path() / "LC50_Report_20250131_142305.pdf";
    std::ostringstream console;  // the writer's console lines
};

TEST_F(ReportFile, IsAValidPdfWithObjectsOneToFifteenInTheirOrder) {
    const auto written = generate_pdf_report(sample_record(), pdf, console);
    ASSERT_TRUE(written.ok()) << written.message();
    EXPECT_EQ(console.str(), "PDF uspješno generiran: \"" + pdf.string() + "\"\n");
    EXPECT_EQ(files_in(folder.path()), std::vector<std::string>{pdf.filename().string()});

    const auto check = run("qpdf --check " + shell_quote(pdf.string()));
    EXPECT_EQ(check.exit_code, 0) << check.output;
    EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos) << check.output;

    const std::string file = read_file(pdf);
    EXPECT_EQ(file.rfind("%PDF-1.7\n", 0), 0u);
    const auto offsets = cross_reference(file);
    ASSERT_EQ(offsets.size(), 15u);
    EXPECT_EQ(offsets.begin()->first, 1);
    EXPECT_EQ(offsets.rbegin()->first, 15);
    const int added_order[] = {12, 3, 4, 5, 6, 15, 1, 2, 14, 13, 7, 8, 9, 10, 11};
    for (std::size_t i = 1; i < std::size(added_order); ++i)
        EXPECT_LT(offsets.at(added_order[i - 1]), offsets.at(added_order[i])) << "object " << added_order[i];
    EXPECT_NE(file.find("trailer\n<< /Size 16 /Root 11 0 R >>"), std::string::npos);
    EXPECT_EQ(file.find("/Info"), std::string::npos);
}

TEST_F(ReportFile, CarriesTheFixedDictionaries) {
    ASSERT_TRUE(generate_pdf_report(sample_record(), pdf, console).ok());
    // The Croatian letters first, in their fixed order; then the rest of Windows-1250.
    EXPECT_EQ(qpdf_object(pdf, 12).rfind(
                  "<< /BaseEncoding /WinAnsiEncoding /Differences [ 138 /Scaron 154 /scaron 198 /Cacute 200 /Ccaron 208 "
                  "/Dcroat 174 /Zcaron 230 /cacute 232 /ccaron 240 /dcroat 190 /zcaron 140 /Sacute ",
                  0),
              0u)
        << qpdf_object(pdf, 12);
    const std::string italic = qpdf_object(pdf, 14);
    EXPECT_NE(italic.find("/FontFile2 15 0 R"), std::string::npos) << italic;
    EXPECT_NE(italic.find("/ItalicAngle -12"), std::string::npos) << italic;
    EXPECT_NE(qpdf_object(pdf, 3).find("/FontBBox [ -543 -303 1301 1007 ]"), std::string::npos);
    EXPECT_NE(qpdf_object(pdf, 4).find("/StemV 120"), std::string::npos);
    EXPECT_NE(qpdf_object(pdf, 13).find("/FontDescriptor 14 0 R"), std::string::npos);
    EXPECT_NE(qpdf_object(pdf, 9).find("/MediaBox [ 0 0 595 842 ]"), std::string::npos);
}

TEST_F(ReportFile, ReadsBackWithItsCroatianLetters) {
    PdfData d = sample_record();
    d.test_substance = "Šišmiš Žuta čaplja ćđ (test)";
    d.organism = "Đurđica žuta";
    d.method = "Spearman–Kärber";
    ASSERT_TRUE(generate_pdf_report(std::move(d), pdf, console).ok());
    const auto text = run("pdftotext -layout " + shell_quote(pdf.string()) + " -");
    ASSERT_EQ(text.exit_code, 0) << text.output;
    for (const char* expected :
         {"Izvještaj o akutnoj toksičnosti", "Tvar: Šišmiš Žuta čaplja ćđ (test)", "Organizam: Đurđica žuta",
          "Metoda izračuna: Spearman–Kärber", "GRAFIČKI PRIKAZ",
          "LC50/EC50: 4.0000 mg/L | EC10: 1.3651 mg/L | EC90: 11.7209 mg/L", "Nagib: 2.8000 | R^2: 0.9700",
          "Generirano pomoću Vexamora - Vendrila-ORVAK"})
        EXPECT_NE(text.output.find(expected), std::string::npos) << expected << "\n" << text.output;
}

// Every letter of Windows-1250 prints as itself and reads back as itself, and the file stays clean.
TEST_F(ReportFile, ReadsBackWithEveryLetterOfTheCentralEuropeanCodePage) {
    const std::string letters = "ŁłŚśŤťŹźŻżĄąŞşĽľŔŕĂăĹĺĘęĚěĎďŃńŇňŐőŘřŮůŰűŢţ ÁáÂâÄäÇçÉéËëÍíÎîÓóÔôÖöÚúÜüÝýß";
    PdfData d = sample_record();
    d.test_substance = letters;
    d.organism = "Łódź – Příliš žluťoučký kůň";
    ASSERT_TRUE(generate_pdf_report(std::move(d), pdf, console).ok());
    const auto text = run("pdftotext -layout " + shell_quote(pdf.string()) + " -");
    ASSERT_EQ(text.exit_code, 0) << text.output;
    for (const std::string& expected : {"Tvar: " + letters, std::string("Organizam: Łódź – Příliš žluťoučký kůň")})
        EXPECT_NE(text.output.find(expected), std::string::npos) << expected << "\n" << text.output;
    const auto check = run("qpdf --check " + shell_quote(pdf.string()));
    EXPECT_EQ(check.exit_code, 0) << check.output;
}

// An RGB chart keeps the PNG's own compressed rows; any other kind is decoded and compressed
// anew. Either way a reader gets the same RGB pixels, alpha dropped without blending.
TEST_F(ReportFile, ChartReadsBackAsItsRgbPixelsWhetherPassedThroughOrRecompressed) {
    const struct {
        const char* kind;
        PngSpec png;
        std::string rgb;
        bool passed_through;
    } cases[] = {
        {"rgb", {2, 2, 2, 8, "\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0"},
         "\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0", true},
        // Opaque white and fully transparent black.
        {"rgba", {2, 1, 6, 8, std::string("\xFF\xFF\xFF\xFF\0\0\0\0", 8)}, std::string("\xFF\xFF\xFF\0\0\0", 6), false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(pdf);  // a report never replaces an existing file
        PdfData d = sample_record();
        d.chart_png = base64(encode_png(c.png));
        ASSERT_TRUE(generate_pdf_report(std::move(d), pdf, console).ok()) << c.kind;
        const auto check = run("qpdf --check " + shell_quote(pdf.string()));
        EXPECT_EQ(check.exit_code, 0) << c.kind << "\n" << check.output;
        EXPECT_EQ(run("qpdf --show-object=7 --filtered-stream-data " + shell_quote(pdf.string())).output, c.rgb)
            << c.kind;
        const std::string image = qpdf_object(pdf, 7);
        EXPECT_NE(image.find("/Width 2"), std::string::npos) << image;
        EXPECT_NE(image.find("/ColorSpace /DeviceRGB"), std::string::npos) << image;
        EXPECT_NE(image.find("/Filter /FlateDecode"), std::string::npos) << image;
        EXPECT_EQ(image.find("/Predictor 15") != std::string::npos, c.passed_through) << c.kind << "\n" << image;
    }
}

// The page's report with its 600 × 400 chart, as an RGB file and as the RGBA file a canvas
// exports: the fonts carry only the glyphs the page prints and every stream is compressed.
TEST_F(ReportFile, DefaultReportStaysUnder150Kilobytes) {
    for (const int colour_type : {2, 6}) {
        std::filesystem::remove(pdf);  // a report never replaces an existing file
        PdfData d = sample_record();
        PngSpec chart(600, 400, colour_type, 8, std::string(600 * 400 * (colour_type == 6 ? 4 : 3), '\xFF'));
        for (std::size_t x = 0; x < 600; ++x) chart.samples[(300 * 600 + x) * (colour_type == 6 ? 4 : 3)] = '\0';
        d.chart_png = base64(encode_png(chart));
        ASSERT_TRUE(generate_pdf_report(std::move(d), pdf, console).ok());
        EXPECT_LE(std::filesystem::file_size(pdf), 150u * 1024) << "colour type " << colour_type;
        const std::string file = read_file(pdf);
        const auto count = [&file](const std::string& what) {
            std::size_t n = 0;
            for (auto at = file.find(what); at != std::string::npos; at = file.find(what, at + 1)) ++n;
            return n;
        };
        EXPECT_EQ(count("\nstream\n"), 5u);
        EXPECT_EQ(count("/Filter /FlateDecode"), 5u);
        EXPECT_EQ(run("qpdf --check " + shell_quote(pdf.string())).exit_code, 0);
    }
}

TEST_F(ReportFile, FailuresNameTheReasonAndWriteNothing) {
    struct Case {
        const char* what;
        std::optional<std::string> chart;
        std::string message;
    };
    const Case cases[] = {
        {"no chart", std::nullopt, "PNG graf je obavezan za generiranje PDF-a"},
        {"not base64", "abc", "Invalid base64 length 3: not a multiple of 4"},
        {"not an image", base64("Koncentracija;Ukupno\n1;10\n"), "Not a PNG file"},
    };
    for (const auto& c : cases) {
        PdfData d = sample_record();
        d.chart_png = c.chart;
        const auto written = generate_pdf_report(std::move(d), pdf, console);
        ASSERT_FALSE(written.ok()) << c.what;
        EXPECT_EQ(written.message(), c.message) << c.what;
        EXPECT_TRUE(files_in(folder.path()).empty()) << c.what;
    }
    const auto missing = generate_pdf_report(sample_record(), folder.path() / "removed" / "r.pdf", console);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.message(), "No such file or directory");
}

// Two reports within the same second: the second gets its own name, the first stays as it was.
TEST_F(ReportFile, ReportOfATakenNameGetsASuffixAndNeverReplacesTheFirst) {
    std::vector<std::string> written;
    for (const char* substance : {"prvi", "drugi", "treci"}) {
        PdfData d = sample_record();
        d.test_substance = substance;
        const auto path = generate_pdf_report(std::move(d), pdf, console);
        ASSERT_TRUE(path.ok()) << path.message();
        written.push_back(path->filename().string());
    }
    EXPECT_EQ(written, (std::vector<std::string>{"LC50_Report_20250131_142305.pdf", "LC50_Report_20250131_142305_2.pdf",
                                                 "LC50_Report_20250131_142305_3.pdf"}));
    EXPECT_EQ(files_in(folder.path()), written);
    EXPECT_NE(run("pdftotext " + shell_quote(pdf.string()) + " -").output.find("Tvar: prvi"), std::string::npos);
    EXPECT_NE(run("pdftotext " + shell_quote((folder.path() / written[1]).string()) + " -").output.find("Tvar: drugi"),
              std::string::npos);
}

// A report killed while it is written leaves nothing: not the report, not a hidden temporary.
// The stand-ins a writer without unnamed files leaves are removed by the next report.
TEST_F(ReportFile, KilledWriterLeavesNothingAndStaleTemporariesAreRemoved) {
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::ostream discard(nullptr);  // the writer's console lines
            for (;;) (void)generate_pdf_report(sample_record(), pdf, discard);
        }
        ::usleep(static_cast<useconds_t>(1000 + round * 2500));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        for (const auto& name : files_in(folder.path()))
            EXPECT_NE(name[0], '.') << "round " << round << " left " << name;
        for (const auto& name : files_in(folder.path())) std::filesystem::remove(folder.path() / name);
    }
    write_file(folder.path() / ".LC50_Report_20250131_142300.pdf.999999999.3.tmp", std::string(100000, 'x'));
    ASSERT_TRUE(generate_pdf_report(sample_record(), pdf, console).ok());
    EXPECT_EQ(files_in(folder.path()), std::vector<std::string>{pdf.filename().string()});
}

// A write that fails half-way (here: the file size limit) must not leave a truncated report that
// looks like a real one, nor destroy the report already under that name.
TEST_F(ReportFile, FailedWriteLeavesNoPartialFileAndKeepsTheEarlierReport) {
    ASSERT_TRUE(generate_pdf_report(sample_record(), pdf, console).ok());
    const std::string earlier = read_file(pdf);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 10000;  // far less than the compressed fonts alone
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    PdfData d = sample_record();
    d.test_substance = "novi";
    const auto written = generate_pdf_report(std::move(d), pdf, console);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous_handler);

    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.message(), "File too large");
    EXPECT_EQ(files_in(folder.path()), std::vector<std::string>{pdf.filename().string()});
    EXPECT_TRUE(read_file(pdf) == earlier);
}

}  // namespace
}  // namespace vexamor::pdf
