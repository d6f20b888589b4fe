#pragma once
// A test as the laboratory runs it: replicate vessels per concentration, each counted at several
// observation times. Split into one pooled data set per time, with the vessels' extra-binomial
// variation tested and, when present, handed to the analysis.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vexamor/engine/records.hpp"
#include "vexamor/engine/vessels.hpp"
#include "vexamor/result.hpp"

namespace vexamor::engine {

// What is counted: dead organisms (counts never fall) or immobilised ones (an organism may
// recover, so a fall is allowed and only noted).
enum class Endpoint { mortality, immobilisation };

// "mortality" / "immobilisation".
std::string_view endpoint_name(Endpoint endpoint);

// One vessel: its concentration (0 for the control), its name, the organisms put in, and the
// cumulative count affected at each observation time.
struct VesselObservation {
    double concentration = 0.0;
    std::string vessel;
    std::uint64_t exposed = 0;
    std::vector<std::uint64_t> affected;
};

struct Observations {
    std::vector<double> times;  // hours, strictly increasing
    Endpoint endpoint = Endpoint::mortality;
    std::vector<VesselObservation> groups;
};

// The replicate vessels of one time as a record reports them. JSON keys in member order:
// {"vessels", "tarone": {"z", "p_value"}, "overdispersed", "design_effects": [...]}.
struct ReplicateSummary {
    std::uint64_t vessels = 0;
    TaroneTest tarone;
    bool overdispersed = false;  // Tarone's one-sided p < 0.05
    std::vector<DesignEffect> design_effects;  // ascending concentration, control included
};

// One observation time: the counts pooled by concentration (the control from the
// concentration-0 vessels; the vessels attached when overdispersed), and the Croatian warnings
// about that time's counts.
struct TimePoint {
    double time = 0.0;
    ExperimentData data;
    ReplicateSummary replicates;
    std::vector<std::string> warnings;
};

struct ObservedTest {
    Endpoint endpoint = Endpoint::mortality;
    std::vector<TimePoint> times;
};

// Checks the observations (a Croatian message naming the group on the first fault) and splits
// them by time. `control_limit` is carried into each time's data. Pooled sums exact.
Result<ObservedTest> split_by_time(const Observations& observations, double control_limit);

// The summary as compact JSON text (json_text.hpp's form).
std::string json_text(const ReplicateSummary& value);

}  // namespace vexamor::engine
