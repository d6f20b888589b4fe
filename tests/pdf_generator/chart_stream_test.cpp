// The chart's image stream: an 8-bit RGB PNG keeps its compressed rows, an RGBA one is unfiltered
// without the decoder, everything else goes through the decoder; either way the stream reads back
// as exactly the decoder's pixels, and a file the decoder refuses fails with the decoder's text.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "test_support.hpp"
#include "vexamor/pdf_generator/chart_stream.hpp"

namespace vexamor::pdf {
namespace {

using testing::base64;
using testing::encode_png;
using testing::PngSpec;

std::string inflate_all(const std::string& deflated) {
    z_stream z{};
    EXPECT_EQ(inflateInit(&z), Z_OK);
    std::string out;
    std::array<char, 4096> buffer{};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    z.avail_in = static_cast<uInt>(deflated.size());
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer.data());
        z.avail_out = buffer.size();
        status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer.data(), buffer.size() - z.avail_out);
    }
    EXPECT_EQ(status, Z_STREAM_END);
    inflateEnd(&z);
    return out;
}

int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// What a PDF reader makes of the stream: inflate, then undo each row's PNG filter.
std::string read_back(const ChartStream& chart) {
    const std::string data = inflate_all(chart.deflated);
    if (!chart.png_rows) return data;
    const std::size_t row = std::size_t{chart.width} * 3;
    std::string pixels(row * chart.height, '\0');
    for (std::size_t y = 0; y < chart.height; ++y) {
        const auto filter = static_cast<unsigned char>(data[y * (row + 1)]);
        for (std::size_t x = 0; x < row; ++x) {
            const int raw = static_cast<unsigned char>(data[y * (row + 1) + 1 + x]);
            const int a = x >= 3 ? static_cast<unsigned char>(pixels[y * row + x - 3]) : 0;
            const int b = y > 0 ? static_cast<unsigned char>(pixels[(y - 1) * row + x]) : 0;
            const int c = x >= 3 && y > 0 ? static_cast<unsigned char>(pixels[(y - 1) * row + x - 3]) : 0;
            const int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? paeth(a, b, c) : 0;
            pixels[y * row + x] = static_cast<char>(raw + predicted);
        }
    }
    return pixels;
}

// Re-computes a chunk's CRC after a test changed its bytes, so only the change itself is wrong.
void fix_crc(std::string& png, std::size_t chunk_offset) {
    const auto* p = reinterpret_cast<const unsigned char*>(png.data()) + chunk_offset;
    const std::uint32_t length = p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), p + 4, length + 4));
    for (int i = 0; i < 4; ++i) png[chunk_offset + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
}

std::size_t find_chunk(const std::string& png, const char* type) { return png.find(type) - 4; }

// A varied image, so that the encoder uses every filter type; 2 RGB, 6 RGBA.
PngSpec varied(std::uint32_t width, std::uint32_t height, int colour_type = 2) {
    std::string samples(std::size_t{width} * height * (colour_type == 6 ? 4 : 3), '\0');
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>((i * 7 + i / 13 * 31) % 251);
    return {width, height, colour_type, 8, samples};
}

TEST(ChartStream, ReadsBackAsTheDecodersPixelsForEveryPngKind) {
    const struct {
        const char* kind;
        PngSpec spec;
        bool passed_through;
    } cases[] = {
        {"rgb", varied(37, 11), true},
        {"rgb one pixel", {1, 1, 2, 8, "\x01\x02\x03"}, true},
        {"rgba", {2, 1, 6, 8, std::string("\x10\x20\x30\x00\xFF\x00\x00\x80", 8)}, false},
        {"rgba varied", varied(37, 11, 6), false},
        {"gray", {2, 1, 0, 8, std::string("\0\x80", 2)}, false},
        {"rgb 16-bit", {1, 1, 2, 16, "\x12\x34\x56\x78\x9A\xBC"}, false},
        {"palette", {2, 1, 3, 8, std::string("\0\1", 2), std::string("\xFF\0\0\0\0\xFF", 6)}, false},
    };
    for (const auto& c : cases) {
        const std::string png_base64 = base64(encode_png(c.spec));
        const auto decoded = decode_chart(png_base64);
        const auto chart = chart_stream(png_base64);
        ASSERT_TRUE(decoded.ok() && chart.ok()) << c.kind;
        EXPECT_EQ(chart->png_rows, c.passed_through) << c.kind;
        EXPECT_EQ(chart->width, decoded->width) << c.kind;
        EXPECT_EQ(chart->height, decoded->height) << c.kind;
        EXPECT_EQ(read_back(*chart), decoded->pixels) << c.kind;
    }
}

