#pragma once
// The desktop shell: a GtkApplication with GTK 3 windows and the application menu, one WebKitGTK
// view per window showing an embedded page, the page <-> native transport and the event loop.
// The application is single-instance on the session bus: a second start hands over to the running
// one, which presents its main window (without a session bus every start runs on its own).
// One Shell at a time; every member runs on the user-interface thread.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/result.hpp"

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace vexamor::shell {

struct WindowInfo {
    std::string label;
    std::string title;
    int width = 0;
    int height = 0;
    bool resizable = false;
    bool has_menu_bar = false;
    bool active = false;
};

class Shell;

// Extension points for the UI test driver; the application itself passes none.
struct ShellHooks {
    // Runs for every new web view before its page starts loading.
    std::function<void(Shell&, const std::string& label, WebKitWebView*)> view_created;
    // Runs once, when the main window has first been created (before the event loop starts).
    std::function<void(Shell&)> started;
};

class Shell {
public:
    explicit Shell(ShellHooks hooks = {});
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Registers the application and opens the main window, for callers that iterate the main
    // context themselves. Fails when another instance already runs on the session bus.
    Result<void> start();
    // Runs the application: registers it, opens or presents the main window and runs the event
    // loop until the last window is closed or quit() is called. When another instance is running,
    // that instance presents its main window and this call returns at once. Returns the exit status.
    int run();
    void quit();

    // The menu handler: the action depends only on the entry's id; unknown ids do nothing.
    void activate_menu(std::string_view menu_id);
    // Shows a window of the window table: focuses it when open, creates and centres it otherwise.
    Result<void> show_window(std::string_view label);

    // The language the windows show: the one picked in the menu (remembered in the configuration
    // folder), else the desktop locale's. Safe to read from any thread: commands ask it per call.
    presentation::Language language() const;
    // Switches every open window to `language` at once (titles, menus, pages) and remembers it.
    void set_language(presentation::Language language);

    GtkApplication* application() const;
    std::vector<WindowInfo> windows() const;
    GtkWindow* window(std::string_view label) const;
    WebKitWebView* web_view(std::string_view label) const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Start-up shared by `vexamor` and the UI test driver: initialises GTK and runs the shell.
// Returns the process exit status.
int run_application(ShellHooks hooks = {});

}  // namespace vexamor::shell
