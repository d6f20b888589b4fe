#pragma once
// The application menu: the help submenu and the language submenu, built anew for every window
// that shows it, in the language the windows show. Each help entry is bound to the application
// action of the same name ("app.<id>"); the language entries are the states of the one stateful
// action "app.language" ("hr", "en"). What an action does is the shell's action table, where an
// entry appears and how it reads is this table.

#include <array>
#include <string_view>

#include "vexamor/presentation/catalogue.hpp"

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWidget GtkWidget;

namespace vexamor::shell {

struct MenuEntry {
    std::string_view id;           // the action's name; empty: a separator
    std::string_view text_id;      // the entry's text in the message catalogue
    std::string_view accelerator;  // GTK accelerator syntax, empty for none
};

inline constexpr std::string_view kMenuTitleId = "menu.help_title";
inline constexpr std::array<MenuEntry, 5> kMenuEntries{{
    {"help", "menu.help", "F1"},
    {"homepage", "menu.homepage", ""},
    {"open_data", "menu.open_data", ""},
    {"", "", ""},
    {"about", "menu.about", ""},
}};

// The language submenu: its title reads the same in both languages, so it can always be found.
inline constexpr std::string_view kLanguageAction = "language";
inline constexpr std::string_view kLanguageTitleId = "menu.language_title";
struct LanguageEntry {
    std::string_view widget_name;  // what the UI driver and the tests look the item up by
    presentation::Language language;
    std::string_view text_id;
};
inline constexpr std::array<LanguageEntry, 2> kLanguageEntries{{
    {"language_hr", presentation::Language::croatian, "menu.language.hr"},
    {"language_en", presentation::Language::english, "menu.language.en"},
}};

// True for the id of an entry of the menu (separators have none).
bool is_menu_entry(std::string_view id);

// Sets the menu's accelerators on the application, which delivers them in each of its windows.
void set_menu_accelerators(GtkApplication* application);

// Builds the menu bar with its texts in `language`; its items activate the application's actions.
GtkWidget* build_menu_bar(presentation::Language language);

}  // namespace vexamor::shell
