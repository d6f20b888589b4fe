#include "report_command.hpp"

#include <array>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "flat_report.hpp"
#include "vexamor/bridge/recorded_report.hpp"
#include "vexamor/engine/validation.hpp"
#include "vexamor/identity.hpp"
#include "vexamor/pdf_generator/report.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/presentation/chart.hpp"
#include "vexamor/user_folders.hpp"

namespace vexamor::bridge {

namespace {

namespace fs = std::filesystem;
namespace pr = vexamor::presentation;
using Json = nlohmann::ordered_json;

constexpr std::string_view kForm = "form";
constexpr std::array kFormKeys = {"testSubstance", "organism",  "testDate",   "testDuration",
                                  "concentrationUnit", "effectUnit", "studyId", "laboratory",
                                  "analyst",       "method"};

// The analysis the report embeds and was made from: the request, the seed the bootstrap drew
// with (null: the seed follows from the request) and the record it answered.
struct RecordedAnalysis {
    std::string command;
    Json args;  // null when the caller gave the record only
    Json seed;
    Json result;
};

std::string report_file_name() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 32> stamp{};
    const std::size_t length = std::strftime(stamp.data(), stamp.size(), "%Y%m%d_%H%M%S", &local);
    return "LC50_Report_" + std::string(stamp.data(), length) + ".pdf";
}

Result<Json> read_form(ArgumentReader& read) {
    Json form = read.any_json(kForm);
    if (!read.ok()) return read.failure();
    if (!form.is_object())
        return fail("generate_pdf: argument 'form': očekuje se objekt s poljima obrasca.");
    for (const char* key : kFormKeys) {
        const auto found = form.find(key);
        if (found != form.end() && !found->is_null() && !found->is_string())
            return fail(std::string("generate_pdf: argument 'form': polje '") + key +
                        "' mora biti tekst.");
    }
    return form;
}

Result<RecordedAnalysis> run_analysis(ArgumentReader& read, AppHandle& app) {
    const Json analysis = read.any_json("analysis");
    if (!read.ok()) return read.failure();
    const auto command = analysis.is_object() ? analysis.find("command") : analysis.end();
    if (!analysis.is_object() || command == analysis.end() || !command->is_string())
        return fail("generate_pdf: argument 'analysis': očekuje se {\"command\": naredba izračuna, "
                    "\"args\": {...}}.");
    const std::string name = command->get<std::string>();
    if (command_kind(name) != CommandKind::analysis)
        return fail("generate_pdf: argument 'analysis': \"" + name + "\" nije naredba izračuna.");
    const Json args = analysis.contains("args") ? analysis.at("args") : Json::object();
    // The seed the front end draws with (vexamor-cli --seed), or none: the request's own.
    const std::optional<std::uint64_t> seed = app.bootstrap_seed();
    TextAnswer answer = dispatch_parsed_text_now(name, args, app);
    if (!answer) return answer.failure();
    return RecordedAnalysis{name, args, seed ? Json(*seed) : Json(nullptr), Json::parse(*answer)};
}

Result<RecordedAnalysis> read_recorded(ArgumentReader& read) {
    RecordedAnalysis recorded;
    recorded.command = read.text("command");
    recorded.result = read.any_json("result");
    if (!read.ok()) return read.failure();
    if (!recorded.result.is_object())
        return fail("generate_pdf: argument 'result': očekuje se zapis analize (objekt).");
    recorded.args = read.present("args") ? read.any_json("args") : Json(nullptr);
    recorded.seed = read.present("seed") ? read.any_json("seed") : Json(nullptr);
    if (!read.ok()) return read.failure();
    return recorded;
}

// `groups`: what the analysis was given, so the chart shows the observed proportions.
pdf::ReportPart part_of(const pr::Form& form, const std::string& command, const Json& record,
                        const std::vector<pr::CountedGroup>& groups, std::string heading) {
    return pdf::ReportPart{std::move(heading), pr::present(form, command, record),
                           pr::dose_response_chart(form, command, record, groups)};
}

// An observation time as a person writes it: 24, not 24.0.
std::string time_text(const Json& time) {
    if (!time.is_number()) return "?";
    const double value = time.get<double>();
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    return time.dump();
}

std::string endpoint_text(const std::string& endpoint) {
    const std::string id = "report.endpoint." + endpoint;
    const std::string_view shown = pr::text(id);
    return shown == id ? endpoint : std::string(shown);
}

pdf::ReportContent recorded_content(const Json& form_json, const RecordedAnalysis& analysis) {
    pdf::ReportContent content;
    content.form = pr::form_from_json(form_json);
    const Json& result = analysis.result;
    // An analysis over observation times answers one record per time: each gets its own tables.
    if (result.contains("times") && result.at("times").is_array()) {
        if (result.contains("endpoint") && result.at("endpoint").is_string())
            content.endpoint = endpoint_text(result.at("endpoint").get<std::string>());
        for (const Json& time : result.at("times")) {
            if (!time.is_object() || !time.contains("result")) continue;
            const std::string at = time_text(time.value("time", Json()));
            content.parts.push_back(part_of(content.form, analysis.command, time.at("result"), {},
                                            pr::text("report.time.heading", {{"time", at}})));
        }
    } else {
        const bool has_data = analysis.args.is_object() && analysis.args.contains("data");
        content.parts.push_back(part_of(content.form, analysis.command, result,
                                        has_data ? pr::counted_groups(analysis.args.at("data"))
                                                 : std::vector<pr::CountedGroup>{},
                                        {}));
    }
    content.method = !content.parts.empty() && !content.parts.front().presentation.method.empty()
                         ? content.parts.front().presentation.method
                         : form_json.value("method", analysis.command);
    content.attachment = Json{{"command", analysis.command},
                              {"args", analysis.args},
                              {"seed", analysis.seed},
                              {"version", identity::kVersion},
                              {"result", analysis.result}}
                             .dump(-1, ' ', false, Json::error_handler_t::replace);
    return content;
}

// The groups the flat report prints must be ones an analysis accepts: no group of zero organisms,
// no more dead than exposed, equal lengths.
Result<void> validate_printed_groups(const FlatReport& flat) {
    engine::ExperimentData groups;
    groups.concentrations = flat.concentrations;
    groups.total_organisms = flat.total_organisms;
    groups.dead_organisms = flat.dead_organisms;
    return engine::validate_groups(groups);
}

Result<pdf::ReportContent> read_content(ArgumentReader& read, AppHandle& app,
                                        const Json& arguments) {
    if (!read.present(kForm)) {
        FlatReport flat = read_flat_report(read);
        if (!read.ok()) return read.failure();
        if (auto valid = validate_printed_groups(flat); !valid) return valid.failure();
        return flat_report_content(flat, arguments);
    }
    auto form = read_form(read);
    if (!form) return form.failure();
    auto analysis = read.present("analysis") ? run_analysis(read, app) : read_recorded(read);
    if (!analysis) return analysis.failure();
    return recorded_content(*form, *analysis);
}

}  // namespace

