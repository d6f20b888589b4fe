/*
 * Gives the command bridge its view of the running shell: the language comes from the shell,
 * folders from the user folder helpers, console lines go to standard output and diagnostics to
 * standard error. open_help_window runs a GTask in a worker thread that hands show_window to the
 * UI thread, blocks on a promise until it answers, and then calls done from that worker.
 * choose_file_to_open shows a modal native file dialog over the main window; its response handler
 * passes the chosen path, or an empty value, to done and then releases the dialog.
 */
#include "shell_app_handle.hpp"

#include <future>
#include <iostream>
#include <memory>
#include <utility>

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "ui_thread.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/user_folders.hpp"
#include "vexamor/shell/shell.hpp"
#include "window_table.hpp"

namespace vexamor::shell {
namespace {

// Owned as the task's data and deleted by the destroy notify when the task is finalized.
struct HelpRequest {
    Shell* shell;
    std::function<void(Result<void>)> done;
};

// Lives on the worker's stack; it stays valid because the worker waits on the future before
// returning.
struct WindowCall {
    Shell* shell;
    std::promise<Result<void>> outcome;
};

gboolean show_help_on_ui_thread(gpointer data) {
    auto* call = static_cast<WindowCall*>(data);
    // G_SOURCE_REMOVE makes this run once.
    call->outcome.set_value(call->shell->show_window(kHelpWindow));
    return G_SOURCE_REMOVE;
}

void run_help_request(GTask*, gpointer, gpointer task_data, GCancellable*) {
    auto* request = static_cast<HelpRequest*>(task_data);
    WindowCall call{request->shell, {}};
    std::future<Result<void>> outcome = call.outcome.get_future();
    run_on_ui_thread(show_help_on_ui_thread, &call);
    // Blocks the worker until the UI thread has set the promise; done then runs on this worker
    // thread, not on the UI thread.
    request->done(outcome.get());
}

struct FileChoice {
    GtkFileChooserNative* dialog;
    std::function<void(bridge::AppHandle::ChosenFile)> done;
};

void add_filter(GtkFileChooser* chooser, std::string_view name_id, presentation::Language language,
                std::initializer_list<const char*> patterns) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, std::string(presentation::text(name_id, language)).c_str());
    for (const char* pattern : patterns) gtk_file_filter_add_pattern(filter, pattern);
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
}

void on_file_chosen(GtkNativeDialog* dialog, gint response, gpointer data) {
    // Takes over the FileChoice allocated in choose_file_to_open, so it is freed on every
    // response.
    std::unique_ptr<FileChoice> choice(static_cast<FileChoice*>(data));
    std::optional<std::filesystem::path> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
        // Cancel, closing the dialog, or a choice without a local filename all leave chosen empty.
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            chosen = std::filesystem::path(name);
            g_free(name);
        }
    }
    choice->done(std::move(chosen));
    // Drops the reference from gtk_file_chooser_native_new, which ends the dialog after it has
    // answered.
    g_object_unref(choice->dialog);
}

}  // namespace

void ShellAppHandle::choose_file_to_open(const std::string& title,
                                         std::function<void(ChosenFile)> done) {
    // The main window is the dialog's parent; when it is closed, the lookup gives null and the
    // dialog has no parent.
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        title.c_str(), shell_.window(kMainWindow), GTK_FILE_CHOOSER_ACTION_OPEN,
        std::string(presentation::text("import.file.open", language())).c_str(),
        std::string(presentation::text("import.file.cancel", language())).c_str());
    add_filter(GTK_FILE_CHOOSER(dialog), "import.file.filter_tables", language(),
               {"*.csv", "*.CSV", "*.txt", "*.TXT", "*.tsv", "*.TSV"});
    add_filter(GTK_FILE_CHOOSER(dialog), "import.file.filter_all", language(), {"*"});
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    auto* choice = new FileChoice{dialog, std::move(done)};  // freed when the dialog answers
    g_signal_connect(dialog, "response", G_CALLBACK(on_file_chosen), choice);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

Result<std::filesystem::path> ShellAppHandle::configuration_folder() const {
    return files::user_configuration_folder(language());
}

Result<std::filesystem::path> ShellAppHandle::data_folder() const {
    return files::user_data_folder(diagnostics(), language());
}

std::ostream& ShellAppHandle::console() const { return std::cout; }

std::ostream& ShellAppHandle::diagnostics() const { return std::cerr; }

// The shell's language is atomic, so commands on other threads may call this.
presentation::Language ShellAppHandle::language() const { return shell_.language(); }

void ShellAppHandle::open_help_window(std::function<void(Result<void>)> done) {
    // No source object, cancellable or callback is needed: the thread function does all the work.
    // g_task_run_in_thread keeps its own reference while it runs, so unreffing right after is
    // enough.
    GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
    g_task_set_task_data(task, new HelpRequest{&shell_, std::move(done)},
                         [](gpointer data) { delete static_cast<HelpRequest*>(data); });
    g_task_run_in_thread(task, run_help_request);
    g_object_unref(task);
}

}  // namespace vexamor::shell
