#include "vexamor/pdf_generator/report_writer.hpp"

#include <ctime>
#include <new>
#include <ostream>

#include "vexamor/pdf_generator/chart_stream.hpp"
#include "vexamor/pdf_generator/document.hpp"
#include "vexamor/pdf_generator/page_layout.hpp"
#include "vexamor/file_writing.hpp"
#include "vexamor/text_forms.hpp"

namespace vexamor::pdf {

namespace {

std::tm local_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

Result<std::filesystem::path> write_report(const PdfData& record, const std::filesystem::path& path) {
    if (!record.chart_png) return fail("PNG graf je obavezan za generiranje PDF-a");
    auto chart = chart_stream(*record.chart_png);
    if (!chart) return chart.failure();
    const auto& fonts = report_fonts();
    if (!fonts) return fonts.failure();

    const std::string content = build_page_content(record, chart->width, chart->height, local_now(), fonts->bold_widths);
    const std::string file = assemble_document(*chart, content, *fonts);
    // Nameless until complete, so a killed process leaves nothing; flushing is left to the
    // system as for any saved document.
    return files::create_new_file(path, file, files::Durability::left_to_system);
}

}  // namespace

Result<std::filesystem::path> generate_pdf_report(PdfData record, const std::filesystem::path& path,
                                                  std::ostream& console) {
    try {
        auto written = write_report(record, path);
        if (!written) return written;
        console << "PDF uspješno generiran: " << text::quoted_path(*written) << std::endl;
        return written;
    } catch (const std::bad_alloc&) {
        return fail("Not enough memory to build the report");
    }
}

}  // namespace vexamor::pdf
