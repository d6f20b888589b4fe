/*
 * Tracks the writing position down the report's A4 pages and starts a new page when a block does
 * not fit. Each page is closed by drawing its footer and then, in the drawing pass only, handing
 * the page to cairo with cairo_show_page. The counting pass makes the same calls with drawing off,
 * so page_ still counts pages without any output, and finish returns that count for the drawing
 * pass to use as total_pages.
 */
#include "page_flow.hpp"

#include <string>

#include "vexamor/identity.hpp"
#include "vexamor/presentation/catalogue.hpp"

namespace vexamor::pdf {

namespace presentation = vexamor::presentation;

PageFlow::PageFlow(Typesetter& typesetter, bool drawing, int total_pages, std::string footer_hash,
                   presentation::Language language)
    : typesetter_(typesetter), drawing_(drawing), total_pages_(total_pages),
      footer_hash_(std::move(footer_hash)), language_(language) {}

void PageFlow::make_room(double height) {
    // The page-top check stops a block taller than a whole page from opening blank page after
    // blank page: it is placed on the empty page and overflows there.
    if (!fits(height) && !at_page_top()) new_page();
}

void PageFlow::new_page() {
    // The footer must come before cairo_show_page, which ends the page; drawn after it, the footer
    // would land on the following page.
    draw_footer();
    if (drawing_) cairo_show_page(cr());
    ++page_;
    y_ = kMarginTop;
}

int PageFlow::finish() {
    draw_footer();
    if (drawing_) cairo_show_page(cr());
    return page_;
}

void PageFlow::draw_footer() {
    if (!drawing_) return;
    const double top = kPageHeight - kFooterHeight + 10;
    cairo_t* c = cr();
    cairo_set_source_rgb(c, 0.45, 0.45, 0.45);
    cairo_set_line_width(c, 0.5);
    cairo_move_to(c, kMarginLeft, top);
    cairo_line_to(c, kPageWidth - kMarginRight, top);
    cairo_stroke(c);

    const TextStyle small{.size = 7};
    const std::string page_text = presentation::text(
        "report.footer.page",
        {{"page", std::to_string(page_)}, {"pages", std::to_string(total_pages_)}}, language_);
    auto page_layout = typesetter_.layout(page_text, small, kContentWidth);
    const double page_width = Typesetter::width(page_layout);
    const std::string left = std::string(identity::kProductName) + " " +
                             std::string(identity::kVersion) + "  ·  " +
                             presentation::text("report.footer.hash", {{"hash", footer_hash_}}, language_);
    // The left text is laid out in the width left over after the page number plus a 12-point gap,
    // so the two footer texts never overlap.
    auto left_layout = typesetter_.layout(left, small, kContentWidth - page_width - 12);
    cairo_set_source_rgb(c, 0.2, 0.2, 0.2);
    typesetter_.draw(left_layout, kMarginLeft, top + 4);
    typesetter_.draw(page_layout, kPageWidth - kMarginRight - page_width, top + 4);
    cairo_set_source_rgb(c, 0, 0, 0);
}

}  // namespace vexamor::pdf
