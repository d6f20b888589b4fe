/*
 * Builds the JSON text of an observations answer by running one method per observation time and
 * splicing the records' texts, without building a tree. Each time gives an entry with its hours,
 * the record or null, the translated error or null, and the translated warnings. A record that
 * succeeds gets that time's replicates block added as its last key. Failures are also gathered
 * into one message, which is answered only when no time succeeds.
 */
#include "observed_answer.hpp"

#include <cmath>
#include <string_view>

#include "vexamor/engine/json_text.hpp"
#include "vexamor/presentation/engine_texts.hpp"

namespace vexamor::bridge {
namespace {

std::string json_of(double hours) {
    std::string text;
    engine::JsonText{text}.value(hours);
    return text;
}

// Hours as a message names them: "24", not "24.0".
std::string hours_in_message(double hours) {
    // Whole hours below 1e15 print as integers, so 24.0 gives "24". Other values, such as 36.5,
    // keep the JSON number form.
    if (hours == std::trunc(hours) && hours < 1e15)
        return std::to_string(static_cast<long long>(hours));
    return json_of(hours);
}

// A JSON array of the texts, each translated into `language` through engine_text.
std::string json_list(const std::vector<std::string>& texts, presentation::Language language) {
    std::string list;
    engine::JsonText out{list};
    out.array([&] {
        for (const std::string& text : texts) {
            out.element();
            out.value(std::string_view(presentation::engine_text(text, language)));
        }
    });
    return list;
}

}  // namespace

Result<std::string> observed_answer(const engine::ObservedTest& observed, const RecordText& run,
                                    presentation::Language language) {
    std::string text = "{\"endpoint\":\"" + std::string(engine::endpoint_name(observed.endpoint)) +
                       "\",\"times\":[";
    std::string failures;
    bool any_result = false;
    for (std::size_t k = 0; k < observed.times.size(); ++k) {
        const engine::TimePoint& point = observed.times[k];
        // Each time runs on its own pooled data, so a failure at one time does not stop the
        // others.
        Result<std::string> record = run(point.data);
        std::string result = "null";
        std::string error = "null";
        if (record) {
            any_result = true;
            result = std::move(record).value();
            result.pop_back();  // the record's closing brace: the replicates block goes last
            result += ",\"replicates\":" + engine::json_text(point.replicates) + "}";
        } else {
            const std::string message = presentation::engine_text(record.message(), language);
            error.clear();
            engine::JsonText{error}.value(std::string_view(message));
            // Each failed time adds " <hours> h: <message>" to the combined message.
            failures += " " + hours_in_message(point.time) + " h: " + message;
        }
        if (k > 0) text += ",";
        text += "{\"time\":" + json_of(point.time) + ",\"result\":" + result + ",\"error\":" +
                error + ",\"warnings\":" + json_list(point.warnings, language) + "}";
    }
    // The whole answer fails only when no time yields a record, including when there are no times
    // at all. It then gives the fixed text followed by every time's failure.
    if (!any_result) return fail("Nijedno vrijeme očitanja nije moguće analizirati." + failures);
    return text + "]}";
}

}  // namespace vexamor::bridge
