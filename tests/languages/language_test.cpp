// The language a locale picks, and numbers written as each language writes them.

#include <gtest/gtest.h>

#include "vexamor/presentation/language.hpp"
#include "vexamor/presentation/numbers.hpp"

namespace vexamor::presentation {
namespace {

// A null member stands for a variable that is not set at all.
struct LocaleCase {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    Language expected;
};

TEST(LanguageOfLocale, CroatianOnlyForHrAndTheFirstSetVariableDecides) {
    // As the cases show, only a language part exactly "hr" picks Croatian, so "hrv" does not. The
    // first variable set to something non-empty decides, in the order LC_ALL, LC_MESSAGES, LANG.
    // Empty counts as unset, and "C" in LC_ALL wins over a Croatian LANG.
    const LocaleCase cases[] = {
        {nullptr, nullptr, "hr_HR.UTF-8", Language::croatian},
        {nullptr, nullptr, "hr", Language::croatian},
        {nullptr, nullptr, "hr_HR@euro", Language::croatian},
        {nullptr, nullptr, "en_US.UTF-8", Language::english},
        {nullptr, nullptr, "C.UTF-8", Language::english},
        {nullptr, nullptr, "hrv", Language::english},
        {nullptr, nullptr, nullptr, Language::english},
        {"", "", "hr_HR.UTF-8", Language::croatian},
        {nullptr, "en_GB.UTF-8", "hr_HR.UTF-8", Language::english},
        {"hr_HR.UTF-8", "en_GB.UTF-8", "en_US.UTF-8", Language::croatian},
        {"C", nullptr, "hr_HR.UTF-8", Language::english},
    };
    for (const LocaleCase& c : cases) {
        EXPECT_EQ(language_of_locale(c.lc_all, c.lc_messages, c.lang), c.expected)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

TEST(LanguageCodes, RoundTripAndRefuseOthers) {
    // Each language's code must name that same language again.
    for (Language language : {Language::croatian, Language::english})
        EXPECT_EQ(language_named(language_code(language)), language);
    // "HR" is refused, so codes are matched case by case, not folded to lower case. Empty is
    // refused too.
    EXPECT_FALSE(language_named("HR"));
    EXPECT_FALSE(language_named(""));
}

TEST(NumbersByLanguage, EnglishWritesAPoint) {
    // Rounding goes to the given digits: 1.63456 becomes 1.6346. A value that rounds to zero loses
    // its sign, giving "0.00", and a missing value is written "N/A".
    EXPECT_EQ(format_fixed(1.63456, 4, Language::english), "1.6346");
    EXPECT_EQ(format_fixed(-1234.5, 1, Language::english), "-1234.5");
    EXPECT_EQ(format_fixed(20.0, 0, Language::english), "20");
    EXPECT_EQ(format_fixed(-0.00001, 2, Language::english), "0.00");
    EXPECT_EQ(format_fixed(std::nullopt, 2, Language::english), "N/A");
}

TEST(DatesByLanguage, CroatianPutsTheDayFirstAndAnythingButACalendarDateStaysAsGiven) {
    const struct {
        const char* given;
        const char* croatian;
        const char* english;
    } cases[] = {
        {"2025-03-14", "14.03.2025.", "2025-03-14"},
        {"2024-02-29", "29.02.2024.", "2024-02-29"},
        {"2023-02-29", "2023-02-29", "2023-02-29"},  // no such day
        {"2025-13-01", "2025-13-01", "2025-13-01"},
        {"14.3.2025", "14.3.2025", "14.3.2025"},
        {"2025-3-14", "2025-3-14", "2025-3-14"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_date(c.given, Language::croatian), c.croatian) << c.given;
        EXPECT_EQ(format_date(c.given, Language::english), c.english) << c.given;
    }
}

}  // namespace
}  // namespace vexamor::presentation
