// Cold start of `vexamor` (process start to the main page's finished start-up sequence) beside a
// bare WebKitGTK window loading a blank page from a custom scheme served from memory.
// Each run is a fresh process; the parent times from fork to exit and reports medians.
//   shell_startup_bench [runs]        (default 10 runs of each, alternating)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "vexamor/shell/shell.hpp"

namespace {

// Child: the application itself, started by the same function as `vexamor`; exits as soon as the
// main page reports its start-up done.
gboolean poll_started(gpointer data) {
    auto* shell = static_cast<vexamor::shell::Shell*>(data);
    WebKitWebView* view = shell->web_view("main");
    webkit_web_view_evaluate_javascript(
        view, "window.vexamorStartupDone === true", -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer shell_data) {
            JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            bool done = value != nullptr && jsc_value_to_boolean(value);
            if (value != nullptr) {
                g_object_unref(value);
            }
            if (done) {
                _exit(0);
            }
            g_timeout_add(2, poll_started, shell_data);
        },
        shell);
    return G_SOURCE_REMOVE;
}

int run_application_child() {
    vexamor::shell::ShellHooks hooks;
    hooks.started = [](vexamor::shell::Shell& shell) { g_timeout_add(2, poll_started, &shell); };
    return vexamor::shell::run_application(std::move(hooks));
}

// Child: the bare web view.
int run_bare_child() {
    if (!gtk_init_check(nullptr, nullptr)) {
        return 1;
    }
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    webkit_web_context_register_uri_scheme(
        context, "blank",
        [](WebKitURISchemeRequest* request, gpointer) {
            static const char page[] = "<!DOCTYPE html><html><body></body></html>";
            GInputStream* stream =
                g_memory_input_stream_new_from_data(page, sizeof page - 1, nullptr);
            webkit_uri_scheme_request_finish(request, stream, sizeof page - 1, "text/html");
            g_object_unref(stream);
        },
        nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event) {
                         if (event == WEBKIT_LOAD_FINISHED) {
                             _exit(0);
                         }
                     }),
                     nullptr);
    webkit_web_view_load_uri(view, "blank://app/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

double timed_run(const char* self, const char* mode) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        execl(self, self, mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    auto elapsed = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s run failed\n", mode);
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "app") {
        return run_application_child();
    }
    if (argc == 2 && std::string(argv[1]) == "bare") {
        return run_bare_child();
    }
    int runs = argc == 2 ? std::max(1, std::atoi(argv[1])) : 10;
    // The application's settings live under a throw-away HOME.
    char home[] = "/tmp/vexamor-startup-bench-XXXXXX";
    if (mkdtemp(home) == nullptr) {
        return 1;
    }
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
    timed_run(argv[0], "bare");  // warm the file cache for both
    timed_run(argv[0], "app");
    std::vector<double> bare;
    std::vector<double> app;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(timed_run(argv[0], "bare"));
        app.push_back(timed_run(argv[0], "app"));
    }
    double bare_ms = median(bare);
    double app_ms = median(app);
    std::printf("runs: %d each\nbare WebKitGTK window, blank custom-scheme page: %.1f ms (median)\n"
                "vexamor to the main page's finished start-up:    %.1f ms (median)\n"
                "ratio: %.2f (goal <= 1.30)\n",
                runs, bare_ms, app_ms, app_ms / bare_ms);
    std::string cleanup = std::string("rm -rf ") + home;
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
