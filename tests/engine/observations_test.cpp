// Replicate vessels over time: the split into pooled data sets, Tarone's test and the design
// effects, the Rao–Scott NOEC/LOEC tests and the quasi-binomial maximum-likelihood limits.
// Reference numbers from R 4 (the formulas written out, glm quasibinomial, p.adjust "holm").

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vexamor/engine/analysis.hpp"
#include "vexamor/engine/observations.hpp"

namespace vexamor::engine {
namespace {

constexpr double reference_tolerance = 1e-12;  // relative, for the closed-form statistics
constexpr double fit_tolerance = 1e-6;          // relative, for glm's iterated fit

// The tolerance is scaled by the magnitude of the expected value. An expected value of 0 therefore
// demands exact equality. For example, 1e-12 against 5.38 allows a difference of about 5.4e-12.
void expect_near_relative(double actual, double expected, double tolerance) {
    EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected)) << "expected " << expected;
}

// Vessels at `concentrations`, `per` vessels each, one time; `exposed` and `affected` list every
// vessel in order.
Observations one_time(std::vector<double> concentrations, std::size_t per,
                      std::vector<std::uint64_t> exposed, std::vector<std::uint64_t> affected) {
    // A single reading time of 48 h is used, so each vessel carries exactly one affected count.
    // The groups start empty and are filled below.
    Observations observations{{48.0}, Endpoint::mortality, {}};
    // Vessel i goes to concentration i / per and gets the letter 'A' + i % per. With per = 4, i =
    // 6 gives the second concentration and vessel "C". The concentrations list must cover
    // affected.size() / per entries, and exposed must be at least as long as affected.
    for (std::size_t i = 0; i < affected.size(); ++i)
        observations.groups.push_back({concentrations[i / per], std::string(1, char('A' + i % per)),
                                       exposed[i], {affected[i]}});
    return observations;
}

// Vessels 10 and 11 expose 8 and 12 organisms, so the pooled total at that concentration stays 40.
// The non-monotone test reuses these totals, so the two data sets differ only in their affected
// counts.
const std::vector<std::uint64_t> overdispersed_exposed{10, 10, 10, 10, 10, 10, 10, 10, 10, 8,
                                                       12, 10, 10, 10, 10, 10, 10, 10, 10, 10};

// Four vessels per concentration, counts far more spread than binomial; control first.
Observations overdispersed() {
    // There are 20 vessels in all. Pooled mortality is 1/40 in the control, then 5, 10, 22 and 35
    // of 40, which rises with concentration.
    return one_time({0, 1, 2, 4, 8}, 4, overdispersed_exposed,
                    {0, 1, 0, 0, 0, 4, 0, 1, 1, 6, 0, 3, 8, 2, 9, 3, 10, 6, 10, 9});
}

// The same vessels without the control.
Observations overdispersed_without_control() {
    Observations observations = overdispersed();
    // The first four vessels are the control at concentration 0, because one_time pushes vessels
    // in concentration order.
    observations.groups.erase(observations.groups.begin(), observations.groups.begin() + 4);
    return observations;
}

// Daphnia acute immobilisation (5 per vessel, 4 vessels), 24 and 48 h; binomial spread.
Observations daphnia() {
    // Each vessel's 48 h count is at least its 24 h count, because the counts are cumulative. A
    // fall would be refused for mortality and only warned about for immobilisation.
    const std::vector<std::uint64_t> at24{0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0,
                                          1, 2, 1, 2, 3, 2, 3, 3, 4, 5, 4, 4};
    const std::vector<std::uint64_t> at48{0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 2, 1,
                                          2, 3, 2, 3, 4, 4, 3, 4, 5, 5, 5, 5};
    const double concentrations[] = {0, 1, 2, 4, 8, 16};
    // Every vessel exposes 5 organisms and carries one reading per time, in the same order as
    // times.
    Observations observations{{24.0, 48.0}, Endpoint::immobilisation, {}};
    for (std::size_t i = 0; i < at24.size(); ++i)
        observations.groups.push_back({concentrations[i / 4], std::string(1, char('A' + i % 4)),
                                       5, {at24[i], at48[i]}});
    return observations;
}

// Returns the first time point and is used for single-time observations. EXPECT_TRUE reports a
// failed split but does not stop the test.
TimePoint only_time(const Observations& observations) {
    auto split = split_by_time(observations, default_control_limit);
    EXPECT_TRUE(split) << split.message();
    return split->times.at(0);
}

