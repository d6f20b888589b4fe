// The shell's windows, lifecycle and desktop actions in the real GTK and WebKitGTK (run under Xvfb).
// The desktop is faked at its edges only: "xdg-open" and the default browser are small scripts
// that record what they were asked to open.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "desktop_actions.hpp"
#include "shell_app_handle.hpp"
#include "transport.hpp"
#include "vexamor/shell/shell.hpp"

namespace fs = std::filesystem;

namespace vexamor::shell {
namespace {

fs::path sandbox;  // HOME, XDG folders, fake programs and the record of what was opened

// Appended to by the fake xdg-open and browser scripts, one line per request, so tests compare its
// whole text.
fs::path opened_record() { return sandbox / "opened.txt"; }

// A missing file gives an empty string, which is how a test sees that nothing was opened.
std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_executable(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    // The owner needs execute permission for the shell to start these scripts through PATH.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// Drains every pending event of the default main context without blocking, then sleeps 5 ms, until
// done holds or time runs out; with a condition that is never true it becomes a fixed wait that
// keeps GTK and WebKit running, e.g. 200 ms.
bool spin_until(const std::function<bool()>& done, int milliseconds = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<std::string> labels(const Shell& shell) {
    std::vector<std::string> list;
    for (const WindowInfo& info : shell.windows()) {
        list.push_back(info.label);
    }
    return list;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared so each test sees only the openings it caused.
        fs::remove(opened_record());
        ASSERT_TRUE(shell.start());
    }
    void TearDown() override {
        // Destroys every window the test left open, then pumps events briefly so their teardown
        // finishes before the next test starts the shell again.
        for (const std::string& label : labels(shell)) {
            gtk_widget_destroy(GTK_WIDGET(shell.window(label)));
        }
        spin_until([] { return false; }, 50);
    }

    // True once the view exists, has stopped loading and reports a URI, or false after the default
    // ten seconds.
    bool page_loaded(const char* label) {
        return spin_until([&] {
            WebKitWebView* view = shell.web_view(label);
            return view != nullptr && !webkit_web_view_is_loading(view) &&
                   webkit_web_view_get_uri(view) != nullptr;
        });
    }

    // Runs a script for its effects only: its value is dropped and any error is ignored; the
    // helper returns once WebKit reports completion.
    void run_script(const char* label, const std::string& script) {
        bool finished = false;
        webkit_web_view_evaluate_javascript(
            shell.web_view(label), script.c_str(), -1, nullptr, nullptr, nullptr,
            [](GObject* view, GAsyncResult* result, gpointer data) {
                JSCValue* value = webkit_web_view_evaluate_javascript_finish(
                    WEBKIT_WEB_VIEW(view), result, nullptr);
                if (value != nullptr) {
                    g_object_unref(value);
                }
                *static_cast<bool*>(data) = true;
            },
            &finished);
        ASSERT_TRUE(spin_until([&] { return finished; }));
    }

    Shell shell;
};

// Evaluates `body` as an async function in the view and returns its value as text.
std::string evaluate_text(WebKitWebView* view, const std::string& body) {
    // Lives on this stack frame; the callback fills it through the data pointer while spin_until
    // pumps events.
    struct Outcome {
        bool finished = false;
        std::string text;
    } outcome;
    // The text is the body of an async function, so it may use await and must return its result.
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* out = static_cast<Outcome*>(data);
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(source), result, &error);
            if (value != nullptr) {
                gchar* raw = jsc_value_to_string(value);
                out->text = raw;
                g_free(raw);
                g_object_unref(value);
            } else {
                // A failed script yields "error: " and its message, so the test's comparison
                // prints the JavaScript error.
                out->text = std::string("error: ") + error->message;
                g_clear_error(&error);
            }
            out->finished = true;
        },
        &outcome);
    spin_until([&] { return outcome.finished; });
    return outcome.text;
}

