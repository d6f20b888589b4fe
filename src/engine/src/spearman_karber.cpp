// The Spearman–Kärber estimate on the ln-concentration scale, with its 95 % interval. Milder
// departures from its conditions are reported only as diagnostic lines.

#include <algorithm>
#include <cmath>
#include <limits>
#include <locale>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "control.hpp"
#include "derived.hpp"
#include "messages.hpp"
#include "validation.hpp"
#include "vexamor/engine/analysis.hpp"

namespace vexamor::engine {
namespace {

constexpr std::size_t min_concentrations = 3;
constexpr double tolerated_fall = 0.05;       // between neighbouring mortalities
constexpr double max_spacing_deviation = 0.2;  // in ln units; above it the method refuses
constexpr double warn_spacing_deviation = 0.1;
constexpr double z_975 = 1.96;

// A number with a fixed count of decimals and the point as separator, whatever the locale.
std::string fixed(double value, int decimals) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(decimals);
    out << value;
    return out.str();
}

// One write per line, so that lines from concurrent analyses do not interleave mid-line.
void diagnose(std::ostream& diagnostics, const std::string& line) {
    diagnostics << line + '\n';
}

struct SortedGroup {
    double concentration;
    double total;
    double mortality;  // corrected proportion
    double observed;   // dead / total
};

std::vector<SortedGroup> sorted_groups(const ExperimentData& data, double natural_mortality) {
    std::vector<SortedGroup> groups;
    groups.reserve(data.concentrations.size());
    for (std::size_t i = 0; i < data.concentrations.size(); ++i) {
        const auto dead = data.dead_organisms[i];
        const auto total = data.total_organisms[i];
        groups.push_back({data.concentrations[i], static_cast<double>(total),
                          corrected_mortality(dead, total, MortalityScale::proportion,
                                              natural_mortality),
                          static_cast<double>(dead) / static_cast<double>(total)});
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        return a.concentration < b.concentration;
    });
    return groups;
}

double binomial_variance(const SortedGroup& group) {
    return group.mortality * (1.0 - group.mortality) / group.total;
}

}  // namespace

AdditionalValues calculate_additional_values_spearman_karber(const ExperimentData& data,
                                                             double lc50) {
    // No dose–response curve, so nothing in the data supports an EC10, an EC90 or a benchmark
    // concentration: they are not estimable, and the point of departure uses its fallbacks.
    constexpr double not_estimable = std::numeric_limits<double>::quiet_NaN();
    const BenchmarkDose benchmark{not_estimable, not_estimable, not_estimable,
                                  not_estimable, not_estimable, not_estimable};
    return assemble_additional_values(not_estimable, not_estimable, calculate_loec_noec(data),
                                      benchmark, lc50);
}

Result<SpearmanKarberResult> calculate_spearman_karber(const ExperimentData& data,
                                                       std::ostream& diagnostics) {
    if (data.concentrations.size() < min_concentrations)
        return fail(std::string(messages::too_few_concentrations));
    if (auto valid = validate_groups(data); !valid) return valid.failure();
    auto control = summarise_control(data);
    if (!control) return control.failure();

    const auto groups = sorted_groups(data, *control ? (*control)->mortality : 0.0);
    const std::size_t n = groups.size();
    for (std::size_t i = 1; i < n; ++i)
        if (groups[i].mortality < groups[i - 1].mortality - tolerated_fall)
            return fail(std::string(messages::not_monotonic));

    const auto& first = groups.front();
    const auto& last = groups.back();
    if (first.mortality > 0.1)
        diagnose(diagnostics, "Upozorenje: Najniža doza ne daje dovoljno nisku smrtnost (" +
                                  fixed(first.mortality * 100.0, 1) + "%)");
    if (last.mortality < 0.9)
        diagnose(diagnostics, "Upozorenje: Najviša doza ne daje dovoljno visoku smrtnost (" +
                                  fixed(last.mortality * 100.0, 1) + "%)");

    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = std::log(groups[i].concentration);
    double step_sum = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) step_sum += x[i + 1] - x[i];
    const double h = step_sum / static_cast<double>(n - 1);
    double deviation = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i)
        deviation = std::max(deviation, std::abs(x[i + 1] - x[i] - h));
    if (deviation > max_spacing_deviation)
        return fail(std::string(messages::not_geometric) + fixed(deviation, 3) + " > 0.2");
    if (deviation > warn_spacing_deviation)
        diagnose(diagnostics, "Upozorenje: Doze nisu savršeno u geometrijskoj progresiji (dev: " +
                                  fixed(deviation, 3) + ")");

    double sum_p = 0.0;
    for (const auto& group : groups) sum_p += group.mortality;
    // The area under the mortality steps measured down from the top dose: a mortality rising
    // with dose moves the LC50 towards the low doses.
    const double log_lc50 = x[n - 1] + h / 2.0 - h * sum_p;
    const double lc50 = std::exp(log_lc50);

    if (lc50 < 0.1 * first.concentration || lc50 > 10.0 * last.concentration)
        diagnose(diagnostics, "Upozorenje: LC50 (" + fixed(lc50, 3) +
                                  ") je daleko izvan raspona koncentracija (" +
                                  fixed(first.concentration, 3) + "-" +
                                  fixed(last.concentration, 3) + ")");

    double spread = 0.0;
    for (const auto& group : groups) spread += binomial_variance(group);
    const double ends = binomial_variance(first) + binomial_variance(last);
    const double variance = h * h * spread + 0.5 * h * h * ends;
    const double half_width = z_975 * std::sqrt(variance);

    diagnose(diagnostics, "S-K Debug: sum_p=" + fixed(sum_p, 4) + ", h=" + fixed(h, 4) +
                              ", log_LC50=" + fixed(log_lc50, 4) + ", LC50=" + fixed(lc50, 4));

    SpearmanKarberResult result;
    result.lc50 = lc50;
    result.lower = std::exp(log_lc50 - half_width);
    result.upper = std::exp(log_lc50 + half_width);
    result.n = n;
    result.additional_values = calculate_additional_values_spearman_karber(data, lc50);
    result.control = *control;
    for (const auto& group : groups)
        result.mortality_data.push_back({group.concentration, group.observed});
    return result;
}

}  // namespace vexamor::engine
