#pragma once
// Data sets shared by the engine tests.

#include "vexamor/engine/records.hpp"

namespace vexamor::engine::testing {

// Doubling concentrations 1 … 16, ten organisms each, a symmetric response about 4.
inline ExperimentData worked_example() {
    return {{1, 2, 4, 8, 16}, {10, 10, 10, 10, 10}, {0, 2, 5, 8, 10}};
}

// Twelve groups with an uneven, noisy response: the shape a larger test takes.
inline ExperimentData twelve_groups() {
    return {{0.5, 0.8, 1.3, 2.0, 3.2, 5.0, 8.0, 13.0, 20.0, 32.0, 50.0, 80.0},
            {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
            {0, 1, 1, 3, 4, 7, 9, 12, 15, 17, 19, 20}};
}

// Finney's rotenone data (Probit Analysis): five groups with partial responses throughout.
inline ExperimentData rotenone() {
    return {{10.2, 7.7, 5.1, 3.8, 2.6}, {50, 49, 46, 48, 50}, {44, 42, 24, 16, 6}};
}

// Five doubling concentrations, 20 each, with a control of 2 dead of 20: natural mortality.
inline ExperimentData with_control() {
    ExperimentData data{{1, 2, 4, 8, 16}, {20, 20, 20, 20, 20}, {3, 5, 10, 16, 20}};
    data.control = ControlGroup{20, 2};
    return data;
}

}  // namespace vexamor::engine::testing
