#pragma once
// Requests that leave the application for the desktop. Every failure here is deliberately ignored:
// the user sees nothing when no browser or file manager is available.

#include <string_view>

namespace vexamor::shell {

// Hands the address to the default handler, only when it lies within the open scope.
void open_address(std::string_view uri);

// Creates the data folder with its parents (when HOME is set) and starts "xdg-open" on it.
void open_data_folder();

}  // namespace vexamor::shell
