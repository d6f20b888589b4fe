// Every message id the presentation asks for is in the Croatian catalogue: a missing id would
// show itself in place of a text on the screen, in the log and in the report.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/presentation/presentation.hpp"

namespace vexamor::presentation {
namespace {

// Every file in the presentation sources is scanned for double-quoted literals. Each must start
// with one of the listed prefixes and a dot, then continue with lowercase letters, digits,
// underscores or dots. Group 1 holds the id without its quotes, so "label.organism" yields
// label.organism. The set drops repeats. Ids built at run time, or containing capitals, are not
// found.
std::set<std::string> ids_in_sources() {
    const std::regex id_literal(
        R"re("((?:method|chart|section|label|result|note|test|interpretation|grade|table|warnings|value)\.[a-z_0-9.]+)")re");
    std::set<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator(VEXAMOR_SOURCE_DIR "/src/presentation/src")) {
        std::ifstream file(entry.path());
        std::stringstream source;
        source << file.rdbuf();
        const std::string text = source.str();
        for (std::sregex_iterator it(text.begin(), text.end(), id_literal), end; it != end; ++it) ids.insert((*it)[1]);
    }
    return ids;
}

TEST(CatalogueIds, EveryIdThePresentationUsesHasACroatianText) {
    std::set<std::string_view> known;
    for (const std::string_view id : catalogue_ids(Language::croatian)) known.insert(id);
    const auto ids = ids_in_sources();
    // Requiring more than 50 ids guards against a path or pattern that silently matches nothing.
    ASSERT_GT(ids.size(), 50u);
    for (const std::string& id : ids) EXPECT_TRUE(known.contains(id)) << id;
}

// present is given an empty form and an empty result. Each of the eight commands must still
// resolve its method name and chart title, leaving no raw "method." or "chart." id in the text.
TEST(CatalogueIds, EveryAnalysisCommandHasAMethodNameAndAChartTitle) {
    for (const char* command : {"calculate_lc50", "calculate_logit", "calculate_weibull", "calculate_spearman_karber",
                                "calculate_trimmed_spearman_karber", "calculate_probit_ml", "calculate_logit_ml",
                                "calculate_weibull_ml"}) {
        const Presentation shown = present(Form{}, command, nlohmann::ordered_json::object());
        EXPECT_FALSE(shown.method.empty()) << command;
        EXPECT_EQ(shown.method.find("method."), std::string::npos) << command;
        EXPECT_EQ(shown.title.find("chart."), std::string::npos) << command;
    }
}

}  // namespace
}  // namespace vexamor::presentation
