#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "derived.hpp"
#include "validation.hpp"

namespace vexamor::engine {

LoecNoec calculate_loec_noec(const ExperimentData& data) {
    // The test has no separate control: the lowest concentration is the reference.
    constexpr double effect_threshold = 0.1;
    const std::size_t count = data.concentrations.size();
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return data.concentrations[a] < data.concentrations[b];
    });
    auto mortality = [&](std::size_t group) {
        return raw_mortality(data.dead_organisms[group], data.total_organisms[group]);
    };

    LoecNoec result;
    if (count == 0) return result;
    const double reference = mortality(order[0]);
    for (std::size_t j = 1; j < count; ++j) {
        if (mortality(order[j]) - reference > effect_threshold) {
            result.loec = data.concentrations[order[j]];
            if (j >= 2) result.noec = data.concentrations[order[j - 1]];
            return result;
        }
    }
    if (count >= 2) result.noec = data.concentrations[order[count - 1]];
    return result;
}

AdditionalValues assemble_additional_values(double ec10, double ec90, const LoecNoec& effects,
                                            const BenchmarkDose& benchmark, double lc50) {
    const auto& [loec, noec, test] = effects;
    AdditionalValues values;
    values.noec_loec_test = test;
    values.ec10 = ec10;
    values.ec90 = ec90;
    values.loec = loec;
    values.noec = noec;
    values.benchmark_doses = benchmark;
    if (loec && noec && *noec > 0.0 && *loec > 0.0 && *loec > *noec)
        values.matc = std::sqrt(*loec * *noec);

    // Point of departure: NOEC, else the lower benchmark limit, else LOEC / 3, else the LC50.
    std::optional<double> candidate;
    if (noec && *noec > 0.0) {
        candidate = *noec;
    } else if (std::isfinite(benchmark.bmcl10) && benchmark.bmcl10 > 0.0) {
        candidate = benchmark.bmcl10;
    } else if (loec && *loec > 0.0) {
        candidate = *loec / 3.0;
    }
    const double pod = candidate && *candidate > 0.0 ? *candidate : lc50;
    values.risk_assessment = {pod, pod / 1000.0, pod / 1000.0, pod / 10.0};
    return values;
}

}  // namespace vexamor::engine
