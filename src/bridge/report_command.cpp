#include "report_command.hpp"

#include <array>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "vexamor/engine/validation.hpp"
#include "vexamor/pdf_generator/report_writer.hpp"
#include "vexamor/user_folders.hpp"

namespace vexamor::bridge {

namespace {

namespace fs = std::filesystem;

// One argument per record field, in field order; the first unreadable key ends the reading.
pdf::PdfData read_record(ArgumentReader& read) {
    pdf::PdfData d;
    d.test_substance = read.text("testSubstance");
    d.organism = read.text("organism");
    d.test_date = read.text("testDate");
    d.test_duration = read.text("testDuration");
    d.method = read.text("method");
    d.concentration_unit = read.text("concentrationUnit");
    d.effect_unit = read.text("effectUnit");
    d.lc50 = read.number("lc50");
    d.ec10 = read.optional_number("ec10");
    d.ec90 = read.optional_number("ec90");
    d.loec = read.optional_number("loec");
    d.noec = read.optional_number("noec");
    d.matc = read.optional_number("matc");
    d.slope = read.optional_number("slope");
    d.intercept = read.optional_number("intercept");
    d.r_squared = read.optional_number("rSquared");
    d.lower_ci = read.optional_number("lowerCi");
    d.upper_ci = read.optional_number("upperCi");
    d.concentrations = read.number_list("concentrations");
    d.total_organisms = read.count_list("totalOrganisms");
    d.dead_organisms = read.count_list("deadOrganisms");
    d.pod = read.optional_number("pod");
    d.pnec_aquatic = read.optional_number("pnecAquatic");
    d.pnec_terrestrial = read.optional_number("pnecTerrestrial");
    d.pnec_sediment = read.optional_number("pnecSediment");
    d.bmc10 = read.optional_number("bmc10");
    d.bmcl10 = read.optional_number("bmcl10");
    d.bmcu10 = read.optional_number("bmcu10");
    d.bmc20 = read.optional_number("bmc20");
    d.bmcl20 = read.optional_number("bmcl20");
    d.bmcu20 = read.optional_number("bmcu20");
    d.chart_png = read.optional_text("chartPng");
    // Optional keys after the first 32: absent or null prints nothing.
    d.ec10_lower = read.optional_number("ec10Lower");
    d.ec10_upper = read.optional_number("ec10Upper");
    d.ec90_lower = read.optional_number("ec90Lower");
    d.ec90_upper = read.optional_number("ec90Upper");
    d.chi_square = read.optional_number("chiSquare");
    d.chi_square_df = read.optional_number("chiSquareDf");
    d.chi_square_p = read.optional_number("chiSquareP");
    d.heterogeneity = read.optional_yes_no("heterogeneity");
    d.control_total = read.optional_count("controlTotal");
    d.control_dead = read.optional_count("controlDead");
    d.control_mortality = read.optional_number("controlMortality");
    d.control_limit = read.optional_number("controlLimit");
    d.control_valid = read.optional_yes_no("controlValid");
    d.noec_test = read.optional_text("noecTest");
    d.noec_test_p_values = read.optional_number_list("noecTestPValues").value_or(std::vector<std::optional<double>>{});
    d.trim = read.optional_number("trim");
    d.g = read.optional_number("g");
    return d;
}

std::string report_file_name() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 32> stamp{};
    const std::size_t length = std::strftime(stamp.data(), stamp.size(), "%Y%m%d_%H%M%S", &local);
    return "LC50_Report_" + std::string(stamp.data(), length) + ".pdf";
}

// The groups the report prints in its table must be ones an analysis accepts: no group of zero
// organisms (a NaN% or inf% row), no more dead than exposed, equal lengths.
Result<void> validate_printed_groups(const pdf::PdfData& record) {
    engine::ExperimentData groups;
    groups.concentrations = record.concentrations;
    groups.total_organisms = record.total_organisms;
    groups.dead_organisms = record.dead_organisms;
    return engine::validate_groups(groups);
}

}  // namespace

Answer run_generate_pdf(ArgumentReader& read, const AppHandle& app) {
    pdf::PdfData record = read_record(read);
    if (!read.ok()) return read.failure();
    if (auto valid = validate_printed_groups(record); !valid) return valid.failure();

    const std::string file_name = report_file_name();
    auto folder = app.data_folder();
    if (!folder) return folder.failure();

    std::error_code error;
    fs::create_directories(*folder, error);
    if (error) return fail("Failed to create directory " + folder->string() + ": " + error.message());
    if (auto probed = files::probe_writable(*folder, ".test_write_final"); !probed)
        return fail("Direktorij " + folder->string() + " nije writable: " + probed.message());

    // A report never replaces another: a second one within the same second gets a suffix.
    auto written = pdf::generate_pdf_report(std::move(record), *folder / file_name, app.console());
    if (!written) return fail("Failed to generate PDF: " + written.message());
    // HOME was checked to be UTF-8 and the rest of the path is ASCII, so the text is valid.
    return nlohmann::ordered_json(written->string());
}

}  // namespace vexamor::bridge
