#pragma once
// The replicate-vessel table read from a file the user chose: the bytes as a spreadsheet saves
// them (UTF-8, or the Windows-1250 code page Croatian spreadsheets use) read as the CSV table.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "vexamor/result.hpp"
#include "vexamor/table_import/observations_csv.hpp"

namespace vexamor::table_import {

// Far more than the largest table the grid holds; a larger file is refused before it is read.
inline constexpr std::size_t max_table_file_bytes = 8u * 1024 * 1024;

// The bytes as UTF-8 text: unchanged when they are valid UTF-8, else read as Windows-1250.
std::string spreadsheet_text(std::string_view bytes);

// Reads the file and its table, or a Croatian message naming the file and the reason.
Result<ObservationTable> read_observations_csv_file(
    const std::filesystem::path& path, presentation::Language language = presentation::Language::croatian);

}  // namespace vexamor::table_import
