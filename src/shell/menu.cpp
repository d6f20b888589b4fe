/*
 * Builds the GTK 3 menu bar from the constant tables of menu.hpp and binds the menu's accelerators
 * on the application. Each help entry becomes a plain item named after its id and wired to its app
 * action; an empty id becomes a separator. Each language entry becomes a check item drawn as a
 * radio button, whose detailed action carries the language's code as its target. All texts come
 * from the message catalogue in the language passed in. The items only draw their accelerators;
 * set_menu_accelerators is what makes the keys work.
 */
#include "menu.hpp"

#include <string>

#include <gtk/gtk.h>

#include "vexamor/presentation/language.hpp"

namespace vexamor::shell {
namespace {

std::string action_name(const MenuEntry& entry) { return "app." + std::string(entry.id); }

void show_accelerator(GtkWidget* item, std::string_view accelerator) {
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(std::string(accelerator).c_str(), &key, &modifiers);
    // An item made with a label normally has an accel label as its child. The type check leaves
    // any other child untouched.
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
    if (GTK_IS_ACCEL_LABEL(label)) {
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers);
    }
}

GtkWidget* titled_menu(GtkWidget* submenu, std::string_view title) {
    GtkWidget* item = gtk_menu_item_new_with_label(std::string(title).c_str());
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
    return item;
}

GtkWidget* help_menu(presentation::Language language) {
    GtkWidget* submenu = gtk_menu_new();
    for (const MenuEntry& entry : kMenuEntries) {
        if (entry.id.empty()) {
            gtk_menu_shell_append(GTK_MENU_SHELL(submenu), gtk_separator_menu_item_new());
            continue;
        }
        const std::string text(presentation::text(entry.text_id, language));
        GtkWidget* item = gtk_menu_item_new_with_label(text.c_str());
        // The widget name is the entry's id, so "help" names the item that activates "app.help".
        gtk_widget_set_name(item, std::string(entry.id).c_str());
        gtk_actionable_set_action_name(GTK_ACTIONABLE(item), action_name(entry).c_str());
        if (!entry.accelerator.empty()) {
            show_accelerator(item, entry.accelerator);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(submenu), item);
    }
    return titled_menu(submenu, presentation::text(kMenuTitleId, language));
}

// Check items drawn as radio buttons: the stateful action ticks the one whose target it holds.
GtkWidget* language_menu(presentation::Language language) {
    GtkWidget* submenu = gtk_menu_new();
    for (const LanguageEntry& entry : kLanguageEntries) {
        const std::string text(presentation::text(entry.text_id, language));
        GtkWidget* item = gtk_check_menu_item_new_with_label(text.c_str());
        gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(item), TRUE);
        gtk_widget_set_name(item, std::string(entry.widget_name).c_str());
        // The Croatian entry, for example, gets "app.language::hr". The item is ticked while the
        // stateful action's state equals that target.
        const std::string detailed = "app." + std::string(kLanguageAction) + "::" +
                                     std::string(presentation::language_code(entry.language));
        gtk_actionable_set_detailed_action_name(GTK_ACTIONABLE(item), detailed.c_str());
        gtk_menu_shell_append(GTK_MENU_SHELL(submenu), item);
    }
    return titled_menu(submenu, presentation::text(kLanguageTitleId, language));
}

}  // namespace

bool is_menu_entry(std::string_view id) {
    for (const MenuEntry& entry : kMenuEntries) {
        // The empty-id test keeps an empty id from matching a separator.
        if (!entry.id.empty() && entry.id == id) {
            return true;
        }
    }
    return false;
}

void set_menu_accelerators(GtkApplication* application) {
    for (const MenuEntry& entry : kMenuEntries) {
        if (entry.id.empty() || entry.accelerator.empty()) {
            continue;
        }
        std::string accelerator(entry.accelerator);
        // GTK reads the accelerator list up to its null entry, and the std::string copy gives the
        // view its terminating character. For the current table, only F1 is set, on app.help.
        const gchar* accelerators[] = {accelerator.c_str(), nullptr};
        gtk_application_set_accels_for_action(application, action_name(entry).c_str(),
                                              accelerators);
    }
}

GtkWidget* build_menu_bar(presentation::Language language) {
    GtkWidget* bar = gtk_menu_bar_new();
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), help_menu(language));
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), language_menu(language));
    return bar;
}

}  // namespace vexamor::shell
