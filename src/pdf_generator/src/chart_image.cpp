/*
 * Decodes base64 chart text, then the PNG inside it, into an RGB image; the first failure is
 * returned.
 */
#include "vexamor/pdf_generator/chart_image.hpp"

namespace vexamor::pdf {

Result<RgbImage> decode_chart(std::string_view base64_text) {
    auto file = decode_base64(base64_text);
    if (!file) return file.failure();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file->data());
    return decode_png_rgb({bytes, file->size()});
}

}  // namespace vexamor::pdf
