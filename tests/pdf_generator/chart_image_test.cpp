// Decoding the chart: strict base64, then PNG through libpng to 8-bit RGB.
#include <gtest/gtest.h>

#include "test_support.hpp"
#include "vexamor/pdf_generator/chart_image.hpp"

namespace vexamor::pdf {
namespace {

using testing::base64;
using testing::encode_png;
using testing::PngSpec;

// The decoder accepts only the standard alphabet with exact padding, so the text must be the
// single canonical encoding of its bytes.
TEST(Base64, DecodesCanonicalTextOnly) {
    struct Case {
        const char* text;
        std::optional<std::string> bytes;  // nullopt: must fail
        // Empty for cases that must decode.
        const char* message = "";
    };
    // "QR==" differs from "QQ==" only in the unused low bits of its last symbol, so it is refused
    // as stray bits. Whitespace, newlines and the URL-safe '-' are also refused.
    const Case cases[] = {
        {"", std::string()},
        {"QQ==", std::string("A")},
        {"QUI=", std::string("AB")},
        {"QUJD", std::string("ABC")},
        {"+/+/", std::string("\xFB\xFF\xBF")},
        {"abc", std::nullopt, "Invalid base64 length 3: not a multiple of 4"},
        {"QQ=", std::nullopt, "Invalid base64 length 3: not a multiple of 4"},
        {"QR==", std::nullopt, "Invalid base64 last symbol at offset 1: stray bits"},
        {"QUJ=", std::nullopt, "Invalid base64 last symbol at offset 2: stray bits"},
        {"Q===", std::nullopt, "Invalid base64 padding at offset 1"},
        {"QQ=A", std::nullopt, "Invalid base64 padding at offset 2"},
        {"====", std::nullopt, "Invalid base64 padding at offset 0"},
        {"QU I", std::nullopt, "Invalid base64 symbol ' ' at offset 2"},
        {"QUJD\n", std::nullopt, "Invalid base64 length 5: not a multiple of 4"},
        {"QU-_", std::nullopt, "Invalid base64 symbol '-' at offset 2"},  // URL-safe alphabet
    };
    for (const auto& c : cases) {
        const auto decoded = decode_base64(c.text);
        // A case with bytes must decode to exactly those bytes; otherwise the decoder's exact
        // message is compared.
        if (c.bytes) {
            ASSERT_TRUE(decoded.ok()) << c.text << ": " << decoded.message();
            EXPECT_EQ(*decoded, *c.bytes) << c.text;
        } else {
            ASSERT_FALSE(decoded.ok()) << c.text;
            EXPECT_EQ(decoded.message(), c.message) << c.text;
        }
    }
}

TEST(ChartDecoding, ConvertsEveryPngKindToEightBitRgbWithoutBlendingAlpha) {
    struct Case {
        const char* kind;
        PngSpec spec;
        std::string rgb;  // the two pixels after conversion
    };
    // The third field is the PNG colour type and the fourth the bit depth. For 16-bit samples only
    // the high byte survives: 0xFFFF gives 0xFF, 0x8000 gives 0x80, 0x1234 gives 0x12. The 1-bit
    // gray byte 0x40 gives black, then white.
    const Case cases[] = {
        {"rgb", {2, 1, 2, 8, "\x10\x20\x30\x40\x50\x60"}, "\x10\x20\x30\x40\x50\x60"},
        // Transparent black stays black and transparent red stays red: alpha is dropped, not blended.
        {"rgba", {2, 1, 6, 8, std::string("\0\0\0\0\xFF\0\0\0", 8)}, std::string("\0\0\0\xFF\0\0", 6)},
        {"gray", {2, 1, 0, 8, std::string("\0\x80", 2)}, std::string("\0\0\0\x80\x80\x80", 6)},
        {"gray 1-bit", {2, 1, 0, 1, "\x40"}, std::string("\0\0\0\xFF\xFF\xFF", 6)},
        {"gray+alpha", {2, 1, 4, 8, std::string("\x7F\0\x20\xFF", 4)}, "\x7F\x7F\x7F\x20\x20\x20"},
        {"rgb 16-bit", {2, 1, 2, 16, std::string("\xFF\xFF\x80\x00\x00\x00\x12\x34\x56\x78\x9A\xBC", 12)},
         std::string("\xFF\x80\0\x12\x56\x9A", 6)},
        {"palette with tRNS", {2, 1, 3, 8, std::string("\0\x01", 2), std::string("\0\0\0\0\x80\0", 6), std::string("\0", 1)},
         std::string("\0\0\0\0\x80\0", 6)},
    };
    for (const auto& c : cases) {
        // Each image is encoded, base64-wrapped and decoded, so the whole path from text to pixels
        // is covered.
        const auto image = decode_chart(base64(encode_png(c.spec)));
        ASSERT_TRUE(image.ok()) << c.kind << ": " << image.message();
        EXPECT_EQ(image->width, 2u) << c.kind;
        EXPECT_EQ(image->height, 1u) << c.kind;
        EXPECT_EQ(image->pixels, c.rgb) << c.kind;
    }
}

TEST(ChartDecoding, KeepsRowsTopToBottom) {
    // One pixel wide, two rows tall: the first stored row must come first in the output.
    PngSpec spec{1, 2, 2, 8, "\x01\x02\x03\x04\x05\x06"};
    const auto image = decode_chart(base64(encode_png(spec)));
    ASSERT_TRUE(image.ok()) << image.message();
    EXPECT_EQ(image->pixels, "\x01\x02\x03\x04\x05\x06");
}

// Each error message must be exactly the decoder's text, not a rewording of it.
TEST(ChartDecoding, ReportsTheImageDecodersOwnText) {
    const std::string png = encode_png(PngSpec{2, 1, 2, 8, "\x10\x20\x30\x40\x50\x60"});
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"a text file", "Vexamor log\nline two\n", "Not a PNG file"},
        {"nothing", "", "Read beyond end of data"},
        {"a cut-off PNG", png.substr(0, png.size() / 2), "Read beyond end of data"},
    };
    for (const auto& c : cases) {
        const auto image = decode_chart(base64(c.bytes));
        ASSERT_FALSE(image.ok()) << c.what;
        EXPECT_EQ(image.message(), c.message) << c.what;
    }
    std::string corrupt = png;
    // Overwrites a byte of IHDR's data without updating the stored CRC, so the decoder's message
    // must mention the CRC.
    corrupt[20] = '\x7F';  // inside IHDR: its CRC no longer matches
    const auto image = decode_chart(base64(corrupt));
    ASSERT_FALSE(image.ok());
    EXPECT_NE(image.message().find("CRC"), std::string::npos) << image.message();
}

