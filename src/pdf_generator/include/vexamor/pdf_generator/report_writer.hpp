#pragma once
// The report writer: one-page PDF report from the record, written to the given path.

#include <filesystem>
#include <ostream>

#include "vexamor/pdf_generator/pdf_data.hpp"
#include "vexamor/result.hpp"

namespace vexamor::pdf {

// Writes the report as a new file: at `path`, or, when a file of that name exists, at the same
// name with "_2", "_3", ... before ".pdf"; an existing file is never replaced.
// Success: the path written; the line "PDF uspješno generiran: " + that path quoted is written
// to `console` (the application handle's console) and flushed.
// Failure: the chart is missing, undecodable or too large, or the file cannot be written; the
// message is the reason and no report file (nor a part of one, nor a temporary) is left.
Result<std::filesystem::path> generate_pdf_report(PdfData record, const std::filesystem::path& path,
                                                  std::ostream& console);

}  // namespace vexamor::pdf
