#include <cairo-pdf.h>

#include <array>
#include <ctime>
#include <new>
#include <ostream>

#include "page_flow.hpp"
#include "report_layout.hpp"
#include "vexamor/file_writing.hpp"
#include "vexamor/identity.hpp"
#include "vexamor/pdf_generator/embedded_analysis.hpp"
#include "vexamor/pdf_generator/report.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/presentation/numbers.hpp"
#include "vexamor/text_forms.hpp"

namespace vexamor::pdf {

namespace {

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

cairo_status_t append_to(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The date as the test date beside it is written (presentation::format_date), then the time.
std::string printed_time(const std::tm& time, presentation::Language language) {
    std::array<char, 16> date{};
    std::array<char, 16> clock{};
    const std::size_t date_length = std::strftime(date.data(), date.size(), "%Y-%m-%d", &time);
    const std::size_t clock_length = std::strftime(clock.data(), clock.size(), "%H:%M:%S", &time);
    return presentation::format_date(std::string_view(date.data(), date_length), language) + " " +
           std::string(clock.data(), clock_length);
}

// One pass of the layout: into the PDF document `into`, or, without it, only counting pages on a
// recording surface (no output, no compression). Answers the page count, or cairo's failure.
Result<int> lay_out_pass(const ReportContent& content, const std::string& generated,
                         const std::string& hash, bool side_by_side, int total_pages, std::string* into) {
    const cairo_rectangle_t page{0, 0, kPageWidth, kPageHeight};
    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(
        into ? cairo_pdf_surface_create_for_stream(append_to, into, kPageWidth, kPageHeight)
             : cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &page));
    if (into) {
        const std::string creator =
            std::string(identity::kProductName) + " " + std::string(identity::kVersion);
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE,
                                       std::string(presentation::text("report.title", content.language)).c_str());
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, creator.c_str());
    }
    std::unique_ptr<cairo_t, ContextRelease> cr(cairo_create(surface.get()));
    Typesetter typesetter(cr.get());
    PageFlow flow(typesetter, into != nullptr, total_pages, hash, content.language);
    const int pages = lay_out_report(flow, content, generated, side_by_side);
    cr.reset();
    cairo_surface_finish(surface.get());
    if (const cairo_status_t status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS)
        return fail(std::string("the page could not be drawn: ") + cairo_status_to_string(status));
    return pages;
}

std::tm local_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

Result<std::string> build_report(const ReportContent& content, const std::tm& generated) {
    // The footer prints the attachment's hash, so it is known before the first page is set.
    const std::string hash = sha256_hex(content.attachment);
    const std::string when = printed_time(generated, content.language);
    // The results across the whole width read best; side by side only when that saves a page.
    auto pages = lay_out_pass(content, when, hash, false, 0, nullptr);
    if (!pages) return pages.failure();
    bool side_by_side = false;
    if (*pages > 1) {
        auto fewer = lay_out_pass(content, when, hash, true, 0, nullptr);
        if (!fewer) return fewer.failure();
        side_by_side = *fewer < *pages;
        if (side_by_side) pages = fewer;
    }
    std::string pdf;
    auto drawn = lay_out_pass(content, when, hash, side_by_side, *pages, &pdf);
    if (!drawn) return drawn.failure();
    // Both passes measure with the same unhinted metrics; should a surface ever break pages
    // differently, the drawn count is the true one and the document is set again with it.
    if (*drawn != *pages) {
        pdf.clear();
        drawn = lay_out_pass(content, when, hash, side_by_side, *drawn, &pdf);
        if (!drawn) return drawn.failure();
    }
    return attach_analysis(pdf, content.attachment);
}

Result<std::filesystem::path> generate_report(const ReportContent& content,
                                              const std::filesystem::path& path,
                                              std::ostream& console) {
    try {
        auto document = build_report(content, local_now());
        if (!document) return document.failure();
        // Nameless until complete, so a killed process leaves nothing; flushing is left to the
        // system as for any saved document.
        auto written = files::create_new_file(path, *document, files::Durability::left_to_system);
        if (!written) return written;
        console << presentation::text("report.generated", {{"path", text::quoted_path(*written)}}, content.language)
                << std::endl;
        return written;
    } catch (const std::bad_alloc&) {
        return fail("Not enough memory to build the report");
    }
}

}  // namespace vexamor::pdf
