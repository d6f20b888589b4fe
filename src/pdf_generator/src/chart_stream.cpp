#include "vexamor/pdf_generator/chart_stream.hpp"

#include "deflate.hpp"
#include "png_rows.hpp"

namespace vexamor::pdf {

namespace {

// The stream of an 8-bit RGB or RGBA file without interlacing whose chunks pass their checks and
// whose rows inflate to exactly what the header promises; nothing otherwise.
std::optional<ChartStream> png_rows_as_stream(std::span<const std::uint8_t> png) {
    auto rows = read_png_rows(png);
    if (!rows) return std::nullopt;
    if (rows->channels == 3) return ChartStream{rows->width, rows->height, std::move(rows->deflated), true};
    // An image stream has no place for the alpha: the pixels are compressed anew without it.
    return ChartStream{rows->width, rows->height, deflated_rgb(*rows), false};
}

ChartStream compressed_pixels(const RgbImage& image) {
    return ChartStream{image.width, image.height, deflate_stream(image.pixels), false};
}

}  // namespace

Result<ChartStream> chart_stream(std::string_view base64_text) {
    auto file = decode_base64(base64_text);
    if (!file) return file.failure();
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file->data()), file->size());
    if (auto passed = png_rows_as_stream(bytes)) return std::move(*passed);
    auto decoded = decode_png_rgb(bytes);
    if (!decoded) return decoded.failure();
    return compressed_pixels(*decoded);
}

}  // namespace vexamor::pdf
