#pragma once
// The application's windows: one row per label. The shell allows one window per label.

#include <array>
#include <string_view>

namespace vexamor::shell {

struct WindowSpec {
    std::string_view label;
    std::string_view page;   // path under vexamor://app/
    std::string_view title;
    int width;               // inner size in logical pixels
    int height;
    int min_width;           // 0: no minimum
    int min_height;
    bool resizable;
    bool application_menu;   // false: the window is given an empty menu (no menu bar)
    std::string_view failure_text;  // fatal message when the menu cannot build the window
};

inline constexpr std::array<WindowSpec, 3> kWindowTable{{
    {"main", "index.html", "Vexamor - Vendrila-ORVAK", 1200, 800, 900, 600, true, true, ""},
    {"helpwin", "help.html", "Help", 900, 680, 0, 0, true, true, "Cannot build Help window"},
    {"about", "about.html", "About", 440, 560, 0, 0, false, false, "Cannot build About window"},
}};

inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kHelpWindow = "helpwin";
inline constexpr std::string_view kAboutWindow = "about";

inline const WindowSpec* find_window_spec(std::string_view label) {
    for (const WindowSpec& spec : kWindowTable) {
        if (spec.label == label) {
            return &spec;
        }
    }
    return nullptr;
}

}  // namespace vexamor::shell
