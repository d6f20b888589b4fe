#pragma once
// The application menu: one "Help" submenu, built anew for every window that shows it.

#include <array>
#include <functional>
#include <string_view>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkAccelGroup GtkAccelGroup;

namespace vexamor::shell {

struct MenuEntry {
    std::string_view id;           // empty: a separator
    std::string_view text;
    std::string_view accelerator;  // GTK accelerator syntax, empty for none
};

inline constexpr std::string_view kMenuTitle = "Help";
inline constexpr std::array<MenuEntry, 5> kMenuEntries{{
    {"help", "Help", "F1"},
    {"homepage", "Homepage", ""},
    {"open_data", "Open Data Folder\u2026", ""},
    {"", "", ""},
    {"about", "About\u2026", ""},
}};

// Builds the menu bar; choosing an entry calls `on_activate` with the entry's id.
// The accelerators are added to `accelerators`, which the caller attaches to its window.
GtkWidget* build_menu_bar(GtkAccelGroup* accelerators,
                          std::function<void(std::string_view id)> on_activate);

}  // namespace vexamor::shell