// time indexes split->times. z and p are Tarone's expected statistic and p-value. design_effects
// holds one value per distinct concentration, the control included.
struct ReplicateCase {
    const char* name;
    Observations observations;
    std::size_t time;
    double z;
    double p;
    bool overdispersed;
    std::vector<double> design_effects;  // ascending concentration, control first
};

TEST(ReplicateVessels, TaroneAndDesignEffectsMatchTheirFormulas) {
    const ReplicateCase cases[] = {
        {"overdispersed", overdispersed(), 0, 5.3797628171501692, 3.7292018496301346e-08, true,
         {1.0256410256410258, 3.2761904761904761, 4.8888888888888893, 4.9831649831649836,
          3.2761904761904761}},
        {"daphnia 24 h", daphnia(), 0, -2.10098587838378936, 0.98217889705001526, false,
         {1, 1.0526315789473684, 1, 1, 1, 1}},
        {"daphnia 48 h", daphnia(), 1, -2.16019054088802598, 0.98462103893727382, false,
         {1.0526315789473684, 1, 1, 1, 1, 1}},
    };
    for (const ReplicateCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto split = split_by_time(c.observations, default_control_limit);
        ASSERT_TRUE(split) << split.message();
        const TimePoint& point = split->times.at(c.time);
        const ReplicateSummary& replicates = point.replicates;
        // The vessel count covers every vessel, control vessels included: 20 for overdispersed and
        // 24 for daphnia.
        EXPECT_EQ(replicates.vessels, c.observations.groups.size());
        expect_near_relative(replicates.tarone.z, c.z, reference_tolerance);
        expect_near_relative(replicates.tarone.p_value, c.p, reference_tolerance);
        EXPECT_EQ(replicates.overdispersed, c.overdispersed);
        // The pooled data carry an overdispersion value only when Tarone's test flags
        // overdispersion.
        EXPECT_EQ(point.data.overdispersion.has_value(), c.overdispersed);
        // There is one design effect per distinct concentration: 5 for overdispersed and 6 for
        // daphnia.
        ASSERT_EQ(replicates.design_effects.size(), c.design_effects.size());
        for (std::size_t i = 0; i < c.design_effects.size(); ++i)
            expect_near_relative(replicates.design_effects[i].d, c.design_effects[i],
                                 reference_tolerance);
    }
}

TEST(ReplicateVessels, TaroneIsNullWhenNoConcentrationHasTwoVesselsWithAPartialResponse) {
    // One vessel per concentration, and two vessels where nothing or everything responded.
    const TimePoint point = only_time(
        one_time({1, 2, 4}, 2, {10, 10, 10, 10, 10, 10}, {0, 0, 3, 3, 10, 10}));
    EXPECT_FALSE(point.replicates.overdispersed);  // 3 of 10 twice: less spread than binomial
    const TimePoint single = only_time(one_time({1, 2, 4}, 1, {10, 10, 10}, {1, 5, 9}));
    // With one vessel per concentration, Tarone's statistic cannot be formed and is NaN rather
    // than 0.
    EXPECT_TRUE(std::isnan(single.replicates.tarone.z));
    EXPECT_TRUE(std::isnan(single.replicates.tarone.p_value));
    EXPECT_FALSE(single.replicates.overdispersed);
    // NaN is serialised as null. Concentrations and design effects are written with a decimal
    // point, as in 1.0.
    EXPECT_EQ(json_text(single.replicates),
              R"({"vessels":3,"tarone":{"z":null,"p_value":null},"overdispersed":false,)"
              R"("design_effects":[{"concentration":1.0,"d":1.0},{"concentration":2.0,"d":1.0},)"
              R"({"concentration":4.0,"d":1.0}]})");
}

