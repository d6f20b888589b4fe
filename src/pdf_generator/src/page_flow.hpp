#pragma once
// The report's pages: A4 with fixed margins, a running position down the page, a new page when a
// block does not fit, and a footer on every page with its number, the program and the hash of the
// attached analysis. The layout runs twice: once counting pages (nothing drawn), then drawing
// with the total known, so "Stranica N od M" is right on the first page too.

#include <cairo.h>

#include <string>

#include "typesetter.hpp"
#include "vexamor/presentation/catalogue.hpp"

namespace vexamor::pdf {

inline constexpr double kPageWidth = 595.276;   // A4 in points
inline constexpr double kPageHeight = 841.89;
inline constexpr double kMarginLeft = 42;
inline constexpr double kMarginRight = 42;
inline constexpr double kMarginTop = 34;
inline constexpr double kFooterHeight = 40;
inline constexpr double kContentWidth = kPageWidth - kMarginLeft - kMarginRight;

class PageFlow {
public:
    // `total_pages` is 0 in the counting pass. `footer_hash` is the attachment's SHA-256.
    PageFlow(Typesetter& typesetter, bool drawing, int total_pages, std::string footer_hash,
             presentation::Language language);

    presentation::Language language() const { return language_; }

    Typesetter& typesetter() { return typesetter_; }
    cairo_t* cr() { return typesetter_.context(); }
    bool drawing() const { return drawing_; }

    double y() const { return y_; }
    void advance(double height) { y_ += height; }
    double room() const { return content_bottom() - y_; }
    bool fits(double height) const { return height <= room(); }
    bool at_page_top() const { return y_ <= kMarginTop; }
    // Starts a new page unless `height` fits below the current position (or the page is empty).
    void make_room(double height);
    void new_page();
    // Ends the last page; answers the number of pages.
    int finish();

private:
    static double content_bottom() { return kPageHeight - kFooterHeight; }
    void draw_footer();

    Typesetter& typesetter_;
    bool drawing_;
    int total_pages_;
    std::string footer_hash_;
    presentation::Language language_;
    int page_ = 1;
    double y_ = kMarginTop;
};

}  // namespace vexamor::pdf
