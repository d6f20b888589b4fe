#include "menu.hpp"

#include <string>

#include <gtk/gtk.h>

namespace vexamor::shell {
namespace {

struct MenuCallback {
    std::function<void(std::string_view)> on_activate;
    std::string id;
};

void on_item_activated(GtkMenuItem*, gpointer data) {
    auto* callback = static_cast<MenuCallback*>(data);
    callback->on_activate(callback->id);
}

void free_callback(gpointer data, GClosure*) { delete static_cast<MenuCallback*>(data); }

}  // namespace

GtkWidget* build_menu_bar(GtkAccelGroup* accelerators,
                          std::function<void(std::string_view id)> on_activate) {
    GtkWidget* bar = gtk_menu_bar_new();
    GtkWidget* submenu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(submenu), accelerators);
    for (const MenuEntry& entry : kMenuEntries) {
        if (entry.id.empty()) {
            gtk_menu_shell_append(GTK_MENU_SHELL(submenu), gtk_separator_menu_item_new());
            continue;
        }
        GtkWidget* item = gtk_menu_item_new_with_label(std::string(entry.text).c_str());
        gtk_widget_set_name(item, std::string(entry.id).c_str());
        if (!entry.accelerator.empty()) {
            guint key = 0;
            GdkModifierType modifiers{};
            gtk_accelerator_parse(std::string(entry.accelerator).c_str(), &key, &modifiers);
            gtk_widget_add_accelerator(item, "activate", accelerators, key, modifiers,
                                       GTK_ACCEL_VISIBLE);
        }
        g_signal_connect_data(item, "activate", G_CALLBACK(on_item_activated),
                              new MenuCallback{on_activate, std::string(entry.id)}, free_callback,
                              GConnectFlags{});
        gtk_menu_shell_append(GTK_MENU_SHELL(submenu), item);
    }
    GtkWidget* title = gtk_menu_item_new_with_label(std::string(kMenuTitle).c_str());
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), submenu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), title);
    return bar;
}

}  // namespace vexamor::shell