// The page's canvas is 600 × 400; a side beyond 4096 pixels is refused from the header alone,
// before a row is inflated, however small the file (a decompression bomb).
TEST(ChartDecoding, RefusesChartsBeyondFourThousandNinetySixPixelsASide) {
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        const char* message;  // nullptr: accepted
    };
    const Case cases[] = {
        {4096, 1, nullptr},
        {1, 4096, nullptr},
        {4097, 1, "Grafikon je prevelik: 4097 × 1 piksela (najviše 4096 × 4096)"},
        {20000, 1, "Grafikon je prevelik: 20000 × 1 piksela (najviše 4096 × 4096)"},
        {5000, 5000, "Grafikon je prevelik: 5000 × 5000 piksela (najviše 4096 × 4096)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // At one bit per pixel, a row takes width/8 bytes rounded up, so 4097 pixels need 513
        // bytes.
        const std::size_t row_bytes = (c.width + 7) / 8;  // 1-bit gray, all black
        const std::string png = encode_png(PngSpec{c.width, c.height, 0, 1, std::string(row_bytes * c.height, '\0')});
        // Every file stays under 100000 bytes, so a refusal can only come from the dimensions in
        // the header.
        EXPECT_LT(png.size(), 100000u);
        const auto image = decode_chart(base64(png));
        if (c.message == nullptr) {
            ASSERT_TRUE(image.ok()) << image.message();
            // An accepted image gives three bytes per pixel, so 4096 × 1 yields 12288 bytes.
            EXPECT_EQ(image->pixels.size(), std::size_t{c.width} * c.height * 3);
            continue;
        }
        ASSERT_FALSE(image.ok());
        EXPECT_EQ(image.message(), c.message);
    }
}

}  // namespace
}  // namespace vexamor::pdf
