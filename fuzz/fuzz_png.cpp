// libFuzzer target over the chart's PNG decoder: any bytes must give 8-bit RGB pixels of the size
// the answer states, or a message; never a crash, a hang or a huge allocation.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "vexamor/pdf_generator/chart_image.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto image = vexamor::pdf::decode_png_rgb(std::span<const std::uint8_t>(data, size));
    if (!image) return 0;
    if (image->width > vexamor::pdf::max_chart_side_pixels || image->height > vexamor::pdf::max_chart_side_pixels)
        std::abort();
    if (image->pixels.size() != std::size_t{image->width} * image->height * 3) std::abort();
    return 0;
}
