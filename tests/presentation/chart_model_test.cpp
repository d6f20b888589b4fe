// The chart model from real analysis records: observed proportions with exact binomial limits,
// the fitted curve on the same scale, the levels on the curve with their limits, the ticks.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "croatian_numbers.hpp"
#include "vexamor/engine/analysis.hpp"
#include "vexamor/presentation/chart.hpp"

namespace vexamor::presentation {
namespace {

using Json = nlohmann::ordered_json;

// Five concentrations that double from 1 to 16, ten organisms each, with 0, 2, 5, 8 and 10
// affected. The observed proportions are 0, 0.2, 0.5, 0.8 and 1.0, so both ends, 0/10 and 10/10,
// are present.
engine::ExperimentData worked_example() {
    return {{1, 2, 4, 8, 16}, {10, 10, 10, 10, 10}, {0, 2, 5, 8, 10}};
}

// Twenty organisms per group. The control has 2 affected of 20, a proportion of 0.1, which later
// tests expect as the chart's control proportion and as the background that the curve sits above.
engine::ExperimentData with_control() {
    engine::ExperimentData data{{1, 2, 4, 8, 16}, {20, 20, 20, 20, 20}, {3, 5, 10, 16, 20}};
    data.control = engine::ControlGroup{20, 2};
    return data;
}

// Builds the counts as JSON, without the control, in the shape that counted_groups reads back. It
// lets a test pass the same data to the chart as the engine analysed.
Json data_argument(const engine::ExperimentData& data) {
    return {{"concentrations", data.concentrations},
            {"total_organisms", data.total_organisms},
            {"dead_organisms", data.dead_organisms}};
}

// Runs the named engine command and returns its result as JSON. Any command not listed falls
// through to Spearman–Kärber.
Json record_of(std::string_view command, const engine::ExperimentData& data) {
    const auto json_of = [](const auto& result) -> Json {
        // A failed analysis is reported with the engine's own message. The check is non-fatal, so
        // the test continues.
        EXPECT_TRUE(result) << result.message();
        return Json(result.value());
    };
    if (command == "calculate_lc50") return json_of(engine::calculate_lc50(data, 7));
    if (command == "calculate_logit") return json_of(engine::calculate_logit(data, 7));
    if (command == "calculate_weibull") return json_of(engine::calculate_weibull(data, 7));
    if (command == "calculate_probit_ml") return json_of(engine::calculate_probit_ml(data));
    if (command == "calculate_logit_ml") return json_of(engine::calculate_logit_ml(data));
    if (command == "calculate_weibull_ml") return json_of(engine::calculate_weibull_ml(data));
    // Spearman–Kärber writes to a stream it is given. A local string stream holds that output and
    // drops it on return.
    std::ostringstream quiet;
    return json_of(engine::calculate_spearman_karber(data, quiet));
}

// A form with only the concentration unit set; every other field keeps its default.
Form form_in(std::string unit) {
    Form form;
    form.concentration_unit = std::move(unit);
    return form;
}

// Returns the first series whose key matches exactly, or nullptr. The pointer points into
// chart.series and is valid only while the chart lives.
const Series* series_named(const ChartModel& chart, std::string_view key) {
    for (const Series& series : chart.series)
        if (series.key == key) return &series;
    return nullptr;
}

// The drawn curve's height at concentration c, interpolated on the log axis between its points.
double curve_at(const ChartModel& chart, double c) {
    // Only series whose key begins with "curve" are searched, and the first segment that brackets
    // c wins. When c lies outside every curve the result is NaN, which makes any EXPECT_NEAR
    // against it fail.
    for (const Series& series : chart.series) {
        if (series.key.rfind("curve", 0) != 0) continue;
        for (std::size_t i = 1; i < series.points.size(); ++i) {
            const ChartPoint& a = series.points[i - 1];
            const ChartPoint& b = series.points[i];
            // The b.x > a.x test skips zero-width segments, which also keeps the division below
            // from being zero. The logarithms need positive x.
            if (a.x <= c && c <= b.x && b.x > a.x) {
                // Example: with a.x = 1, b.x = 4 and c = 2, t = log 2 / log 4 = 0.5, so the result
                // is the midpoint of the two heights.
                const double t = (std::log(c) - std::log(a.x)) / (std::log(b.x) - std::log(a.x));
                return a.y + t * (b.y - a.y);
            }
        }
    }
    return std::nan("");
}

// Returns the first level drawn at percentage p (10, 50, 90…), or nullptr.
const ChartLevel* level_at(const ChartModel& chart, int p) {
    for (const ChartLevel& level : chart.levels)
        if (level.p == p) return &level;
    return nullptr;
}

TEST(ChartModel, ObservedProportionsCarryTheExactBinomialLimits) {
    const engine::ExperimentData data = worked_example();
    const ChartModel chart = dose_response_chart(form_in("mg/L"), "calculate_probit_ml",
                                                 record_of("calculate_probit_ml", data),
                                                 counted_groups(data_argument(data)));
    const Series* observed = series_named(chart, "observed");
    ASSERT_NE(observed, nullptr);
    ASSERT_EQ(observed->points.size(), 5u);
    // R: binom.test(x, 10)$conf.int
    const double expected[5][3] = {{0.0, 0.0, 0.3084971078},
                                   {0.2, 0.0252107263, 0.5560954623},
                                   {0.5, 0.1870860284, 0.8129139716},
                                   {0.8, 0.4439045377, 0.9747892737},
                                   {1.0, 0.6915028922, 1.0}};
    // Each point keeps its concentration as x and affected/exposed as y. Its limits must match the
    // exact binomial interval to 1e-9. At 0/10 the lower limit is 0 and at 10/10 the upper limit
    // is 1.
    for (std::size_t i = 0; i < 5; ++i) {
        const ChartPoint& point = observed->points[i];
        EXPECT_EQ(point.x, data.concentrations[i]);
        EXPECT_DOUBLE_EQ(point.y, expected[i][0]);
        EXPECT_NEAR(*point.lower, expected[i][1], 1e-9) << i;
        EXPECT_NEAR(*point.upper, expected[i][2], 1e-9) << i;
    }
    // When counts are given the legend names the limits too; the chart without counts uses the
    // plain observed label.
    EXPECT_EQ(observed->label, text("chart.legend.observed_limits"));
}

// Groups that share a concentration are merged, and the result comes out ordered by concentration.
// Here {4, 1, 4} gives two groups, the one at 1 first, and the two groups at 4 pool to 10 + 13 =
// 23 exposed and 3 + 4 = 7 affected.
TEST(ChartModel, GroupsAtOneConcentrationArePooledAndUnreadableDataGiveNone) {
    const auto groups = counted_groups(Json{{"concentrations", {4, 1, 4}},
                                            {"total_organisms", {10, 10, 13}},
                                            {"dead_organisms", {3, 0, 4}}});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].concentration, 1);
    EXPECT_EQ(groups[1].exposed, 23u);
    EXPECT_EQ(groups[1].affected, 7u);
    // The record comes from worked_example, but the observed series is built from the groups
    // passed in. Its second point is therefore the pooled 7/23.
    const ChartModel chart = dose_response_chart(
        form_in("mg/L"), "calculate_lc50", record_of("calculate_lc50", worked_example()), groups);
    // R: binom.test(7, 23)$conf.int
    EXPECT_NEAR(*series_named(chart, "observed")->points[1].lower, 0.1321028797, 1e-9);
    EXPECT_NEAR(*series_named(chart, "observed")->points[1].upper, 0.5291916660, 1e-9);

