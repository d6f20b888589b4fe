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

enum class LineRead { line, too_long, end };

// Reads one line without its newline, keeping at most `max_bytes` of it; the rest of a longer
// line is read and dropped.
LineRead read_request_line(std::istream& in, std::string& line, std::size_t max_bytes) {
    line.clear();
    std::streambuf* input = in.rdbuf();
    bool any = false;
    bool too_long = false;
    for (;;) {
        const int c = input->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            if (!any) return LineRead::end;
            break;
        }
        any = true;
        if (c == '\n') break;
        if (line.size() < max_bytes) line.push_back(static_cast<char>(c));
        else too_long = true;
    }
    if (too_long) line.clear();
    return too_long ? LineRead::too_long : LineRead::line;
}

std::string too_long_answer(std::size_t max_bytes) {
    return error_line("zahtjev je predug: redak ima više od " + std::to_string(max_bytes) + " bajtova");
}

}  // namespace

std::string answer_request_line(std::string_view line, bridge::AppHandle& app) {
    // The JSON reader would stop at a NUL and answer the part before it.
    if (line.find('\0') != std::string_view::npos) return error_line("zahtjev sadrži NUL bajt");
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

bool run_batch(std::istream& requests, std::ostream& answers, bridge::AppHandle& app, bool flush_each,
               std::size_t max_line_bytes) {
    std::string line;
    for (;;) {
        const LineRead read = read_request_line(requests, line, max_line_bytes);
        if (read == LineRead::end) break;
        answers << (read == LineRead::too_long ? too_long_answer(max_line_bytes) : answer_request_line(line, app))
                << '\n';
        if (flush_each) answers.flush();
        if (!answers) return false;
    }
    answers.flush();
    return static_cast<bool>(answers);
}

}  // namespace vexamor::cli
