#pragma once
// The application's windows: one row per label. The shell allows one window per label.

#include <array>
#include <string_view>

namespace vexamor::shell {

struct WindowSpec {
    std::string_view label;
    std::string_view page;   // path under vexamor://app/
    std::string_view english_page;  // the page in English when it is a page of its own, else empty
    std::string_view title_id;      // the title's text in the message catalogue
    int width;               // inner size in logical pixels
    int height;
    int min_width;           // 0: no minimum
    int min_height;
    bool resizable;
    bool application_menu;   // false: the window is given an empty menu (no menu bar)
    std::string_view failure_text;  // fatal message when the menu cannot build the window
};

inline constexpr std::array<WindowSpec, 3> kWindowTable{{
    {"main", "index.html", "", "window.main.title", 1200, 800, 900, 600, true, true, ""},
    {"helpwin", "help.html", "help-en.html", "window.help.title", 900, 680, 0, 0, true, true,
     "Cannot build Help window"},
    {"about", "about.html", "", "window.about.title", 440, 560, 0, 0, false, false,
     "Cannot build About window"},
}};

inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kHelpWindow = "helpwin";
inline constexpr std::string_view kAboutWindow = "about";

// The page a window shows in `english` or Croatian.
inline std::string_view page_in(const WindowSpec& spec, bool english) {
    return english && !spec.english_page.empty() ? spec.english_page : spec.page;
}

inline const WindowSpec* find_window_spec(std::string_view label) {
    for (const WindowSpec& spec : kWindowTable) {
        if (spec.label == label) {
            return &spec;
        }
    }
    return nullptr;
}

}  // namespace vexamor::shell