    // In order: lengths that disagree, more affected than exposed, a negative total, and a value
    // that is not an object. Each one gives an empty list, never a partial one.
    for (const Json& bad : {Json{{"concentrations", {1, 2}}, {"total_organisms", {10}}, {"dead_organisms", {1}}},
                            Json{{"concentrations", {1}}, {"total_organisms", {10}}, {"dead_organisms", {11}}},
                            Json{{"concentrations", {1}}, {"total_organisms", {-10}}, {"dead_organisms", {1}}},
                            Json("text")})
        EXPECT_TRUE(counted_groups(bad).empty()) << bad.dump();
}

// Without the counts only what the record itself observed is shown, without limits.
TEST(ChartModel, WithoutCountsOnlyObservedProportionsAreShown) {
    // No counted groups are passed, so the observed points can only come from the record itself.
    const ChartModel sk = dose_response_chart(form_in("mg/L"), "calculate_spearman_karber",
                                              record_of("calculate_spearman_karber", worked_example()));
    const Series* observed = series_named(sk, "observed");
    ASSERT_NE(observed, nullptr);
    ASSERT_EQ(observed->points.size(), 5u);
    // The third group is 5/10 = 0.5. Its lower limit is an empty optional because without counts
    // no interval is computed.
    EXPECT_DOUBLE_EQ(observed->points[2].y, 0.5);
    EXPECT_FALSE(observed->points[2].lower);
    EXPECT_EQ(observed->label, text("chart.legend.observed"));
    EXPECT_EQ(series_named(sk, "curve"), nullptr) << "Spearman–Kärber fits no curve";

    // A line's points hold 0/10 as 1/20 before the transform: no point rather than a wrong one.
    const ChartModel probit = dose_response_chart(form_in("mg/L"), "calculate_lc50",
                                                  record_of("calculate_lc50", worked_example()));
    // The curve is still drawn; only the observed series is dropped.
    EXPECT_EQ(series_named(probit, "observed"), nullptr);
    EXPECT_NE(series_named(probit, "curve"), nullptr);
    // The legend also has no entry for the observed series, so it never names a series that is
    // absent.
    for (const LegendEntry& entry : probit.legend) EXPECT_NE(entry.key, "observed");
}

