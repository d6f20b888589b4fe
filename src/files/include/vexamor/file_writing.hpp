#pragma once
// Writing the files the user keeps: the one write loop, and replacing a file whole (the new
// content goes to a temporary file beside it, which is then renamed over the target, so a failed
// write never leaves a truncated or half-written file).

#include <filesystem>
#include <string_view>

#include "vexamor/result.hpp"

namespace vexamor::files {

// Writes every byte to `fd`, repeating partial writes. Failure: the system's error description.
Result<void> write_all(int fd, std::string_view content);

enum class Durability {
    synced,          // file and folder flushed before returning: survives a power cut
    left_to_system,  // the rename alone: whole or absent after a failed write, flushed later
};

// Writes `content` to `temporary` (created exclusively, mode 0666 before the umask) and renames
// it over `target`. On failure the temporary file is removed, `target` is untouched and the
// failure text is the system's error description.
Result<void> replace_file(const std::filesystem::path& target, std::string_view content,
                          const std::filesystem::path& temporary, Durability durability);

}  // namespace vexamor::files
