#pragma once
// The chart as the document stores it: a Flate-compressed RGB image stream. An 8-bit RGB PNG keeps
// its own compressed rows (read through the PNG predictor); an 8-bit RGBA one is unfiltered here
// and compressed anew without its alpha; any other chart goes through the image decoder and is
// compressed from its pixels.

#include <cstdint>
#include <string>
#include <string_view>

#include "vexamor/pdf_generator/chart_image.hpp"
#include "vexamor/result.hpp"

namespace vexamor::pdf {

struct ChartStream {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string deflated;    // one zlib stream
    bool png_rows = false;  // every row starts with a PNG filter-type byte (/Predictor 15)
};

// Base64 text of a PNG to the image stream; failures as decode_chart reports them.
Result<ChartStream> chart_stream(std::string_view base64_text);

}  // namespace vexamor::pdf
