// vexamor-ui-driver SCENARIO.js
// Starts the application exactly as `vexamor` does, waits for the main page's start-up sequence,
// runs the scenario in the main page and prints its value as JSON.
// Exit status: 0 resolved, 1 rejected or failed, 2 timed out.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <gtk/gtk.h>
#include <unistd.h>

#include "driver.hpp"

namespace {

using vexamor::shell::Shell;

// Also returned for a bad command line, an unreadable file, or when the application ends before
// any outcome is recorded.
constexpr int kExitRejected = 1;
constexpr int kExitTimedOut = 2;

// The scenario's value goes to the original standard output; the application's own diagnostics
// (the settings store writes to standard output) are moved to standard error.
int scenario_output = STDOUT_FILENO;

// Flushing first sends anything still buffered to the real standard output; after the dup2,
// descriptor 1 points to standard error and only scenario_output still reaches the original
// standard output.
void keep_stdout_for_the_result() {
    std::fflush(stdout);
    scenario_output = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

// Global state shared by the GLib and evaluation callbacks, which receive no user data; status
// stays "rejected" until finish records an outcome.
struct Run {
    std::string scenario;
    std::string helper;
    Shell* shell = nullptr;
    bool finished = false;
    int status = kExitRejected;
};

Run run;

// Only the first outcome counts, so a timeout firing after the scenario has already resolved is
// ignored. The value is written with write() on the saved descriptor because std::cout now reaches
// standard error. This relies on run.shell, which the started hook sets before any timer can fire.
void finish(int status, const std::string& out, const std::string& err) {
    if (run.finished) {
        return;
    }
    run.finished = true;
    run.status = status;
    if (!out.empty()) {
        std::string line = out + "\n";
        if (write(scenario_output, line.data(), line.size()) < 0) {
            std::cerr << "cannot write the scenario's value" << std::endl;
        }
    }
    if (!err.empty()) {
        std::cerr << err << std::endl;
    }
    run.shell->quit();
}

void start_scenario() {
    WebKitWebView* main_view = run.shell->web_view("main");
    // The callback receives either the scenario's value, printed as the result, or an error text
    // sent to standard error.
    vexamor::ui_driver::evaluate(main_view, run.scenario, [](bool ok, std::string text) {
        if (ok) {
            finish(EXIT_SUCCESS, text, "");
        } else {
            finish(kExitRejected, "", text);
        }
    });
}

// Polls the main page until its start-up sequence has set window.vexamorStartupDone.
gboolean poll_startup(gpointer) {
    // The main-page probe is sent only after the timeout has produced an outcome check; later
    // callbacks bail out as well.
    if (run.finished) {
        return G_SOURCE_REMOVE;
    }
    WebKitWebView* main_view = run.shell->web_view("main");
    if (main_view == nullptr) {
        finish(kExitRejected, "", "the main window closed before its page started");
        return G_SOURCE_REMOVE;
    }
    vexamor::ui_driver::evaluate(main_view, "return window.vexamorStartupDone === true;",
                                 [](bool ok, std::string text) {
                                     if (run.finished) {
                                         return;
                                     }
                                     if (ok && text == "true") {
                                         start_scenario();
                                         return;
                                     }
                                     // A new probe is scheduled only once the previous answer
                                     // arrives, so at most one probe is in flight at a time; a
                                     // failed evaluation is retried like a false answer.
                                     g_timeout_add(50, poll_startup, nullptr);
                                 });
    return G_SOURCE_REMOVE;
}

// Returns false only when opening fails; the binary mode keeps the bytes as they are.
bool read_file(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

int timeout_seconds() {
    const char* configured = std::getenv("VEXAMOR_UI_TIMEOUT");
    // Unset, non-numeric, zero or negative values all fall back to 60; for example, "30" gives 30
    // and "abc" gives 60.
    int seconds = configured != nullptr ? std::atoi(configured) : 0;
    return seconds > 0 ? seconds : 60;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: vexamor-ui-driver SCENARIO.js" << std::endl;
        return kExitRejected;
    }
    if (!read_file(argv[1], run.scenario)) {
        std::cerr << "cannot read " << argv[1] << std::endl;
        return kExitRejected;
    }
    if (!read_file(VEXAMOR_UI_HELPER_SCRIPT, run.helper)) {
        std::cerr << "cannot read " << VEXAMOR_UI_HELPER_SCRIPT << std::endl;
        return kExitRejected;
    }
    const int seconds = timeout_seconds();
    // This must run before the application starts so that all of the application's standard output
    // goes to standard error.
    keep_stdout_for_the_result();

    vexamor::shell::ShellHooks hooks;
    hooks.view_created = [](Shell& shell, const std::string& label, WebKitWebView* view) {
        // Every view created, not only the main one, receives the helper script.
        vexamor::ui_driver::attach_driver_channel(shell, label, view, run.helper);
    };
    hooks.started = [seconds](Shell& shell) {
        run.shell = &shell;
        // The seconds value travels as the timer's data pointer, so the message can report it
        // without a capture.
        g_timeout_add_seconds(static_cast<guint>(seconds), [](gpointer data) -> gboolean {
            finish(kExitTimedOut, "",
                   "scenario timed out after " + std::to_string(GPOINTER_TO_INT(data)) + " s");
            return G_SOURCE_REMOVE;
        }, GINT_TO_POINTER(seconds));
        // The first start-up probe runs 20 ms after start; each later probe follows 50 ms after
        // the previous answer.
        g_timeout_add(20, poll_startup, nullptr);
    };
    int status = vexamor::shell::run_application(std::move(hooks));
    if (run.finished) {
        return run.status;
    }
    // If no outcome was recorded, a failing application status is passed through, and a clean exit
    // still counts as rejected.
    if (status != EXIT_SUCCESS) {
        return status;
    }
    std::cerr << "the application ended before the scenario finished" << std::endl;
    return kExitRejected;
}
