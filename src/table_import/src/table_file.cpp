/*
 * Reads a file the user chose into an ObservationTable. The size is checked both before and after
 * reading, the bytes are recoded to UTF-8 when they are not UTF-8 already, and the text then goes
 * to read_observations_csv. Bytes that fail the UTF-8 check are taken one at a time as
 * Windows-1250: the upper half goes through a 128-entry table and comes out as UTF-8. Every size
 * or input failure becomes a catalogue message that names the file in its quoted form.
 */
#include "vexamor/table_import/table_file.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/text_forms.hpp"

namespace vexamor::table_import {
namespace {

// Windows-1250 bytes 0x80–0xFF as Unicode (bytes the code page leaves undefined as U+FFFD).
constexpr std::array<char16_t, 128> windows_1250_upper{
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021,
    0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Writes one to three bytes. Three are enough because every entry in the table is a 16-bit value.
// For example, 0x100 gives 0xC4 0x80.
void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string spreadsheet_text(std::string_view bytes) {
    // Text that is valid UTF-8 passes through unchanged, so it is never read as Windows-1250. One
    // invalid byte, however, sends the whole file through the table.
    if (text::is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    // This is only a first reservation: each upper-half byte becomes two or three output bytes,
    // and the string grows as needed.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        // Bytes below 0x80 are the same in both encodings and are copied as a single byte.
        append_utf8(out, value < 0x80 ? char32_t{value} : char32_t{windows_1250_upper[value - 0x80]});
    }
    return out;
}

Result<ObservationTable> read_observations_csv_file(const std::filesystem::path& path,
                                                    presentation::Language language) {
    const std::string shown = text::quoted_path(path);
    std::error_code error;
    // If the size cannot be found, error is set and this early check is skipped. The read below
    // then either fails with its own reason or is caught by the second size check.
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > max_table_file_bytes)
        return fail(presentation::text("import.file.too_large",
                                       {{"path", shown}, {"limit", std::to_string(max_table_file_bytes / (1024 * 1024))}},
                                       language));
    // Cleared so that the message below never shows a reason left over from an earlier call.
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    std::string bytes;
    if (file) bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // A stream that failed without reaching end of file, such as one that never opened, is
    // reported with errno's text, or with a generic I/O reason when errno stayed 0.
    if (!file && !file.eof()) {
        const std::string reason = errno != 0 ? std::strerror(errno) : std::string("I/O");
        return fail(presentation::text("import.file.unreadable", {{"path", shown}, {"reason", reason}}, language));
    }
    // Checked again on the bytes actually read, which covers files whose size was unknown
    // beforehand or changed in the meantime.
    if (bytes.size() > max_table_file_bytes)
        return fail(presentation::text("import.file.too_large",
                                       {{"path", shown}, {"limit", std::to_string(max_table_file_bytes / (1024 * 1024))}},
                                       language));
    return read_observations_csv(spreadsheet_text(bytes), language);
}

}  // namespace vexamor::table_import
