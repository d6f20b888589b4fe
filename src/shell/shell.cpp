/*
 * Builds and runs the desktop shell: a GtkApplication whose windows each hold a WebKit view
 * showing one of the application's own pages. The constructor connects startup, activate and
 * shutdown to the shared Shell::State. Startup (set_up) prepares the web context, the actions and
 * the language; activate, or start() without a main loop, opens the main window through
 * show_window, which presents an open window or builds one with create_window. Page loads wait in
 * waiting_for_filter until the remote content filter is ready. Each window's destroy signal drops
 * its entry from the windows map, and the destructor closes what is still open before releasing
 * the application.
 */
#include "vexamor/shell/shell.hpp"

#include <clocale>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app_identity.hpp"
#include "asset_scheme.hpp"
#include "command_lanes.hpp"
#include "desktop_actions.hpp"
#include "menu.hpp"
#include "navigation.hpp"
#include "remote_content_filter.hpp"
#include "shell_app_handle.hpp"
#include "shell_state.hpp"
#include "transport.hpp"
#include "window_table.hpp"

// Called from set_up, guarded so it runs at most once per process.
extern "C" void vexamor_ui_register_resource(void);

namespace vexamor::shell {

namespace {

// Heap data of one window's destroy handler: the state and the window's own copy of its label. The
// closure's destroy notify frees it when the handler goes.
struct WindowRef {
    Shell::State* state;
    std::string label;
};

// The label is the window's own copy, so the erase still finds the entry after the window is gone.
void on_window_destroyed(GtkWidget*, gpointer data) {
    auto* ref = static_cast<WindowRef*>(data);
    ref->state->forget_window(ref->label);
}

// The page's own window.close() really closes its window.
void on_view_close(WebKitWebView* view, gpointer) {
    // A view not yet packed into a window is its own toplevel; the check keeps such a request from
    // destroying anything but a window.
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
    // Applies to every window created afterwards. GTK keeps its own reference, so the unref below
    // only drops this function's reference.
    gtk_window_set_default_icon(icon);
    g_object_unref(icon);
}

// Every handler in this file gets the Shell::State that was passed as user data when it was
// connected or registered; this casts it back.
Shell::State& state_of(gpointer data) { return *static_cast<Shell::State*>(data); }

void on_help(GSimpleAction*, GVariant*, gpointer state) {
    state_of(state).show_from_menu(kHelpWindow);
}

void on_homepage(GSimpleAction*, GVariant*, gpointer) { open_address(kHomepage); }

void on_open_data(GSimpleAction*, GVariant*, gpointer state) {
    open_data_folder(state_of(state).app_handle.data_folder());
}

void on_about(GSimpleAction*, GVariant*, gpointer state) {
    state_of(state).show_from_menu(kAboutWindow);
}

// The application's actions: the menu's entries (menu.hpp) activate them by name.
constexpr GActionEntry kMenuActions[] = {
    {.name = "help", .activate = on_help},
    {.name = "homepage", .activate = on_homepage},
    {.name = "open_data", .activate = on_open_data},
    {.name = "about", .activate = on_about},
    {.name = "language",
     .parameter_type = "s",
     .state = "'hr'",
     .change_state = on_language_action},
};

void on_startup(GApplication*, gpointer state) { state_of(state).set_up(); }

// Read by the destructor so that a shutdown already emitted by run() is not emitted a second time.
void on_shutdown(GApplication*, gpointer state) { state_of(state).shut_down = true; }

// The first start opens the main window; a later start of `vexamor` lands here in the running
// instance and presents it (or opens it again when only Help or About was left open).
void on_activate(GApplication*, gpointer state) {
    Result<void> shown = state_of(state).open_main_window();
    if (!shown) {
        state_of(state).stop_with_failure("Cannot start the desktop shell: " + shown.message());
    }
}

}  // namespace

// Runs once, in the instance that owns the application id, before any window exists.
void Shell::State::set_up() {
    // A function-local static is initialised only once, so a second Shell in the same process does
    // not register the pages again.
    static const bool pages_registered = [] {
        vexamor_ui_register_resource();
        return true;
    }();
    (void)pages_registered;
    // Nothing the pages do may outlive the process: no cache, no local storage on disk.
    context = webkit_web_context_new_ephemeral();
    // DOCUMENT_VIEWER is WebKit's cache model with its in-memory caches turned off.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_asset_scheme(context);
    set_window_icon();
    // Registered with this state as user data for state_of. This must come before
    // choose_stored_language, whose tick_language looks up the language action by name.
    g_action_map_add_action_entries(G_ACTION_MAP(application), kMenuActions,
                                    G_N_ELEMENTS(kMenuActions), this);
    choose_stored_language();
    set_menu_accelerators(application);
    // No page loads before the filter that keeps remote content out is in place.
    remote_filter.prepare([this] {
        // std::exchange empties the queue before any load, so each queued label loads once;
        // load_page skips labels whose window closed while waiting.
        for (const std::string& label : std::exchange(waiting_for_filter, {})) {
            load_page(label);
        }
    });
}

Result<void> Shell::State::open_main_window() {
    Result<void> shown = shell.show_window(kMainWindow);
    // The started hook runs after the first successful showing only. A failed attempt leaves the
    // flag false, so a later success still runs the hook; later calls only present the window.
    if (!shown || main_window_created) {
        return shown;
    }
    main_window_created = true;
    if (hooks.started) {
        hooks.started(shell);
    }
    return {};
}

// From the menu, a window that cannot be built ends the application with the window's message.
void Shell::State::show_from_menu(std::string_view label) {
    Result<void> shown = shell.show_window(label);
    if (!shown) {
        stop_with_failure(std::string(find_window_spec(label)->failure_text) + ": " +
                          shown.message());
    }
}

// run() returns this status unless the main loop itself reports a failure.
void Shell::State::stop_with_failure(const std::string& message) {
    g_printerr("%s\n", message.c_str());
    exit_status = EXIT_FAILURE;
    g_application_quit(G_APPLICATION(application));
}

Result<void> Shell::State::create_window(const WindowSpec& spec) {
    std::string label(spec.label);
    // A label names at most one window; show_window presents an open one before it gets here.
    if (windows.contains(label)) {
        return fail("a window labelled '" + label + "' already exists");
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (window == nullptr) {
        return fail("the window '" + label + "' could not be created");
    }
    // The application runs while at least one of its windows is open.
    gtk_window_set_application(GTK_WINDOW(window), application);
    gtk_window_set_title(GTK_WINDOW(window),
                         std::string(presentation::text(spec.title_id, language)).c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), spec.width, spec.height);
    gtk_window_set_resizable(GTK_WINDOW(window), spec.resizable);
    // Size limits are set only when min_width is positive: with min_width 0 and min_height 400, no
    // minimum is applied at all.
    if (spec.min_width > 0) {
        GdkGeometry limits{};
        limits.min_width = spec.min_width;
        limits.min_height = spec.min_height;
        gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);

    // A vertical box: the menu bar, when the spec asks for one, sits on top and does not grow, and
    // the view takes all the remaining space.
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* menu_bar = spec.application_menu ? build_menu_bar(language) : nullptr;
    if (menu_bar != nullptr) {
        gtk_box_pack_start(GTK_BOX(column), menu_bar, FALSE, FALSE, 0);
    }
    // Each view gets its own content manager, so the transport and filter attached to one view
    // reach no other. The view holds its own reference, hence the unref.
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "user-content-manager", content, nullptr));
    g_object_unref(content);
    gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), column);

    // The transport keeps pointers to this state's app_handle and lanes, which is why the
    // destructor closes windows first.
    attach_transport(view, app_handle, lanes);
    attach_navigation_policy(view);
    g_signal_connect(view, "close", G_CALLBACK(on_view_close), nullptr);
    g_signal_connect_data(
        window, "destroy", G_CALLBACK(on_window_destroyed), new WindowRef{this, label},
        [](gpointer data, GClosure*) { delete static_cast<WindowRef*>(data); }, GConnectFlags{});
    // show_language later reuses column and menu_bar to rebuild the menu in place.
    windows[label] = OpenWindow{GTK_WINDOW(window), view, column, menu_bar, spec.application_menu};

    // The hook sees the view before any page is requested in it.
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

