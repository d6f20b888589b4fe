/*
 * Shared scaffolding for the shell's window tests. A fixture starts a Shell before each test and
 * destroys every window it still lists afterwards. Helpers run or evaluate JavaScript in a
 * window's web view and wait for the answer, and a loopback TCP listener only counts connections.
 * All waiting goes through spin_until, so GTK, WebKit and GIO callbacks run on the test's own
 * thread while it polls. Tests check what the fake programs did by comparing the record file's
 * whole text after SetUp has deleted it.
 */
#pragma once
// Shared by the shell's window tests: the fixture, a main-loop spinner and small helpers. The
// desktop is faked at its edges only: "xdg-open" and the default browser are small scripts that
// record what they were asked to open (see shell_test_main.cpp).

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
#include <signal.h>
#include <webkit2/webkit2.h>

#include "desktop_actions.hpp"
#include "menu.hpp"
#include "shell_app_handle.hpp"
#include "transport.hpp"
#include "vexamor/shell/shell.hpp"

namespace vexamor::shell::shell_tests {

namespace fs = std::filesystem;

// Empty until assigned; opened_record() and the tests build every path from it, so it must be set
// before any fixture's SetUp.
inline fs::path sandbox;  // HOME, XDG folders, fake programs and the record of what was opened

inline fs::path opened_record() { return sandbox / "opened.txt"; }

// A missing or unreadable file inserts nothing, so the result is an empty string rather than an
// error; polling a record not yet written just keeps failing the comparison.
inline std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes the file readable by all and executable by its owner only, enough for the test user to run
// it as a program.
inline void write_executable(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, before the
    // permissions change and before anything can run the file.
    std::ofstream(path) << text;
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// Polls done() and, between polls, dispatches every ready event of the default main context
// without blocking, then sleeps 5 ms so the loop does not busy-spin. It returns true as soon as
// done() holds and false once the deadline passes. done() is checked before the deadline, so a
// condition already true returns at once. A predicate that is always false turns this into a plain
// wait that keeps the main loop running.
inline bool spin_until(const std::function<bool()>& done, int milliseconds = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        // g_main_context_iteration returns TRUE while it dispatched something, so this drains all
        // ready sources.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The tests compare the result with lists in label order, such as about, helpwin, main, so they
// depend on the order windows() returns.
inline std::vector<std::string> labels(const Shell& shell) {
    std::vector<std::string> list;
    for (const WindowInfo& info : shell.windows()) {
        list.push_back(info.label);
    }
    return list;
}

class ShellTest : public ::testing::Test {
protected:
    // Deleting the previous record first means each test sees only what it caused itself; a failed
    // start ends the test here with the shell's message.
    void SetUp() override {
        fs::remove(opened_record());
        Result<void> started = shell.start();
        ASSERT_TRUE(started) << started.message();
    }
    // The labels are copied before any window is destroyed, so windows leaving the shell's list do
    // not disturb the loop. The 50 ms spin lets destroy handlers run before the next fixture
    // starts.
    void TearDown() override {
        for (const std::string& label : labels(shell)) {
            gtk_widget_destroy(GTK_WIDGET(shell.window(label)));
        }
        spin_until([] { return false; }, 50);
    }

    // The view is looked up again on every poll, because the window may not exist yet when polling
    // begins; the wait is the default ten seconds.
    bool page_loaded(const char* label) {
        return spin_until([&] {
            WebKitWebView* view = shell.web_view(label);
            return view != nullptr && !webkit_web_view_is_loading(view) &&
                   webkit_web_view_get_uri(view) != nullptr;
        });
    }

    // The result value and any error are thrown away, so only completion is checked. The callback
    // writes through a pointer to finished on this stack frame, which is why the function waits
    // for it before returning.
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
inline std::string evaluate_text(WebKitWebView* view, const std::string& body) {
    // Filled by the completion callback: text holds the value converted to a string, or "error: "
    // plus the exception message when the call fails.
    struct Outcome {
        bool finished = false;
        std::string text;
    } outcome;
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
                out->text = std::string("error: ") + error->message;
                g_clear_error(&error);
            }
            out->finished = true;
        },
        &outcome);
    // If the wait times out, the text returned is still empty.
    spin_until([&] { return outcome.finished; });
    return outcome.text;
}

// A web server on the loopback address that only counts the connections it receives.
class CountingServer {
public:
    // Port 0 makes the system pick a free port, which is then read back from the address actually
    // bound. If binding fails, port_ stays 0 and url() names port 0.
    CountingServer() : service_(g_socket_service_new()) {
        GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
        GSocketAddress* any_port = g_inet_socket_address_new(loopback, 0);
        GSocketAddress* bound = nullptr;
        if (g_socket_listener_add_address(G_SOCKET_LISTENER(service_), any_port,
                                          G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr,
                                          &bound, nullptr)) {
            port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
            g_object_unref(bound);
        }
        g_object_unref(any_port);
        g_object_unref(loopback);
        // Each incoming connection only bumps the counter and returns FALSE, leaving the
        // connection unclaimed; nothing is read or answered. The handler holds the address of
        // connections_, so the object must stay where it was built while the service runs.
        g_signal_connect(service_, "incoming", G_CALLBACK(+[](GSocketService*, GSocketConnection*,
                                                              GObject*, gpointer data) -> gboolean {
                             ++*static_cast<int*>(data);
                             return FALSE;
                         }),
                         &connections_);
        g_socket_service_start(service_);
    }
    // The service is stopped and closed before it is released, so no further incoming signal can
    // reach the counter of a destroyed object.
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

}  // namespace vexamor::shell::shell_tests