// A local web server that only counts the connections it receives.
class CountingServer {
public:
    // Listens on a free port on every interface and never replies; each incoming connection only
    // raises the count.
    CountingServer() : service_(g_socket_service_new()) {
        port_ = g_socket_listener_add_any_inet_port(G_SOCKET_LISTENER(service_), nullptr, nullptr);
        g_signal_connect(service_, "incoming", G_CALLBACK(+[](GSocketService*, GSocketConnection*,
                                                              GObject*, gpointer data) -> gboolean {
                             // The signal is handled on the main context, so the count only rises
                             // while the test pumps events.
                             ++*static_cast<int*>(data);
                             return FALSE;
                         }),
                         &connections_);
        g_socket_service_start(service_);
    }
    ~CountingServer() {
        g_socket_service_stop(service_);
        g_socket_listener_close(G_SOCKET_LISTENER(service_));
        g_object_unref(service_);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int connections() const { return connections_; }

private:
    GSocketService* service_;
    guint16 port_ = 0;
    int connections_ = 0;
};

TEST_F(ShellTest, ClosingMainWithAboutOpenKeepsTheApplicationUntilAboutCloses) {
    ASSERT_TRUE(shell.show_window("about"));
    // Shared with the timers through a pointer; it outlives them because run() returns before the
    // test does.
    struct Timeline {
        Shell* shell;
        std::vector<std::string> after_main_closed;
        bool watchdog_fired = false;
    } timeline{&shell, {}, false};

    // At 300 ms the main window closes while the About window stays open.
    g_timeout_add(300, [](gpointer data) -> gboolean {
        auto* t = static_cast<Timeline*>(data);
        gtk_window_close(t->shell->window("main"));
        return G_SOURCE_REMOVE;
    }, &timeline);
    // At 1500 ms the remaining windows are recorded, then the last one is closed, which should end
    // run().
    g_timeout_add(1500, [](gpointer data) -> gboolean {
        auto* t = static_cast<Timeline*>(data);
        t->after_main_closed = labels(*t->shell);
        gtk_window_close(t->shell->window("about"));
        return G_SOURCE_REMOVE;
    }, &timeline);
    // Quits the shell after 20 s so a shell that never stops cannot hang the test.
    guint watchdog = g_timeout_add_seconds(20, [](gpointer data) -> gboolean {
        auto* t = static_cast<Timeline*>(data);
        t->watchdog_fired = true;
        t->shell->quit();
        return G_SOURCE_REMOVE;
    }, &timeline);

    shell.run();  // returns when the last window has closed

    EXPECT_FALSE(timeline.watchdog_fired);
    // A fired watchdog has already removed itself by returning G_SOURCE_REMOVE, so it is removed
    // here only when it did not fire.
    if (!timeline.watchdog_fired) {
        g_source_remove(watchdog);
    }
    EXPECT_EQ(timeline.after_main_closed, std::vector<std::string>{"about"});
    EXPECT_TRUE(shell.windows().empty());
}

// Two calls from the page and one from the menu must share a single Help window, and each page
// call must answer exactly once.
TEST_F(ShellTest, HelpFromPageCallsAndMenuLeadsToOneWindowAndEachCallAnswersOnce) {
    ShellAppHandle app(shell);
    int answers = 0;
    int failures = 0;
    auto done = [&](Result<void> shown) {
        ++answers;
        failures += shown ? 0 : 1;
    };
    app.open_help_window(done);
    app.open_help_window(done);
    shell.activate_menu("help");
    ASSERT_TRUE(spin_until([&] { return answers == 2; }));
    // The extra wait catches a third answer that would arrive late.
    spin_until([] { return false; }, 200);
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(labels(shell), (std::vector<std::string>{"helpwin", "main"}));
}

TEST_F(ShellTest, WindowsFollowTheWindowTable) {
    ASSERT_TRUE(shell.show_window("helpwin"));
    ASSERT_TRUE(shell.show_window("about"));
    // A label missing from the window table is refused and opens nothing.
    EXPECT_FALSE(shell.show_window("nonexistent"));
    spin_until([] { return false; }, 300);
    std::vector<std::string> rows;
    for (const WindowInfo& w : shell.windows()) {
        std::ostringstream row;
        // One row per window as label|title|widthxheight|resizable|menu, compared against the
        // table below.
        row << w.label << "|" << w.title << "|" << w.width << "x" << w.height << "|"
            << (w.resizable ? "resizable" : "fixed") << "|" << (w.has_menu_bar ? "menu" : "none");
        rows.push_back(row.str());
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"about|About|440x560|fixed|none",
                                              "helpwin|Help|900x680|resizable|menu",
                                              "main|Vexamor - Vendrila-ORVAK|1200x800|resizable|menu"}));
}

