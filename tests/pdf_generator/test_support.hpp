#pragma once
// Helpers shared by the report tests: chart PNGs, a reader for the page's content stream,
// temporary folders and running the command-line PDF tools.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vexamor/pdf_generator/pdf_data.hpp"

namespace vexamor::pdf::testing {

struct PngSpec {
    PngSpec(std::uint32_t w, std::uint32_t h, int type, int depth, std::string packed_samples,
            std::string palette_rgb = {}, std::string palette_alpha = {})
        : width(w), height(h), colour_type(type), bit_depth(depth), samples(std::move(packed_samples)),
          palette(std::move(palette_rgb)), transparency(std::move(palette_alpha)) {}

    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int colour_type = 2;  // PNG_COLOR_TYPE_RGB
    int bit_depth = 8;
    std::string samples;  // rows of packed samples as the PNG stores them (16-bit big-endian)
    std::string palette;  // RGB triples for palette images
    std::string transparency;  // tRNS alpha per palette entry
};

std::string encode_png(const PngSpec& spec);
std::string base64(const std::string& bytes);
// A white chart of the given size, as the page sends it.
std::string chart_base64(std::uint32_t width, std::uint32_t height);

// The probit report of the worked example with a 600 × 400 chart.
PdfData sample_record();

// One text object of the content stream.
struct TextItem {
    std::optional<std::string> font;  // resource and size as written ("F2 14"), when selected
    float x = 0;
    float y = 0;
    bool placed_by_matrix = false;
    std::string text;  // the string's bytes after unescaping
};

struct PageContent {
    std::vector<TextItem> texts;
    std::vector<std::vector<std::string>> image_matrices;  // cm operands of each image
    std::vector<std::string> operators;                     // every operator in order
};

PageContent read_content(const std::string& stream);
// The text whose bytes equal `text` (encoded), or nullptr.
const TextItem* find_text(const PageContent& page, const std::string& encoded_text);
// The text whose bytes start with `prefix`, or nullptr.
const TextItem* find_text_starting(const PageContent& page, const std::string& prefix);

class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct CommandOutput {
    int exit_code = -1;
    std::string output;  // standard output and standard error together
};
CommandOutput run(const std::string& command_line);
std::string shell_quote(const std::string& text);
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);
// Every name in the folder, hidden ones included, sorted.
std::vector<std::string> files_in(const std::filesystem::path& folder);

}  // namespace vexamor::pdf::testing