// Returns quietly when the window closed before its queued load ran.
void Shell::State::load_page(const std::string& label) {
    auto open = windows.find(label);
    if (open == windows.end()) {
        return;
    }
    WebKitWebView* view = open->second.view;
    // The filter is applied to the view's content manager before every load, including reloads
    // after a language change.
    remote_filter.apply(webkit_web_view_get_user_content_manager(view));
    const WindowSpec* spec = find_window_spec(label);
    const bool english = language == presentation::Language::english;
    // page_in picks the page for the shown language; the address is the application origin, a
    // slash and that page name.
    const std::string page(page_in(*spec, english));
    webkit_web_view_load_uri(view, (std::string(kAppOrigin) + "/" + page).c_str());
}

void Shell::State::forget_window(const std::string& label) { windows.erase(label); }

// State keeps a reference back to this Shell. All three handlers share state_.get() as data, which
// lets the destructor disconnect them in one call.
Shell::Shell(ShellHooks hooks) : state_(new State{*this, std::move(hooks)}) {
    state_->application =
        gtk_application_new(std::string(kApplicationId).c_str(), G_APPLICATION_DEFAULT_FLAGS);
    g_signal_connect(state_->application, "startup", G_CALLBACK(on_startup), state_.get());
    g_signal_connect(state_->application, "activate", G_CALLBACK(on_activate), state_.get());
    g_signal_connect(state_->application, "shutdown", G_CALLBACK(on_shutdown), state_.get());
}

