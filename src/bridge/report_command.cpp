/*
 * Serves the PDF report command by turning the call's arguments into report content and handing
 * that to the report writer. Arguments that hold a form go through the recorded-analysis reader,
 * which may run the analysis first, and yield one report part per shown record. Any other
 * arguments are read as flat values, checked the way an analysis checks its groups, and laid out
 * by the flat-report code. The recorded content carries a compact JSON attachment with the
 * command, arguments, seed, version and answer. run_generate_pdf then creates the data folder,
 * probes it for writes and writes a file named after the local time, while write_recorded_report
 * takes the same content path for a request already parsed and writes to a path the caller gives.
 */
#include "report_command.hpp"

#include <array>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "flat_report.hpp"
#include "recorded_analysis.hpp"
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

// The stamp is fifteen characters (eight digits, an underscore, six digits), well inside the
// 32-byte buffer; strftime answers 0 when the text does not fit, which would leave the bare name
// LC50_Report_.pdf.
std::string report_file_name() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 32> stamp{};
    const std::size_t length = std::strftime(stamp.data(), stamp.size(), "%Y%m%d_%H%M%S", &local);
    return "LC50_Report_" + std::string(stamp.data(), length) + ".pdf";
}

// One record with the groups it was computed from, so the report prints the data table and the
// chart shows the observed proportions.
pdf::ReportPart part_of(const pr::Form& form, const std::string& command, const ShownRecord& shown,
                        std::string heading, pr::Language language) {
    // The presentation and the chart are built from the same record and the same `data`; the chart
    // receives the groups through counted_groups rather than as raw JSON.
    return pdf::ReportPart{std::move(heading), pr::present(form, command, shown.record, shown.data, language),
                           pr::dose_response_chart(form, command, shown.record,
                                                   pr::counted_groups(shown.data), language)};
}

// An observation time as a person writes it: 24, not 24.0.
std::string time_text(const Json& time) {
    // A time that is not a number prints as a question mark instead of failing the whole report.
    if (!time.is_number()) return "?";
    const double value = time.get<double>();
    // Whole values below 1e15 print as integers, so 24.0 gives "24"; the bound keeps the cast to
    // long long in range, and other values keep JSON's own text, so 1.5 gives "1.5".
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    return time.dump();
}

std::string endpoint_text(const std::string& endpoint, pr::Language language) {
    // An answer from the catalogue that equals the id itself is taken as no entry, so an unknown
    // endpoint is shown under its own name.
    const std::string id = "report.endpoint." + endpoint;
    const std::string_view shown = pr::text(id, language);
    return shown == id ? endpoint : std::string(shown);
}

pdf::ReportContent recorded_content(const RecordedAnalysis& analysis, pr::Language language) {
    pdf::ReportContent content;
    content.language = language;
    content.form = analysis.form;
    // Only an observations analysis carries an endpoint; for a plain analysis the content's
    // endpoint stays at its default.
    if (analysis.endpoint) content.endpoint = endpoint_text(*analysis.endpoint, language);
    // An analysis over observation times answers one record per time: each gets its own tables.
    for (const ShownRecord& shown : analysis.records) {
        // A record without a time, which is the case for a plain analysis, gets an empty heading.
        const std::string heading =
            shown.time ? pr::text("report.time.heading", {{"time", time_text(Json(*shown.time))}}, language) : "";
        content.parts.push_back(part_of(content.form, analysis.command, shown, heading, language));
    }
    // The method name comes from the first part's presentation; with no records it falls back to
    // the command name.
    content.method = !content.parts.empty() ? content.parts.front().presentation.method : analysis.command;
    // The replace error handler substitutes invalid UTF-8 instead of throwing, so a malformed
    // string in the arguments or the answer cannot stop the attachment from being written.
    content.attachment = Json{{"command", analysis.command},
                              {"args", analysis.args},
                              {"seed", analysis.seed},
                              {"version", identity::kVersion},
                              {"result", analysis.answer}}
                             .dump(-1, ' ', false, Json::error_handler_t::replace);
    return content;
}

// The groups the flat report prints must be ones an analysis accepts: no group of zero organisms,
// no more dead than exposed, equal lengths.
Result<void> validate_printed_groups(const FlatReport& flat) {
    // Only the three arrays are copied, and no control group is set for this check.
    engine::ExperimentData groups;
    groups.concentrations = flat.concentrations;
    groups.total_organisms = flat.total_organisms;
    groups.dead_organisms = flat.dead_organisms;
    return engine::validate_groups(groups);
}

Result<pdf::ReportContent> read_content(ArgumentReader& read, AppHandle& app,
                                        const Json& arguments) {
    // Arguments without `form` follow the flat layout; reading stops at the first bad value, and
    // that failure is what the command answers.
    if (!is_recorded_analysis(arguments)) {
        FlatReport flat = read_flat_report(read);
        if (!read.ok()) return read.failure();
        if (auto valid = validate_printed_groups(flat); !valid) return valid.failure();
        return flat_report_content(flat, arguments, app.language());
    }
    // The recorded reader may run the analysis itself, and its failure already carries its own
    // message.
    auto recorded = read_recorded_analysis(read, app);
    if (!recorded) return recorded.failure();
    return recorded_content(*recorded, app.language());
}

}  // namespace

Result<std::filesystem::path> write_recorded_report(const RecordedRequest& request,
                                                    const std::filesystem::path& path,
                                                    std::ostream& console) {
    // The content path is the same as the command's, but the request arrives parsed and the caller
    // chooses the path, so no folder is created or probed here.
    auto recorded = recorded_analysis(pr::form_from_json(request.form), request.command, request.args,
                                      request.seed, request.result, request.language);
    if (!recorded) return recorded.failure();
    return pdf::generate_report(recorded_content(*recorded, request.language), path, console);
}

Answer run_generate_pdf(ArgumentReader& read, AppHandle& app) {
    // Content is read and checked before the folder is created, so a bad request fails before any
    // directory work begins.
    auto content = read_content(read, app, read.arguments());
    if (!content) return content.failure();

    const std::string file_name = report_file_name();
    auto folder = app.data_folder();
    if (!folder) return folder.failure();

    // With an error_code argument, create_directories reports failure instead of throwing, and a
    // folder that already exists is not an error.
    std::error_code error;
    fs::create_directories(*folder, error);
    if (error) return fail("Failed to create directory " + folder->string() + ": " + error.message());
    // Writing a test file catches a folder that exists but refuses writes, and reports it in the
    // call's language before any PDF work starts.
    if (auto probed = files::probe_writable(*folder, ".test_write_final"); !probed)
        return fail(presentation::text("bridge.report_folder_not_writable",
                                       {{"folder", folder->string()}, {"reason", probed.message()}}, app.language()));

    // A report never replaces another: a second one within the same second gets a suffix.
    auto written = pdf::generate_report(*content, *folder / file_name, app.console());
    if (!written) return fail("Failed to generate PDF: " + written.message());
    // HOME was checked to be UTF-8 and the rest of the path is ASCII, so the text is valid.
    return nlohmann::ordered_json(written->string());
}

}  // namespace vexamor::bridge