TEST(ReplicateVessels, EachTimeIsTheCountsPooledByConcentrationWithTheControlApart) {
    // The control limit 0.2 is passed through unchanged into each time's data, as checked below.
    auto split = split_by_time(daphnia(), 0.2);
    ASSERT_TRUE(split) << split.message();
    ASSERT_EQ(split->times.size(), 2u);
    // Index 1 is 48 h because the times are kept in ascending order.
    const ExperimentData& at48 = split->times[1].data;
    EXPECT_EQ(split->times[1].time, 48.0);
    EXPECT_EQ(at48.concentrations, (std::vector<double>{1, 2, 4, 8, 16}));
    EXPECT_EQ(at48.total_organisms, (std::vector<std::uint64_t>{20, 20, 20, 20, 20}));
    // Each entry is the sum of the 48 h counts over a concentration's four vessels. For
    // concentration 1 that is 0 + 1 + 1 + 0 = 2, and at 16 every vessel has all 5 affected, giving
    // 20.
    EXPECT_EQ(at48.dead_organisms, (std::vector<std::uint64_t>{2, 5, 10, 15, 20}));
    ASSERT_TRUE(at48.control);
    EXPECT_EQ(at48.control->total, 20u);
    // The control vessels' 48 h counts 0, 0, 1, 0 pool to 1 of 20, held apart from the
    // concentrations.
    EXPECT_EQ(at48.control->dead, 1u);
    EXPECT_EQ(at48.control_limit, 0.2);
    // Binomial spread at 48 h leaves the overdispersion unset.
    EXPECT_FALSE(at48.overdispersion);
}

TEST(ReplicateVessels, OverdispersedMonotoneDataUseTheRaoScottStepDownTrendTest) {
    const TimePoint point = only_time(overdispersed());
    auto result = calculate_probit_ml(point.data);
    ASSERT_TRUE(result) << result.message();
    const auto& values = result->additional_values;
    // Pooled mortality here rises monotonically, so the step-down trend variant is chosen.
    ASSERT_TRUE(values.noec_loec_test);
    EXPECT_EQ(values.noec_loec_test->test, "cochran_armitage_step_down_rao_scott");
    // The trend z of the control with the groups up to each concentration, adjusted counts.
    const double z[] = {1.414752293428155339, 2.309714878995107412, 4.0066772014950827,
                        6.2654828415395984};
    const double p[] = {0.078570568036223781, 0.010451972257805595, 3.0789465065879795e-05,
                        1.8583596412198520e-10};
    const auto& comparisons = values.noec_loec_test->comparisons;
    ASSERT_EQ(comparisons.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        expect_near_relative(comparisons[i].statistic, z[i], reference_tolerance);
        // P-values are checked at 1e-10 relative, which is looser than the statistics.
        expect_near_relative(comparisons[i].p_value, p[i], 1e-10);
        // Only the first comparison, control with concentration 1 (p about 0.079), stays above
        // 0.05. That makes 2 the LOEC and 1 the NOEC.
        EXPECT_EQ(comparisons[i].significant, i > 0);
    }
    EXPECT_EQ(values.loec, 2.0);
    EXPECT_EQ(values.noec, 1.0);
}

TEST(ReplicateVessels, OverdispersedNonMonotoneDataUseRaoScottZTestsWithHolm) {
    // Mortality falls from 25 % at concentration 2 to 22.5 % at 4.
    const TimePoint point = only_time(one_time(
        {0, 1, 2, 4, 8}, 4, overdispersed_exposed,
        {0, 1, 0, 0, 0, 4, 0, 1, 1, 6, 0, 3, 3, 0, 5, 1, 10, 6, 10, 9}));
    // The affected counts at concentrations 0, 1, 2 and 8 match overdispersed(); only those at 4
    // fall to 9 of 40.
    ASSERT_TRUE(point.replicates.overdispersed);
    expect_near_relative(point.replicates.tarone.z, 4.3003732035679132, reference_tolerance);
    // Index 3 is concentration 4, since the control comes first.
    expect_near_relative(point.replicates.design_effects[3].d, 2.8195937873357231,
                         reference_tolerance);
    // The non-monotone data lead to the Holm variant here. The monotone case above reached the
    // trend test through calculate_probit_ml.
    auto result = calculate_lc50(point.data);
    ASSERT_TRUE(result) << result.message();
    const auto& test = *result->additional_values.noec_loec_test;
    EXPECT_EQ(test.test, "rao_scott_z_holm");
    const double z[] = {1.414752293428155561, 2.3903950468826828946, 2.4005236259029407719,
                        6.1812574173893235};
    const double p[] = {0.078570568036223767, 0.0084151293458575062, 0.0081858169341679048,
                        3.1796511093069086e-10};
    // The Holm values follow from the p-values sorted ascending and multiplied by 4, 3, 2 and 1,
    // then kept non-decreasing. This gives 3.18e-10 × 4 = 1.27e-9 and 0.00819 × 3 = 0.0246. The
    // next product, 0.00842 × 2 = 0.0168, is raised to 0.0246, and the last, 0.0786 × 1, stays
    // 0.0786.
    const double holm[] = {0.078570568036223767, 0.024557450802503714, 0.024557450802503714,
                           1.2718604437227635e-09};
    ASSERT_EQ(test.comparisons.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        expect_near_relative(test.comparisons[i].statistic, z[i], reference_tolerance);
        expect_near_relative(test.comparisons[i].p_value, p[i], 1e-10);
        expect_near_relative(test.comparisons[i].adjusted_p_value, holm[i], 1e-10);
        EXPECT_EQ(test.comparisons[i].significant, i > 0);
    }
    // Concentration 2 is the lowest concentration whose adjusted p-value is below 0.05.
    EXPECT_EQ(result->additional_values.loec, 2.0);
}

