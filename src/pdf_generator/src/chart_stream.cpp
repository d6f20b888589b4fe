#include "vexamor/pdf_generator/chart_stream.hpp"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <new>

#include "deflate.hpp"

namespace vexamor::pdf {

namespace {

// The decoder refuses larger sides; such a file goes to it and fails there with its own text.
constexpr std::uint32_t max_side_pixels = 10000;

constexpr std::array<std::uint8_t, 8> png_signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t big_endian_u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

struct Chunk {
    std::uint32_t type = 0;
    std::span<const std::uint8_t> data;
};

constexpr std::uint32_t chunk_type(const char (&name)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 8 |
           static_cast<unsigned char>(name[3]);
}

// The chunk at `offset`, when it lies inside the file and its CRC holds.
std::optional<Chunk> read_chunk(std::span<const std::uint8_t> png, std::size_t& offset) {
    if (png.size() - offset < 12) return std::nullopt;
    const std::uint32_t length = big_endian_u32(&png[offset]);
    if (length > png.size() - offset - 12) return std::nullopt;
    const std::uint8_t* type_and_data = &png[offset + 4];
    const std::uint32_t stored_crc = big_endian_u32(type_and_data + 4 + length);
    if (crc32(crc32(0, nullptr, 0), type_and_data, length + 4) != stored_crc) return std::nullopt;
    offset += std::size_t{length} + 12;
    return Chunk{big_endian_u32(type_and_data), {type_and_data + 4, length}};
}

// Whether the rows inflate to exactly `rows` rows of `row_bytes` (filter byte first) with valid
// filter types. libdeflate inflates these runs of repeated pixels many times faster than zlib,
// which is what makes passing the rows through cheaper than decoding them.
bool rows_inflate_to(const std::string& deflated, std::size_t row_bytes, std::size_t rows) {
    const std::size_t expected = row_bytes * rows;
    std::string inflated(expected, '\0');
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (inflater == nullptr) throw std::bad_alloc();
    // Exact sizes: a stream that ends early, holds more than the rows, or is followed by further
    // bytes is refused; the Adler-32 check is part of the call.
    std::size_t consumed = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(
        inflater, deflated.data(), deflated.size(), inflated.data(), expected, &consumed, nullptr);
    libdeflate_free_decompressor(inflater);
    if (result != LIBDEFLATE_SUCCESS || consumed != deflated.size()) return false;
    for (std::size_t row = 0; row < expected; row += row_bytes)
        if (static_cast<unsigned char>(inflated[row]) > 4) return false;
    return true;
}

}  // namespace

std::optional<ChartStream> png_rows_as_stream(std::span<const std::uint8_t> png) {
    if (png.size() < png_signature.size() || !std::equal(png_signature.begin(), png_signature.end(), png.begin()))
        return std::nullopt;
    std::size_t offset = png_signature.size();
    const auto header = read_chunk(png, offset);
    if (!header || header->type != chunk_type("IHDR") || header->data.size() != 13) return std::nullopt;
    const std::uint8_t* h = header->data.data();
    ChartStream chart;
    chart.width = big_endian_u32(h);
    chart.height = big_endian_u32(h + 4);
    const bool rgb8 = h[8] == 8 && h[9] == 2 && h[10] == 0 && h[11] == 0 && h[12] == 0;
    if (!rgb8 || chart.width == 0 || chart.height == 0 || chart.width > max_side_pixels ||
        chart.height > max_side_pixels)
        return std::nullopt;

    bool ended = false;
    bool idat_done = false;
    while (!ended) {
        const auto chunk = read_chunk(png, offset);
        if (!chunk) return std::nullopt;
        const bool critical = (chunk->type >> 24 & 0x20) == 0;
        if (chunk->type == chunk_type("IDAT")) {
            if (idat_done) return std::nullopt;  // image data must be one run of chunks
            chart.deflated.append(reinterpret_cast<const char*>(chunk->data.data()), chunk->data.size());
            continue;
        }
        if (!chart.deflated.empty()) idat_done = true;
        if (chunk->type == chunk_type("IEND")) ended = true;
        else if (chunk->type == chunk_type("IHDR")) return std::nullopt;
        else if (critical && chunk->type != chunk_type("PLTE")) return std::nullopt;
    }
    if (chart.deflated.empty() || offset != png.size()) return std::nullopt;
    if (!rows_inflate_to(chart.deflated, 1 + std::size_t{chart.width} * 3, chart.height)) return std::nullopt;
    chart.png_rows = true;
    return chart;
}

ChartStream compressed_pixels(const RgbImage& image) {
    return ChartStream{image.width, image.height, deflate_stream(image.pixels, DeflateContent::pixels), false};
}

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
