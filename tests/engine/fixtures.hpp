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

}  // namespace vexamor::engine::testing
