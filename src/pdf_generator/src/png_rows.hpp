#pragma once
// A short way through the PNG files a chart usually is (8-bit RGB or RGBA, not interlaced): the
// chunks are checked (CRCs, order, IHDR), the image data is inflated with libdeflate, which
// expands runs of repeated pixels far faster than zlib, and the rows are unfiltered here. Any
// other file, or one that fails a check, is left to the image decoder.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace vexamor::pdf {

struct PngRows {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int channels = 0;        // 3 RGB, 4 RGBA
    std::string deflated;    // the image data chunks joined: one zlib stream
    // Inflated: every row its filter-type byte, then width × channels bytes. Left uninitialised
    // before inflating: large and written whole.
    std::unique_ptr<std::uint8_t[]> filtered;
};

// The checked, inflated rows of an 8-bit RGB or RGBA file without interlacing; nothing for any
// other file or any failed check.
std::optional<PngRows> read_png_rows(std::span<const std::uint8_t> png);

// The rows unfiltered to 8-bit RGB, alpha dropped without blending, as the decoder does, and
// compressed into one zlib stream row by row.
std::string deflated_rgb(const PngRows& rows);

}  // namespace vexamor::pdf
