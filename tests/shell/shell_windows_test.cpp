// Windows, lifecycle, menu actions and desktop hand-offs of the shell, in real GTK under Xvfb.
#include "../files/fault_injection.hpp"
#include "app_identity.hpp"
#include "shell_test_support.hpp"

namespace vexamor::shell::shell_tests {
namespace {

// Closing main while About is open must not end run(). At 300 ms main closes, and at 1500 ms the
// test records the remaining windows and closes About, so run() should return only then. The 20 s
// watchdog quits the shell if run() never returns on its own, turning a hang into a failure.
TEST_F(ShellTest, ClosingMainWithAboutOpenKeepsTheApplicationUntilAboutCloses) {
    ASSERT_TRUE(shell.show_window("about"));
    // Lives on the test's stack and is reached from the timeout callbacks through its address; all
    // three fire while shell.run() is inside its loop.
    struct Timeline {
        Shell* shell;
        std::vector<std::string> after_main_closed;
        bool watchdog_fired = false;
    } timeline{&shell, {}, false};

    g_timeout_add(300, [](gpointer data) -> gboolean {
        auto* t = static_cast<Timeline*>(data);
        gtk_window_close(t->shell->window("main"));
        return G_SOURCE_REMOVE;
    }, &timeline);
    g_timeout_add(1500, [](gpointer data) -> gboolean {
        auto* t = static_cast<Timeline*>(data);
        t->after_main_closed = labels(*t->shell);
        gtk_window_close(t->shell->window("about"));
        return G_SOURCE_REMOVE;
    }, &timeline);
    guint watchdog = g_timeout_add_seconds(20, [](gpointer data) -> gboolean {
        auto* t = static_cast<Timeline*>(data);
        t->watchdog_fired = true;
        t->shell->quit();
        return G_SOURCE_REMOVE;
    }, &timeline);

    shell.run();  // returns when the last window has closed

    EXPECT_FALSE(timeline.watchdog_fired);
    // A watchdog that fired has already removed itself by returning G_SOURCE_REMOVE, so it is
    // removed here only when it never ran.
    if (!timeline.watchdog_fired) {
        g_source_remove(watchdog);
    }
    EXPECT_EQ(timeline.after_main_closed, std::vector<std::string>{"about"});
    EXPECT_TRUE(shell.windows().empty());
}

// Two page-side requests and one menu activation are queued before the main loop runs. All three
// must end in a single helpwin window, and each of the two callbacks must be called exactly once,
// with success.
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
    // Keep the loop running 200 ms after both answers so a late duplicate answer would still be
    // counted.
    spin_until([] { return false; }, 200);
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(labels(shell), (std::vector<std::string>{"helpwin", "main"}));
}

TEST_F(ShellTest, WindowsFollowTheWindowTable) {
    ASSERT_TRUE(shell.show_window("helpwin"));
    ASSERT_TRUE(shell.show_window("about"));
    // nonexistent has no row in the window table, so show_window fails and no window is added.
    EXPECT_FALSE(shell.show_window("nonexistent"));
    // Gives the main loop 300 ms to process the new windows before their properties are read.
    spin_until([] { return false; }, 300);
    std::vector<std::string> rows;
    // Each window becomes one label|title|size|resizable|menu row, and the whole list is compared
    // at once.
    for (const WindowInfo& w : shell.windows()) {
        std::ostringstream row;
        row << w.label << "|" << w.title << "|" << w.width << "x" << w.height << "|"
            << (w.resizable ? "resizable" : "fixed") << "|" << (w.has_menu_bar ? "menu" : "none");
        rows.push_back(row.str());
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"about|About|440x560|fixed|none",
                                              "helpwin|Help|900x680|resizable|menu",
                                              "main|Vexamor - Vendrila-ORVAK|1200x800|resizable|menu"}));
}

// A window counts as centred when its centre, position plus half its table size, is within one
// pixel of its monitor's centre. For example, a 440x560 window on a 1920x1080 monitor at the
// origin must sit at about (740, 260).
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
        // Integer halving of odd sizes is one reason for the one-pixel tolerance.
        EXPECT_NEAR(x + w.width / 2, area.x + area.width / 2, 1) << w.label;
        EXPECT_NEAR(y + w.height / 2, area.y + area.height / 2, 1) << w.label;
    }
}

