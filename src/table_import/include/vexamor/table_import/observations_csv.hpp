#pragma once
// The replicate-vessel table as a spreadsheet saves it: a header row naming the columns
// (concentration, vessel, exposed, then one column per observation time, e.g.
// "koncentracija;posuda;izloženo;24 h;48 h") and one row per vessel. Separators `;`, `,` or tab
// (the header's decides); decimal comma or point; fields may be in double quotes.

#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "vexamor/engine/observations.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/result.hpp"

namespace vexamor::table_import {

// The most vessel rows and observation times one table may hold.
inline constexpr std::size_t max_vessel_rows = 5000;  // as many as the page's grid lays out
inline constexpr std::size_t max_times = 100;

struct ObservationTable {
    std::vector<double> times;  // hours, strictly increasing
    std::vector<engine::VesselObservation> groups;  // in file order
};

// Reads the table, or answers a message (in `language`) naming the line (1 for the header) and the
// column of the first cell that does not read. Whether the counts make sense together (more
// affected than exposed, a vessel twice) is the analysis's to say.
Result<ObservationTable> read_observations_csv(
    std::string_view text, presentation::Language language = presentation::Language::croatian);

// {"times": [...], "groups": [{"concentration", "vessel", "exposed", "affected": [...]}, ...]}:
// the `observations` argument of an analysis without its endpoint.
nlohmann::ordered_json to_json(const ObservationTable& table);

}  // namespace vexamor::table_import
