#include "vexamor/shell/shell.hpp"

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app_identity.hpp"
#include "asset_scheme.hpp"
#include "desktop_actions.hpp"
#include "menu.hpp"
#include "navigation.hpp"
#include "remote_content_filter.hpp"
#include "shell_app_handle.hpp"
#include "transport.hpp"
#include "window_table.hpp"

extern "C" void vexamor_ui_register_resource(void);

namespace vexamor::shell {

struct OpenWindow {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    bool has_menu_bar = false;
};

struct Shell::State {
    State(Shell& owner, ShellHooks extensions) : shell(owner), hooks(std::move(extensions)) {}

    Shell& shell;
    ShellHooks hooks;
    ShellAppHandle app_handle{shell};
    WebKitWebContext* context = nullptr;
    GMainLoop* loop = nullptr;
    std::map<std::string, OpenWindow, std::less<>> windows;
    RemoteContentFilter remote_filter;
    std::vector<std::string> waiting_for_filter;  // labels whose page loads once the filter is ready

    Result<void> create_window(const WindowSpec& spec);
    void load_page(const std::string& label);
    void forget_window(const std::string& label);
};

namespace {

struct WindowRef {
    Shell::State* state;
    std::string label;
};

void on_window_destroyed(GtkWidget*, gpointer data) {
    auto* ref = static_cast<WindowRef*>(data);
    ref->state->forget_window(ref->label);
}

// The page's own window.close() really closes its window.
void on_view_close(WebKitWebView* view, gpointer) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (GTK_IS_WINDOW(toplevel)) {
        gtk_widget_destroy(toplevel);
    }
}

void set_window_icon() {
    GdkPixbuf* icon = gdk_pixbuf_new_from_resource(kWindowIconResource, nullptr);
    if (icon == nullptr) {
        return;  // A missing icon leaves the desktop's default.
    }
    gtk_window_set_default_icon(icon);
    g_object_unref(icon);
}

}  // namespace

Result<void> Shell::State::create_window(const WindowSpec& spec) {
    std::string label(spec.label);
    if (windows.contains(label)) {
        return fail("a window labelled '" + label + "' already exists");
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (window == nullptr) {
        return fail("the window '" + label + "' could not be created");
    }
    gtk_window_set_title(GTK_WINDOW(window), std::string(spec.title).c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), spec.width, spec.height);
    gtk_window_set_resizable(GTK_WINDOW(window), spec.resizable);
    if (spec.min_width > 0) {
        GdkGeometry limits{};
        limits.min_width = spec.min_width;
        limits.min_height = spec.min_height;
        gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    if (spec.application_menu) {
        GtkAccelGroup* accelerators = gtk_accel_group_new();
        gtk_window_add_accel_group(GTK_WINDOW(window), accelerators);
        GtkWidget* bar = build_menu_bar(
            accelerators, [this](std::string_view id) { shell.activate_menu(id); });
        g_object_unref(accelerators);
        gtk_box_pack_start(GTK_BOX(column), bar, FALSE, FALSE, 0);
    }
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "user-content-manager", content, nullptr));
    g_object_unref(content);
    gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), column);

    attach_transport(view, app_handle);
    attach_navigation_policy(view);
    g_signal_connect(view, "close", G_CALLBACK(on_view_close), nullptr);
    g_signal_connect_data(
        window, "destroy", G_CALLBACK(on_window_destroyed), new WindowRef{this, label},
        [](gpointer data, GClosure*) { delete static_cast<WindowRef*>(data); }, GConnectFlags{});
    windows[label] = OpenWindow{GTK_WINDOW(window), view, spec.application_menu};

    if (hooks.view_created) {
        hooks.view_created(shell, label, view);
    }
    if (remote_filter.ready()) {
        load_page(label);
    } else {
        waiting_for_filter.push_back(label);
    }
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(GTK_WIDGET(view));
    return {};
}

void Shell::State::load_page(const std::string& label) {
    auto open = windows.find(label);
    if (open == windows.end()) {
        return;
    }
    WebKitWebView* view = open->second.view;
    remote_filter.apply(webkit_web_view_get_user_content_manager(view));
    const WindowSpec* spec = find_window_spec(label);
    webkit_web_view_load_uri(view, (std::string(kAppOrigin) + "/" + std::string(spec->page)).c_str());
}

void Shell::State::forget_window(const std::string& label) {
    windows.erase(label);
    // The application runs while at least one of its windows is open.
    if (windows.empty() && loop != nullptr) {
        g_main_loop_quit(loop);
    }
}

