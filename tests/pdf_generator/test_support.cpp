#include "test_support.hpp"

#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <algorithm>

namespace vexamor::pdf::testing {

namespace {

void append_to_string(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

[[noreturn]] void throw_png_error(png_structp, png_const_charp message) { throw std::runtime_error(message); }

}  // namespace

std::string encode_png(const PngSpec& spec) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, throw_png_error, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, append_to_string, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bit_depth, spec.colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) {
        std::vector<png_color> colours;
        for (std::size_t i = 0; i + 2 < spec.palette.size(); i += 3)
            colours.push_back({static_cast<png_byte>(spec.palette[i]), static_cast<png_byte>(spec.palette[i + 1]),
                               static_cast<png_byte>(spec.palette[i + 2])});
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    }
    if (!spec.transparency.empty()) {
        auto* alpha = reinterpret_cast<png_bytep>(const_cast<char*>(spec.transparency.data()));
        png_set_tRNS(png, info, alpha, static_cast<int>(spec.transparency.size()), nullptr);
    }
    png_write_info(png, info);
    const std::size_t row_bytes = spec.samples.size() / spec.height;
    for (std::uint32_t y = 0; y < spec.height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(spec.samples.data() + y * row_bytes));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string base64(const std::string& bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? alphabet[group >> (18 - 6 * k) & 0x3F] : '=';
    }
    return out;
}

std::string chart_base64(std::uint32_t width, std::uint32_t height) {
    PngSpec spec(width, height, PNG_COLOR_TYPE_RGB, 8, std::string(std::size_t{width} * height * 3, '\xFF'));
    // A dark diagonal so a rendered page shows where the chart sits.
    for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint32_t y = height - 1 - static_cast<std::uint32_t>(std::uint64_t{x} * (height - 1) / std::max(1u, width - 1));
        for (int c = 0; c < 3; ++c) spec.samples[(std::size_t{y} * width + x) * 3 + c] = c == 2 ? '\xC0' : '\x20';
    }
    return base64(encode_png(spec));
}

PdfData sample_record() {
    PdfData d;
    d.test_substance = "Bakar(II) sulfat";
    d.organism = "Daphnia magna";
    d.test_date = "2025-01-31";
    d.test_duration = "48 h";
    d.method = "Probit";
    d.concentration_unit = "mg/L";
    d.effect_unit = "%";
    d.lc50 = 4.0;
    d.ec10 = 1.3651;
    d.ec90 = 11.7209;
    d.slope = 2.8;
    d.intercept = -1.7;
    d.r_squared = 0.97;
    d.concentrations = {1, 2, 4, 8, 16};
    d.total_organisms = {20, 20, 20, 20, 20};
    d.dead_organisms = {1, 4, 10, 16, 19};
    d.chart_png = chart_base64(600, 400);
    return d;
}

namespace {

struct Token {
    enum Kind { number_or_operator, name, string } kind;
    std::string text;
};

std::string read_literal(const std::string& s, std::size_t& i) {
    std::string out;
    int depth = 1;
    ++i;  // '('
    while (i < s.size()) {
        const char c = s[i++];
        if (c == '\\') {
            const char e = s[i++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            default:
                if (e >= '0' && e <= '7') {
                    int value = e - '0';
                    for (int k = 0; k < 2 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k) value = value * 8 + (s[i++] - '0');
                    out += static_cast<char>(value);
                } else {
                    out += e;
                }
            }
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) break;
        out += c;
    }
    return out;
}

std::vector<Token> tokenize(const std::string& s) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '(') {
            tokens.push_back({Token::string, read_literal(s, i)});
        } else {
            const std::size_t start = i;
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '(') ++i;
            const std::string word = s.substr(start, i - start);
            tokens.push_back({word[0] == '/' ? Token::name : Token::number_or_operator, word});
        }
    }
    return tokens;
}

}  // namespace

PageContent read_content(const std::string& stream) {
    PageContent page;
    std::vector<Token> operands;
    TextItem current;
    for (const Token& t : tokenize(stream)) {
        const bool is_operator = t.kind == Token::number_or_operator &&
                                 (std::isalpha(static_cast<unsigned char>(t.text[0])) || t.text == "'");
        if (!is_operator) {
            operands.push_back(t);
            continue;
        }
        const std::string& op = t.text;
        page.operators.push_back(op);
        if (op == "BT") current = TextItem{};
        else if (op == "Tf") current.font = operands.at(0).text.substr(1) + " " + operands.at(1).text;
        else if (op == "Td" || op == "Tm") {
            const std::size_t n = operands.size();
            current.x = std::stof(operands.at(n - 2).text);
            current.y = std::stof(operands.at(n - 1).text);
            current.placed_by_matrix = op == "Tm";
        } else if (op == "Tj") current.text = operands.at(0).text;
        else if (op == "ET") page.texts.push_back(current);
        else if (op == "cm") {
            std::vector<std::string> matrix;
            for (const Token& o : operands) matrix.push_back(o.text);
            page.image_matrices.push_back(matrix);
        }
        operands.clear();
    }
    return page;
}

const TextItem* find_text(const PageContent& page, const std::string& encoded_text) {
    for (const TextItem& t : page.texts)
        if (t.text == encoded_text) return &t;
    return nullptr;
}

const TextItem* find_text_starting(const PageContent& page, const std::string& prefix) {
    for (const TextItem& t : page.texts)
        if (t.text.rfind(prefix, 0) == 0) return &t;
    return nullptr;
}

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexamor-pdf-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // Read-only folders made by a test must become writable again to be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

CommandOutput run(const std::string& command_line) {
    CommandOutput result;
    FILE* pipe = ::popen((command_line + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 65536> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string shell_quote(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> files_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vexamor::pdf::testing
