#pragma once
// Runs work on the user-interface thread: the thread that iterates the default main context.

#include <glib.h>

namespace vexamor::shell {

// Runs `function(data)` at once when called on the user-interface thread, otherwise queues it there.
// Unlike g_main_context_invoke, it never runs the work on the calling worker thread, even while the
// user-interface thread happens not to hold the context.
inline void run_on_ui_thread(GSourceFunc function, gpointer data) {
    GMainContext* context = g_main_context_default();
    if (g_main_context_is_owner(context)) {
        function(data);
        return;
    }
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, function, data, nullptr);
    g_source_attach(source, context);
    g_source_unref(source);
}

}  // namespace vexamor::shell