TEST_F(ShellTest, EveryWindowUsesOne32By32RgbaIcon) {
    // The process-wide default icon list applies to every window that sets no icon of its own.
    GList* icons = gtk_window_get_default_icon_list();
    ASSERT_EQ(g_list_length(icons), 1u);
    auto* icon = GDK_PIXBUF(icons->data);
    EXPECT_EQ(gdk_pixbuf_get_width(icon), 32);
    EXPECT_EQ(gdk_pixbuf_get_height(icon), 32);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));
    // Only the list is freed: the pixbufs in the default icon list are not owned by the caller.
    g_list_free(icons);
}

// Asks for 400x300 and reads the size after the main loop has run, so the 900x600 minimum must
// hold against a programmatic resize too.
TEST_F(ShellTest, MainWindowCannotBeMadeSmallerThan900By600) {
    GtkWindow* main_window = shell.window("main");
    gtk_window_resize(main_window, 400, 300);
    spin_until([] { return false; }, 500);
    int width = 0;
    int height = 0;
    gtk_window_get_size(main_window, &width, &height);
    EXPECT_GE(width, 900);
    EXPECT_GE(height, 600);
}

// A fresh HOME with no Documents folder: the action must create Documents/Vexamor with its parents
// and pass that exact path to xdg-open. The HOME set here stays in effect for the rest of the
// process.
TEST_F(ShellTest, OpenDataFolderCreatesTheFolderWithItsParentsAndStartsXdgOpen) {
    fs::path home = sandbox / "home-data";
    fs::remove_all(home);
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    shell.activate_menu("open_data");
    std::string expected = "xdg-open " + home.string() + "/Documents/Vexamor\n";
    EXPECT_TRUE(spin_until([&] { return read_text(opened_record()) == expected; }))
        << read_text(opened_record());
    EXPECT_TRUE(fs::is_directory(home / "Documents" / "Vexamor"));
}

// The menu opens the folder where the log and the reports actually go: with Documents/Vexamor
// refusing new files, that is ~/.local/share/Vexamor for all three.
TEST_F(ShellTest, OpenDataFolderOpensTheFallbackFolderWhenDocumentsRefusesNewFiles) {
    // The expected fallback path lies under this HOME; only the path handed to xdg-open is
    // checked.
    fs::path home = sandbox / "home-sealed";
    fs::remove_all(home);
    fs::create_directories(home / "Documents" / "Vexamor");
    vexamor::testing::ImmutableFolder sealed(home / "Documents" / "Vexamor");
    // A folder that cannot be sealed is a failure, not a skip: the fallback would go untested.
    ASSERT_TRUE(sealed.applied()) << "chattr +i is not available on this file system";
    setenv("HOME", home.c_str(), 1);
    shell.activate_menu("open_data");
    std::string expected = "xdg-open " + (home / ".local/share/Vexamor").string() + "\n";
    EXPECT_TRUE(spin_until([&] { return read_text(opened_record()) == expected; }))
        << read_text(opened_record());
}

// With HOME unset the action must fall back to ".", so the working directory is first switched to
// an empty folder where any stray creation would show.
TEST_F(ShellTest, OpenDataFolderWithoutHomeOpensTheWorkingDirectoryAndCreatesNothing) {
    fs::path working = sandbox / "working";
    fs::create_directories(working);
    fs::path previous = fs::current_path();
    fs::current_path(working);
    std::string home = std::getenv("HOME");
    unsetenv("HOME");
    shell.activate_menu("open_data");
    bool opened = spin_until([] { return read_text(opened_record()) == "xdg-open .\n"; });
    // HOME and the working directory are restored before any expectation, so a failure cannot
    // leave them changed for later tests.
    setenv("HOME", home.c_str(), 1);
    fs::current_path(previous);
    EXPECT_TRUE(opened) << read_text(opened_record());
    EXPECT_TRUE(fs::is_empty(working));
}

// The fake browser writes "browser" and the address it was given, one line per call.
TEST_F(ShellTest, HomepageGoesToTheDefaultBrowser) {
    shell.activate_menu("homepage");
    EXPECT_TRUE(spin_until([] {
        return read_text(opened_record()) == "browser https://www.vendrila-orvak.hr/vexamor\n";
    })) << read_text(opened_record());
}

