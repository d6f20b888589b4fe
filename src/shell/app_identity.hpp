#pragma once
// What the application says about itself, fixed at build time.

#include <string_view>

namespace vexamor::shell {

inline constexpr std::string_view kProductName = "Vexamor";
inline constexpr std::string_view kVersion = "1.0.0";
inline constexpr std::string_view kApplicationId = "com.vexamor.app";
inline constexpr std::string_view kHomepage = "https://www.vendrila-orvak.hr/vexamor";

// Pages are served from this scheme and host: vexamor://app/<path>.
inline constexpr std::string_view kScheme = "vexamor";
inline constexpr std::string_view kAppOrigin = "vexamor://app";
// GResource locations: the pages' assets and the shell's own files.
inline constexpr std::string_view kPageResourcePrefix = "/app";
inline constexpr const char* kBridgeScriptResource = "/vexamor/shell/bridge.js";
inline constexpr const char* kWindowIconResource = "/app/icon32.png";

}  // namespace vexamor::shell