// R: glm(cbind(x, n - x) ~ log(conc), family = quasibinomial(link = ...), control =
// glm.control(epsilon = 1e-15, maxit = 100)) on the 16 vessel rows, vcov(fit), Fieller limits
// with qt(0.975, 14). (glm's default epsilon stops ~1e-5 short of the optimum.)
TEST(ReplicateVessels, OverdispersedMaximumLikelihoodLimitsAreQuasiBinomialOnTheVesselRows) {
    // Without the control no natural mortality is fitted. That leaves 16 vessel rows and two
    // parameters, hence 14 degrees of freedom.
    const TimePoint point = only_time(overdispersed_without_control());
    ASSERT_TRUE(point.replicates.overdispersed);
    // This is the two-sided 95 % t quantile on 14 degrees of freedom, used instead of the normal
    // quantile because the dispersion is estimated.
    const double t14 = 2.1447866879178039;

    auto probit = calculate_probit_ml(point.data);
    ASSERT_TRUE(probit) << probit.message();
    expect_near_relative(probit->intercept, -1.3272216469512839, fit_tolerance);
    expect_near_relative(probit->slope, 1.1172800856858345, fit_tolerance);
    expect_near_relative(probit->lc50, 3.2801991821747625, fit_tolerance);
    expect_near_relative(probit->lower, 2.0237994474580243, fit_tolerance);
    expect_near_relative(probit->upper, 5.7971053187680379, fit_tolerance);
    expect_near_relative(probit->confidence_limits.ec10.lower, 0.18817355238900696, fit_tolerance);
    expect_near_relative(probit->confidence_limits.ec10.upper, 1.76663030591033055, fit_tolerance);
    expect_near_relative(probit->confidence_limits.critical_value, t14, 1e-12);
    // g is the Fieller quantity of the slope estimate. It stays well below 1, so the limits are
    // finite.
    expect_near_relative(probit->g, 0.35626261055126524, fit_tolerance);

    auto logit = calculate_logit_ml(point.data);
    ASSERT_TRUE(logit) << logit.message();
    expect_near_relative(logit->lc50, 3.3168411483073870, fit_tolerance);
    expect_near_relative(logit->lower, 1.9733040801911188, fit_tolerance);
    expect_near_relative(logit->upper, 6.0942799108959029, fit_tolerance);
}

// With natural mortality fitted from the control vessels, those vessels count among the rows and
// three parameters are fitted: h = X² / (V - 3), t on 17 degrees. R: the likelihood of P = C +
// (1 - C) Φ(a + b ln c) maximised by Newton steps on its analytic gradient, the (a, b) block of
// the inverse observed information (central differences of that gradient), Fieller limits.
TEST(ReplicateVessels, WithNaturalMortalityTheControlVesselsCountAndThreeParametersAreFitted) {
    const TimePoint point = only_time(overdispersed());
    auto probit = calculate_probit_ml(point.data);
    ASSERT_TRUE(probit) << probit.message();
    // The natural mortality is fitted from the four control vessels, whose pooled rate is 1/40.
    expect_near_relative(*probit->natural_mortality, 0.031141791969019148, fit_tolerance);
    expect_near_relative(probit->lc50, 3.4683456188718478, fit_tolerance);
    expect_near_relative(probit->lower, 1.7104413119560917, fit_tolerance);
    expect_near_relative(probit->upper, 5.6890192774751362, fit_tolerance);
    expect_near_relative(probit->confidence_limits.ec10.lower, 0.093185389222528961, fit_tolerance);
    expect_near_relative(probit->confidence_limits.ec10.upper, 2.167775600353786025, fit_tolerance);
    // This is the 95 % t quantile on 17 degrees of freedom: 20 vessel rows less three fitted
    // parameters.
    expect_near_relative(probit->confidence_limits.critical_value, 2.1098155778333165, 1e-12);
}

struct Refusal {
    const char* name;
    Observations observations;
    std::string message;
};