// One method and whether its data include a control. With a control, the curve must stand above
// the control's background.
struct CurveCase {
    const char* command;
    bool control;
};

class CurveThroughLevels : public ::testing::TestWithParam<CurveCase> {};

// The curve is the fitted model on the observed scale: at the LC50 it stands at 50 % of the
// response above the background the method corrects for, and every level's marker sits on it.
TEST_P(CurveThroughLevels, LevelsLieOnTheCurve) {
    // The record and the counts come from the same data, so the observed points and the curve
    // agree.
    const CurveCase c = GetParam();
    const engine::ExperimentData data = c.control ? with_control() : worked_example();
    const Json record = record_of(c.command, data);
    const ChartModel chart = dose_response_chart(form_in("mg/L"), c.command, record,
                                                 counted_groups(data_argument(data)));
    // The background is zero without a control. The maximum-likelihood commands (suffix "_ml")
    // report it as natural_mortality; the others report it under control.mortality.
    double background = 0;
    if (c.control)
        background = std::string_view(c.command).ends_with("_ml")
                         ? record["natural_mortality"].get<double>()
                         : record["control"]["mortality"].get<double>();
    const ChartLevel* lc50 = level_at(chart, 50);
    ASSERT_NE(lc50, nullptr);
    EXPECT_DOUBLE_EQ(lc50->value, record["lc50"].get<double>());
    // The height at the LC50 is halfway between the background and 1. For example, a background of
    // 0.1 gives 0.1 + 0.9 × 0.5 = 0.55.
    EXPECT_NEAR(lc50->height, background + (1 - background) * 0.5, 1e-12);
    // The drawn curve is a set of sampled points, so interpolating between them misses the model
    // by a little; 2e-3 allows for that.
    EXPECT_NEAR(curve_at(chart, lc50->value), lc50->height, 2e-3);
    for (const ChartLevel& level : chart.levels) {
        // Levels outside the x axis are skipped because curve_at would give NaN there.
        if (level.value < chart.x.from || level.value > chart.x.to) continue;
        EXPECT_NEAR(curve_at(chart, level.value), level.height, 3e-3) << level.p;
    }
    // The chart carries a control exactly when the data had one.
    EXPECT_EQ(chart.control.has_value(), c.control);
}

// All six methods run without a control. Probit in both fits runs again with a control, so both
// places where the background is reported are read.
INSTANTIATE_TEST_SUITE_P(
    Methods, CurveThroughLevels,
    ::testing::Values(CurveCase{"calculate_lc50", false}, CurveCase{"calculate_logit", false},
                      CurveCase{"calculate_weibull", false}, CurveCase{"calculate_probit_ml", false},
                      CurveCase{"calculate_logit_ml", false}, CurveCase{"calculate_weibull_ml", false},
                      CurveCase{"calculate_probit_ml", true}, CurveCase{"calculate_lc50", true}));

