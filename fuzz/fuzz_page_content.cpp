// libFuzzer target over building the report's page content from a record. The input is read as
// fields in turn: two bytes for the chart size, six NUL-terminated texts (any bytes, malformed
// UTF-8 included), then raw doubles (NaN and infinities included), optional numbers and groups.
// Every record must give a content stream that begins with a text object and holds the footer.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vexamor/pdf_generator/fonts.hpp"
#include "vexamor/pdf_generator/page_layout.hpp"

namespace {

class FieldReader {
public:
    explicit FieldReader(std::string_view input) : rest_(input) {}

    std::string text() {
        const auto end = rest_.find('\0');
        std::string piece(rest_.substr(0, end));
        rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
        return piece;
    }

    // Eight bytes as a double: every bit pattern, NaN and infinities included.
    double number() {
        double value = 0;
        if (rest_.size() >= sizeof value) {
            std::memcpy(&value, rest_.data(), sizeof value);
            rest_.remove_prefix(sizeof value);
        }
        return value;
    }

    std::optional<double> optional_number() {
        if (rest_.empty()) return std::nullopt;
        const bool present = (rest_[0] & 1) != 0;
        rest_.remove_prefix(1);
        if (!present) return std::nullopt;
        return number();
    }

    std::uint64_t count() {
        std::uint64_t value = 0;
        const std::size_t length = std::min<std::size_t>(rest_.size(), 2);
        std::memcpy(&value, rest_.data(), length);
        rest_.remove_prefix(length);
        return value;
    }

    std::size_t small(std::size_t limit) {
        if (rest_.empty()) return 0;
        const auto value = static_cast<unsigned char>(rest_[0]) % (limit + 1);
        rest_.remove_prefix(1);
        return value;
    }

private:
    std::string_view rest_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FieldReader read({reinterpret_cast<const char*>(data), size});
    const auto width = static_cast<std::uint32_t>(1 + read.small(255) * 16);
    const auto height = static_cast<std::uint32_t>(1 + read.small(255) * 16);

    vexamor::pdf::PdfData d;
    d.test_substance = read.text();
    d.organism = read.text();
    d.test_date = read.text();
    d.test_duration = read.text();
    d.method = read.text();
    d.concentration_unit = read.text();
    d.lc50 = read.number();
    d.ec10 = read.number();
    d.ec90 = read.number();
    d.loec = read.optional_number();
    d.noec = read.optional_number();
    d.matc = read.optional_number();
    d.slope = read.optional_number();
    d.r_squared = read.optional_number();
    d.lower_ci = read.optional_number();
    d.upper_ci = read.optional_number();
    const std::size_t groups = read.small(12);
    for (std::size_t i = 0; i < groups; ++i) {
        d.concentrations.push_back(read.number());
        if (read.small(1)) d.total_organisms.push_back(read.count());
        if (read.small(1)) d.dead_organisms.push_back(read.count());
    }

    const auto& fonts = vexamor::pdf::report_fonts();
    if (!fonts) std::abort();
    std::tm made_at{};
    made_at.tm_year = 125;
    made_at.tm_mday = 31;
    const std::string content = vexamor::pdf::build_page_content(d, width, height, made_at, fonts->bold_widths);
    if (content.rfind("BT", 0) != 0) std::abort();
    if (content.find("Vexamora - Vendrila-ORVAK") == std::string::npos) std::abort();
    return 0;
}
