#include "vexamor/pdf_generator/document.hpp"

#include "vexamor/pdf_generator/pdf_objects.hpp"
#include "vexamor/pdf_generator/text_encoding.hpp"

namespace vexamor::pdf {

namespace {

std::string_view as_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Dictionary encoding_dictionary() {
    std::vector<Token> differences;
    for (const auto& d : encoding_differences()) {
        differences.push_back(integer(d.code));
        differences.push_back(name(d.glyph_name));
    }
    return Dictionary{}
        .add("Type", name("Encoding"))
        .add("BaseEncoding", name("WinAnsiEncoding"))
        .add("Differences", array(differences));
}

Dictionary descriptor_dictionary(const FontDescriptor& d, int font_file) {
    const auto& box = d.font_bbox;
    return Dictionary{}
        .add("Type", name("FontDescriptor"))
        .add("FontName", name(d.font_name))
        .add("Flags", integer(d.flags))
        .add("ItalicAngle", real(d.italic_angle))
        .add("Ascent", integer(d.ascent))
        .add("Descent", integer(d.descent))
        .add("CapHeight", integer(d.cap_height))
        .add("AvgWidth", integer(d.avg_width))
        .add("MaxWidth", integer(d.max_width))
        .add("FontWeight", integer(d.font_weight))
        .add("XHeight", integer(d.x_height))
        .add("StemV", integer(d.stem_v))
        .add("FontBBox", array({integer(box[0]), integer(box[1]), integer(box[2]), integer(box[3])}))
        .add("FontFile2", reference(font_file));
}

Dictionary font_dictionary(std::string_view base_font, int descriptor, const WidthsTable& widths) {
    std::vector<Token> width_tokens;
    width_tokens.reserve(widths.size());
    for (const int w : widths) width_tokens.push_back(integer(w));
    return Dictionary{}
        .add("Type", name("Font"))
        .add("Subtype", name("TrueType"))
        .add("BaseFont", name(base_font))
        .add("FirstChar", integer(0))
        .add("LastChar", integer(255))
        .add("Encoding", reference(12))
        .add("FontDescriptor", reference(descriptor))
        .add("Widths", array(width_tokens));
}

Dictionary image_dictionary(const RgbImage& chart) {
    return Dictionary{}
        .add("Type", name("XObject"))
        .add("Subtype", name("Image"))
        .add("Width", integer(chart.width))
        .add("Height", integer(chart.height))
        .add("ColorSpace", name("DeviceRGB"))
        .add("BitsPerComponent", integer(8));
}

Dictionary page_dictionary() {
    const Dictionary xobjects = Dictionary{}.add("Im1", reference(7));
    const Dictionary fonts = Dictionary{}.add("F1", reference(1)).add("F2", reference(2)).add("F3", reference(13));
    const Dictionary resources = Dictionary{}.add("XObject", xobjects.token()).add("Font", fonts.token());
    return Dictionary{}
        .add("Type", name("Page"))
        .add("Parent", reference(10))
        .add("Contents", reference(8))
        .add("MediaBox", array({integer(0), integer(0), integer(595), integer(842)}))
        .add("Resources", resources.token());
}

}  // namespace

std::string assemble_document(const RgbImage& chart, std::string_view page_content, const ReportFonts& fonts) {
    const auto regular_file = as_text(embedded_font_file(FontStyle::regular));
    const auto bold_file = as_text(embedded_font_file(FontStyle::bold));
    const auto italic_file = as_text(embedded_font_file(FontStyle::italic));
    PdfDocument document(regular_file.size() + bold_file.size() + italic_file.size() + chart.pixels.size() +
                         page_content.size() + 8192);

    // Objects are added in this order; the cross-reference table lists them by number.
    document.add_object(12, encoding_dictionary());
    document.add_object(3, descriptor_dictionary(regular_descriptor(), 5));
    document.add_object(4, descriptor_dictionary(bold_descriptor(), 6));
    document.add_stream(5, Dictionary{}, regular_file);
    document.add_stream(6, Dictionary{}, bold_file);
    document.add_stream(15, Dictionary{}, italic_file);
    document.add_object(1, font_dictionary("LiberationSans", 3, fonts.regular_widths));
    document.add_object(2, font_dictionary("LiberationSans-Bold", 4, fonts.bold_widths));
    document.add_object(14, descriptor_dictionary(fonts.italic_descriptor, 15));
    document.add_object(13, font_dictionary("LiberationSans-Italic", 14, fonts.regular_widths));
    document.add_stream(7, image_dictionary(chart), chart.pixels);
    document.add_stream(8, Dictionary{}, page_content);
    document.add_object(9, page_dictionary());
    document.add_object(10, Dictionary{}.add("Type", name("Pages")).add("Count", integer(1)).add("Kids", array({reference(9)})));
    document.add_object(11, Dictionary{}.add("Type", name("Catalog")).add("Pages", reference(10)));
    return std::move(document).finish(11);
}

}  // namespace vexamor::pdf
