#pragma once
// The document around the page: fonts, encoding, chart image, page, page tree, catalogue.

#include <filesystem>
#include <string>
#include <string_view>

#include "vexamor/pdf_generator/chart_stream.hpp"
#include "vexamor/pdf_generator/fonts.hpp"
#include "vexamor/result.hpp"

namespace vexamor::pdf {

// The whole file: objects 1..15 with the page content as object 8 and the chart as object 7.
// Each font is embedded as the subset of the glyphs the content shows in it; the streams are
// Flate-compressed.
std::string assemble_document(const ChartStream& chart, std::string_view page_content, const ReportFonts& fonts);

}  // namespace vexamor::pdf
