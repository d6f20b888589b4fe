#pragma once
// The report's blocks in their order: title, validity, identification, then per analysed data set
// its results, data and chart, interpretations and warnings; the signatures last.

#include <string>

#include "page_flow.hpp"
#include "vexamor/pdf_generator/report.hpp"

namespace vexamor::pdf {

// Lays the report out into `flow` and answers the number of pages.
// `generated` is the report's date and time as printed; `results_side_by_side` sets the results
// in two columns (narrower, so more of their cells wrap) to save a page.
int lay_out_report(PageFlow& flow, const ReportContent& content, const std::string& generated,
                   bool results_side_by_side);

}  // namespace vexamor::pdf