Result<std::filesystem::path> write_recorded_report(const RecordedRequest& request,
                                                    const std::filesystem::path& path,
                                                    std::ostream& console) {
    const Json form = request.form.is_object() ? request.form : Json::object();
    const RecordedAnalysis analysis{request.command, request.args, request.seed, request.result};
    return pdf::generate_report(recorded_content(form, analysis), path, console);
}

Answer run_generate_pdf(ArgumentReader& read, AppHandle& app) {
    auto content = read_content(read, app, read.arguments());
    if (!content) return content.failure();

    const std::string file_name = report_file_name();
    auto folder = app.data_folder();
    if (!folder) return folder.failure();

    std::error_code error;
    fs::create_directories(*folder, error);
    if (error) return fail("Failed to create directory " + folder->string() + ": " + error.message());
    if (auto probed = files::probe_writable(*folder, ".test_write_final"); !probed)
        return fail("Direktorij " + folder->string() + " nije writable: " + probed.message());

    // A report never replaces another: a second one within the same second gets a suffix.
    auto written = pdf::generate_report(*content, *folder / file_name, app.console());
    if (!written) return fail("Failed to generate PDF: " + written.message());
    // HOME was checked to be UTF-8 and the rest of the path is ASCII, so the text is valid.
    return nlohmann::ordered_json(written->string());
}

}  // namespace vexamor::bridge
