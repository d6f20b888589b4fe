// The checks every analysis makes before computing: their order, and the exact messages.

#include <cmath>
#include <limits>
#include <sstream>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "validation.hpp"
#include "vexamor/engine/analysis.hpp"

namespace vexamor::engine {
namespace {

// The engine's messages are compared exactly, character for character, so any change of wording in
// the engine must be copied into these constants.
const std::string three_concentrations = "Spearman-Kärber metoda zahtijeva barem 3 koncentracije.";
const std::string same_length = "Svi nizovi moraju imati istu duljinu.";
const std::string no_data = "Nema podataka.";
const std::string positive = "Sve koncentracije moraju biti pozitivne.";
const std::string dead_above_total = "Broj uginulih ne može biti veći od ukupnog broja organizama.";
const std::string zero_total = "Ukupan broj organizama ne može biti nula.";
const std::string too_few_points = "Nedovoljno podataka za regresiju.";
// The bound is 10000 groups; many_groups(10000) builds 10001 of them, which is one past it.
const std::string too_many_groups =
    "Previše koncentracijskih skupina: analiza prima najviše 10000 skupina.";

// `count` valid groups at rising concentrations, and one bad group after them.
ExperimentData many_groups(std::size_t count) {
    // The result always has count + 1 groups. The last group has concentration -1 and is the only
    // one that fails a check, so the error reported shows whether the groups were read at all.
    ExperimentData data;
    for (std::size_t i = 0; i < count; ++i) {
        data.concentrations.push_back(1.0 + static_cast<double>(i));
        data.total_organisms.push_back(10);
        // Because i % 11 stays in 0..10, no dead count ever exceeds the total of 10.
        data.dead_organisms.push_back(i % 11);
    }
    data.concentrations.push_back(-1.0);
    data.total_organisms.push_back(10);
    data.dead_organisms.push_back(1);
    return data;
}

// Each case holds two expected messages. Spearman-Kärber demands three concentrations before its
// other checks, so for some inputs its first failure differs from that of the regressions.
struct RejectedInput {
    const char* name;
    ExperimentData data;
    std::string regression_message;       // probit, logit and Weibull alike
    std::string spearman_karber_message;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const RejectedInput& c, std::ostream* out) { *out << c.name; }

// A NaN concentration is expected to fail with the positivity message, the same as zero or a
// negative value.
const double nan = std::numeric_limits<double>::quiet_NaN();

class RejectedInputs : public ::testing::TestWithParam<RejectedInput> {};

TEST_P(RejectedInputs, EveryMethodReturnsItsFirstFailingCheck) {
    const auto& input = GetParam();
    const auto probit = calculate_lc50(input.data);
    const auto logit = calculate_logit(input.data);
    const auto weibull = calculate_weibull(input.data);
    std::ostringstream diagnostics;
    // Only Spearman-Kärber writes to a diagnostics stream. The check at the end requires it to
    // stay empty for rejected input.
    const auto spearman_karber = calculate_spearman_karber(input.data, diagnostics);

    // These are assertions, not expectations, because message() is read below and should only be
    // read on a failed result.
    ASSERT_FALSE(probit.ok());
    ASSERT_FALSE(logit.ok());
    ASSERT_FALSE(weibull.ok());
    ASSERT_FALSE(spearman_karber.ok());
    EXPECT_EQ(probit.message(), input.regression_message);
    EXPECT_EQ(logit.message(), input.regression_message);
    EXPECT_EQ(weibull.message(), input.regression_message);
    EXPECT_EQ(spearman_karber.message(), input.spearman_karber_message);
    EXPECT_EQ(diagnostics.str(), "") << "nothing is computed before the input passes";
}

// Read together, the cases fix the order of the checks. NoGroups shows the three-concentration
// check runs before the empty check in Spearman-Kärber. FirstFailingGroupDecides shows that group
// 0 (concentration 0) is reported before group 1 (12 of 10 dead). ConcentrationCheckedBeforeCounts
// shows that, within group 1, the concentration -1 wins over 12 of 10 dead.
// EarlierGroupsDeadCountFirst shows that group order beats the kind of check: group 1's dead count
// fails before group 2's zero concentration. SingleGroup shows the regressions need more points.
INSTANTIATE_TEST_SUITE_P(
    Validation, RejectedInputs,
    ::testing::Values(
        RejectedInput{"NoGroups", {{}, {}, {}}, no_data, three_concentrations},
        RejectedInput{"TwoConcentrationsThreeCounts", {{1, 2}, {10, 10, 10}, {1, 2, 3}},
                      same_length, three_concentrations},
        RejectedInput{"CountsShorterThanConcentrations", {{1, 2, 4}, {10, 10}, {1, 2, 3}},
                      same_length, same_length},
        RejectedInput{"DeadShorterThanTotals", {{1, 2, 4}, {10, 10, 10}, {1, 2}},
                      same_length, same_length},
        RejectedInput{"FirstFailingGroupDecides", {{0, 2, 4}, {10, 10, 10}, {1, 12, 3}},
                      positive, positive},
        RejectedInput{"ConcentrationCheckedBeforeCounts", {{1, -1, 4}, {10, 10, 10}, {1, 12, 3}},
                      positive, positive},
        RejectedInput{"EarlierGroupsDeadCountFirst", {{1, 2, 0}, {10, 10, 10}, {1, 12, 3}},
                      dead_above_total, dead_above_total},
        RejectedInput{"NoOrganisms", {{1, 2, 4}, {10, 0, 10}, {1, 0, 3}}, zero_total, zero_total},
        RejectedInput{"NotANumberConcentration", {{1, nan, 4}, {10, 10, 10}, {1, 2, 3}},
                      positive, positive},
        RejectedInput{"SingleGroup", {{1}, {10}, {5}}, too_few_points, three_concentrations},
        // The bound comes before any group is looked at.
        RejectedInput{"TenThousandAndOneGroups", many_groups(10000), too_many_groups,
                      too_many_groups}),
    [](const auto& test) { return std::string(test.param.name); });

// many_groups(9999) holds 10000 groups, exactly at the bound, so the bound does not refuse it.
// Validation reaches the negative last group and reports the positivity message.
TEST(GroupBound, TenThousandGroupsAreStillReadGroupByGroup) {
    // 9999 good groups and a negative concentration: the groups are checked, not the bound.
    const auto checked = validate_groups(many_groups(9999));
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.message(), positive);
}

// Only 0 % and 100 % are replaced, and the expected values match a shift of 0.5/n. For example, 0
// of 20 gives 0.025 (0.5/20), 10 of 10 gives 0.95 (1 − 0.5/10), and 0 of 10 gives 0.05. Interior
// values such as 1 of 4 = 0.25 stay as they are.
TEST(CorrectedMortality, ReplacesOnlyTheExtremesOnBothScales) {
    struct Case {
        std::uint64_t dead;
        std::uint64_t total;
        double expected;
    };
    const Case cases[] = {{0, 20, 0.025}, {10, 10, 0.95}, {0, 10, 0.05}, {5, 10, 0.5},
                          {1, 4, 0.25}, {3, 4, 0.75}};
    // Both scales must give the same proportion, so the scale cannot change the result.
    for (const auto scale : {MortalityScale::percent, MortalityScale::proportion}) {
        for (const auto& c : cases) {
            EXPECT_NEAR(corrected_mortality(c.dead, c.total, scale), c.expected, 1e-15)
                << c.dead << " of " << c.total;
        }
    }
    // raw_mortality keeps the extremes unchanged: 0 of 20 gives 0.0 and 10 of 10 gives 1.0.
    EXPECT_EQ(raw_mortality(0, 20), 0.0);
    EXPECT_EQ(raw_mortality(10, 10), 1.0);
}

}  // namespace
}  // namespace vexamor::engine

