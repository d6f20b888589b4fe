// Every command writes its messages in the language of the call: the engine's refusals and the
// bridge's own messages alike, with the Croatian texts exactly the engine's.

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "vexamor/bridge/dispatch.hpp"
#include "vexamor/engine/refusals.hpp"
#include "vexamor/presentation/catalogue.hpp"

namespace vexamor {
namespace {

using presentation::Language;

class LanguageApp final : public bridge::AppHandle {
public:
    explicit LanguageApp(Language language) : language_(language) {}
    Result<std::filesystem::path> configuration_folder() const override { return fail("none"); }
    Result<std::filesystem::path> data_folder() const override { return fail("none"); }
    void open_help_window(std::function<void(Result<void>)> done) override { done(fail("none")); }
    std::ostream& console() const override { return lines_; }
    std::ostream& diagnostics() const override { return lines_; }
    Language language() const override { return language_; }

private:
    Language language_;
    mutable std::ostringstream lines_;
};

TEST(EngineRefusals, TheCroatianCatalogueHoldsTheEnginesOwnText) {
    for (const engine::RefusalText& refusal : engine::refusal_texts()) {
        EXPECT_EQ(presentation::text(refusal.id, Language::croatian), refusal.pattern)
            << refusal.id;
        EXPECT_NE(presentation::text(refusal.id, Language::english), refusal.id) << refusal.id;
    }
}

struct Call {
    const char* what;
    const char* command;
    const char* args;
    const char* id;
    presentation::Placeholders values;
};

TEST(MessagesByLanguage, EachCallAnswersInItsLanguage) {
    const Call calls[] = {
        {"engine refusal", "calculate_lc50",
         R"({"data": {"concentrations": [1, 2], "total_organisms": [10, 10],
            "dead_organisms": [1]}})",
         "engine.unequal_lengths", {}},
        {"engine refusal with a value", "calculate_trimmed_spearman_karber",
         R"({"data": {"concentrations": [1, 2, 4], "total_organisms": [10, 10, 10],
            "dead_organisms": [2, 5, 8]}, "trim": 0})",
         "engine.trim_too_small", {{"percent", "20.00"}}},
        {"bridge argument", "calculate_trimmed_spearman_karber",
         R"({"data": {"concentrations": [1, 2, 4], "total_organisms": [10, 10, 10],
            "dead_organisms": [2, 5, 8]}, "trim": 0.7})",
         "bridge.trim_range", {{"command", "calculate_trimmed_spearman_karber"}, {"value", "0.7"}}},
        {"a refusal composed of its parts", "calculate_spearman_karber",
         R"({"data": {"concentrations": [1, 2, 4], "total_organisms": [10, 10, 10],
            "dead_organisms": [2, 5, 8]}})",
         "engine.untrimmed_both", {{"low", "20.00"}, {"high", "80.00"}}},
        {"arguments that are not JSON", "calculate_lc50", "{", "bridge.arguments_not_json", {}},
    };
    for (const Call& call : calls) {
        for (Language language : {Language::croatian, Language::english}) {
            LanguageApp app(language);
            const bridge::Answer answer = bridge::dispatch_now(call.command, call.args, app);
            ASSERT_FALSE(answer) << call.what;
            if (std::string_view(call.id) == "bridge.arguments_not_json") {
                const std::string opening = presentation::text(
                    call.id, {{"command", call.command}, {"detail", ""}}, language);
                EXPECT_TRUE(answer.message().starts_with(opening)) << answer.message();
                continue;
            }
            EXPECT_EQ(answer.message(), presentation::text(call.id, call.values, language))
                << call.what;
        }
    }
}

TEST(MessagesByLanguage, TheTextsCommandAnswersTheCatalogueOfTheCall) {
    LanguageApp english(Language::english);
    const bridge::Answer answer = bridge::dispatch_now("texts", "{}", english);
    ASSERT_TRUE(answer) << answer.message();
    EXPECT_EQ(answer->at("language"), "en");
    EXPECT_EQ(answer->at("texts").at("menu.about"), "About…");
    EXPECT_EQ(answer->at("texts").size(), presentation::catalogue_ids(Language::english).size());
}

}  // namespace
}  // namespace vexamor