// Files the rows cannot be taken from as they are go to the decoder, which either reads them
// (interlaced, trailing bytes) or fails with its own text, as it does without the shortcut.
TEST(ChartStream, FilesThePdfCannotTakeAsTheyAreGetTheDecodersVerdict) {
    for (const int colour_type : {2, 6}) {
        SCOPED_TRACE(colour_type);
        const std::string good = encode_png(varied(20, 6, colour_type));
        const std::size_t header = find_chunk(good, "IHDR");
        const std::size_t data = find_chunk(good, "IDAT");
        struct Case {
            const char* what;
            std::string png;
        };
        std::vector<Case> cases;
        {
            std::string png = good;
            png[data + 8 + 5] ^= 0x55;  // deflate data damaged, CRC made to fit
            fix_crc(png, data);
            cases.push_back({"damaged deflate data", png});
        }
        {
            std::string png = good;
            png[data + 9] ^= 0x01;  // CRC no longer fits
            cases.push_back({"bad CRC", png});
        }
        {
            std::string png = good;
            png[header + 8 + 3] = 7;  // width 7 instead of 20: the rows hold too much data
            fix_crc(png, header);
            cases.push_back({"rows longer than the header says", png});
        }
        {
            std::string png = good;
            png[header + 8 + 12] = 1;  // claims Adam7 interlacing
            fix_crc(png, header);
            cases.push_back({"interlace flag", png});
        }
        cases.push_back({"no IEND", good.substr(0, find_chunk(good, "IEND"))});
        cases.push_back({"trailing bytes", good + "tail"});
        cases.push_back({"truncated", good.substr(0, good.size() / 2)});
        for (const auto& c : cases) {
            const auto decoded = decode_chart(base64(c.png));
            const auto chart = chart_stream(base64(c.png));
            ASSERT_EQ(chart.ok(), decoded.ok()) << c.what;
            if (!decoded.ok()) {
                EXPECT_EQ(chart.message(), decoded.message()) << c.what;
                continue;
            }
            EXPECT_FALSE(chart->png_rows) << c.what;
            EXPECT_EQ(read_back(*chart), decoded->pixels) << c.what;
        }
    }
    EXPECT_EQ(chart_stream("abc").message(), decode_chart("abc").message());
}

// Random damage anywhere in the chunks' data, with the CRC made to fit so that it reaches the
// checks behind it: the shortcut never accepts what the decoder refuses nor reads other pixels.
TEST(ChartStream, AgreesWithTheDecoderOnRandomlyDamagedFiles) {
    std::mt19937 random(20250131);
    for (const int colour_type : {2, 6}) {
        const std::string good = encode_png(varied(23, 9, colour_type));
        std::vector<std::size_t> chunks;  // offsets of the chunks after the signature
        for (std::size_t at = 8; at + 12 <= good.size();) {
            chunks.push_back(at);
            const auto* p = reinterpret_cast<const unsigned char*>(good.data()) + at;
            at += 12 + (std::size_t{p[0]} << 24 | std::size_t{p[1]} << 16 | std::size_t{p[2]} << 8 | p[3]);
        }
        for (int round = 0; round < 400; ++round) {
            std::string png = good;
            const std::size_t chunk = chunks[random() % chunks.size()];
            const auto* p = reinterpret_cast<const unsigned char*>(png.data()) + chunk;
            const std::size_t length = std::size_t{p[0]} << 24 | std::size_t{p[1]} << 16 | std::size_t{p[2]} << 8 | p[3];
            if (length == 0) continue;
            png[chunk + 8 + random() % length] ^= static_cast<char>(1 + random() % 255);
            fix_crc(png, chunk);
            const auto decoded = decode_chart(base64(png));
            const auto chart = chart_stream(base64(png));
            ASSERT_EQ(chart.ok(), decoded.ok()) << "colour type " << colour_type << ", round " << round;
            if (!decoded.ok()) {
                EXPECT_EQ(chart.message(), decoded.message());
                continue;
            }
            EXPECT_EQ(chart->width, decoded->width);
            EXPECT_EQ(chart->height, decoded->height);
            EXPECT_EQ(read_back(*chart), decoded->pixels) << "colour type " << colour_type << ", round " << round;
        }
    }
}

}  // namespace
}  // namespace vexamor::pdf
