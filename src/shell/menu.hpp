#pragma once
// The application menu: one "Help" submenu, built anew for every window that shows it. Each entry
// is bound to the application action of the same name ("app.<id>"); what an action does is the
// shell's action table, where an entry appears and how it reads is this table.

#include <array>
#include <string_view>

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWidget GtkWidget;

namespace vexamor::shell {

struct MenuEntry {
    std::string_view id;           // the action's name; empty: a separator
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

// True for the id of an entry of the menu (separators have none).
bool is_menu_entry(std::string_view id);

// Sets the menu's accelerators on the application, which delivers them in each of its windows.
void set_menu_accelerators(GtkApplication* application);

// Builds the menu bar; its items activate the application's actions of the same names.
GtkWidget* build_menu_bar();

}  // namespace vexamor::shell
