#pragma once
// Replacing a file whole: the new content goes to a temporary file beside it, which is then
// renamed over the target, so a failed write never leaves a truncated or half-written file.

#include <filesystem>
#include <string_view>

#include "vexamor/result.hpp"

namespace vexamor::settings {

// The temporary file's name beside `target` (a stale one left by a crash is replaced).
std::filesystem::path temporary_path_for(const std::filesystem::path& target);

// Writes `content` to `target` (mode 0666 before the umask when new); the failure text is the
// system's error description.
Result<void> replace_file(const std::filesystem::path& target, std::string_view content);

}  // namespace vexamor::settings