namespace vexamor::engine {
namespace {

// Control validity and the 50 % refusal compare the counts with the limit as written, not with
// binary roundings of either: 10^17 + 1 dead of 10^18 is above one tenth though the quotient
// rounds to 0.1, and 2^53 - 1 of 2^54 - 1 is below one half though it rounds to 0.5.
TEST(ControlGroup, ValidityAndTheHalfRefusalAreDecidedExactly) {
    // accepted means the analysis runs at all, since 50 % or more dead in the control is refused.
    // valid is the control verdict against control_limit.
    struct Case {
        std::uint64_t total, dead;
        double limit;
        bool accepted, valid;
    };
    // Worked cases: 2 of 20 is exactly 0.1 and is valid. 10 of 20 is exactly one half and is
    // refused. 2 of 1000 exceeds 0.001 and is invalid. 0 of 100 against a limit of 0 is valid,
    // because a value equal to the limit passes.
    const Case cases[] = {
        {20, 2, 0.1, true, true},
        {30, 3, 0.1, true, true},
        {1'000'000'000'000'000'000ULL, 100'000'000'000'000'001ULL, 0.1, true, false},
        {(std::uint64_t{1} << 54) - 1, (std::uint64_t{1} << 53) - 1, 0.4, true, false},
        {20, 10, 0.1, false, false},
        {7, 2, 0.3, true, true},        // 0.2857… <= 0.3
        {10, 3, 0.3, true, true},       // exactly the limit
        {1000, 1, 0.001, true, true},
        {1000, 2, 0.001, true, false},
        {100, 0, 0.0, true, true},
    };
    for (const Case& c : cases) {
        // Each case starts again from the fixture's worked example, so no control from an earlier
        // case is carried over.
        ExperimentData data = testing::worked_example();
        data.control = ControlGroup{c.total, c.dead};
        data.control_limit = c.limit;
        const auto result = calculate_trimmed_spearman_karber(data);
        // The trace labels any failure below with the counts and limit of the case that caused it.
        SCOPED_TRACE(::testing::Message() << c.dead << " of " << c.total << ", limit " << c.limit);
        if (!c.accepted) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.message(), "Smrtnost u kontroli je 50 % ili veća; test nije moguće analizirati.");
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.message();
        // The control result must be present on every accepted case, because it is dereferenced
        // here.
        EXPECT_EQ(result->control->valid, c.valid);
    }
}

}  // namespace
}  // namespace vexamor::engine
