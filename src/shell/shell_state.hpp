#pragma once
// The shell's state, shared by the files that make up the shell (shell.cpp: windows and start-up;
// shell_language.cpp: the language the windows show). Every member runs on the user-interface
// thread unless it says otherwise.

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "command_lanes.hpp"
#include "remote_content_filter.hpp"
#include "shell_app_handle.hpp"
#include "vexamor/presentation/language.hpp"
#include "vexamor/shell/shell.hpp"
#include "window_table.hpp"

namespace vexamor::shell {

struct OpenWindow {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    GtkWidget* column = nullptr;    // holds the menu bar (when shown) above the view
    GtkWidget* menu_bar = nullptr;  // null for a window without the application menu
    bool has_menu_bar = false;
};

struct Shell::State {
    State(Shell& owner, ShellHooks extensions) : shell(owner), hooks(std::move(extensions)) {}

    Shell& shell;
    ShellHooks hooks;
    ShellAppHandle app_handle{shell};
    // Declared after the handle it runs commands with, so it is finished before the handle goes.
    CommandLanes lanes;
    GtkApplication* application = nullptr;
    WebKitWebContext* context = nullptr;
    std::map<std::string, OpenWindow, std::less<>> windows;
    RemoteContentFilter remote_filter;
    // labels whose page loads once the filter is ready
    std::vector<std::string> waiting_for_filter;
    // Read by commands on other threads; written on the user-interface thread only.
    std::atomic<presentation::Language> language{presentation::language_of_environment()};
    bool main_window_created = false;
    bool shut_down = false;
    int exit_status = EXIT_SUCCESS;

    void set_up();
    Result<void> open_main_window();
    void show_from_menu(std::string_view label);
    void stop_with_failure(const std::string& message);
    Result<void> create_window(const WindowSpec& spec);
    void load_page(const std::string& label);
    void forget_window(const std::string& label);
    void choose_stored_language();
    void tick_language(presentation::Language shown);
    void show_language(presentation::Language chosen);
};

// The menu's language action ("app.language"): its target is the language picked ("hr", "en").
void on_language_action(GSimpleAction* action, GVariant* value, gpointer state);

}  // namespace vexamor::shell