TEST(ChartModel, LevelsCarryTheirLimitsAndTheLegendSaysThem) {
    const Json record = record_of("calculate_probit_ml", worked_example());
    const ChartModel chart = dose_response_chart(form_in("µg/L"), "calculate_probit_ml", record,
                                                 counted_groups(data_argument(worked_example())));
    const ChartLevel* lc50 = level_at(chart, 50);
    ASSERT_NE(lc50, nullptr);
    // The LC50's limits are the record's own lower and upper values, unchanged.
    EXPECT_DOUBLE_EQ(*lc50->lower, record["lower"].get<double>());
    EXPECT_DOUBLE_EQ(*lc50->upper, record["upper"].get<double>());
    // Levels at 10 and 90 are drawn besides 50, three in all.
    ASSERT_NE(level_at(chart, 10), nullptr);
    ASSERT_NE(level_at(chart, 90), nullptr);
    // The label names the unit given in the form and the catalogue's text for the 50 % level.
    EXPECT_NE(lc50->label.find("µg/L"), std::string::npos);
    EXPECT_NE(lc50->label.find(std::string(text("chart.level.50"))), std::string::npos);
    // The axis reaches the limits (within a decade of the tested range), so the bar shows whole.
    EXPECT_LE(chart.x.from, *lc50->lower);
    EXPECT_GE(chart.x.to, *lc50->upper);
    EXPECT_EQ(chart.x.title, text("chart.axis.concentration_unit", {{"unit", "µg/L"}}));
    EXPECT_EQ(chart.y.title, text("chart.axis.affected"));

    // The JSON form keeps the three levels, with the LC50 second, and keeps the axis title.
    const Json json = to_json(chart);
    EXPECT_EQ(json["levels"].size(), 3u);
    EXPECT_EQ(json["levels"][1]["lower"].get<double>(), *lc50->lower);
    EXPECT_EQ(json["x"]["title"].get<std::string>(), chart.x.title);

    std::vector<std::string> keys;
    for (const LegendEntry& entry : chart.legend) keys.push_back(entry.key);
    // The legend order is the observed series, then the curve, then one entry per level.
    EXPECT_EQ(keys, (std::vector<std::string>{"observed", "curve", "level", "level", "level"}));

    // Observations name the level by what was counted.
    for (const auto& [endpoint, name] : {std::pair{"mortality", "LC₅₀ = "}, std::pair{"immobilisation", "EC₅₀ = "}}) {
        Form counted = form_in("µg/L");
        counted.endpoint = endpoint;
        // Built from the record alone. The form's endpoint chooses whether the level reads LC₅₀
        // (mortality) or EC₅₀ (immobilisation).
        const ChartModel named_chart = dose_response_chart(counted, "calculate_probit_ml", record);
        const ChartLevel* named = level_at(named_chart, 50);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->label.rfind(name, 0), 0u) << named->label;
    }
}

TEST(ChartModel, TheControlShowsItsObservedProportionWithLimits) {
    // No counted groups are given: the control's count comes from the record. 2 of 20 gives 0.1,
    // with exact binomial limits.
    const ChartModel chart = dose_response_chart(form_in("mg/L"), "calculate_probit_ml",
                                                 record_of("calculate_probit_ml", with_control()));
    ASSERT_TRUE(chart.control);
    EXPECT_DOUBLE_EQ(chart.control->proportion, 0.1);
    // R: binom.test(2, 20)$conf.int
    EXPECT_NEAR(chart.control->lower, 0.0123485272, 1e-9);
    EXPECT_NEAR(chart.control->upper, 0.3169827140, 1e-9);
    // The control's legend entry comes after every other entry.
    EXPECT_EQ(chart.legend.back().key, "control");
}

// A tested range from low to high and the tick labels expected for it, written as English writes
// them.
struct TickCase {
    double low;
    double high;
    std::vector<std::string> labels;
};

class LogTicks : public ::testing::TestWithParam<TickCase> {};

// The labels are typed as English writes them; Croatian writes the same numbers with the comma.
TEST_P(LogTicks, ReadAsDecadesOrOneTwoFive) {
    const TickCase c = GetParam();
    // Only two groups, at the ends of the range, so the axis is set by these concentrations alone.
    engine::ExperimentData data{{c.low, c.high}, {10, 10}, {2, 8}};
    for (const Language language : {Language::english, Language::croatian}) {
        // An empty record with Spearman–Kärber: no curve and no levels, so the counted groups
        // alone set the axis.
        const ChartModel chart =
            dose_response_chart(form_in("mg/L"), "calculate_spearman_karber", Json::object(),
                                counted_groups(data_argument(data)), language);
        std::vector<std::string> labels;
        for (const Tick& tick : chart.x.ticks) {
            labels.push_back(tick.label);
            // Every tick lies within the drawn axis.
            EXPECT_GE(tick.at, chart.x.from);
            EXPECT_LE(tick.at, chart.x.to);
        }
        EXPECT_TRUE(chart.x.logarithmic);
        std::vector<std::string> expected = c.labels;
        // The Croatian expectation is the English one with decimal points turned into commas, so
        // "0.025" becomes "0,025".
        if (language == Language::croatian)
            for (std::string& label : expected) label = vexamor::testing::croatian_numbers(label);
        EXPECT_EQ(labels, expected);
    }
}

