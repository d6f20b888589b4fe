#pragma once
// Where the user's files live. One rule per folder, in one place; the application handles answer
// with these (the shell's and vexamor-cli's alike).

#include <filesystem>

#include "vexamor/result.hpp"

namespace vexamor::files {

// The user's configuration folder by the XDG rule: XDG_CONFIG_HOME when it is absolute, else
// HOME/.config (HOME from the user database when unset or empty). Without the application folder.
Result<std::filesystem::path> user_configuration_folder();

}  // namespace vexamor::files
