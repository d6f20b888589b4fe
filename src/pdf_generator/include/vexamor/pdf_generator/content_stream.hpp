#pragma once
// The page's content operators, each on a line of its own after its arguments. Text passed in is
// already encoded (convert_to_cp1250); numbers are written as pdf_number does.

#include <string>
#include <string_view>

namespace vexamor::pdf {

struct FontSelection {
    std::string_view resource;  // "F1", "F2", "F3"
    float size;
};

class ContentStream {
public:
    // BT, optional Tf, x y Td, (text) Tj, ET.
    void text_line(const FontSelection* font, float x, float y, std::string_view encoded_text);
    // BT, Tf, 1 0 0 1 x y Tm, (text) Tj, ET: a run placed by matrix, e.g. after a label.
    void text_run(const FontSelection& font, float x, float y, std::string_view encoded_text);

    void begin_text();
    void end_text();
    void select_font(const FontSelection& font);
    void move_text(float x, float y);
    void show_text(std::string_view encoded_text);

    void fill_rgb(float r, float g, float b);
    void stroke_rgb(float r, float g, float b);
    void line_width(float width);
    void rectangle(float x, float y, float width, float height);
    void stroke();
    // q, a 0 0 d e f cm, /Im1 Do, Q.
    void draw_image(std::string_view resource, float width, float height, float x, float y);

    const std::string& bytes() const { return bytes_; }
    std::string take() && { return std::move(bytes_); }

private:
    void operands(std::initializer_list<float> numbers);
    void op(std::string_view name);

    std::string bytes_;
};

}  // namespace vexamor::pdf
