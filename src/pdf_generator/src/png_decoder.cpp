#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "vexamor/pdf_generator/chart_image.hpp"

namespace vexamor::pdf {

namespace {


// Everything libpng's callbacks and the error path touch lives here, outside the frame that
// calls setjmp, so a longjmp leaves it in a defined state.
struct DecodeJob {
    std::span<const std::uint8_t> file;
    std::size_t read_offset = 0;
    std::string error;
    std::string last_warning;
    RgbImage image;
    std::vector<png_bytep> rows;
    bool oversized = false;  // the header asks for more than max_chart_side_pixels a side
};

// libpng explains some failures in a warning just before the error ("Image width exceeds user
// limit in IHDR" before "Invalid IHDR data"); the message keeps both.
void on_error(png_structp png, png_const_charp message) {
    auto& job = *static_cast<DecodeJob*>(png_get_error_ptr(png));
    job.error = message;
    if (!job.last_warning.empty()) job.error += " (" + job.last_warning + ")";
    png_longjmp(png, 1);
}

void on_warning(png_structp png, png_const_charp message) {
    static_cast<DecodeJob*>(png_get_error_ptr(png))->last_warning = message;
}

void read_from_memory(png_structp png, png_bytep out, std::size_t count) {
    auto& job = *static_cast<DecodeJob*>(png_get_io_ptr(png));
    if (count > job.file.size() - job.read_offset) png_error(png, "Read beyond end of data");
    std::memcpy(out, job.file.data() + job.read_offset, count);
    job.read_offset += count;
}

// Sets up the conversion to 8-bit RGB and reads every row into job.image.
void read_rgb(png_structp png, png_infop info, DecodeJob& job) {
    png_set_read_fn(png, &job, read_from_memory);
    png_read_info(png, info);
    // Checked before a single row is inflated: a small file may claim gigabytes of pixels.
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    job.image.width = width;
    job.image.height = height;
    if (width > max_chart_side_pixels || height > max_chart_side_pixels) {
        job.oversized = true;
        png_error(png, "image too large");
    }

    const png_byte colour_type = png_get_color_type(png, info);
    png_set_expand(png);        // palette to RGB, low-bit gray to 8 bits, tRNS to alpha
    png_set_scale_16(png);      // 16-bit samples to 8
    png_set_strip_alpha(png);   // dropped, not blended: stored colours stay as they are
    if (!(colour_type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    job.image.width = png_get_image_width(png, info);
    job.image.height = png_get_image_height(png, info);
    const std::size_t row_bytes = std::size_t{job.image.width} * 3;
    if (png_get_rowbytes(png, info) != row_bytes) png_error(png, "Unexpected row size after conversion to RGB");

    bool allocated = true;
    try {
        job.image.pixels.resize(row_bytes * job.image.height);
        job.rows.resize(job.image.height);
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    if (!allocated) png_error(png, "Out of memory for the image pixels");
    for (std::size_t y = 0; y < job.rows.size(); ++y)
        job.rows[y] = reinterpret_cast<png_bytep>(job.image.pixels.data() + y * row_bytes);
    png_read_image(png, job.rows.data());
    png_read_end(png, nullptr);
}

std::string oversized_message(std::uint32_t width, std::uint32_t height) {
    const std::string limit = std::to_string(max_chart_side_pixels);
    return "Grafikon je prevelik: " + std::to_string(width) + " × " + std::to_string(height) + " piksela (najviše " +
           limit + " × " + limit + ")";
}

bool run_decoder(DecodeJob& job) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, on_error, on_warning);
    if (png == nullptr) {
        job.error = "Cannot create the PNG reader";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        job.error = "Cannot create the PNG reader";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    read_rgb(png, info, job);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

Result<RgbImage> decode_png_rgb(std::span<const std::uint8_t> file) {
    DecodeJob job;
    job.file = file;
    if (!run_decoder(job)) {
        if (job.oversized) return fail(oversized_message(job.image.width, job.image.height));
        return fail(job.error);
    }
    return std::move(job.image);
}

}  // namespace vexamor::pdf