TEST_F(ShellTest, WindowsAreCentredOnTheirMonitor) {
    ASSERT_TRUE(shell.show_window("helpwin"));
    ASSERT_TRUE(shell.show_window("about"));
    spin_until([] { return false; }, 300);
    for (const WindowInfo& w : shell.windows()) {
        GtkWindow* window = shell.window(w.label);
        GdkRectangle area{};
        gdk_monitor_get_geometry(gdk_display_get_monitor_at_window(
                                     gdk_display_get_default(),
                                     gtk_widget_get_window(GTK_WIDGET(window))),
                                 &area);
        int x = 0;
        int y = 0;
        gtk_window_get_position(window, &x, &y);
        // The position plus half the size from the table must land on the monitor's centre within
        // a pixel, allowing for integer halving.
        EXPECT_NEAR(x + w.width / 2, area.x + area.width / 2, 1) << w.label;
        EXPECT_NEAR(y + w.height / 2, area.y + area.height / 2, 1) << w.label;
    }
}

TEST_F(ShellTest, EveryWindowUsesOne32By32RgbaIcon) {
    // The returned list is freed below, but not the pixbufs in it, which the list does not own.
    GList* icons = gtk_window_get_default_icon_list();
    ASSERT_EQ(g_list_length(icons), 1u);
    auto* icon = GDK_PIXBUF(icons->data);
    EXPECT_EQ(gdk_pixbuf_get_width(icon), 32);
    EXPECT_EQ(gdk_pixbuf_get_height(icon), 32);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));
    g_list_free(icons);
}

TEST_F(ShellTest, MainWindowCannotBeMadeSmallerThan900By600) {
    GtkWindow* main_window = shell.window("main");
    // Asks for far less than the minimum; the wait gives the window manager time to apply or
    // refuse it.
    gtk_window_resize(main_window, 400, 300);
    spin_until([] { return false; }, 500);
    int width = 0;
    int height = 0;
    gtk_window_get_size(main_window, &width, &height);
    EXPECT_GE(width, 900);
    EXPECT_GE(height, 600);
}

TEST_F(ShellTest, OpenDataFolderCreatesTheFolderWithItsParentsAndStartsXdgOpen) {
    fs::path home = sandbox / "home-data";
    fs::remove_all(home);
    fs::create_directories(home);
    // A fresh home with no Documents folder, so the menu action has to create both levels; HOME
    // stays set to it afterwards.
    setenv("HOME", home.c_str(), 1);
    shell.activate_menu("open_data");
    std::string expected = "xdg-open " + home.string() + "/Documents/Vexamor\n";
    EXPECT_TRUE(spin_until([&] { return read_text(opened_record()) == expected; }))
        << read_text(opened_record());
    EXPECT_TRUE(fs::is_directory(home / "Documents" / "Vexamor"));
}

TEST_F(ShellTest, OpenDataFolderWithoutHomeOpensTheWorkingDirectoryAndCreatesNothing) {
    fs::path working = sandbox / "working";
    fs::create_directories(working);
    fs::path previous = fs::current_path();
    fs::current_path(working);
    // Read before unsetting so it can be restored; prepare_sandbox guarantees HOME is set.
    std::string home = std::getenv("HOME");
    unsetenv("HOME");
    shell.activate_menu("open_data");
    bool opened = spin_until([] { return read_text(opened_record()) == "xdg-open .\n"; });
    // HOME and the working folder are restored before any expectation is checked, so later tests
    // run in the usual state whatever the outcome.
    setenv("HOME", home.c_str(), 1);
    fs::current_path(previous);
    EXPECT_TRUE(opened) << read_text(opened_record());
    // The working folder must still be empty: nothing is created when HOME is missing.
    EXPECT_TRUE(fs::is_empty(working));
}

TEST_F(ShellTest, HomepageGoesToTheDefaultBrowser) {
    shell.activate_menu("homepage");
    // The homepage reaches the recording browser through the default http and https handler that
    // prepare_sandbox registers.
    EXPECT_TRUE(spin_until([] {
        return read_text(opened_record()) == "browser https://www.vendrila-orvak.hr/vexamor\n";
    })) << read_text(opened_record());
}