Shell::Shell(ShellHooks hooks) : state_(new State{*this, std::move(hooks)}) {}

Shell::~Shell() {
    // Windows still open (the test driver ends mid-session) go first: their transports refer to
    // this shell's application handle.
    std::vector<GtkWindow*> open;
    for (const auto& [label, window] : state_->windows) {
        open.push_back(window.window);
    }
    for (GtkWindow* window : open) {
        gtk_widget_destroy(GTK_WIDGET(window));
    }
    if (state_->loop != nullptr) {
        g_main_loop_unref(state_->loop);
    }
    if (state_->context != nullptr) {
        g_object_unref(state_->context);
    }
}

Result<void> Shell::start() {
    static const bool pages_registered = [] {
        vexamor_ui_register_resource();
        return true;
    }();
    (void)pages_registered;
    // Nothing the pages do may outlive the process: no cache, no local storage on disk.
    state_->context = webkit_web_context_new_ephemeral();
    webkit_web_context_set_cache_model(state_->context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_asset_scheme(state_->context);
    set_window_icon();
    state_->loop = g_main_loop_new(nullptr, FALSE);
    // No page loads before the filter that keeps remote content out is in place.
    state_->remote_filter.prepare([state = state_.get()] {
        for (const std::string& label : std::exchange(state->waiting_for_filter, {})) {
            state->load_page(label);
        }
    });
    Result<void> created = state_->create_window(*find_window_spec(kMainWindow));
    if (!created) {
        return created;
    }
    if (state_->hooks.started) {
        state_->hooks.started(*this);
    }
    return {};
}

void Shell::run() {
    if (!state_->windows.empty()) {
        g_main_loop_run(state_->loop);
    }
}

void Shell::quit() { g_main_loop_quit(state_->loop); }

Result<void> Shell::show_window(std::string_view label) {
    const WindowSpec* spec = find_window_spec(label);
    if (spec == nullptr) {
        return fail("unknown window '" + std::string(label) + "'");
    }
    if (GtkWindow* open = window(label)) {
        gtk_window_present(open);
        return {};
    }
    return state_->create_window(*spec);
}

void Shell::activate_menu(std::string_view menu_id) {
    auto show_or_die = [this](std::string_view label) {
        Result<void> shown = show_window(label);
        if (!shown) {
            g_printerr("%s: %s\n", std::string(find_window_spec(label)->failure_text).c_str(),
                       shown.message().c_str());
            std::exit(EXIT_FAILURE);
        }
    };
    if (menu_id == "help") {
        show_or_die(kHelpWindow);
    } else if (menu_id == "about") {
        show_or_die(kAboutWindow);
    } else if (menu_id == "homepage") {
        open_address(kHomepage);
    } else if (menu_id == "open_data") {
        open_data_folder(state_->app_handle.data_folder());
    }
}

std::vector<WindowInfo> Shell::windows() const {
    std::vector<WindowInfo> list;
    for (const auto& [label, open] : state_->windows) {
        WindowInfo info;
        info.label = label;
        const char* title = gtk_window_get_title(open.window);
        info.title = title != nullptr ? title : "";
        gtk_window_get_size(open.window, &info.width, &info.height);
        info.resizable = gtk_window_get_resizable(open.window);
        info.has_menu_bar = open.has_menu_bar;
        info.active = gtk_window_is_active(open.window);
        list.push_back(std::move(info));
    }
    return list;
}

GtkWindow* Shell::window(std::string_view label) const {
    auto found = state_->windows.find(label);
    return found == state_->windows.end() ? nullptr : found->second.window;
}

WebKitWebView* Shell::web_view(std::string_view label) const {
    auto found = state_->windows.find(label);
    return found == state_->windows.end() ? nullptr : found->second.view;
}

int run_application(ShellHooks hooks) {
    // The application takes no command-line arguments and reads none.
    if (!gtk_init_check(nullptr, nullptr)) {
        g_printerr("Cannot start the desktop shell: the display cannot be opened\n");
        return EXIT_FAILURE;
    }
    g_set_prgname("vexamor");
    g_set_application_name(std::string(kProductName).c_str());
    Shell shell(std::move(hooks));
    Result<void> started = shell.start();
    if (!started) {
        g_printerr("Cannot start the desktop shell: %s\n", started.message().c_str());
        return EXIT_FAILURE;
    }
    shell.run();
    return EXIT_SUCCESS;
}

}  // namespace vexamor::shell
