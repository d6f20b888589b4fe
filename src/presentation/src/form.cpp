/*
 * Converts the study form between its JSON object and the Form struct, and builds text ids that
 * change with the test's endpoint. Reading is lenient: a missing key, a non-string value or a form
 * that is not an object yields an empty string, never an error. to_json writes all nine fields
 * back under the same camelCase keys, so a read followed by a write keeps them.
 */
#include "vexamor/presentation/form.hpp"

namespace vexamor::presentation {

namespace {

// Returns an empty string for a non-object form or for a key that is absent or not a string, so
// one bad field leaves the other fields readable.
std::string text_member(const nlohmann::ordered_json& form, const char* key) {
    if (!form.is_object()) return {};
    const auto found = form.find(key);
    return found != form.end() && found->is_string() ? found->get<std::string>() : std::string{};
}

}  // namespace

// Suffixes both named endpoints, while counted_text_id suffixes only immobilisation: ("x",
// "mortality") gives "x.mortality" here but stays "x" there, and any other endpoint stays "x" in
// both.
std::string endpoint_text_id(std::string_view id, const std::string& endpoint) {
    if (endpoint != "mortality" && endpoint != "immobilisation") return std::string(id);
    return std::string(id) + "." + endpoint;
}

std::string counted_text_id(std::string_view id, const std::string& endpoint) {
    return endpoint == "immobilisation" ? std::string(id) + ".immobilisation" : std::string(id);
}

Form form_from_json(const nlohmann::ordered_json& form) {
    return Form{
        .test_substance = text_member(form, "testSubstance"),
        .organism = text_member(form, "organism"),
        .test_date = text_member(form, "testDate"),
        .test_duration = text_member(form, "testDuration"),
        .concentration_unit = text_member(form, "concentrationUnit"),
        .effect_unit = text_member(form, "effectUnit"),
        .study_id = text_member(form, "studyId"),
        .laboratory = text_member(form, "laboratory"),
        .analyst = text_member(form, "analyst"),
    };
}

nlohmann::ordered_json to_json(const Form& form) {
    return {{"testSubstance", form.test_substance},   {"organism", form.organism},
            {"testDate", form.test_date},             {"testDuration", form.test_duration},
            {"concentrationUnit", form.concentration_unit}, {"effectUnit", form.effect_unit},
            {"studyId", form.study_id},               {"laboratory", form.laboratory},
            {"analyst", form.analyst}};
}

}  // namespace vexamor::presentation