TEST_F(ShellTest, UnknownMenuIdDoesNothing) {
    // An id the shell does not know must open no window and ask the desktop for nothing.
    shell.activate_menu("preferences");
    spin_until([] { return false; }, 200);
    EXPECT_EQ(labels(shell), std::vector<std::string>{"main"});
    EXPECT_EQ(read_text(opened_record()), "");
}

TEST_F(ShellTest, LinksLeaveForTheDesktopOnlyWithinTheOpenScopeAndTheWindowStaysOnItsPage) {
    ASSERT_TRUE(page_loaded("main"));
    // Builds a script that adds a link, clicks it and removes it; an empty target leaves the
    // target attribute unset.
    auto click = [](const char* href, const char* target) {
        return std::string("(() => { const a = document.createElement('a'); a.href = '") + href +
               "'; " + (target[0] != '\0' ? std::string("a.target = '") + target + "'; " : "") +
               "document.body.appendChild(a); a.click(); a.remove(); })();";
    };
    run_script("main", click("https://example.com/new-window", "_blank"));
    run_script("main", click("ftp://example.com/refused", "_blank"));
    // Of the four clicks only the https links to an allowed host reach the desktop, and they are
    // recorded in click order.
    run_script("main", click("https://-x.example/", "_blank"));  // outside the open scope
    run_script("main", click("https://example.com/plain", ""));
    EXPECT_TRUE(spin_until([] {
        return read_text(opened_record()) ==
               "browser https://example.com/new-window\nbrowser https://example.com/plain\n";
    })) << read_text(opened_record());
    spin_until([] { return false; }, 300);
    // Neither kind of link moves the main window off its own page or opens another window.
    EXPECT_EQ(std::string(webkit_web_view_get_uri(shell.web_view("main"))),
              "vexamor://app/index.html");
    EXPECT_EQ(labels(shell), std::vector<std::string>{"main"});
}

TEST_F(ShellTest, NoRemoteOrLocalFileContentReachesAWindowButTheOwnAssetsDo) {
    ASSERT_TRUE(page_loaded("main"));
    CountingServer server;
    fs::path local_png = sandbox / "local.png";
    // A valid one-pixel image, so a blocked result cannot come from bad image data.
    GdkPixbuf* pixel = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 1, 1);
    gdk_pixbuf_fill(pixel, 0);
    ASSERT_TRUE(gdk_pixbuf_save(pixel, local_png.c_str(), "png", nullptr, nullptr));
    g_object_unref(pixel);

    std::string script =
        "const image = (src) => new Promise((resolve) => { const i = new Image();"
        "  i.onload = () => resolve('loaded'); i.onerror = () => resolve('blocked'); i.src = src; });"
        "const fetched = (url) => fetch(url).then(() => 'loaded', () => 'blocked');"
        "const frame = document.createElement('iframe'); frame.src = '" + server.url("/frame") + "';"
        "document.body.appendChild(frame);"
        "const results = [await image('vexamor://app/orvak_logo.png'),"
        "  await image('" + server.url("/remote.png") + "'),"
        "  await image('file://" + local_png.string() + "'),"
        "  await fetched('" + server.url("/data.json") + "'),"
        "  await fetched('file://" + local_png.string() + "')];"
        "await new Promise((resolve) => setTimeout(resolve, 500));"
        "frame.remove();"
        "return results.join(' ');";
    // Only the application's own image loads; remote and local file content is refused for images
    // and fetches alike.
    EXPECT_EQ(evaluate_text(shell.web_view("main"), script),
              "loaded blocked blocked blocked blocked");
    spin_until([] { return false; }, 200);
    // Zero connections means the view never reached the server for the frame, the images or the
    // fetch.
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(ShellTest, TopLevelNavigationToAnotherOriginIsRefused) {
    ASSERT_TRUE(page_loaded("main"));
    // Each assignment tries to leave for another origin; all must be ignored.
    for (const char* target : {"https://example.com/", "data:text/html,<p>x</p>", "about:blank"}) {
        run_script("main", std::string("location.href = '") + target + "';");
    }
    spin_until([] { return false; }, 500);
    EXPECT_EQ(std::string(webkit_web_view_get_uri(shell.web_view("main"))),
              "vexamor://app/index.html");
    // The bridge is still present, so the page was not replaced.
    EXPECT_EQ(evaluate_text(shell.web_view("main"), "return typeof window.vexamor.invoke;"),
              "function");
}

