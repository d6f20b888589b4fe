#include "vexamor/pdf_generator/chart_image.hpp"
#include "png_rows.hpp"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "deflate.hpp"

namespace vexamor::pdf {

namespace {

// The decoder refuses larger sides; such a file goes to it and fails there with its own text.
// Larger charts go to the decoder, which refuses them in words.
constexpr std::uint32_t max_side_pixels = max_chart_side_pixels;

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

struct DecompressorRelease {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Exactly `size` bytes from the zlib stream, which must end where the data ends; its Adler-32
// is checked by the call.
std::unique_ptr<std::uint8_t[]> inflate_exactly(const std::string& deflated, std::size_t size) {
    const std::unique_ptr<libdeflate_decompressor, DecompressorRelease> inflater(libdeflate_alloc_decompressor());
    if (!inflater) throw std::bad_alloc();
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[size]);
    std::size_t consumed = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(inflater.get(), deflated.data(), deflated.size(),
                                                                   out.get(), size, &consumed, nullptr);
    if (result != LIBDEFLATE_SUCCESS || consumed != deflated.size()) return nullptr;
    return out;
}

int paeth(int left, int up, int up_left) {
    const int estimate = left + up - up_left;
    const int to_left = std::abs(estimate - left), to_up = std::abs(estimate - up),
              to_up_left = std::abs(estimate - up_left);
    if (to_left <= to_up && to_left <= to_up_left) return left;
    return to_up <= to_up_left ? up : up_left;
}

// Undoes one row's filter: `in` is the filtered row (after its type byte), `previous` the row
// above already unfiltered (zeros for the first row), `out` receives the row. The three never
// overlap, which lets the compiler vectorise the common Up and None rows. Filter types were
// checked to be 0..4.
void unfilter_row(std::uint8_t filter, const std::uint8_t* __restrict in, const std::uint8_t* __restrict previous,
                  std::uint8_t* __restrict out, std::size_t length, std::size_t pixel_bytes) {
    switch (filter) {
    case 1:
        for (std::size_t i = 0; i < length; ++i)
            out[i] = static_cast<std::uint8_t>(in[i] + (i >= pixel_bytes ? out[i - pixel_bytes] : 0));
        return;
    case 2: {
        // Most rows of a chart: eight byte-wise sums at a time, adding the low seven bits of each
        // byte and putting each top bit back, so that no carry crosses into the next byte.
        constexpr std::uint64_t low_bits = 0x7F7F7F7F7F7F7F7Full, top_bits = 0x8080808080808080ull;
        std::size_t i = 0;
        for (; i + 8 <= length; i += 8) {
            std::uint64_t a = 0, b = 0;
            std::memcpy(&a, in + i, 8);
            std::memcpy(&b, previous + i, 8);
            const std::uint64_t sum = ((a & low_bits) + (b & low_bits)) ^ ((a ^ b) & top_bits);
            std::memcpy(out + i, &sum, 8);
        }
        for (; i < length; ++i) out[i] = static_cast<std::uint8_t>(in[i] + previous[i]);
        return;
    }
    case 3:
        for (std::size_t i = 0; i < length; ++i) {
            const int left = i >= pixel_bytes ? out[i - pixel_bytes] : 0;
            out[i] = static_cast<std::uint8_t>(in[i] + (left + previous[i]) / 2);
        }
        return;
    case 4:
        for (std::size_t i = 0; i < length; ++i) {
            const bool has_left = i >= pixel_bytes;
            out[i] = static_cast<std::uint8_t>(in[i] + paeth(has_left ? out[i - pixel_bytes] : 0, previous[i],
                                                             has_left ? previous[i - pixel_bytes] : 0));
        }
        return;
    default: std::copy(in, in + length, out);
    }
}

}  // namespace

std::optional<PngRows> read_png_rows(std::span<const std::uint8_t> png) {
    if (png.size() < png_signature.size() || !std::equal(png_signature.begin(), png_signature.end(), png.begin()))
        return std::nullopt;
    std::size_t offset = png_signature.size();
    const auto header = read_chunk(png, offset);
    if (!header || header->type != chunk_type("IHDR") || header->data.size() != 13) return std::nullopt;
    const std::uint8_t* h = header->data.data();
    PngRows rows;
    rows.width = big_endian_u32(h);
    rows.height = big_endian_u32(h + 4);
    const std::uint8_t bit_depth = h[8], colour_type = h[9];
    rows.channels = colour_type == 2 ? 3 : colour_type == 6 ? 4 : 0;
    const bool plain = h[10] == 0 && h[11] == 0 && h[12] == 0;  // deflate, adaptive filters, no interlace
    if (bit_depth != 8 || rows.channels == 0 || !plain || rows.width == 0 || rows.height == 0 ||
        rows.width > max_side_pixels || rows.height > max_side_pixels)
        return std::nullopt;

    bool data_ended = false;
    for (;;) {
        const auto chunk = read_chunk(png, offset);
        if (!chunk) return std::nullopt;
        if (chunk->type == chunk_type("IDAT")) {
            if (data_ended) return std::nullopt;  // image data must be one run of chunks
            rows.deflated.append(reinterpret_cast<const char*>(chunk->data.data()), chunk->data.size());
            continue;
        }
        data_ended = !rows.deflated.empty();
        if (chunk->type == chunk_type("IEND")) break;
        const bool critical = (chunk->type >> 24 & 0x20) == 0;
        // A suggested palette is the only other critical chunk an RGB file may carry.
        if (critical && chunk->type != chunk_type("PLTE")) return std::nullopt;
    }
    if (rows.deflated.empty() || offset != png.size()) return std::nullopt;

    const std::size_t row_bytes = 1 + std::size_t{rows.width} * static_cast<std::size_t>(rows.channels);
    rows.filtered = inflate_exactly(rows.deflated, row_bytes * rows.height);
    if (!rows.filtered) return std::nullopt;
    for (std::size_t row = 0; row < row_bytes * rows.height; row += row_bytes)
        if (rows.filtered[row] > 4) return std::nullopt;
    return rows;
}

std::string deflated_rgb(const PngRows& rows) {
    const std::size_t pixel_bytes = static_cast<std::size_t>(rows.channels);
    const std::size_t length = std::size_t{rows.width} * pixel_bytes;
    std::vector<std::uint8_t> previous(length, 0), current(length);
    std::string rgb(std::size_t{rows.width} * 3, '\0');
    Deflater deflater;
    for (std::size_t y = 0; y < rows.height; ++y) {
        const std::uint8_t* filtered = rows.filtered.get() + y * (length + 1);
        unfilter_row(filtered[0], filtered + 1, previous.data(), current.data(), length, pixel_bytes);
        char* out = rgb.data();
        for (std::size_t i = 0; i < length; i += pixel_bytes) {
            *out++ = static_cast<char>(current[i]);
            *out++ = static_cast<char>(current[i + 1]);
            *out++ = static_cast<char>(current[i + 2]);
        }
        deflater.add(rgb);
        current.swap(previous);
    }
    return deflater.finish();
}

}  // namespace vexamor::pdf