// The record was deleted in SetUp, so empty text means no program was started, and the window list
// must still be main alone.
TEST_F(ShellTest, UnknownMenuIdDoesNothing) {
    shell.activate_menu("preferences");
    spin_until([] { return false; }, 200);
    EXPECT_EQ(labels(shell), std::vector<std::string>{"main"});
    EXPECT_EQ(read_text(opened_record()), "");
}

// The menu item named `id` in the window's menu bar (items carry their entry's id as widget name).
GtkWidget* find_menu_item(GtkWidget* widget, const char* id) {
    // Depth-first. A menu item either matches by widget name or is searched through its submenu,
    // since the submenu is not one of the item's container children. Containers are searched child
    // by child and the first match wins; any other widget yields null.
    if (GTK_IS_MENU_ITEM(widget)) {
        if (g_strcmp0(gtk_widget_get_name(widget), id) == 0) {
            return widget;
        }
        GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget));
        return submenu != nullptr ? find_menu_item(submenu, id) : nullptr;
    }
    if (!GTK_IS_CONTAINER(widget)) {
        return nullptr;
    }
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
        found = find_menu_item(GTK_WIDGET(child->data), id);
    }
    g_list_free(children);
    return found;
}

// Only entries with a non-empty id must be registered as actions. F1 must be the only accelerator
// of app.help, and the help item must both point at app.help and show F1 itself.
TEST_F(ShellTest, EveryMenuEntryIsAnApplicationActionAndHelpIsOnF1ThroughTheApplication) {
    GtkApplication* application = shell.application();
    for (const MenuEntry& entry : kMenuEntries) {
        if (!entry.id.empty()) {
            EXPECT_TRUE(g_action_group_has_action(G_ACTION_GROUP(application),
                                                  std::string(entry.id).c_str()))
                << entry.id;
        }
    }
    gchar** help = gtk_application_get_accels_for_action(application, "app.help");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(g_strv_length(help), 1u);
    EXPECT_STREQ(help[0], "F1");
    g_strfreev(help);

    GtkWidget* item = find_menu_item(GTK_WIDGET(shell.window("main")), "help");
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(gtk_actionable_get_action_name(GTK_ACTIONABLE(item)), "app.help");
    guint key = 0;
    GdkModifierType modifiers{};
    // The item's child is taken to be an accel label; its key is what the menu displays, which the
    // application's accelerator table alone does not prove.
    gtk_accel_label_get_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), &key, &modifiers);
    EXPECT_EQ(key, static_cast<guint>(GDK_KEY_F1)) << "the menu shows the accelerator";
}

// A language entry retitles the open windows, rebuilds their menus in the language picked, loads
// the Help page written in it, and is remembered for the next start whatever the locale says.
TEST_F(ShellTest, PickingALanguageRetitlesTheWindowsAndIsRemembered) {
    ASSERT_TRUE(shell.show_window("helpwin"));
    ASSERT_TRUE(page_loaded("helpwin"));
    // Activating the item in main's menu bar goes through the menu's own handler, as a click
    // would.
    const auto pick = [&](const char* entry) {
        GtkWidget* item = find_menu_item(GTK_WIDGET(shell.window("main")), entry);
        ASSERT_NE(item, nullptr) << entry;
        gtk_menu_item_activate(GTK_MENU_ITEM(item));
    };
    // Reads from helpwin's menu bar, so it shows that windows other than the one used are rebuilt
    // too.
    const auto menu_text = [&](const char* entry) {
        return std::string(gtk_menu_item_get_label(
            GTK_MENU_ITEM(find_menu_item(GTK_WIDGET(shell.window("helpwin")), entry))));
    };
    // Waits for any load in progress and returns only the file name of the help view's URI.
    const auto help_page = [&] {
        page_loaded("helpwin");
        return fs::path(webkit_web_view_get_uri(shell.web_view("helpwin"))).filename().string();
    };
    // The choice is stored in a file named language, in a folder named after the application id
    // under the configuration folder, and holds "hr" or "en" plus a newline.
    const fs::path stored =
        fs::path(std::getenv("XDG_CONFIG_HOME")) / std::string(kApplicationId) / "language";

    pick("language_hr");
    EXPECT_EQ(shell.language(), presentation::Language::croatian);
    EXPECT_STREQ(gtk_window_get_title(shell.window("helpwin")), "Pomoć");
    EXPECT_EQ(menu_text("open_data"), "Otvori mapu s podacima…");
    EXPECT_TRUE(gtk_check_menu_item_get_active(
        GTK_CHECK_MENU_ITEM(find_menu_item(GTK_WIDGET(shell.window("main")), "language_hr"))));
    EXPECT_TRUE(spin_until([&] { return help_page() == "help.html"; }));
    EXPECT_EQ(read_text(stored), "hr\n");

    pick("language_en");
    EXPECT_STREQ(gtk_window_get_title(shell.window("helpwin")), "Help");
    EXPECT_EQ(menu_text("open_data"), "Open Data Folder…");
    EXPECT_TRUE(spin_until([&] { return help_page() == "help-en.html"; }));
    EXPECT_EQ(read_text(stored), "en\n");
    // Deleted so the remembered choice does not carry into later starts of a shell in this
    // process.
    fs::remove(stored);
}

