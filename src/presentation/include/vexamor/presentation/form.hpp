#pragma once
// The form's text fields that say what was tested and how values are named: what the screen,
// the log and the report print beside the numbers.

#include <nlohmann/json.hpp>
#include <string>

namespace vexamor::presentation {

struct Form {
    std::string test_substance;      // "testSubstance"
    std::string organism;            // "organism"
    std::string test_date;           // "testDate"
    std::string test_duration;       // "testDuration"
    std::string concentration_unit;  // "concentrationUnit"
    std::string effect_unit;         // "effectUnit"
    std::string study_id;            // "studyId"
    std::string laboratory;          // "laboratory"
    std::string analyst;             // "analyst"
};

// Missing keys read as empty texts; a key that is present but not a string is refused by the
// command that reads the form, not here.
Form form_from_json(const nlohmann::ordered_json& form);
nlohmann::ordered_json to_json(const Form& form);

}  // namespace vexamor::presentation
