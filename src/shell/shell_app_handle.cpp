#include "shell_app_handle.hpp"

#include <future>
#include <iostream>
#include <memory>
#include <utility>

#include <gio/gio.h>

#include "ui_thread.hpp"
#include "vexamor/user_folders.hpp"
#include "vexamor/shell/shell.hpp"
#include "window_table.hpp"

namespace vexamor::shell {
namespace {

struct HelpRequest {
    Shell* shell;
    std::function<void(Result<void>)> done;
};

struct WindowCall {
    Shell* shell;
    std::promise<Result<void>> outcome;
};

gboolean show_help_on_ui_thread(gpointer data) {
    auto* call = static_cast<WindowCall*>(data);
    call->outcome.set_value(call->shell->show_window(kHelpWindow));
    return G_SOURCE_REMOVE;
}

void run_help_request(GTask*, gpointer, gpointer task_data, GCancellable*) {
    auto* request = static_cast<HelpRequest*>(task_data);
    WindowCall call{request->shell, {}};
    std::future<Result<void>> outcome = call.outcome.get_future();
    run_on_ui_thread(show_help_on_ui_thread, &call);
    request->done(outcome.get());
}

}  // namespace

Result<std::filesystem::path> ShellAppHandle::configuration_folder() const {
    return files::user_configuration_folder();
}

Result<std::filesystem::path> ShellAppHandle::data_folder() const {
    return files::user_data_folder(diagnostics());
}

std::ostream& ShellAppHandle::console() const { return std::cout; }

std::ostream& ShellAppHandle::diagnostics() const { return std::cerr; }

presentation::Language ShellAppHandle::language() const { return shell_.language(); }

void ShellAppHandle::open_help_window(std::function<void(Result<void>)> done) {
    GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
    g_task_set_task_data(task, new HelpRequest{&shell_, std::move(done)},
                         [](gpointer data) { delete static_cast<HelpRequest*>(data); });
    g_task_run_in_thread(task, run_help_request);
    g_object_unref(task);
}

}  // namespace vexamor::shell