// The test runs on a private session bus, where this shell owns the application id; the second
// start is the real `vexamor`.
TEST_F(ShellTest, StartingTheApplicationAgainPresentsTheRunningMainWindowAndExits) {
    // Main is hidden first, so a visible main window afterwards can only come from the second
    // start handing over to this process. The second process must exit on its own within 60 s with
    // a successful status.
    GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(shell.application()));
    ASSERT_NE(bus, nullptr) << "no session bus: run the test under dbus-run-session";
    GtkWidget* main_window = GTK_WIDGET(shell.window("main"));
    gtk_widget_hide(main_window);
    ASSERT_FALSE(gtk_widget_get_visible(main_window));

    struct Second {
        bool exited = false;
        int status = -1;
    } second;
    const gchar* argv[] = {VEXAMOR_APPLICATION_BINARY, nullptr};
    GPid pid = 0;
    // G_SPAWN_DO_NOT_REAP_CHILD lets g_child_watch_add receive the exit status; the watch then
    // closes the pid.
    ASSERT_TRUE(g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                              G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, nullptr));
    g_child_watch_add(pid, [](GPid child, gint status, gpointer data) {
        auto* outcome = static_cast<Second*>(data);
        outcome->status = status;
        outcome->exited = true;
        g_spawn_close_pid(child);
    }, &second);

    // A process still running after 60 s is terminated and waited for, so it does not outlive the
    // test.
    if (!spin_until([&] { return second.exited; }, 60000)) {
        kill(pid, SIGTERM);  // it opened a window of its own instead of handing over
        spin_until([&] { return second.exited; });
        FAIL() << "the second start kept running";
    }
    EXPECT_TRUE(g_spawn_check_wait_status(second.status, nullptr));
    EXPECT_TRUE(spin_until([&] { return gtk_widget_get_visible(main_window) != FALSE; }));
    EXPECT_EQ(labels(shell), std::vector<std::string>{"main"});
}

// Four clicks: a new-window https link and a plain same-window https link must reach the browser,
// while the ftp link and the host outside the open scope must not. The record holds the two
// allowed addresses in click order. After a further 300 ms the main view must still show its own
// page, with no new window.
TEST_F(ShellTest, LinksLeaveForTheDesktopOnlyWithinTheOpenScopeAndTheWindowStaysOnItsPage) {
    ASSERT_TRUE(page_loaded("main"));
    // Builds a self-running script that adds an anchor, clicks it and removes it; an empty target
    // leaves the link to open in the same view.
    auto click = [](const char* href, const char* target) {
        return std::string("(() => { const a = document.createElement('a'); a.href = '") + href +
               "'; " + (target[0] != '\0' ? std::string("a.target = '") + target + "'; " : "") +
               "document.body.appendChild(a); a.click(); a.remove(); })();";
    };
    run_script("main", click("https://example.com/new-window", "_blank"));
    run_script("main", click("ftp://example.com/refused", "_blank"));
    run_script("main", click("https://-x.example/", "_blank"));  // outside the open scope
    run_script("main", click("https://example.com/plain", ""));
    EXPECT_TRUE(spin_until([] {
        return read_text(opened_record()) ==
               "browser https://example.com/new-window\nbrowser https://example.com/plain\n";
    })) << read_text(opened_record());
    spin_until([] { return false; }, 300);
    EXPECT_EQ(std::string(webkit_web_view_get_uri(shell.web_view("main"))),
              "vexamor://app/index.html");
    EXPECT_EQ(labels(shell), std::vector<std::string>{"main"});
}


}  // namespace
}  // namespace vexamor::shell::shell_tests
