#pragma once
// What the shell says about itself: the application's identity (from the build) and where its
// pages and files live.

#include <string_view>

#include "vexamor/identity.hpp"

namespace vexamor::shell {

using identity::kApplicationId;
using identity::kHomepage;
using identity::kProductName;
using identity::kVersion;

// Pages are served from this scheme and host: vexamor://app/<path>.
inline constexpr std::string_view kScheme = "vexamor";
inline constexpr std::string_view kAppOrigin = "vexamor://app";
// GResource locations: the pages' assets and the shell's own files.
inline constexpr std::string_view kPageResourcePrefix = "/app";
inline constexpr const char* kBridgeScriptResource = "/vexamor/shell/bridge.js";
inline constexpr const char* kWindowIconResource = "/app/icon32.png";

}  // namespace vexamor::shell