Shell::~Shell() {
    // Windows still open (the test driver ends mid-session) go first: their transports refer to
    // this shell's application handle.
    std::vector<GtkWindow*> open;
    // Pointers are copied out first: each destroy runs on_window_destroyed, which erases from the
    // map that would otherwise be iterated while changing.
    for (const auto& [label, window] : state_->windows) {
        open.push_back(window.window);
    }
    for (GtkWindow* window : open) {
        gtk_widget_destroy(GTK_WIDGET(window));
    }
    // An application started without run() is finished as run() would: GTK lets go of it and its
    // id on the session bus is free for the next one.
    GApplication* application = G_APPLICATION(state_->application);
    // Only a registered primary instance that has not yet shut down emits shutdown; a remote one
    // never ran startup in this process.
    if (g_application_get_is_registered(application) && !g_application_get_is_remote(application) &&
        !state_->shut_down) {
        g_signal_emit_by_name(application, "shutdown");
    }
    // Disconnected before the state is freed, so a later signal cannot reach it.
    g_signal_handlers_disconnect_by_data(state_->application, state_.get());
    g_object_unref(state_->application);
    // Null when startup never ran, for example when registration failed.
    if (state_->context != nullptr) {
        g_object_unref(state_->context);
    }
}

// Brings the application up without a main loop. Registering a primary instance emits startup; a
// second running instance is refused here instead of being activated.
Result<void> Shell::start() {
    GError* error = nullptr;
    if (!g_application_register(G_APPLICATION(state_->application), nullptr, &error)) {
        std::string message = error->message;
        g_error_free(error);
        return fail(message);
    }
    if (g_application_get_is_remote(G_APPLICATION(state_->application))) {
        return fail("another instance of the application is running");
    }
    // activate is not emitted on this path, so the main window is opened directly.
    return state_->open_main_window();
}

int Shell::run() {
    // The application takes no command-line arguments and reads none.
    int status = g_application_run(G_APPLICATION(state_->application), 0, nullptr);
    // A nonzero status from GLib wins; otherwise a failure recorded by stop_with_failure, else
    // success.
    return status != EXIT_SUCCESS ? status : state_->exit_status;
}

void Shell::quit() { g_application_quit(G_APPLICATION(state_->application)); }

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

// Names that is_menu_entry does not accept are ignored without any error.
void Shell::activate_menu(std::string_view menu_id) {
    if (!is_menu_entry(menu_id)) {
        return;
    }
    g_action_group_activate_action(G_ACTION_GROUP(state_->application),
                                   std::string(menu_id).c_str(), nullptr);
}

GtkApplication* Shell::application() const { return state_->application; }

// The map is ordered by label, so the list comes out sorted by label; a window with no title
// reports an empty string.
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
    // The map's transparent comparator std::less<> allows lookup by string_view without building a
    // std::string.
    auto found = state_->windows.find(label);
    return found == state_->windows.end() ? nullptr : found->second.window;
}

WebKitWebView* Shell::web_view(std::string_view label) const {
    auto found = state_->windows.find(label);
    return found == state_->windows.end() ? nullptr : found->second.view;
}

int run_application(ShellHooks hooks) {
    // Fails before any Shell exists when no display can be opened; GTK gets no command-line
    // arguments.
    if (!gtk_init_check(nullptr, nullptr)) {
        g_printerr("Cannot start the desktop shell: the display cannot be opened\n");
        return EXIT_FAILURE;
    }
    // GTK took the user's locale; numbers are written by the program's own rule for the language
    // shown, so no library call may read or write them with the locale's decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    g_set_prgname("vexamor");
    g_set_application_name(std::string(kProductName).c_str());
    // The shell lives only for the duration of run(), and its destructor releases the application
    // before the status is returned.
    Shell shell(std::move(hooks));
    return shell.run();
}

}  // namespace vexamor::shell
