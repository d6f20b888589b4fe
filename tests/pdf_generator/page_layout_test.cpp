// The page content: which lines appear, where, in which font, and what they say.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "test_support.hpp"
#include "vexamor/pdf_generator/page_layout.hpp"
#include "vexamor/pdf_generator/text_encoding.hpp"

namespace vexamor::pdf {
namespace {

using testing::find_text;
using testing::find_text_starting;
using testing::PageContent;
using testing::read_content;
using testing::sample_record;

// tm_year counts from 1900 and tm_mon from zero, so these fields print as the stamp in the
// header's Generirano line; a fixed time keeps the expected texts stable.
std::tm fixed_time() {
    std::tm t{};
    t.tm_year = 2025 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 31;
    t.tm_hour = 14;
    t.tm_min = 3;
    t.tm_sec = 5;
    return t;
}

// A record with none of the optional result lines and `groups` data rows.
PdfData bare_record(std::size_t groups) {
    PdfData d = sample_record();
    d.slope.reset();
    d.intercept.reset();
    d.r_squared.reset();
    d.concentrations.clear();
    d.total_organisms.clear();
    d.dead_organisms.clear();
    for (std::size_t i = 0; i < groups; ++i) {
        // Concentrations double from 1 (1, 2, 4, ...), every group has 10 organisms and group i
        // has i dead, so bare_record(5) gives 0 to 4 dead and four partial responses.
        d.concentrations.push_back(static_cast<double>(1u << i));
        d.total_organisms.push_back(10);
        d.dead_organisms.push_back(i);
    }
    return d;
}

// w and h are the chart's pixel size; the page is built with the fixed time and the bold widths,
// then parsed back into positioned texts and image matrices.
PageContent page_of(const PdfData& d, std::uint32_t w = 600, std::uint32_t h = 400) {
    const auto& fonts = report_fonts();
    EXPECT_TRUE(fonts.ok());
    return read_content(build_page_content(d, w, h, fixed_time(), fonts->bold_widths));
}

std::optional<float> y_of(const PageContent& page, const std::string& utf8_text) {
    // The content holds single-byte codes, so the UTF-8 text is converted first; nullopt when no
    // text matches, which the cases compare against.
    const auto* t = find_text(page, convert_to_cp1250(utf8_text));
    if (t == nullptr) return std::nullopt;
    return t->y;
}

std::vector<float> row_positions(const PageContent& page) {
    std::vector<float> ys;
    // Data rows of bare_record are recognised by their total column of 10; positions come back in
    // page order, top first.
    for (const auto& t : page.texts)
        if (t.text.find(" | 10 | ") != std::string::npos) ys.push_back(t.y);
    return ys;
}

TEST(PageLayout, SectionsMoveWithTheOptionalResultLinesAndTheChartHeight) {
    struct Case {
        const char* lines;
        std::function<void(PdfData&)> set;
        std::uint32_t chart_width;
        std::uint32_t chart_height;
        float chart_heading;
        std::vector<std::string> image_matrix;
        std::optional<float> interpretation;
        std::optional<float> table_heading;
        std::optional<float> column_line;
        std::vector<float> rows;
    };
    // Small setters, combined below so each case adds only the result lines it names.
    const auto loec = [](PdfData& d) { d.loec = 2; };
    const auto slope = [](PdfData& d) { d.slope = 2.5; };
    const auto ci = [](PdfData& d) { d.lower_ci = 1; d.upper_ci = 3; };
    const Case cases[] = {
        {"none, 7 groups", [](PdfData&) {}, 600, 400, 560, {"300", "0", "0", "200", "50", "340"}, 310, 170, 150,
         {135, 123, 111, 99, 87}},
        {"LOEC only", loec, 600, 400, 545, {"300", "0", "0", "200", "50", "325"}, 295, 155, 135, {120, 108, 96, 84}},
        {"LOEC and slope", [&](PdfData& d) { loec(d); slope(d); }, 600, 400, 515, {"300", "0", "0", "200", "50", "295"},
         265, std::nullopt, std::nullopt, {}},
        {"LOEC and CI", [&](PdfData& d) { loec(d); ci(d); }, 600, 400, 525, {"300", "0", "0", "200", "50", "305"}, 275,
         std::nullopt, std::nullopt, {}},
        {"LOEC, slope, CI", [&](PdfData& d) { loec(d); slope(d); ci(d); }, 600, 400, 495,
         {"300", "0", "0", "200", "50", "275"}, 245, std::nullopt, std::nullopt, {}},
        {"slope only", slope, 600, 400, 530, {"300", "0", "0", "200", "50", "310"}, 280, std::nullopt, std::nullopt, {}},
        {"only the lower CI", [](PdfData& d) { d.lower_ci = 1; }, 600, 400, 560, {"300", "0", "0", "200", "50", "340"},
         310, 170, 150, {135, 123, 111, 99, 87}},
        {"none, 401-pixel chart", [](PdfData&) {}, 600, 401, 560, {"300", "0", "0", "200.5", "50", "339.5"}, 309.5f,
         169.5f, 149.5f, {134.5f, 122.5f, 110.5f, 98.5f, 86.5f}},
        // Larger charts are scaled into the box of 495 × 300 points, keeping their proportions.
        {"none, wide chart", [](PdfData&) {}, 1980, 400, 560, {"495", "0", "0", "100", "50", "440"}, 410, 270, 250,
         {235, 223, 211, 199, 187, 175, 163}},
        {"none, tall chart", [](PdfData&) {}, 600, 1200, 560, {"150", "0", "0", "300", "50", "240"}, 210, std::nullopt,
         std::nullopt, {}},
    };
    // The expected rows keep five of seven in the first case, all seven under the wide chart and
    // none under the tall one, so rows are cut and the table left out as the space under the
    // interpretation shrinks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        PdfData d = bare_record(7);
        c.set(d);
        const PageContent page = page_of(d, c.chart_width, c.chart_height);
        EXPECT_EQ(y_of(page, "GRAFIČKI PRIKAZ"), c.chart_heading);
        ASSERT_EQ(page.image_matrices.size(), 1u);
        EXPECT_EQ(page.image_matrices[0], c.image_matrix);
        EXPECT_EQ(y_of(page, "INTERPRETACIJA REZULTATA"), c.interpretation);
        EXPECT_EQ(y_of(page, "EKSPERIMENTALNI PODACI"), c.table_heading);
        EXPECT_EQ(y_of(page, "Konc. (mg/L) | Ukupno | Uginulo | Smrtnost (%)"), c.column_line);
        EXPECT_EQ(row_positions(page), c.rows);
        // The footer stays at 40 whatever the lines and chart size.
        EXPECT_EQ(y_of(page, "Generirano pomoću Vexamora - Vendrila-ORVAK"), 40.0f);
    }
}

TEST(PageLayout, HeaderAndTestDataUseTheirFontsAndPositions) {
    PdfData d = sample_record();
    // The subscript digits have no code in the single-byte encoding and come out as question
    // marks, as the Tvar line below expects.
    d.test_substance = "Kalijev dikromat (K₂Cr₂O₇)";
    d.organism = "Danio rerio";
    const PageContent page = page_of(d);
    struct Expected {
        std::string text;
        std::string font;
        float y;
    };
    // Fonts read as resource name and size, F1 for the regular face and F2 for the bold; every
    // line starts at the left margin, x 50.
    const Expected lines[] = {
        {"Izvještaj o akutnoj toksičnosti", "F2 20", 780},
        {"Generirano: 31.01.2025 14:03:05", "F1 10", 750},
        {"PODACI O TESTU", "F2 14", 710},
        {"Tvar: Kalijev dikromat (K?Cr?O?)", "F2 10", 690},
        {"Organizam: ", "F2 10", 675},
        {"Datum: 2025-01-31", "F2 10", 660},
        {"Trajanje: 48 h", "F2 10", 645},
        {"Metoda izračuna: Probit", "F2 10", 630},
        {"Jedinica: mg/L", "F2 10", 615},
        {"REZULTATI", "F2 14", 595},
        {"LC50/EC50: 4.0000 mg/L | EC10: 1.3651 mg/L | EC90: 11.7209 mg/L", "F1 10", 575},
        {"Generirano pomoću Vexamora - Vendrila-ORVAK", "F1 8", 40},
    };
    for (const auto& l : lines) {
        const auto* t = find_text(page, convert_to_cp1250(l.text));
        ASSERT_NE(t, nullptr) << l.text;
        EXPECT_EQ(t->font, l.font) << l.text;
        EXPECT_EQ(t->x, 50.0f) << l.text;
        EXPECT_EQ(t->y, l.y) << l.text;
    }
    // The organism follows its bold label in italics on the same base line.
    const auto* organism = find_text(page, "Danio rerio");
    ASSERT_NE(organism, nullptr);
    EXPECT_TRUE(organism->placed_by_matrix);
    EXPECT_EQ(organism->font, "F3 10");
    EXPECT_EQ(organism->x, 107.79f);
    EXPECT_EQ(organism->y, 675.0f);
}

TEST(PageLayout, OptionalResultLinesShowNotAvailableAndContinueInTheRegularFont) {
    // Only LOEC, r² and both limits are set, so NOEC, MATC and the slope must read N/A.
    PdfData d = bare_record(5);
    d.loec = 2.5;
    d.r_squared = 0.97;
    d.lower_ci = 0.0625;
    d.upper_ci = 7.25;
    const PageContent page = page_of(d);
    const struct {
        const char* text;
        float y;
    } lines[] = {{"LOEC: 2.5000 | NOEC: N/A | MATC: N/A", 560},
                 {"Nagib: N/A | R^2: 0.9700", 545},
                 {"95% CI: 0.0625 - 7.2500 mg/L", 515}};
    for (const auto& l : lines) {
        const auto* t = find_text(page, l.text);
        ASSERT_NE(t, nullptr) << l.text;
        // No font on a text means no font change before it, so these lines stay in the regular
        // face set earlier.
        EXPECT_FALSE(t->font.has_value()) << l.text;
        EXPECT_EQ(t->y, l.y) << l.text;
    }
    // Without a NOEC there is no LOEC/NOEC ratio line in the interpretation.
    EXPECT_EQ(find_text_starting(page, "- LOEC/NOEC"), nullptr);
}

TEST(PageLayout, InterpretationSlotsFollowTheirThresholds) {
    struct Case {
        const char* what;
        std::function<void(PdfData&)> set;
        float slot_y;  // offset below the frame's top line
        std::optional<std::string> text;
    };
    // The frame's top line is 20 under the heading, and the slots sit 15 apart below it: LC50 at
    // 15, r² at 30, the EC90/EC10 ratio at 45, LOEC/NOEC at 60. Boundary cases pin which side
    // equality falls on: r² of exactly 0.95 is no longer excellent, NaN counts as low, and a ratio
    // of 9.99, printed as 10.0, is still steep.
    const Case cases[] = {
        {"r2 0.97", [](PdfData& d) { d.r_squared = 0.97; }, 30,
         "- R2 = 0.9700 - IZVRSNA pouzdanost modela (>95% varijance objasnjeno)"},
        {"r2 exactly 0.95", [](PdfData& d) { d.r_squared = 0.95; }, 30,
         "- R2 = 0.9500 - DOBRA pouzdanost modela (>90% varijance objasnjeno)"},
        {"r2 exactly 0.9", [](PdfData& d) { d.r_squared = 0.9; }, 30, "- R2 = 0.9000 - PRIHVATLJIVA pouzdanost modela"},
        {"r2 exactly 0.8", [](PdfData& d) { d.r_squared = 0.8; }, 30,
         "- R2 = 0.8000 - NISKA pouzdanost modela - preporucuje se ponavljanje"},
        {"r2 NaN", [](PdfData& d) { d.r_squared = std::nan(""); }, 30,
         "- R2 = NaN - NISKA pouzdanost modela - preporucuje se ponavljanje"},
        {"no r2", [](PdfData& d) { d.r_squared.reset(); }, 30, std::nullopt},
        {"ratio 10", [](PdfData& d) { d.ec10 = 1; d.ec90 = 10; }, 45,
         "- EC90/EC10 omjer = 10.0 - UMJERENA krivulja doza-odgovor"},
        {"ratio 9.99", [](PdfData& d) { d.ec10 = 1; d.ec90 = 9.99; }, 45,
         "- EC90/EC10 omjer = 10.0 - STRMA krivulja doza-odgovor (uski raspon djelovanja)"},
        {"ratio 100", [](PdfData& d) { d.ec10 = 1; d.ec90 = 100; }, 45,
         "- EC90/EC10 omjer = 100.0 - BLAGA krivulja doza-odgovor (sirok raspon djelovanja)"},
        {"ec10 zero", [](PdfData& d) { d.ec10 = 0; }, 45, std::nullopt},
        {"LOEC/NOEC 3", [](PdfData& d) { d.loec = 3; d.noec = 1; }, 60, "- LOEC/NOEC = 3.0 - dobro definirani prag ucinka"},
        {"LOEC/NOEC 3.2", [](PdfData& d) { d.loec = 3.2; d.noec = 1; }, 60,
         "- LOEC/NOEC = 3.2 - sirok interval izmeu NOEC i LOEC"},
        {"NOEC absent", [](PdfData& d) { d.loec = 3; }, 60, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PdfData d = bare_record(5);
        c.set(d);
        const PageContent page = page_of(d);
        const auto heading = y_of(page, "INTERPRETACIJA REZULTATA");
        ASSERT_TRUE(heading.has_value());
        const float frame_top = *heading - 20;
        std::optional<std::string> found;
        for (const auto& t : page.texts)
            if (t.x == 55 && t.y == frame_top - c.slot_y) found = t.text;
        EXPECT_EQ(found, c.text);
        const auto* first = find_text(page, "- LC50/EC50 = 4.0000 mg/L (srednja letalna/efektivna koncentracija)");
        ASSERT_NE(first, nullptr);
        // The LC50 line fills the first slot in every case, in the regular face at 9 points.
        EXPECT_EQ(first->y, frame_top - 15);
        EXPECT_EQ(first->font, "F1 9");
    }
}

TEST(PageLayout, InterpretationFrameIsTheOnlyColourOnThePage) {
    const std::string content = [] {
        const auto& fonts = report_fonts();
        return build_page_content(bare_record(3), 600, 400, fixed_time(), fonts->bold_widths);
    }();
    // Heading at 310, frame from 290 - 100 to 290 + 5.
    EXPECT_NE(content.find("0 0.48 1 RG\n1 w\n45 190 505 105 re\nS\n"), std::string::npos) << content;
    EXPECT_NE(content.find("BT\n/F2 12 Tf\n0 0 0 rg\n50 310 Td\n(INTERPRETACIJA REZULTATA) Tj\nET\n"),
              std::string::npos);
    std::size_t colours = 0;
    // Every fill-colour operator must be black: the five characters before each " rg" are its
    // three operands, and the search restarts one past each hit.
    for (std::size_t at = content.find(" rg\n"); at != std::string::npos; at = content.find(" rg\n", at + 1)) {
        EXPECT_EQ(content.substr(at - 5, 5), "0 0 0");
        ++colours;
    }
    EXPECT_EQ(colours, 5u);  // the heading, two slots and the two lines of checks this record fills
}


// The line that once declared a result fit for a regulatory submission now lists what holds.
TEST(PageLayout, ChecksLineStatesEachCheckAndNeverAVerdict) {
    // Each case builds five groups and reads the two checks lines at 75 and 90 under the frame
    // top.
    struct Case {
        const char* what;
        std::function<void(PdfData&)> set;
        std::string first;
        std::string second;
    };
    // bare_record(5) gives five concentrations, which meets the minimum of five.
    const std::string five_of_five = "- PROVJERE: broj koncentracija 5 (najmanje 5): DA | djelomičnih odgovora ";
    // Partial responses count groups with some but not all dead: 0 to 4 dead of 10 gives 4,
    // dropping the last concentration leaves 3 because rows stop at the shortest list, and 0, 0,
    // 5, 10, 10 gives 1. A p of exactly 0.05 passes the fit, a NaN p fails it, and no chi-square
    // reads as not tested.
    const Case cases[] = {
        // Weibull on the beetle data: r² high, the fit rejected. Once this earned the verdict line.
        {"high r2, fit rejected", [](PdfData& d) { d.r_squared = 0.99; d.chi_square = 24.6; d.chi_square_p = 0.0003; },
         five_of_five + "4 (najmanje 2): DA",
         "  kontrola: nije unesena | prilagodba modela (p >= 0.05): NE | granice pouzdanosti LC50: nisu procijenjene"},
        {"four concentrations", [](PdfData& d) { d.r_squared = 0.91; d.concentrations.pop_back(); },
         "- PROVJERE: broj koncentracija 4 (najmanje 5): NE | djelomičnih odgovora 3 (najmanje 2): DA",
         "  kontrola: nije unesena | prilagodba modela: nije testirana | granice pouzdanosti LC50: nisu procijenjene"},
        {"one partial response", [](PdfData& d) { d.dead_organisms = {0, 0, 5, 10, 10}; },
         five_of_five + "1 (najmanje 2): NE",
         "  kontrola: nije unesena | prilagodba modela: nije testirana | granice pouzdanosti LC50: nisu procijenjene"},
        {"valid control, fit and limits",
         [](PdfData& d) {
             d.control_total = 20; d.control_dead = 1; d.control_valid = true;
             d.chi_square = 1.7; d.chi_square_p = 0.05; d.lower_ci = 3; d.upper_ci = 5;
         },
         five_of_five + "4 (najmanje 2): DA",
         "  kontrola valjana: DA | prilagodba modela (p >= 0.05): DA | granice pouzdanosti LC50: procijenjene"},
        {"invalid control, NaN p",
         [](PdfData& d) { d.control_total = 20; d.control_dead = 5; d.control_valid = false; d.chi_square = 1; d.chi_square_p = std::nan(""); },
         five_of_five + "4 (najmanje 2): DA",
         "  kontrola valjana: NE | prilagodba modela (p >= 0.05): NE | granice pouzdanosti LC50: nisu procijenjene"},
        {"control without its verdict", [](PdfData& d) { d.control_total = 20; d.control_dead = 1; },
         five_of_five + "4 (najmanje 2): DA",
         "  kontrola valjana: nije navedeno | prilagodba modela: nije testirana | granice pouzdanosti LC50: nisu procijenjene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PdfData d = bare_record(5);
        c.set(d);
        const PageContent page = page_of(d);
        const auto heading = y_of(page, "INTERPRETACIJA REZULTATA");
        ASSERT_TRUE(heading.has_value());
        const auto* first = find_text(page, convert_to_cp1250(c.first));
        const auto* second = find_text(page, convert_to_cp1250(c.second));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->y, *heading - 20 - 75);
        EXPECT_EQ(second->y, *heading - 20 - 90);
        EXPECT_EQ(first->x, 55.0f);
        // No text on the page may hold either of these two words.
        for (const auto& t : page.texts) {
            EXPECT_EQ(t.text.find("OECD"), std::string::npos) << t.text;
            EXPECT_EQ(t.text.find("Zadovoljava"), std::string::npos) << t.text;
        }
    }
}

// A maximum-likelihood result with a control, a NOEC/LOEC test and every limit: the longest page.
PdfData longest_record() {
    PdfData d = sample_record();
    d.method = "Probit (najveća vjerodostojnost)";
    d.lc50 = 4.42406;
    d.ec10 = 1.91482;
    d.ec90 = 10.22149;
    d.loec = 4;
    d.noec = 2;
    // MATC is the geometric mean of NOEC and LOEC: √(2 × 4) = √8 ≈ 2.8284.
    d.matc = 2.8284271;
    d.slope = 1.5303;
    d.r_squared.reset();
    d.lower_ci = 2.3776;
    d.upper_ci = 5.9797;
    d.dead_organisms = {3, 5, 10, 16, 20};
    d.ec10_lower = 0.3948;
    d.ec10_upper = 3.1306;
    d.ec90_lower = 7.456;
    d.ec90_upper = 21.935;
    d.chi_square = 0.926;
    d.chi_square_df = 3;
    d.chi_square_p = 0.819;
    d.heterogeneity = false;
    d.control_total = 20;
    d.control_dead = 2;
    d.control_mortality = 0.1;
    d.control_limit = 0.1;
    d.control_valid = true;
    d.noec_test = "Cochran-Armitageov test trenda, postupno";
    // One p per dosed group; the last has none, and its row shows N/A.
    d.noec_test_p_values = {0.5, 0.4075, 0.02072, 3.3e-5, std::nullopt};
    d.g = 0.1834;
    return d;
}

TEST(PageLayout, AddedResultsFillTheResultsBlockAndTheTableSitsBesideTheChart) {
    const PageContent page = page_of(longest_record());
    // The results block steps down 15 from 575 to 485; the chart and table headings share the line
    // at 460, with the table at x 320 and its rows 11 apart; 3.3e-5 prints as <0.0001.
    const struct {
        const char* text;
        float x, y;
    } lines[] = {
        {"LC50/EC50: 4.4241 mg/L (95 % CI 2.3776–5.9797)", 50, 575},
        {"EC10: 1.9148 mg/L (95 % CI 0.3948–3.1306) | EC90: 10.2215 mg/L (95 % CI 7.4560–21.9350)", 50, 560},
        {"LOEC: 4.0000 | NOEC: 2.0000 | MATC: 2.8284", 50, 545},
        {"Nagib: 1.5303 | R^2: N/A | g: 0.1834", 50, 530},
        {"Prilagodba modela (Pearson): chi^2 = 0.9260, df = 3, p = 0.8190", 50, 515},
        {"Kontrola: 2 od 20 uginulo (10.0 %), granica 10.0 % - test valjan", 50, 500},
        {"NOEC/LOEC test: Cochran-Armitageov test trenda, postupno", 50, 485},
        {"GRAFIČKI PRIKAZ", 50, 460},
        {"EKSPERIMENTALNI PODACI", 320, 460},
        {"Konc. (mg/L) | Ukupno | Uginulo | Smrtnost (%) | p", 320, 445},
        {"kontrola | 20 | 2 | 10.0% | -", 320, 433},
        {"1.000 | 20 | 3 | 15.0% | 0.5000", 320, 422},
        {"2.000 | 20 | 5 | 25.0% | 0.4075", 320, 411},
        {"4.000 | 20 | 10 | 50.0% | 0.0207", 320, 400},
        {"8.000 | 20 | 16 | 80.0% | <0.0001", 320, 389},
        {"16.000 | 20 | 20 | 100.0% | N/A", 320, 378},
        {"INTERPRETACIJA REZULTATA", 50, 250},  // 25 under the chart's bottom edge
        {"Generirano pomoću Vexamora - Vendrila-ORVAK", 50, 40},
    };
    for (const auto& l : lines) {
        const auto* t = find_text(page, convert_to_cp1250(l.text));
        ASSERT_NE(t, nullptr) << l.text;
        EXPECT_EQ(t->x, l.x) << l.text;
        EXPECT_EQ(t->y, l.y) << l.text;
    }
    EXPECT_EQ(find_text(page, convert_to_cp1250("LC50/EC50: 4.4241 mg/L (95 % CI 2.3776–5.9797)"))->font, "F1 10");
    EXPECT_EQ(find_text_starting(page, "95% CI"), nullptr);  // the LC50's limits sit on its own line
    // The 600 × 400 chart fitted into its 255 × 170 box, top 15 points under its heading.
    ASSERT_EQ(page.image_matrices.size(), 1u);
    EXPECT_EQ(page.image_matrices[0], (std::vector<std::string>{"255", "0", "0", "170", "50", "275"}));
    // Every regular text ends inside the right margin; the interpretation stays above the footer.
    const auto& fonts = report_fonts();
    for (const auto& t : page.texts) {
        if (t.x < 50 || t.text.find("Generirano") == 0) continue;
        // Codes above 127 count as the widest glyph, so the check errs on the safe side.
        const float size = t.font ? std::stof(t.font->substr(3)) : 10;
        EXPECT_LE(t.x + text_width(t.text, fonts->regular_widths, size), 545.0f) << t.text;
    }
    const auto checks = find_text_starting(page, "  kontrola valjana: DA");
    ASSERT_NE(checks, nullptr);
    // Above 55 keeps the checks line clear of the footer at 40.
    EXPECT_GT(checks->y, 55.0f);
}

TEST(PageLayout, LongAddedResultsSplitTheirLineAndSurplusRowsAreCounted) {
    // Wide numbers, every optional line, heterogeneity, a poorly determined slope and 30 groups.
    PdfData d = longest_record();
    d.concentration_unit = "µg/L";
    d.lc50 = 12345.6789;
    d.ec10 = 1234.5678;
    d.ec10_lower = 123.4567;
    d.ec10_upper = 2345.6789;
    d.ec90 = 123456.789;
    d.ec90_lower = 23456.789;
    d.ec90_upper = 1234567.891;
    d.chi_square_p = 0.01;
    d.heterogeneity = true;
    d.g = 0.45;
    d.trim = 0.12;
    d.concentrations.clear();
    d.total_organisms.assign(30, 10);
    d.dead_organisms.assign(30, 5);
    for (int i = 1; i <= 30; ++i) d.concentrations.push_back(i);
    d.noec_test_p_values.clear();
    const PageContent page = page_of(d);
    // EC10 and EC90 no longer share one line and take one each at 560 and 545; p 0.01 with
    // heterogeneity extends the fit line, and the trim fraction 0.12 prints as 12.00 %.
    const struct {
        const char* text;
        float y;
    } lines[] = {
        {"EC10: 1234.5678 µg/L (95 % CI 123.4567–2345.6789)", 560},
        {"EC90: 123456.7890 µg/L (95 % CI 23456.7890–1234567.8910)", 545},
        {"Nagib: 1.5303 | R^2: N/A | g: 0.4500 (g > 0.4: granice su široke, nagib je slabo određen)", 515},
        {"Prilagodba modela (Pearson): chi^2 = 0.9260, df = 3, p = 0.0100 - heterogenost: granice proširene", 500},
        {"Obrezivanje (trim): 12.00 %", 455},
        {"Konc. (µg/L) | Ukupno | Uginulo | Smrtnost (%)", 415},
        {"kontrola | 20 | 2 | 10.0%", 403},
        {"(još 13 skupina nije prikazano)", 205},
    };
    for (const auto& l : lines) {
        const auto* t = find_text(page, convert_to_cp1250(l.text));
        ASSERT_NE(t, nullptr) << l.text;
        EXPECT_EQ(t->y, l.y) << l.text;
    }
    // Rows step 11 from the control at 403, so the 17th group lands at 216, and the count line at
    // 205 reports the other 13 of 30.
    EXPECT_NE(find_text(page, "17.000 | 10 | 5 | 50.0%"), nullptr);
    EXPECT_EQ(find_text_starting(page, "18.000"), nullptr);
    // The interpretation goes under the table, which ends lower than the chart, and stays whole.
    EXPECT_EQ(y_of(page, "INTERPRETACIJA REZULTATA"), 180.0f);
    const auto* checks = find_text_starting(page, "  kontrola valjana: DA");
    ASSERT_NE(checks, nullptr);
    // The checks line sits 110 under the heading: 20 to the frame top plus 90.
    EXPECT_EQ(checks->y, 70.0f);
}

TEST(PageLayout, EstimatesTheMethodDoesNotGiveReadNotAvailable) {
    PdfData d = bare_record(5);
    // With neither EC value, both read N/A on the LC50 line; once LC50 limits are set, the limits
    // take that line and the EC values move to a line of their own.
    d.ec10.reset();
    d.ec90.reset();
    EXPECT_NE(find_text(page_of(d), "LC50/EC50: 4.0000 mg/L | EC10: N/A | EC90: N/A"), nullptr);
    d.trim = 0.05;
    d.lower_ci = 3.5;
    d.upper_ci = 4.5;
    const PageContent page = page_of(d);
    EXPECT_NE(find_text(page, convert_to_cp1250("LC50/EC50: 4.0000 mg/L (95 % CI 3.5000–4.5000)")), nullptr);
    EXPECT_NE(find_text(page, "EC10: N/A | EC90: N/A"), nullptr);
    // The trim fraction 0.05 is printed as a percentage with two decimals.
    EXPECT_NE(find_text(page, "Obrezivanje (trim): 5.00 %"), nullptr);
    // No EC90/EC10 ratio line appears without both values.
    EXPECT_EQ(find_text_starting(page, "- EC90/EC10"), nullptr);
}

TEST(PageLayout, DataRowsUseThreeDecimalsAndStopAtTheShortestList) {
    PdfData d = bare_record(0);
    d.concentrations = {0.0625, 1, 2, 4};
    // The totals list is the shortest at three, so only three rows appear; 0 of 0 prints NaN and 3
    // of 0 prints inf.
    d.total_organisms = {10, 0, 0};
    d.dead_organisms = {5, 0, 3, 9};
    const PageContent page = page_of(d);
    // 0.0625 is exact in binary, and the tie at three decimals rounds to the even digit, giving
    // 0.062.
    EXPECT_NE(find_text(page, "0.062 | 10 | 5 | 50.0%"), nullptr);
    EXPECT_NE(find_text(page, "1.000 | 0 | 0 | NaN%"), nullptr);
    EXPECT_NE(find_text(page, "2.000 | 0 | 3 | inf%"), nullptr);
    EXPECT_EQ(find_text_starting(page, "4.000"), nullptr);
    EXPECT_FALSE(find_text(page, "0.062 | 10 | 5 | 50.0%")->font.has_value());
}

TEST(PageLayout, TextsWithParenthesesAndBackslashesSurviveTheContentStream) {
    PdfData d = sample_record();
    // Unbalanced parentheses and a backslash must be escaped in a PDF literal string; the parsed
    // page must give back the raw text.
    d.test_substance = "a(b) \\c) ((";
    const PageContent page = page_of(d);
    EXPECT_NE(find_text(page, "Tvar: a(b) \\c) (("), nullptr);
}

}  // namespace
}  // namespace vexamor::pdf