// The added vessel goes into daphnia's two-time data. The endpoint is switched to mortality, so a
// falling count is refused instead of only warned about.
Observations with_group(VesselObservation group) {
    Observations observations = daphnia();
    observations.endpoint = Endpoint::mortality;
    observations.groups.push_back(std::move(group));
    return observations;
}

TEST(ReplicateVessels, FaultyObservationsAreRefusedNamingTheGroup) {
    Observations repeated = daphnia();
    // Group 5 is concentration 1, vessel "B" (5 / 4 = 1, 5 % 4 = 1), as the message names.
    repeated.groups.push_back(repeated.groups[5]);
    Observations fallen = daphnia();
    fallen.endpoint = Endpoint::mortality;
    // Group 22 is concentration 16, vessel "C" (22 / 4 = 5, 22 % 4 = 2).
    fallen.groups[22].affected = {5, 4};
    Observations unordered = daphnia();
    unordered.times = {48.0, 24.0};
    // Concentration 0 is the control, so no vessel carries a tested concentration.
    Observations control_only{{24.0}, Endpoint::mortality, {{0.0, "A", 10, {1}}}};
    // The over-count case fails at the second reading, so its message names 48 h. The 2^53 case
    // adds 2^53 organisms to daphnia's 120, which pushes the total past the limit stated in its
    // message.
    const Refusal cases[] = {
        {"count above exposed", with_group({2.5, "K", 5, {3, 6}}),
         "Koncentracija 2.5, posuda \"K\": broj uginulih u 48 h (6) veći je od broja izloženih (5)."},
        {"length differs from times", with_group({2, "K", 5, {3}}),
         "Koncentracija 2, posuda \"K\": broj očitanja (1) razlikuje se od broja vremena očitanja (2)."},
        {"mortality falls", fallen,
         "Koncentracija 16, posuda \"C\": broj uginulih pada s 5 (24 h) na 4 (48 h); uginuli "
         "organizmi ne mogu oživjeti, a brojevi su kumulativni."},
        {"vessel twice", repeated,
         "Koncentracija 1, posuda \"B\": ista se posuda na istoj koncentraciji navodi više puta."},
        {"negative concentration", with_group({-1, "K", 5, {0, 0}}),
         "Koncentracija -1, posuda \"K\": koncentracija mora biti 0 (kontrola) ili pozitivna."},
        {"no organisms", with_group({2, "K", 0, {0, 0}}),
         "Koncentracija 2, posuda \"K\": posuda mora imati barem jedan izloženi organizam."},
        {"times not increasing", unordered,
         "Vremena očitanja (u satima) moraju biti nenegativna i strogo rastuća."},
        {"no time", Observations{{}, Endpoint::mortality, {{1.0, "A", 5, {}}}},
         "Promatranja moraju imati barem jedno vrijeme očitanja."},
        {"organisms beyond exact sums", with_group({2, "K", std::uint64_t{1} << 53, {0, 0}}),
         "Ukupan broj izloženih organizama u svim posudama je prevelik (najviše 2^53)."},
        {"only the control", control_only,
         "Promatranja ne sadrže nijednu posudu s ispitivanom koncentracijom (samo kontrolu)."},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        auto split = split_by_time(c.observations, default_control_limit);
        ASSERT_FALSE(split);
        // Each refusal is checked against the full message text, not just the failure.
        EXPECT_EQ(split.message(), c.message);
    }
}

TEST(ReplicateVessels, AnImmobilisationFallIsAWarningAtTheLaterTime) {
    Observations observations = daphnia();
    // Immobilisation keeps this fall as a warning, whereas the same change under mortality is
    // refused above.
    observations.groups[22].affected = {5, 4};  // 16 mg/L, vessel C recovers one organism
    auto split = split_by_time(observations, default_control_limit);
    ASSERT_TRUE(split) << split.message();
    // The warning belongs to the later time only, so 24 h carries none.
    EXPECT_TRUE(split->times[0].warnings.empty());
    EXPECT_EQ(split->times[1].warnings,
              (std::vector<std::string>{
                  "Koncentracija 16, posuda \"C\": broj imobiliziranih pada s 5 (24 h) na 4 (48 h)."}));
    // The pooled 48 h count at 16 uses the lowered reading: 5 + 5 + 4 + 5 = 19.
    EXPECT_EQ(split->times[1].data.dead_organisms.back(), 19u);
}

}  // namespace
}  // namespace vexamor::engine
