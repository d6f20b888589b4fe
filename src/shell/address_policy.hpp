#pragma once
// Which addresses the application serves itself and which it may hand to the desktop.

#include <string>
#include <string_view>

namespace vexamor::shell {

// True for addresses of the application's own pages: vexamor://app/...
bool is_app_address(std::string_view uri);

// The open scope: only these addresses are ever handed to the desktop's default handler.
bool matches_open_scope(std::string_view uri);

// Links that leave the application for the desktop (browser, mail, telephone) when followed
// into a new window.
bool is_desktop_link(std::string_view uri);

// Maps a served file's name to its MIME type; unknown extensions are application/octet-stream.
std::string_view mime_type_for_path(std::string_view path);

}  // namespace vexamor::shell