// A view showing a page of another origin, with the transport attached but none of the
// shell's navigation rules: the page must get no call operation and no answers.
TEST_F(ShellTest, APageOfAnotherOriginGetsNoBridge) {
    ShellAppHandle app(shell);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The reference is sunk and released at the end; the content manager is released at once
    // because the view holds its own reference.
    auto* view = WEBKIT_WEB_VIEW(g_object_ref_sink(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr)));
    g_object_unref(content);
    attach_transport(view, app);
    webkit_web_view_load_html(view, "<html><body>elsewhere</body></html>",
                              "https://elsewhere.example/");
    ASSERT_TRUE(spin_until([&] { return !webkit_web_view_is_loading(view); }));
    // A page of another origin gets no vexamor object, and its posted messages are refused with
    // the same message the shell gives any page without access.
    EXPECT_EQ(evaluate_text(view, "return typeof window.vexamor;"), "undefined");
    EXPECT_EQ(evaluate_text(view,
                            "return String(await window.webkit.messageHandlers.vexamor.postMessage("
                            "{kind: 'appInfo'}));"),
              "0The application's interface is not available to this page");
    g_object_unref(view);
}

TEST(ConfigurationFolder, XdgConfigHomeFirstThenHomeDotConfig) {
    std::string saved_home = std::getenv("HOME");
    std::string saved_config = std::getenv("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    // A set XDG_CONFIG_HOME wins outright.
    EXPECT_EQ(user_configuration_folder().value(), fs::path("/cfg"));
    // An empty value counts as unset, so the folder falls back to HOME/.config.
    setenv("XDG_CONFIG_HOME", "", 1);
    setenv("HOME", "/home/ana", 1);
    EXPECT_EQ(user_configuration_folder().value(), fs::path("/home/ana/.config"));
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    // With neither variable set the lookup fails instead of guessing a folder.
    EXPECT_FALSE(user_configuration_folder().ok());
    // Both values were saved at the start; prepare_sandbox sets both, so getenv did not return
    // null.
    setenv("HOME", saved_home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
}

// A fresh desktop for the whole run: set before GTK or GIO read any of it.
void prepare_sandbox() {
    char pattern[] = "/tmp/vexamor-shell-test-XXXXXX";
    sandbox = mkdtemp(pattern);
    fs::path home = sandbox / "home";
    fs::create_directories(home / ".config");
    std::string record = opened_record().string();
    // The scripts append their first argument to the record; its path is quoted so spaces in the
    // temporary folder survive.
    write_executable(sandbox / "bin" / "xdg-open",
                     "#!/bin/sh\nprintf 'xdg-open %s\\n' \"$1\" >> '" + record + "'\n");
    write_executable(sandbox / "bin" / "record-browser",
                     "#!/bin/sh\nprintf 'browser %s\\n' \"$1\" >> '" + record + "'\n");
    fs::create_directories(sandbox / "data" / "applications");
    // Registers the recording script as an http and https handler, and mimeapps.list makes it the
    // default, so any request for a web page lands in the record.
    std::ofstream(sandbox / "data" / "applications" / "vexamor-test-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test browser\nExec="
        << (sandbox / "bin" / "record-browser").string()
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
    std::ofstream(home / ".config" / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/http=vexamor-test-browser.desktop\n"
           "x-scheme-handler/https=vexamor-test-browser.desktop\n";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (sandbox / "data").c_str(), 1);
    // The system folders stay: GSettings schemas and GIO modules live there.
    setenv("XDG_DATA_DIRS", ((sandbox / "data").string() + ":/usr/local/share:/usr/share").c_str(), 1);
    // The fake programs come first on PATH, so they are found before the real xdg-open.
    std::string path = (sandbox / "bin").string() + ":" + std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);
}

}  // namespace
}  // namespace vexamor::shell

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vexamor::shell::prepare_sandbox();
    // Without a display no window can be made, so the run stops with a hint instead of failing
    // every test.
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    int status = RUN_ALL_TESTS();
    std::error_code ignored;
    // Removal errors are collected rather than thrown, so a failed cleanup does not change the
    // exit status.
    std::filesystem::remove_all(vexamor::shell::sandbox, ignored);
    return status;
}
