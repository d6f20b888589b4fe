// What a person reads of real engine records: for a least-squares method, a maximum-likelihood
// method with a valid and with an invalid control, and trimmed Spearman–Kärber. Expected words
// come from the catalogue by id.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "vexamor/engine/analysis.hpp"
#include "vexamor/presentation/grades.hpp"
#include "vexamor/presentation/numbers.hpp"
#include "vexamor/presentation/presentation.hpp"

namespace vexamor::presentation {
namespace {

using Json = nlohmann::ordered_json;

// Twenty organisms in every group. The control is optional and is absent by default.
engine::ExperimentData groups(std::vector<double> concentrations, std::vector<std::uint64_t> dead,
                              std::optional<engine::ControlGroup> control = std::nullopt) {
    engine::ExperimentData data;
    data.concentrations = std::move(concentrations);
    data.total_organisms.assign(data.concentrations.size(), 20);
    data.dead_organisms = std::move(dead);
    data.control = control;
    return data;
}

// Adds the control as {total, dead}, or null when there is none, beside the counts.
Json data_json(const engine::ExperimentData& data) {
    Json control = nullptr;
    if (data.control) control = Json{{"total", data.control->total}, {"dead", data.control->dead}};
    return Json{{"concentrations", data.concentrations}, {"total_organisms", data.total_organisms},
                {"dead_organisms", data.dead_organisms}, {"control", control}};
}

template <class Record>
Json record_of(const Result<Record>& result) {
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.message());
    return Json::parse(engine::json_text(result.value()));
}

// Any other command falls through to Spearman–Kärber, whose stream output is kept in a local
// stream.
Json run(std::string_view command, const engine::ExperimentData& data) {
    std::ostringstream quiet;
    if (command == "calculate_lc50") return record_of(engine::calculate_lc50(data));
    if (command == "calculate_probit_ml") return record_of(engine::calculate_probit_ml(data));
    if (command == "calculate_trimmed_spearman_karber") return record_of(engine::calculate_trimmed_spearman_karber(data));
    return record_of(engine::calculate_spearman_karber(data, quiet));
}

// Searches every section in order and returns the first line with that key, or nullptr.
const Line* find_line(const Presentation& shown, std::string_view key) {
    for (const Section& section : shown.sections)
        for (const Line& line : section.lines)
            if (line.key == key) return &line;
    return nullptr;
}

const Line* find_interpretation(const Presentation& shown, std::string_view key) {
    for (const Line& line : shown.interpretations)
        if (line.key == key) return &line;
    return nullptr;
}

std::vector<std::string> section_keys(const Presentation& shown) {
    std::vector<std::string> keys;
    for (const Section& section : shown.sections) keys.push_back(section.key);
    return keys;
}

// Five groups going from 0/20 to 20/20, without a control.
const auto default_groups = [] { return groups({0.1, 0.5, 1, 5, 10}, {0, 2, 5, 15, 20}); };

// One presented record: its command and data, the catalogue ids expected for the method and test,
// the section keys in order, and which grades and validity it must carry.
struct Case {
    const char* name;
    const char* command;
    engine::ExperimentData data;
    const char* method_id;
    std::vector<std::string> sections;
    const char* test_id;          // the NOEC/LOEC test's name
    bool r_squared_graded;        // least squares: R² graded; likelihood: the χ² fit
    bool invalid;
};

// Lets GoogleTest name a failing case by its name and not by its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Presented : public ::testing::TestWithParam<Case> {};

TEST_P(Presented, SaysWhatTheRecordMeansInTheCataloguesWords) {
    const Case& c = GetParam();
    const Json record = run(c.command, c.data);
    const Presentation shown = present(Form{.concentration_unit = "mg/L"}, c.command, record, data_json(c.data));

    EXPECT_EQ(shown.method, text(c.method_id));
    EXPECT_EQ(section_keys(shown), c.sections);
    EXPECT_EQ(shown.sections.front().heading, text("section.results"));
    ASSERT_NE(find_line(shown, "noec_loec_test"), nullptr);
    EXPECT_EQ(find_line(shown, "noec_loec_test")->value, text(c.test_id));
    EXPECT_EQ(effect_test_name(record), text(c.test_id));

    const Line* lc50 = find_line(shown, "lc50");
    ASSERT_NE(lc50, nullptr);
    EXPECT_EQ(lc50->label, text("label.lc50"));
    // The value starts with the LC50 to four decimals and the unit; the limits or marks may
    // follow.
    EXPECT_EQ(lc50->value.rfind(format_fixed(record["lc50"].get<double>(), 4) + " mg/L", 0), 0u) << lc50->value;

    // The R² grade appears only for least squares. The fit grade appears exactly when the record
    // carries goodness_of_fit.
    EXPECT_EQ(find_interpretation(shown, "r_squared") != nullptr, c.r_squared_graded);
    EXPECT_EQ(find_interpretation(shown, "fit") != nullptr, record.contains("goodness_of_fit"));
    if (c.r_squared_graded) {
        EXPECT_EQ(find_interpretation(shown, "r_squared")->value, r_squared_grade(record["r_squared"].get<double>()));
    }
    ASSERT_NE(find_interpretation(shown, "checks"), nullptr);

    // A control of 3/20 (15 %) makes the test invalid while 1/20 does not. The invalid text is the
    // control grade built from the record's own mortality and limit.
    EXPECT_EQ(shown.invalid.has_value(), c.invalid);
    if (c.invalid) {
        const Json& control = record["control"];
        EXPECT_EQ(*shown.invalid,
                  control_grade(ControlFacts{control["mortality"].get<double>(), control["limit"].get<double>(), false}));
        EXPECT_EQ(find_line(shown, "control_valid")->value, text("result.test_invalid"));
    }

    // Warnings are passed through one to one and in order, with the record's code and text.
    ASSERT_EQ(shown.warnings.size(), record["warnings"].size());
    for (std::size_t i = 0; i < shown.warnings.size(); ++i) {
        EXPECT_EQ(shown.warnings[i].code, record["warnings"][i]["code"].get<std::string>());
        EXPECT_EQ(shown.warnings[i].text, record["warnings"][i]["text"].get<std::string>());
    }

    // One row per concentration and one summary row last, plus one for a control. For example, 5 +
    // 1 + 1 = 7 with a control.
    const std::size_t rows = c.data.concentrations.size() + 1 + (c.data.control ? 1 : 0);
    EXPECT_EQ(shown.data.rows.size(), rows);
    EXPECT_EQ(shown.data.row_kinds.back(), "summary");
    EXPECT_EQ(shown.data.columns.front(), text("table.concentration", {{"unit", "mg/L"}}));
}

const std::vector<std::string> plain_sections{"results", "noec_loec", "benchmark", "risk", "statistics"};
// Maximum likelihood adds the fit and control sections. Trimmed Spearman–Kärber, below, has no
// benchmark section.
const std::vector<std::string> likelihood_sections{"results", "fit", "control", "noec_loec", "benchmark", "risk",
                                                   "statistics"};

INSTANTIATE_TEST_SUITE_P(
    Methods, Presented,
    ::testing::Values(
        Case{"least_squares", "calculate_lc50", default_groups(), "method.probit", plain_sections,
             "test.threshold_rule", true, false},
        Case{"likelihood_valid_control", "calculate_probit_ml",
             groups({0.1, 0.5, 1, 5, 10}, {0, 2, 5, 15, 20}, engine::ControlGroup{20, 1}), "method.probit_ml",
             likelihood_sections, "test.fisher_holm", false, false},
        Case{"likelihood_invalid_control", "calculate_probit_ml",
             groups({0.1, 0.5, 1, 5, 10}, {0, 2, 5, 15, 20}, engine::ControlGroup{20, 3}), "method.probit_ml",
             likelihood_sections, "test.fisher_holm", false, true},
        Case{"spearman_karber", "calculate_trimmed_spearman_karber", default_groups(),
             "method.trimmed_spearman_karber", {"results", "noec_loec", "risk", "statistics"}, "test.threshold_rule",
             false, false}),
    [](const auto& method) { return std::string(method.param.name); });

TEST(Presented, SpearmanKarberShowsItsLimitsCountAndTrimInPercentAndNoLine) {
    const engine::ExperimentData data = groups({1, 2, 4, 8, 16}, {0, 3, 9, 16, 20});
    const Json record = run("calculate_trimmed_spearman_karber", data);
    // No counts are passed, so the checks cannot be built from groups.
    const Presentation shown = present(Form{.concentration_unit = "mg/L"}, "calculate_trimmed_spearman_karber", record);

    EXPECT_EQ(find_line(shown, "ec10")->label, text("label.ec10_estimate"));
    EXPECT_EQ(find_line(shown, "ec10")->note, text("note.not_by_method"));
    // The trim fraction is shown times 100 with two decimals and " %".
    EXPECT_EQ(find_line(shown, "trim")->value, format_fixed(record["trim"].get<double>() * 100, 2) + " %");
    EXPECT_EQ(find_line(shown, "n")->value, "5");
    // The method fits no line, so these values read as not available and are not left blank.
    for (const char* key : {"slope", "intercept", "r_squared"})
        EXPECT_EQ(find_line(shown, key)->value, text("value.not_available")) << key;
    // Without the groups the checks would count none: they are left out rather than wrong.
    EXPECT_EQ(find_interpretation(shown, "checks"), nullptr);
}

TEST(Presented, AnExtrapolatedEstimateIsMarkedAndSaysWhy) {
    // The response never reaches half: the LC50 lies above the tested range.
    const engine::ExperimentData data = groups({1, 2, 4, 8}, {0, 1, 3, 6});
    const Json record = run("calculate_probit_ml", data);
    const Presentation shown = present(Form{.concentration_unit = "mg/L"}, "calculate_probit_ml", record, data_json(data));
    const Line* lc50 = find_line(shown, "lc50");
    // Asserted on the record first, so the marks below are checked only for a flagged estimate.
    ASSERT_TRUE(record["extrapolated"]["lc50"].get<bool>());
    EXPECT_EQ(lc50->mark, text("result.extrapolated_mark"));
    EXPECT_NE(lc50->note.find(text("note.extrapolated")), std::string::npos);
    EXPECT_FALSE(shown.warnings.empty());
}

// Observations say what was counted; the estimate and the table's columns are named by it, and
// the three columns, which do not say, name both.
TEST(Presented, TheEstimateAndTheTableNameWhatWasCounted) {
    const engine::ExperimentData data = default_groups();
    const Json record = run("calculate_probit_ml", data);
    const struct {
        const char* endpoint;
        const char* label;
        const char* sentence_start;
        const char* counted_column;
        const char* share_column;
    } cases[] = {
        {nullptr, "LC50/EC50:", "LC50/EC50 = ", "Uginulo", "Smrtnost (%)"},
        {"mortality", "LC50:", "LC50 = ", "Uginulo", "Smrtnost (%)"},
        {"immobilisation", "EC50:", "EC50 = ", "Imobilizirano", "Imobilizacija (%)"},
    };
    for (const auto& c : cases) {
        // An empty endpoint says nothing of what was counted, so the label names both LC50 and
        // EC50 while the columns speak of deaths.
        const Form form{.concentration_unit = "mg/L", .endpoint = c.endpoint ? c.endpoint : ""};
        const Presentation shown = present(form, "calculate_probit_ml", record, data_json(data));
        const std::string endpoint = c.endpoint ? c.endpoint : "unsaid";
        EXPECT_EQ(find_line(shown, "lc50")->label, c.label) << endpoint;
        EXPECT_EQ(find_interpretation(shown, "lc50")->value.rfind(c.sentence_start, 0), 0u) << endpoint;
        // Five columns; the third and fourth are named by what was counted.
        ASSERT_EQ(shown.data.columns.size(), 5u);
        EXPECT_EQ(shown.data.columns[2], c.counted_column) << endpoint;
        EXPECT_EQ(shown.data.columns[3], c.share_column) << endpoint;
    }
    // The endpoint's words follow the language too.
    const Presentation english = present(Form{.concentration_unit = "mg/L", .endpoint = "immobilisation"},
                                         "calculate_probit_ml", record, data_json(data), Language::english);
    EXPECT_EQ(english.data.columns[2], "Immobilised");
    EXPECT_EQ(find_line(english, "lc50")->label, "EC50:");
}

// An immobilisation test's control counts immobilised daphnids, not deaths: its validity, its
// counts and its warning say so.
TEST(Presented, TheControlOfAnImmobilisationTestSpeaksOfImmobilisation) {
    // 3 of 20 in the control is 15 % and makes the test invalid for either endpoint.
    const engine::ExperimentData data = groups({0.1, 0.5, 1, 5, 10}, {0, 2, 5, 15, 20}, engine::ControlGroup{20, 3});
    const Json record = run("calculate_probit_ml", data);
    const struct {
        const char* endpoint;
        const char* invalid_start;
        const char* counts;
        const char* warning_start;
    } cases[] = {
        {"mortality", "Test nije valjan: smrtnost u kontroli 15,0 %", "3 od 20 uginulo (15,0 %)",
         "Smrtnost u kontroli veća je"},
        {"immobilisation", "Test nije valjan: imobilizacija u kontroli 15,0 %", "3 od 20 imobilizirano (15,0 %)",
         "Imobilizacija u kontroli veća je"},
    };
    for (const auto& c : cases) {
        const Presentation shown = present(Form{.concentration_unit = "mg/L", .endpoint = c.endpoint},
                                           "calculate_probit_ml", record, data_json(data));
        ASSERT_TRUE(shown.invalid);
        EXPECT_EQ(shown.invalid->rfind(c.invalid_start, 0), 0u) << *shown.invalid;
        EXPECT_EQ(find_line(shown, "control")->value, c.counts);
        ASSERT_FALSE(shown.warnings.empty());
        // The control's warning comes first among the warnings.
        EXPECT_EQ(shown.warnings.front().code, "control_invalid");
        EXPECT_EQ(shown.warnings.front().text.rfind(c.warning_start, 0), 0u) << shown.warnings.front().text;
    }
}

TEST(Presented, TheJsonFormKeepsTheFieldsThePageAndTheReportRead) {
    const engine::ExperimentData data = default_groups();
    // A default form, with no unit and no endpoint.
    const Json shown = to_json(present(Form{}, "calculate_lc50", run("calculate_lc50", data), data_json(data)));
    for (const char* key : {"method", "title", "invalid", "sections", "interpretations", "warnings", "data"})
        EXPECT_TRUE(shown.contains(key)) << key;
    // The second line of the first section is the LC50. It carries label, value, limits and note
    // even where a field reads nothing.
    const Json& line = shown["sections"][0]["lines"][1];
    EXPECT_EQ(line["key"], "lc50");
    for (const char* key : {"label", "value", "limits", "note"}) EXPECT_TRUE(line.contains(key)) << key;
}

}  // namespace
}  // namespace vexamor::presentation
