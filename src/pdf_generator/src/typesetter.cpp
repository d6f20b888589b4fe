/*
 * Wraps Pango text layout over one cairo context. The constructor switches the context to unhinted
 * outline metrics, so it must run before any layout is made. layout builds a wrapped PangoLayout
 * in the given style. height and width measure a layout in points, and draw renders it at the
 * context's current point.
 */
#include "typesetter.hpp"

#include <string>

namespace vexamor::pdf {

namespace {

// Deleter that lets unique_ptr free the font description when layout returns.
struct FontRelease {
    void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};

// Outline metrics, unhinted: a line measures the same when counted and when drawn, on every
// surface, so the page breaks found in the counting pass are the ones printed.
void use_print_metrics(cairo_t* cr) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

}  // namespace

Typesetter::Typesetter(cairo_t* cr) : cr_(cr) { use_print_metrics(cr_); }

Layout Typesetter::layout(std::string_view text, TextStyle style, double width) const {
    Layout layout(pango_cairo_create_layout(cr_));
    std::unique_ptr<PangoFontDescription, FontRelease> font(pango_font_description_new());
    pango_font_description_set_family(font.get(), "Liberation Sans");
    // Absolute size is in device units, which are points in cairo's user space. PANGO_SCALE is
    // 1024, so 8 pt becomes 8192.
    pango_font_description_set_absolute_size(font.get(), style.size * PANGO_SCALE);
    pango_font_description_set_weight(font.get(),
                                      style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font.get(),
                                     style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout.get(), font.get());
    // The width becomes Pango units, truncated toward zero. For example, 100 pt becomes 102400.
    pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    // A string_view need not end in a null character, so the byte length is passed explicitly.
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    return layout;
}

double Typesetter::height(const Layout& layout) {
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout.get(), &width, &height);
    // The logical height of all wrapped lines, converted back from Pango units.
    return static_cast<double>(height) / PANGO_SCALE;
}

double Typesetter::width(const Layout& layout) {
    PangoRectangle ink{};
    PangoRectangle logical{};
    pango_layout_get_extents(layout.get(), &ink, &logical);
    // The right edge of the logical extents measured from the layout origin, which counts any
    // leading offset as well as the width.
    return static_cast<double>(logical.x + logical.width) / PANGO_SCALE;
}

void Typesetter::draw(const Layout& layout, double x, double y) const {
    // pango_cairo_show_layout places the layout's top-left corner at the current point.
    cairo_move_to(cr_, x, y);
    pango_cairo_show_layout(cr_, layout.get());
}

}  // namespace vexamor::pdf
