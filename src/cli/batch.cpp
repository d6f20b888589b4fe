#include "batch.hpp"

#include <string>

#include "vexamor/text_forms.hpp"

namespace vexamor::cli {

namespace {

using Json = nlohmann::ordered_json;

// Answers never fail to print: a byte that is not UTF-8 becomes U+FFFD.
std::string compact(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string error_line(std::string_view message) {
    return "{\"error\":" + compact(Json(message)) + "}";
}

}  // namespace

std::string answer_request_line(std::string_view line, bridge::AppHandle& app) {
    auto request = text::parse_json(line);
    if (!request) return error_line("zahtjev nije valjan JSON: " + request.message());
    if (!request->is_object()) {
        return error_line("zahtjev mora biti JSON objekt {\"command\": ..., \"args\": {...}}");
    }
    const auto command = request->find("command");
    if (command == request->end() || !command->is_string()) {
        return error_line("zahtjevu nedostaje naziv naredbe (\"command\" kao tekst)");
    }
    const auto args = request->find("args");
    const Json no_arguments = Json::object();
    const bridge::Answer answer = bridge::dispatch_parsed_now(
        command->get_ref<const std::string&>(), args == request->end() ? no_arguments : *args, app);
    if (!answer) return error_line(answer.message());
    return "{\"ok\":" + compact(answer.value()) + "}";
}

void run_batch(std::istream& requests, std::ostream& answers, bridge::AppHandle& app,
               bool flush_each) {
    std::string line;
    while (std::getline(requests, line)) {
        answers << answer_request_line(line, app) << '\n';
        if (flush_each) answers.flush();
    }
    answers.flush();
}

}  // namespace vexamor::cli
