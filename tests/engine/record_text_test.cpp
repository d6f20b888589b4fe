// The answers written straight as text against the JSON tree the records were written as before:
// every analysis over worked examples and random valid inputs, byte for byte.

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "vexamor/engine/analysis.hpp"
#include "vexamor/engine/records.hpp"

namespace vexamor::engine {
namespace {

using nlohmann::ordered_json;

// The tree writer the records used before they wrote text, member by member: the oracle.
namespace reference {

// JSON has no NaN or Infinity, so any non-finite double is written as null; for example 2.5 stays
// 2.5, while NaN and -inf both become null.
ordered_json number(double value) { return std::isfinite(value) ? ordered_json(value) : ordered_json(nullptr); }
// An absent value and a present but non-finite value both come out as null, so the JSON cannot
// tell them apart.
ordered_json number(const std::optional<double>& value) { return value ? number(*value) : ordered_json(nullptr); }

// ordered_json keeps keys in insertion order, so the order here is the order the text writer must
// reproduce byte for byte; total, dead and valid bypass number and are written as they are.
ordered_json tree(const ControlSummary& v) {
    return {{"total", v.total}, {"dead", v.dead}, {"mortality", number(v.mortality)},
            {"limit", number(v.limit)}, {"valid", v.valid}};
}

ordered_json tree(const EffectTest& v) {
    // Starting from an explicit empty array makes a test with no comparisons dump as [] rather
    // than null.
    ordered_json comparisons = ordered_json::array();
    for (const auto& c : v.comparisons)
        comparisons.push_back({{"concentration", number(c.concentration)}, {"statistic", number(c.statistic)},
                               {"p_value", number(c.p_value)}, {"adjusted_p_value", number(c.adjusted_p_value)},
                               {"significant", c.significant}});
    return {{"test", v.test}, {"comparisons", comparisons}};
}

// Appends estimates and then warnings, so every caller invokes it last to keep those two keys at
// the end of the record.
template <class Record>
void add_estimates_and_warnings(ordered_json& j, const Record& v) {
    ordered_json estimates = ordered_json::array();
    // The p of an estimate is written raw, while extrapolated and reason become null when absent.
    for (const auto& e : v.estimates)
        estimates.push_back({{"p", e.p}, {"value", number(e.value)}, {"lower", number(e.lower)}, {"upper", number(e.upper)},
                             {"extrapolated", e.extrapolated ? ordered_json(*e.extrapolated) : ordered_json(nullptr)},
                             {"reason", e.reason ? ordered_json(*e.reason) : ordered_json(nullptr)}});
    j["estimates"] = estimates;
    ordered_json warnings = ordered_json::array();
    for (const auto& w : v.warnings) warnings.push_back({{"code", w.code}, {"text", w.text}});
    j["warnings"] = warnings;
}

// An absent sub-record is written as null under its key rather than dropping the key, so every key
// is always present.
template <class Record>
ordered_json optional_tree(const std::optional<Record>& v) { return v ? tree(*v) : ordered_json(nullptr); }

// j starts as null and becomes an object on the first key assignment; the key order here is the
// additional_keys order that records_json_test expects.
ordered_json tree(const AdditionalValues& v) {
    const auto& b = v.benchmark_doses;
    const auto& r = v.risk_assessment;
    ordered_json j;
    j["ec10"] = number(v.ec10);
    j["ec90"] = number(v.ec90);
    j["loec"] = number(v.loec);
    j["noec"] = number(v.noec);
    j["benchmark_doses"] = {{"bmc10", number(b.bmc10)}, {"bmcl10", number(b.bmcl10)}, {"bmcu10", number(b.bmcu10)},
                            {"bmc20", number(b.bmc20)}, {"bmcl20", number(b.bmcl20)}, {"bmcu20", number(b.bmcu20)},
                            {"limits_reason", b.limits_reason ? ordered_json(*b.limits_reason) : ordered_json(nullptr)}};
    j["risk_assessment"] = {{"pod", number(r.pod)}, {"pnec_aquatic", number(r.pnec_aquatic)},
                            {"pnec_terrestrial", number(r.pnec_terrestrial)}, {"pnec_sediment", number(r.pnec_sediment)}};
    j["matc"] = number(v.matc);
    j["noec_loec_test"] = optional_tree(v.noec_loec_test);
    return j;
}

template <RegressionModel Model>
ordered_json tree(const RegressionResult<Model>& v) {
    // Derives the value key by replacing "_data" in the points key, e.g. "probit_data" gives
    // "probit_value"; the points key must contain "_data" for find to locate it.
    const std::string value_key = std::string(points_key(Model)).replace(std::string(points_key(Model)).find("_data"), 5, "_value");
    ordered_json j;
    j["lc50"] = number(v.lc50);
    j["slope"] = number(v.slope);
    j["intercept"] = number(v.intercept);
    j["r_squared"] = number(v.r_squared);
    ordered_json points = ordered_json::array();
    for (const auto& p : v.points) points.push_back({{"concentration", number(p.concentration)}, {value_key, number(p.value)}});
    // The points array is the only key named after the model, which is why the three regression
    // records differ only here.
    j[std::string(points_key(Model))] = points;
    ordered_json line = ordered_json::array();
    // Each chart point is a two-element array whose coordinates are nulled independently, e.g.
    // {inf, 2.0} becomes [null,2.0].
    for (const auto& pair : v.regression_line) line.push_back(ordered_json::array({number(pair[0]), number(pair[1])}));
    j["regression_line"] = line;
    j["additional_values"] = tree(v.additional_values);
    j["control"] = optional_tree(v.control);
    j["levels"] = {{"lc50", number(v.levels.lc50)}, {"ec10", number(v.levels.ec10)}, {"ec90", number(v.levels.ec90)}};
    // The bootstrap seed is written as an integer, not passed through number.
    j["seed"] = v.seed;
    add_estimates_and_warnings(j, v);
    return j;
}

// Shared by both Spearman-Karber records; the requires-expression sees a trim member only on the
// trimmed record, so "trim" appears right after "n" there and nowhere else.
template <class Record>
ordered_json spearman_karber_tree(const Record& v) {
    ordered_json j;
    j["lc50"] = number(v.lc50);
    j["lower"] = number(v.lower);
    j["upper"] = number(v.upper);
    j["n"] = v.n;
    if constexpr (requires { v.trim; }) j["trim"] = number(v.trim);
    j["additional_values"] = tree(v.additional_values);
    j["control"] = optional_tree(v.control);
    ordered_json points = ordered_json::array();
    for (const auto& p : v.mortality_data)
        points.push_back({{"concentration", number(p.concentration)}, {"mortality", number(p.mortality)}});
    j["mortality_data"] = points;
    add_estimates_and_warnings(j, v);
    return j;
}

// Both overloads forward to one template, so the two Spearman-Karber forms cannot drift apart.
ordered_json tree(const SpearmanKarberResult& v) { return spearman_karber_tree(v); }
ordered_json tree(const TrimmedSpearmanKarberResult& v) { return spearman_karber_tree(v); }

// Writes the same points and line shape as the least-squares form, then adds limits, fit
// statistics and iteration data, and has no seed key.
template <RegressionModel Model>
ordered_json tree(const MlRegressionResult<Model>& v) {
    const std::string value_key = std::string(points_key(Model)).replace(std::string(points_key(Model)).find("_data"), 5, "_value");
    // Each interval is written as lower then upper, with either bound null when non-finite.
    const auto interval = [](const ConfidenceInterval& c) { return ordered_json{{"lower", number(c.lower)}, {"upper", number(c.upper)}}; };
    ordered_json j;
    j["lc50"] = number(v.lc50);
    j["lower"] = number(v.lower);
    j["upper"] = number(v.upper);
    j["slope"] = number(v.slope);
    j["intercept"] = number(v.intercept);
    j["r_squared"] = number(v.r_squared);
    ordered_json points = ordered_json::array();
    for (const auto& p : v.points) points.push_back({{"concentration", number(p.concentration)}, {value_key, number(p.value)}});
    j[std::string(points_key(Model))] = points;
    ordered_json line = ordered_json::array();
    for (const auto& pair : v.regression_line) line.push_back(ordered_json::array({number(pair[0]), number(pair[1])}));
    j["regression_line"] = line;
    const auto& c = v.confidence_limits;
    j["confidence_limits"] = {{"level", number(c.level)}, {"critical_value", number(c.critical_value)},
                              {"ec10", interval(c.ec10)}, {"ec90", interval(c.ec90)}};
    const auto& f = v.goodness_of_fit;
    // df and heterogeneity are written raw, while the other statistics go through number.
    j["goodness_of_fit"] = {{"chi_square", number(f.chi_square)}, {"df", f.df}, {"p_value", number(f.p_value)},
                            {"deviance", number(f.deviance)}, {"heterogeneity", f.heterogeneity}};
    j["g"] = number(v.g);
    j["limits_exist"] = v.limits_exist;
    j["limits_wide"] = v.limits_wide;
    j["iterations"] = v.iterations;
    // Per-level extrapolation flags are plain booleans, never null.
    j["extrapolated"] = {{"lc50", v.extrapolated.lc50}, {"ec10", v.extrapolated.ec10}, {"ec90", v.extrapolated.ec90}};
    j["natural_mortality"] = number(v.natural_mortality);
    j["additional_values"] = tree(v.additional_values);
    j["control"] = optional_tree(v.control);
    j["levels"] = {{"lc50", number(v.levels.lc50)}, {"ec10", number(v.levels.ec10)}, {"ec90", number(v.levels.ec90)}};
    add_estimates_and_warnings(j, v);
    return j;
}

}  // namespace reference

// dump(-1) gives compact text with no indentation, ensure_ascii false keeps non-ASCII characters
// as UTF-8, and the replace handler substitutes U+FFFD for invalid UTF-8 instead of throwing.
std::string dumped(const ordered_json& tree) { return tree.dump(-1, ' ', false, ordered_json::error_handler_t::replace); }

// Worked examples and degenerate shapes, then random tests of 3 to 12 groups with and without a control.
std::vector<ExperimentData> corpus() {
    // The fourth set has a single concentration, the fifth has no deaths at all, and the sixth
    // spans extreme concentrations with group sizes from 1 to a million.
    std::vector<ExperimentData> sets{
        {{0.1, 0.5, 1, 5, 10}, {20, 20, 20, 20, 20}, {0, 2, 5, 15, 20}},
        {{10.2, 7.7, 5.1, 3.8, 2.6}, {50, 49, 46, 48, 50}, {44, 42, 24, 16, 6}},
        {{1, 2, 4, 8, 16}, {10, 10, 10, 10, 10}, {0, 2, 5, 8, 10}},
        {{2, 2, 2}, {10, 10, 10}, {1, 5, 9}},
        {{1, 2, 4}, {10, 10, 10}, {0, 0, 0}},
        {{1e-9, 1e-3, 1e6}, {1, 1000000, 7}, {0, 1, 7}},
    };
    ExperimentData controlled{{1, 2, 4, 8, 16}, {20, 20, 20, 20, 20}, {3, 5, 10, 16, 20}};
    // The control is 20 organisms with 2 dead, so the control branches of every writer are
    // exercised by at least one fixed set.
    controlled.control = ControlGroup{20, 2};
    sets.push_back(controlled);
    // A fixed seed makes the 300 random sets identical on every run, so any failure reproduces.
    std::mt19937_64 generator(9);
    for (int i = 0; i < 300; ++i) {
        ExperimentData data;
        // The group count is 3 + (0..9), that is 3 to 12 groups.
        const std::size_t groups = 3 + generator() % 10;
        // The first concentration is 2^k with k from -10 to 9.
        double concentration = std::ldexp(1.0, static_cast<int>(generator() % 20) - 10);
        for (std::size_t g = 0; g < groups; ++g) {
            // Each step multiplies by a factor from 1.2 to 1.2 + 999/250 = 5.196, so
            // concentrations strictly ascend.
            concentration *= 1.2 + static_cast<double>(generator() % 1000) / 250.0;
            // Totals run from 1 to 60, and the dead count is drawn from 0 to total inclusive, so
            // every group is valid.
            const std::uint64_t total = 1 + generator() % 60;
            data.concentrations.push_back(concentration);
            data.total_organisms.push_back(total);
            data.dead_organisms.push_back(generator() % (total + 1));
        }
        // Sets with i = 0, 3, 6 and so on, 100 in all, get a control of 10 to 29 organisms with 0
        // to 3 dead.
        if (i % 3 == 0) data.control = ControlGroup{10 + generator() % 20, generator() % 4};
        sets.push_back(std::move(data));
    }
    // Returns 7 fixed sets plus 300 random ones, 307 in all.
    return sets;
}

TEST(RecordText, EveryAnalysisWritesTheBytesOfItsTree) {
    // Collects anything calculate_spearman_karber writes to its stream argument, so the test log
    // stays clean.
    std::ostringstream quiet;
    std::size_t compared = 0;
    for (const auto& data : corpus()) {
        // The same seed for every set keeps the bootstrap output reproducible; both sides of each
        // comparison read the same record, so the seed only has to be fixed, not special.
        const std::uint64_t generator = 3;  // the bootstrap's seed
        // Analyses that fail on a set return no record and are skipped; only successful records
        // are compared.
        if (auto r = calculate_lc50(data, generator)) {
            // json_text writes the record straight to text, and the reference builds a tree and
            // dumps it; the two strings must match exactly.
            ASSERT_EQ(json_text(*r), dumped(reference::tree(*r)));
            ++compared;
        }
        if (auto r = calculate_logit(data, generator)) {
            ASSERT_EQ(json_text(*r), dumped(reference::tree(*r)));
            ++compared;
        }
        if (auto r = calculate_weibull(data, generator)) {
            ASSERT_EQ(json_text(*r), dumped(reference::tree(*r)));
            ++compared;
        }
        if (auto r = calculate_spearman_karber(data, quiet)) {
            ASSERT_EQ(json_text(*r), dumped(reference::tree(*r)));
            ++compared;
        }
        if (auto r = calculate_trimmed_spearman_karber(data)) {
            ASSERT_EQ(json_text(*r), dumped(reference::tree(*r)));
            ++compared;
        }
        if (auto r = calculate_probit_ml(data)) {
            ASSERT_EQ(json_text(*r), dumped(reference::tree(*r)));
            ++compared;
        }
        if (auto r = calculate_logit_ml(data)) {
            ASSERT_EQ(json_text(*r), dumped(reference::tree(*r)));
            ++compared;
        }
        if (auto r = calculate_weibull_ml(data)) {
            ASSERT_EQ(json_text(*r), dumped(reference::tree(*r)));
            // The tree form is the text read back.
            ASSERT_EQ(dumped(ordered_json(*r)), json_text(*r));
            ++compared;
        }
        // The tree form is the text read back.
        if (auto r = calculate_lc50(data, generator)) {
            // The probit analysis is rerun with the same seed and the same data, so it compares a
            // fresh record without touching the count.
            ASSERT_EQ(dumped(ordered_json(*r)), json_text(*r));
        }
    }
    // 307 sets times 8 analyses allows at most 2456 comparisons; requiring more than 1200 catches
    // a change that makes most analyses fail and skip silently.
    EXPECT_GT(compared, 1200u);
}

}  // namespace
}  // namespace vexamor::engine
