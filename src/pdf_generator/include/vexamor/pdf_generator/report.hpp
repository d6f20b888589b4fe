#pragma once
// The GLP report: what it shows, laid out with Pango on cairo's PDF surface, with the analysis it
// came from embedded as an attached file whose SHA-256 every page prints.

#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/presentation/chart.hpp"
#include "vexamor/presentation/form.hpp"
#include "vexamor/presentation/presentation.hpp"
#include "vexamor/result.hpp"

namespace vexamor::pdf {

// One analysed data set: a whole single-time test, or one observation time of a longer one.
struct ReportPart {
    std::string heading;  // empty for a single-time test
    presentation::Presentation presentation;
    presentation::ChartModel chart;
};

struct ReportContent {
    presentation::Form form;
    std::string method;    // as a person reads it
    std::string endpoint;  // empty when the analysis does not name one
    std::vector<ReportPart> parts;
    std::string attachment;  // the analysis as embedded: JSON text, printed by its SHA-256
    // The report's own words (headings, labels, footer) in the language the user works in.
    presentation::Language language = presentation::Language::croatian;
};

// The finished PDF document in memory, for `generated` (local time) as the report's date.
Result<std::string> build_report(const ReportContent& content, const std::tm& generated);

// Writes the report as a new file: at `path`, or, when a file of that name exists, at the same
// name with "_2", "_3", ... before ".pdf"; an existing file is never replaced and a failed write
// leaves nothing. Success: the path written; the line "PDF uspješno generiran: " + that path
// quoted goes to `console`.
Result<std::filesystem::path> generate_report(const ReportContent& content,
                                              const std::filesystem::path& path,
                                              std::ostream& console);

}  // namespace vexamor::pdf
