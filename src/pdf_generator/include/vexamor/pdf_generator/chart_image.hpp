#pragma once
// The chart the page sends: strict base64 text of a PNG file, decoded to 8-bit RGB pixels.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vexamor/result.hpp"

namespace vexamor::pdf {

struct RgbImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string pixels;  // rows from the top, red, green, blue per pixel
};

// Standard alphabet, canonical "=" padding, no stray trailing bits, nothing else in the text.
// Failure: the decoder's description of what is wrong.
Result<std::string> decode_base64(std::string_view text);

// The page's canvas is 600 × 400; this leaves room for high-DPI exports and refuses a small file
// that inflates to gigabytes of pixels.
inline constexpr std::uint32_t max_chart_side_pixels = 4096;

// A PNG file to 8-bit RGB: gray expanded to three channels, alpha dropped without blending,
// 16-bit samples scaled to 8. Failure: the image decoder's description, or "Grafikon je prevelik: "
// with the sizes when a side exceeds max_chart_side_pixels.
Result<RgbImage> decode_png_rgb(std::span<const std::uint8_t> file);

// Both steps, first failure wins.
Result<RgbImage> decode_chart(std::string_view base64_text);

}  // namespace vexamor::pdf
