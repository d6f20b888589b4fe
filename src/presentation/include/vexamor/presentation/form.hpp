#pragma once
// The form's text fields that say what was tested and how values are named: what the screen,
// the log and the report print beside the numbers.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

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
    // What the counts are of: "mortality" or "immobilisation" when the analysed observations said
    // so (it names the estimate LC50 or EC50 and the counted column), empty for the three columns,
    // which name both. Taken from the analysis, not from the form's JSON.
    std::string endpoint;
};

// The catalogue id of the text `id` for what was counted: `id` + ".mortality" or
// ".immobilisation" when the endpoint is known, `id` itself (naming both) when not.
std::string endpoint_text_id(std::string_view id, const std::string& endpoint);

// `id` + ".immobilisation" for a test that counts immobilised organisms, else `id`: each text
// that speaks of deaths (the control's mortality, the counted column) has an immobilisation twin.
std::string counted_text_id(std::string_view id, const std::string& endpoint);

// Missing keys read as empty texts; a key that is present but not a string is refused by the
// command that reads the form, not here.
Form form_from_json(const nlohmann::ordered_json& form);
nlohmann::ordered_json to_json(const Form& form);

}  // namespace vexamor::presentation
