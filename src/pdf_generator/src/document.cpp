/*
 * Assembles the one-page PDF from the page's content stream, the chart image and three TrueType
 * fonts (regular, bold and italic). Each font is embedded as a subset cut to the codes the page
 * shows in it. Object numbers are fixed, and the dictionaries refer to each other by them: the
 * fonts F1, F2 and F3 are objects 1, 2 and 13, the shared encoding is 12, the image 7, the content
 * 8, the page 9, the page tree 10 and the catalog 11. assemble_document first collects the shown
 * codes for each font from the content, then adds every object and finishes the document, naming
 * object 11.
 */
#include "vexamor/pdf_generator/document.hpp"

#include <vector>

#include "deflate.hpp"
#include "font_subset.hpp"
#include "shown_codes.hpp"
#include "vexamor/pdf_generator/pdf_objects.hpp"
#include "vexamor/pdf_generator/text_encoding.hpp"

namespace vexamor::pdf {

namespace {

std::string_view as_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// One embedded font as the page uses it: the font program cut to the characters the page shows
// in it, and the name that marks it as such a subset.
struct EmbeddedFont {
    std::string name;
    std::string program;
};

// Maps each code the page shows in this font to its Unicode character through the report encoding,
// and skips codes that have none; the subset keeps the glyphs of those characters. If the page
// shows two codes in F1, characters holds two entries, and the tag in the subset name is computed
// from them. When subsetting fails, the whole program is embedded under the plain name.
EmbeddedFont embedded_font(FontStyle style, std::string_view name, const CodeSet& shown) {
    std::vector<char32_t> characters;
    for (int code = 0; code < 256; ++code)
        if (shown.test(code))
            if (const char32_t c = encoding_character(static_cast<std::uint8_t>(code)); c != 0) characters.push_back(c);
    const auto file = embedded_font_file(style);
    if (auto subset = subset_font(file, characters))
        return {subset_tag(name, characters) + "+" + std::string(name), std::move(*subset)};
    // Without a subset the whole font serves: a larger file, the same page.
    return {std::string(name), std::string(as_text(file))};
}

// A font the page never selects gets an empty set instead of a failed lookup; the set is static,
// so the returned reference stays valid.
const CodeSet& codes_of(const std::map<std::string, CodeSet, std::less<>>& shown, std::string_view font) {
    static const CodeSet none;
    const auto it = shown.find(font);
    return it == shown.end() ? none : it->second;
}

// A font program stream: compressed, with /Length1 its size before compression.
void add_font_program(PdfDocument& document, int number, const std::string& program) {
    document.add_stream(number,
                        Dictionary{}
                            .add("Filter", name("FlateDecode"))
                            .add("Length1", integer(static_cast<long long>(program.size()))),
                        deflate_stream(program));
}

// A single encoding object (12) serves all three fonts: WinAnsi as its base, plus code/glyph-name
// pairs in the order encoding_differences gives them.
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

// font_file is the number of the font program stream that this descriptor names as FontFile2.
Dictionary descriptor_dictionary(const FontDescriptor& d, std::string_view font_name, int font_file) {
    const auto& box = d.font_bbox;
    return Dictionary{}
        .add("Type", name("FontDescriptor"))
        .add("FontName", name(font_name))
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

// Widths lists the table's entries in code order, with the first entry for code 0 as FirstChar
// states. Every font points its Encoding at object 12.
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

// Without png_rows, the stream holds plain deflated RGB bytes. With them, it holds the PNG's own
// filtered rows, and the viewer needs DecodeParms to undo each row's filter.
Dictionary image_dictionary(const ChartStream& chart) {
    Dictionary image = Dictionary{}
        .add("Type", name("XObject"))
        .add("Subtype", name("Image"))
        .add("Width", integer(chart.width))
        .add("Height", integer(chart.height))
        .add("ColorSpace", name("DeviceRGB"))
        .add("BitsPerComponent", integer(8))
        .add("Filter", name("FlateDecode"));
    if (!chart.png_rows) return image;
    // Predictor 15: each row carries its own PNG filter type, as in the PNG's data.
    const Dictionary rows = Dictionary{}
        .add("Predictor", integer(15))
        .add("Colors", integer(3))
        .add("BitsPerComponent", integer(8))
        .add("Columns", integer(chart.width));
    return image.add("DecodeParms", rows.token());
}

Dictionary page_dictionary() {
    // Every resource name the content stream uses must appear here: Im1 is image object 7, and F1,
    // F2 and F3 are font objects 1, 2 and 13.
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

// The shown codes are read from the uncompressed page content, so the content must be complete
// before it is passed in.
std::string assemble_document(const ChartStream& chart, std::string_view page_content, const ReportFonts& fonts) {
    const auto shown = shown_codes_by_font(page_content);
    const EmbeddedFont regular =
        embedded_font(FontStyle::regular, regular_descriptor().font_name, codes_of(shown, "F1"));
    const EmbeddedFont bold = embedded_font(FontStyle::bold, bold_descriptor().font_name, codes_of(shown, "F2"));
    const EmbeddedFont italic =
        embedded_font(FontStyle::italic, fonts.italic_descriptor.font_name, codes_of(shown, "F3"));
    // The size passed in is the large streams plus 8192 bytes for the dictionaries and the
    // cross-reference table.
    PdfDocument document(regular.program.size() + bold.program.size() + italic.program.size() +
                         chart.deflated.size() + page_content.size() + 8192);

    // Objects are added in this order; the cross-reference table lists them by number.
    document.add_object(12, encoding_dictionary());
    document.add_object(3, descriptor_dictionary(regular_descriptor(), regular.name, 5));
    document.add_object(4, descriptor_dictionary(bold_descriptor(), bold.name, 6));
    add_font_program(document, 5, regular.program);
    add_font_program(document, 6, bold.program);
    add_font_program(document, 15, italic.program);
    document.add_object(1, font_dictionary(regular.name, 3, fonts.regular_widths));
    document.add_object(2, font_dictionary(bold.name, 4, fonts.bold_widths));
    document.add_object(14, descriptor_dictionary(fonts.italic_descriptor, italic.name, 15));
    // The italic font reuses the regular widths table; only its descriptor comes from the italic
    // file.
    document.add_object(13, font_dictionary(italic.name, 14, fonts.regular_widths));
    // The chart's bytes are already deflated and go in unchanged, so there is no second
    // compression pass.
    document.add_stream(7, image_dictionary(chart), chart.deflated);
    document.add_stream(8, Dictionary{}.add("Filter", name("FlateDecode")),
                        deflate_stream(page_content));
    document.add_object(9, page_dictionary());
    document.add_object(10, Dictionary{}.add("Type", name("Pages")).add("Count", integer(1)).add("Kids", array({reference(9)})));
    document.add_object(11, Dictionary{}.add("Type", name("Catalog")).add("Pages", reference(10)));
    return std::move(document).finish(11);
}

}  // namespace vexamor::pdf
