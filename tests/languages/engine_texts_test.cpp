// The engine's notes and warnings, which it writes in Croatian, read in English wherever a person
// sees them: the presentation's warnings and the warnings of each observation time.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vexamor/engine/analysis.hpp"
#include "vexamor/engine/observations.hpp"
#include "vexamor/engine/refusals.hpp"
#include "vexamor/presentation/engine_texts.hpp"
#include "vexamor/presentation/presentation.hpp"

namespace vexamor::presentation {
namespace {

using Json = nlohmann::ordered_json;

// engine_text turns a known Croatian engine text into English and keeps its variable parts: the
// Fieller g, the levels EC10 and EC90, and the counts 20 of 1000. Asking for Croatian returns the
// input unchanged. Text the engine does not produce comes back as it is in both languages.
TEST(EngineTexts, AWarningWithItsReasonOrItsLevelsReadsInEnglishAndStaysInCroatian) {
    const struct {
        const char* croatian;
        const char* english;
    } cases[] = {
        {"Granice pouzdanosti LC50 nisu procjenjive. Fiellerove granice ne postoje (g ≥ 1): nagib je "
         "preslabo određen.",
         "The confidence limits of the LC50 cannot be estimated. Fieller's limits do not exist (g ≥ 1): "
         "the slope is too poorly determined."},
        {"Procjene izvan raspona ispitanih koncentracija (ekstrapolacija, manje pouzdane): EC10, EC90.",
         "Estimates outside the range of tested concentrations (extrapolated, less reliable): EC10, EC90."},
        {"Manje od 20 od 1000 bootstrap ponavljanja dalo je upotrebljivu benchmark koncentraciju, pa "
         "granice pouzdanosti nisu procijenjene.",
         "Fewer than 20 of 1000 bootstrap replicates gave a usable benchmark concentration, so the "
         "confidence limits were not estimated."},
        // Not the engine's: left as it is.
        {"Posebna napomena.", "Posebna napomena."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine_text(c.croatian, Language::english), c.english);
        EXPECT_EQ(engine_text(c.croatian, Language::croatian), c.croatian);
    }
}

TEST(EngineTexts, TheWarningsOfARecordAreShownInEnglish) {
    // The response never reaches half: the LC50 and the EC90 lie above the tested range.
    engine::ExperimentData groups;
    // At most 6 of 20 are dead, a proportion of 0.3 at the highest concentration, 8. The response
    // therefore never reaches one half, and the LC50 lies above the tested range.
    groups.concentrations = {1, 2, 4, 8};
    groups.total_organisms = {20, 20, 20, 20};
    groups.dead_organisms = {0, 1, 3, 6};
    const auto fitted = engine::calculate_probit_ml(groups);
    ASSERT_TRUE(fitted.ok()) << fitted.message();
    // The record goes through json_text and back, so the presentation receives the same JSON it
    // would otherwise receive.
    const Json record = Json::parse(engine::json_text(fitted.value()));
    ASSERT_FALSE(record["warnings"].empty());
    const Presentation shown = present(Form{.concentration_unit = "mg/L"}, "calculate_probit_ml", record,
                                       Language::english);
    // Each engine warning must appear exactly once in the presentation, none dropped and none
    // added.
    ASSERT_EQ(shown.warnings.size(), record["warnings"].size());
    for (const Notice& warning : shown.warnings)
        EXPECT_FALSE(engine::refusal_of(warning.text)) << "still the engine's Croatian: " << warning.text;
    EXPECT_EQ(shown.warnings.front().text,
              "The LC50 lies outside the range of tested concentrations: the value is extrapolated and not reliable.");
}

TEST(EngineTexts, AnImmobilisedCountThatFallsIsToldInEnglish) {
    engine::Observations observations;
    observations.times = {24, 48};
    observations.endpoint = engine::Endpoint::immobilisation;
    // Vessel A at concentration 2 falls from 5 immobilised at 24 h to 4 at 48 h. At concentration
    // 4 the count rises from 8 to 10, which gives no warning. So the 48 h time carries exactly one
    // warning.
    observations.groups = {{0, "K", 10, {0, 0}}, {2, "A", 10, {5, 4}}, {4, "A", 10, {8, 10}}};
    const auto split = engine::split_by_time(observations, 0.1);
    ASSERT_TRUE(split.ok()) << split.message();
    ASSERT_EQ(split->times[1].warnings.size(), 1u);
    EXPECT_EQ(engine_text(split->times[1].warnings[0], Language::english),
              "Concentration 2, vessel \"A\": the number immobilised falls from 5 (24 h) to 4 (48 h).");
}

}  // namespace
}  // namespace vexamor::presentation
