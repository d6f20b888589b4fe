#pragma once
// Text set by Pango in Liberation Sans (fontconfig supplies any glyph it lacks): wrapped within a
// width, at word boundaries where it can and inside a word where it must, so nothing is cut.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string_view>

namespace vexamor::pdf {

struct TextStyle {
    double size = 8;  // points
    bool bold = false;
    bool italic = false;
};

struct LayoutRelease {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutRelease>;

class Typesetter {
public:
    explicit Typesetter(cairo_t* cr);
    Typesetter(const Typesetter&) = delete;
    Typesetter& operator=(const Typesetter&) = delete;

    // `text` (UTF-8) wrapped at `width` points.
    Layout layout(std::string_view text, TextStyle style, double width) const;
    // Its height in points.
    static double height(const Layout& layout);
    static double width(const Layout& layout);
    // Draws with its top-left corner at (x, y) in the current colour.
    void draw(const Layout& layout, double x, double y) const;

    cairo_t* context() const { return cr_; }

private:
    cairo_t* cr_;
};

}  // namespace vexamor::pdf
