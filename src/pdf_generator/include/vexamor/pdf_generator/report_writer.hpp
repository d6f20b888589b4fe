#pragma once
// The report writer: one-page PDF report from the record, written to the given path.

#include <filesystem>

#include "vexamor/pdf_generator/pdf_data.hpp"
#include "vexamor/result.hpp"

namespace vexamor::pdf {

// Success: the complete report is at `path` and "PDF uspješno generiran: " + quoted path is on
// standard output. Failure: the chart is missing or undecodable, or the file cannot be written;
// the message is the reason and no report file (nor a part of one) is left.
Result<void> generate_pdf_report(PdfData record, const std::filesystem::path& path);

}  // namespace vexamor::pdf
