#pragma once
// Requests that leave the application for the desktop. Every failure here is deliberately ignored:
// the user sees nothing when no browser or file manager is available.

#include <filesystem>
#include <string_view>

#include "vexamor/result.hpp"

namespace vexamor::shell {

// Hands the address to the default handler, only when it lies within the open scope.
void open_address(std::string_view uri);

// Hands a report the application wrote to the desktop's PDF viewer, as a file address; anything
// but an existing regular file ending in .pdf is left alone.
void open_report(const std::filesystem::path& report);

// Starts "xdg-open" on the data folder the application handle answered (which created it), or on
// the working directory when HOME is unset; when no folder could be created, does nothing.
void open_data_folder(const Result<std::filesystem::path>& data_folder);

}  // namespace vexamor::shell
