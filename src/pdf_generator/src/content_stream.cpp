/*
 * Builds a page content stream as text. Each method appends its operands, each formatted by
 * pdf_number and followed by a space, then the operator name and a newline. Text goes inside BT/ET
 * pairs, and images go inside q/Q so that their transform does not outlast them.
 */
#include "vexamor/pdf_generator/content_stream.hpp"

#include "vexamor/pdf_generator/number_format.hpp"
#include "vexamor/pdf_generator/pdf_objects.hpp"

namespace vexamor::pdf {

void ContentStream::operands(std::initializer_list<float> numbers) {
    for (const float n : numbers) {
        bytes_ += pdf_number(n);
        bytes_ += ' ';
    }
}

void ContentStream::op(std::string_view name) {
    bytes_ += name;
    bytes_ += '\n';
}

void ContentStream::begin_text() { op("BT"); }
void ContentStream::end_text() { op("ET"); }

void ContentStream::select_font(const FontSelection& font) {
    bytes_ += name(font.resource).text + ' ';
    operands({font.size});
    op("Tf");
}

void ContentStream::move_text(float x, float y) {
    operands({x, y});
    op("Td");
}

void ContentStream::show_text(std::string_view encoded_text) {
    bytes_ += literal_string(encoded_text).text + ' ';
    op("Tj");
}

// A null font keeps the font already set in the graphics state. BT resets the line matrix, so Td
// here places the text at x,y from the page origin.
void ContentStream::text_line(const FontSelection* font, float x, float y, std::string_view encoded_text) {
    begin_text();
    if (font != nullptr) select_font(*font);
    move_text(x, y);
    show_text(encoded_text);
    end_text();
}

// Sets the whole text matrix with Tm as a pure translation, which lands at the same place as Td
// after BT.
void ContentStream::text_run(const FontSelection& font, float x, float y, std::string_view encoded_text) {
    begin_text();
    select_font(font);
    operands({1, 0, 0, 1, x, y});
    op("Tm");
    show_text(encoded_text);
    end_text();
}

void ContentStream::fill_rgb(float r, float g, float b) {
    operands({r, g, b});
    op("rg");
}

void ContentStream::stroke_rgb(float r, float g, float b) {
    operands({r, g, b});
    op("RG");
}

void ContentStream::line_width(float width) {
    operands({width});
    op("w");
}

void ContentStream::rectangle(float x, float y, float width, float height) {
    operands({x, y, width, height});
    op("re");
}

void ContentStream::stroke() { op("S"); }

// The cm matrix scales the unit image square to width by height and puts its lower-left corner at
// x,y; Q restores the previous matrix.
void ContentStream::draw_image(std::string_view resource, float width, float height, float x, float y) {
    op("q");
    operands({width, 0, 0, height, x, y});
    op("cm");
    bytes_ += name(resource).text + ' ';
    op("Do");
    op("Q");
}

}  // namespace vexamor::pdf
