#pragma once
// The report page: every text, font, size and position, built into the content stream. A record
// with only the original values keeps the original arrangement; one with any of the added results
// (limits, goodness of fit, control, NOEC/LOEC test, trim, g) puts the data table beside a
// fitted chart so that every line still fits the one page.

#include <cstdint>
#include <ctime>
#include <string>

#include "vexamor/pdf_generator/fonts.hpp"
#include "vexamor/pdf_generator/pdf_data.hpp"

namespace vexamor::pdf {

// The content stream of the page for a chart of chart_width × chart_height pixels, stamped with
// `made_at` (local time). `bold_widths` places the organism's name after its bold label.
std::string build_page_content(const PdfData& data, std::uint32_t chart_width, std::uint32_t chart_height,
                               const std::tm& made_at, const WidthsTable& bold_widths);

}  // namespace vexamor::pdf
