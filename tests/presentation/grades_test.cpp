// The grades at and around their thresholds: one table of bands, the screen's.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "croatian_numbers.hpp"
#include "vexamor/presentation/grades.hpp"

namespace vexamor::presentation {
namespace {

// Used to show that a NaN is graded the same as a value that is absent.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The band's text with its number as Croatian writes it; the band's own words stay as catalogued.
std::string band(std::string_view id, std::string_view name, const std::string& value) {
    // Only the number is rewritten with the decimal comma, so "0.9500" becomes "0,9500"; the grade
    // functions are compared to this when called without a language.
    return text(id, {{name, vexamor::testing::croatian_numbers(value)}});
}

TEST(Grades, RSquaredBandsAreLowerBoundsTriedFromTheTop) {
    // The band is chosen on the unrounded value and the value is printed to four decimals.
    // 0.9499999 reads "0.9500" but falls in very_good. Below 0 is invalid, and absent or NaN is
    // missing.
    const struct {
        Number r2;
        std::string expected;
    } rows[] = {
        {0.95, band("grade.r_squared.excellent", "value", "0.9500")},
        {0.9499999, band("grade.r_squared.very_good", "value", "0.9500")},
        {0.90, band("grade.r_squared.very_good", "value", "0.9000")},
        {0.85, band("grade.r_squared.good", "value", "0.8500")},
        {0.70, band("grade.r_squared.acceptable", "value", "0.7000")},
        {0.0, band("grade.r_squared.poor", "value", "0.0000")},
        {-0.01, std::string(text("grade.r_squared.invalid"))},
        {std::nullopt, std::string(text("grade.r_squared.missing"))},
        {nan, std::string(text("grade.r_squared.missing"))},
    };
    // value_or(-99) only labels a failing row, so a row with no value shows as -99.
    for (const auto& row : rows) EXPECT_EQ(r_squared_grade(row.r2), row.expected) << row.r2.value_or(-99);
}

TEST(Grades, EcRatioBandsEndAtTenAndFiftyOnTheUnroundedRatio) {
    // A ratio of exactly 10 is still steep, while 10.04 prints as "10.0" but is moderate. 50 is
    // moderate and 50.5 shallow. A ratio below 1 is invalid, and a zero EC90 is invalid_values.
    // 1e308 / 1e-308 overflows to infinity and is graded invalid.
    const struct {
        Number ec90, ec10;
        std::string expected;
    } rows[] = {
        {10, 1, band("grade.ec_ratio.steep", "ratio", "10.0")},
        {10.04, 1, band("grade.ec_ratio.moderate", "ratio", "10.0")},
        {50, 1, band("grade.ec_ratio.moderate", "ratio", "50.0")},
        {50.5, 1, band("grade.ec_ratio.shallow", "ratio", "50.5")},
        {1, 2, std::string(text("grade.ec_ratio.invalid"))},
        {0, 2, std::string(text("grade.ec_ratio.invalid_values"))},
        {std::nullopt, 2, std::string(text("grade.ec_ratio.missing"))},
        {1e308, 1e-308, std::string(text("grade.ec_ratio.invalid"))},
    };
    for (const auto& row : rows) EXPECT_EQ(ec_ratio_grade(row.ec90, row.ec10), row.expected);
}

TEST(Grades, LoecNoecBandsEndAtTwoFiveAndTen) {
    // Exactly 2 is narrow, and just above 2 through 5 is moderate. 10 is wide and above 10
    // very_wide. Equal values are not_above, a zero NOEC is invalid_values, and an overflowing
    // ratio is invalid.
    const struct {
        Number loec, noec;
        std::string expected;
    } rows[] = {
        {2, 1, band("grade.loec_noec.narrow", "ratio", "2.0")},
        {2.01, 1, band("grade.loec_noec.moderate", "ratio", "2.0")},
        {5, 1, band("grade.loec_noec.moderate", "ratio", "5.0")},
        {10, 1, band("grade.loec_noec.wide", "ratio", "10.0")},
        {10.5, 1, band("grade.loec_noec.very_wide", "ratio", "10.5")},
        {1, 1, std::string(text("grade.loec_noec.not_above"))},
        {1, 0, std::string(text("grade.loec_noec.invalid_values"))},
        {std::nullopt, 1, std::string(text("grade.loec_noec.missing"))},
        {1e308, 1e-308, std::string(text("grade.loec_noec.invalid"))},
    };
    for (const auto& row : rows) EXPECT_EQ(loec_noec_grade(row.loec, row.noec), row.expected);
}

TEST(Grades, FitLimitsAndControl) {
    // p = 0.05 counts as acceptable. p values below 0.0001 print as "<0.0001" and not as a rounded
    // zero.
    EXPECT_EQ(fit_grade(0.05), band("grade.fit.acceptable", "p", "0.0500"));
    EXPECT_EQ(fit_grade(0.00001), band("grade.fit.poor", "p", "<0.0001"));
    EXPECT_EQ(fit_grade(std::nullopt), text("grade.fit.no_df"));
    // The median estimate is LC₅₀ unless immobilisation was counted.
    EXPECT_EQ(limits_grade(1, 2), "Omjer gornje i donje granice 95 % CI za LC₅₀ = 2,00 - uske granice "
                                  "pouzdanosti, LC₅₀ je precizno procijenjen");
    // A ratio of 4.5 falls in the wide-limits band while 2 is narrow. Without a language the text
    // is Croatian with the decimal comma.
    EXPECT_EQ(limits_grade(1, 4.5, Language::croatian, "immobilisation"),
              "Omjer gornje i donje granice 95 % CI za EC₅₀ = 4,50 - široke granice pouzdanosti, EC₅₀ je "
              "nepouzdano procijenjen");
    // A lower limit of 0 gives no ratio; the sentence says that the limits cannot be estimated.
    EXPECT_EQ(limits_grade(0, 1, Language::english, "mortality"), "Confidence limits of the LC₅₀ cannot be estimated");
    EXPECT_EQ(control_grade(std::nullopt), text("grade.control.none"));
    // A control of 0.15 against a limit of 0.1 prints as percentages: "15,0" with one decimal, the
    // limit "10" with none.
    EXPECT_EQ(control_grade(ControlFacts{0.15, 0.1, false}),
              text("grade.control.invalid", {{"mortality", vexamor::testing::croatian_numbers("15.0")}, {"limit", "10"}}));
}

TEST(Grades, ChecksListOnlyTheChecksThatApplyAndNeverClaimCompliance) {
    // The three checks that are given appear in order, joined by "; ". Fields left as nullopt add
    // no check.
    Checks least_squares{5, 3, std::nullopt, Number(0.92), std::nullopt, std::nullopt};
    const std::string yes(text("grade.checks.yes"));
    const std::string no(text("grade.checks.no"));
    const std::string expected =
        text("grade.checks.concentrations", {{"count", "5"}, {"yes_no", yes}}) + "; " +
        text("grade.checks.partial", {{"count", "3"}, {"yes_no", yes}}) + "; " +
        text("grade.checks.r_squared", {{"yes_no", yes}});
    EXPECT_EQ(checks_line(least_squares), text("grade.checks.line", {{"checks", expected}}));

    // 4.9 concentrations print as a count of "4" and fail the check. An absent fit p prints as
    // not_checkable. With immobilisation the limits check names EC₅₀.
    Checks likelihood{4.9, 1, false, std::nullopt, Number(std::nullopt), false, "immobilisation"};
    const std::string line = checks_line(likelihood);
    EXPECT_NE(line.find("granice pouzdanosti EC₅₀ procjenjive: " + no), std::string::npos) << line;
    EXPECT_NE(line.find(text("grade.checks.concentrations", {{"count", "4"}, {"yes_no", no}})), std::string::npos);
    EXPECT_NE(line.find(text("grade.checks.fit", {{"yes_no", std::string(text("grade.checks.not_checkable"))}})),
              std::string::npos);
    // No line names a guideline, so the checks never claim compliance with one.
    EXPECT_EQ(line.find("OECD"), std::string::npos);
}

}  // namespace
}  // namespace vexamor::presentation