// One decade spread over two gets 1-2-5 steps, and six decades get powers of ten only. A span
// within one decade gets finer steps: every integer from 5 to 8, and 0.025 between 0.02 and 0.03.
INSTANTIATE_TEST_SUITE_P(
    Spans, LogTicks,
    ::testing::Values(TickCase{0.1, 10, {"0.1", "0.2", "0.5", "1", "2", "5", "10"}},
                      TickCase{1, 16, {"1", "2", "5", "10"}},
                      TickCase{0.001, 1000, {"0.001", "0.01", "0.1", "1", "10", "100", "1000"}},
                      TickCase{5, 8, {"5", "6", "7", "8"}},
                      TickCase{0.02, 0.05, {"0.02", "0.025", "0.03", "0.04", "0.05"}}));

TEST(ChartModel, ProportionAxisReadsInPercent) {
    // An empty unit gives the axis title without a unit.
    const ChartModel chart = dose_response_chart(form_in(""), "calculate_lc50",
                                                 record_of("calculate_lc50", worked_example()));
    // The proportion axis has eleven ticks, labelled in percent from "0" to "100".
    ASSERT_EQ(chart.y.ticks.size(), 11u);
    EXPECT_EQ(chart.y.ticks.front().label, "0");
    EXPECT_EQ(chart.y.ticks.back().label, "100");
    EXPECT_EQ(chart.x.title, text("chart.axis.concentration"));
}

TEST(TimeResponse, LC50OverTimeAndEachConcentrationOverTime) {
    const engine::ExperimentData early{{1, 2, 4, 8, 16}, {10, 10, 10, 10, 10}, {0, 1, 2, 5, 8}};
    const engine::ExperimentData late = worked_example();
    const Json early_record = record_of("calculate_probit_ml", early);
    const Json late_record = record_of("calculate_probit_ml", late);
    // Three observation times, the last with a null result, as an answer over time is shaped.
    const Json answer{{"endpoint", "mortality"},
                      {"times", {{{"time", 24}, {"result", early_record}},
                                 {{"time", 48}, {"result", late_record}},
                                 {{"time", 72}, {"result", nullptr}}}}};
    const auto charts = time_response_charts(form_in("mg/L"), "calculate_probit_ml", answer);
    // The first chart is the LC50 over time; the second is the response of each concentration over
    // time.
    ASSERT_EQ(charts.size(), 2u);

    const ChartModel& lc50 = charts[0];
    ASSERT_EQ(lc50.series.size(), 1u);
    // The time with a null result gives no point, so the two analysed times give two points.
    ASSERT_EQ(lc50.series[0].points.size(), 2u);
    // On this chart x is the observation time and y the LC50, with its limits taken from that
    // time's record.
    EXPECT_EQ(lc50.series[0].points[0].x, 24);
    EXPECT_DOUBLE_EQ(lc50.series[0].points[1].y, late_record["lc50"].get<double>());
    EXPECT_DOUBLE_EQ(*lc50.series[0].points[1].lower, late_record["lower"].get<double>());
    EXPECT_TRUE(lc50.y.logarithmic);
    EXPECT_EQ(lc50.x.title, text("chart.axis.time"));
    // All three times get a tick, including the one with no result.
    EXPECT_EQ(lc50.x.ticks.size(), 3u) << "one tick per observation time";
    EXPECT_EQ(lc50.legend.at(0).text, text("chart.legend.lc50_over_time.mortality"));

    // With the counts of each time the proportions carry their limits.
    std::vector<TimedRecord> timed{{24, &early_record, counted_groups(data_argument(early))},
                                   {48, &late_record, counted_groups(data_argument(late))}};
    const ChartModel response = time_response_charts(form_in("mg/L"), "calculate_probit_ml", timed)[1];
    // One series per concentration: five, each with its own legend entry.
    ASSERT_EQ(response.series.size(), 5u);
    EXPECT_EQ(response.legend.size(), 5u);
    EXPECT_EQ(response.legend[0].text, text("chart.legend.concentration", {{"value", "1"}, {"unit", "mg/L"}}));
    const Series& highest = response.series.back();
    ASSERT_EQ(highest.points.size(), 2u);
    // The highest concentration, 16, goes from 8/10 = 0.8 at 24 to 10/10 = 1.0 at 48. Its limits
    // at 48 are those of 10/10 in the first test.
    EXPECT_DOUBLE_EQ(highest.points[0].y, 0.8);
    EXPECT_DOUBLE_EQ(highest.points[1].y, 1.0);
    EXPECT_NEAR(*highest.points[1].lower, 0.6915028922, 1e-9);
    EXPECT_NE(response.series.front().colour, highest.colour);
}

}  // namespace
}  // namespace vexamor::presentation
