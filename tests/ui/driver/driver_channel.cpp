/*
 * Answers a page-side test driver. Requests posted on the vexamorDriver message channel are parsed
 * as JSON and dispatched on their op field to menu, window list, key, script, snapshot, screenshot
 * and close operations on the shell. Each Reply sends at most one string, "1" plus JSON or "0"
 * plus error text, and its destructor sends a failure if none was sent. Asynchronous operations
 * keep the Reply alive through a shared_ptr copied into their callback until WebKit or GTK calls
 * back. evaluate and wrap_script let the scenario runner call script in a view with the same 1/0
 * convention.
 */
#include <memory>
#include <string>

#include <cairo.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include "driver.hpp"

namespace vexamor::ui_driver {

// Takes its own references to the reply and to the message's JavaScript context, since the answer
// string is created in that context, possibly long after the signal handler has returned.
Reply::Reply(WebKitScriptMessageReply* reply, JSCValue* message)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))) {}

// Reached with a live reply only when no answer was ever sent.
Reply::~Reply() {
    if (reply_ != nullptr) {
        send("0the driver dropped this request");
    }
}

void Reply::value(const std::string& json) { send("1" + json); }
void Reply::error(const std::string& message) { send("0" + message); }

// After the answer goes out, both references are released and cleared, so later value, error or
// destructor calls do nothing.
void Reply::send(const std::string& text) {
    if (reply_ == nullptr) {
        return;
    }
    JSCValue* answer = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, answer);
    g_object_unref(answer);
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
    reply_ = nullptr;
    context_ = nullptr;
}

// The body runs inside its own async arrow function, so it may await and return; undefined becomes
// null so JSON.stringify always yields text. A thrown Error gives its message, a thrown string is
// used as is, and anything else is stringified. For example, "return 2 + 2;" resolves to "14", and
// throw new Error("x") to "0x".
std::string wrap_script(std::string_view body) {
    std::string script =
        "const ui = window.__vexamorUi;\n"
        "try {\n"
        "  const value = await (async () => {\n";
    script += body;
    script +=
        "\n  })();\n"
        "  return '1' + JSON.stringify(value === undefined ? null : value);\n"
        "} catch (error) {\n"
        "  const text = error instanceof Error ? error.message : (typeof error === 'string' ? "
        "error : JSON.stringify(error));\n"
        "  return '0' + text;\n"
        "}\n";
    return script;
}

namespace {

// Heap-allocated per call because the GIO callback receives only a pointer; on_evaluated takes
// ownership and frees it.
struct Evaluation {
    std::function<void(bool, std::string)> done;
};

void on_evaluated(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Evaluation> evaluation(static_cast<Evaluation*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
        WEBKIT_WEB_VIEW(source), result, &error);
    if (value == nullptr) {
        std::string message = error != nullptr ? error->message : "evaluation failed";
        g_clear_error(&error);
        evaluation->done(false, message);
        return;
    }
    gchar* raw = jsc_value_to_string(value);
    std::string text = raw != nullptr ? raw : "";
    g_free(raw);
    g_object_unref(value);
    // An empty answer has no status character, so it is reported as a failure instead of reading
    // past the end. Otherwise any first character other than "1" means an error and the rest is
    // passed on: "1null" gives ok with "null".
    if (text.empty()) {
        evaluation->done(false, "the script gave no answer");
        return;
    }
    evaluation->done(text[0] == '1', text.substr(1));
}

// One per attached view, owned by the signal connection and deleted by its destroy notify.
struct ChannelState {
    shell::Shell* shell;
    std::string label;
    WebKitWebView* view;
};

// ordered_json keeps insertion order, so each window's object always lists label, title, width,
// height, resizable, menuBar, active in that order.
nlohmann::ordered_json window_list(shell::Shell& shell) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const shell::WindowInfo& info : shell.windows()) {
        list.push_back({{"label", info.label},
                        {"title", info.title},
                        {"width", info.width},
                        {"height", info.height},
                        {"resizable", info.resizable},
                        {"menuBar", info.has_menu_bar},
                        {"active", info.active}});
    }
    return list;
}

// An explicit label wins even when it names no window, which gives null. With no label the first
// window marked active is used, and main when none is.
GtkWindow* key_target(shell::Shell& shell, const std::string& label) {
    if (!label.empty()) {
        return shell.window(label);
    }
    for (const shell::WindowInfo& info : shell.windows()) {
        if (info.active) {
            return shell.window(info.label);
        }
    }
    return shell.window("main");
}

// Builds a synthetic press and release for the named keysym and feeds them straight to GTK, so
// accelerators fire without a real keyboard. The hardware keycode is the first keymap entry for
// the keysym, or 0 when the keymap has none. An empty return means success.
std::string deliver_key(GtkWindow* window, const std::string& name) {
    guint keyval = gdk_keyval_from_name(name.c_str());
    // An unknown name gives GDK_KEY_VoidSymbol; 0 is refused as well.
    if (keyval == GDK_KEY_VoidSymbol || keyval == 0) {
        return "unknown key '" + name + "'";
    }
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    GdkDisplay* display = gdk_window_get_display(surface);
    GdkKeymapKey* keys = nullptr;
    gint key_count = 0;
    guint16 keycode = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys,
                                          &key_count) &&
        key_count > 0) {
        keycode = static_cast<guint16>(keys[0].keycode);
    }
    g_free(keys);
    GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        // The event holds its own reference to the window and a heap string, both released by
        // gdk_event_free.
        event->key.window = GDK_WINDOW(g_object_ref(surface));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.keyval = keyval;
        event->key.hardware_keycode = keycode;
        event->key.string = g_strdup("");
        gdk_event_set_device(event, keyboard);
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
    return {};
}

// Depth-first; the first menu bar found wins, and a window without one gives null.
GtkMenuBar* find_menu_bar(GtkWidget* widget) {
    if (GTK_IS_MENU_BAR(widget)) {
        return GTK_MENU_BAR(widget);
    }
    if (!GTK_IS_CONTAINER(widget)) {
        return nullptr;
    }
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkMenuBar* found = nullptr;
    for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
        found = find_menu_bar(GTK_WIDGET(child->data));
    }
    g_list_free(children);
    return found;
}

// Starts from a menu shell, skips children that are not items and descends into submenus; the
// first item whose widget name equals id wins.
GtkMenuItem* find_menu_item(GtkWidget* menu, const std::string& id) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    GtkMenuItem* found = nullptr;
    for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
        GtkWidget* item = GTK_WIDGET(child->data);
        if (!GTK_IS_MENU_ITEM(item)) {
            continue;
        }
        if (id == gtk_widget_get_name(item)) {
            found = GTK_MENU_ITEM(item);
        } else if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item))) {
            found = find_menu_item(submenu, id);
        }
    }
    g_list_free(children);
    return found;
}

// Chooses the entry in the given window's own menu bar, as a user would.
std::string choose_menu_entry(shell::Shell& shell, const std::string& label, const std::string& id) {
    // Each failure returns a sentence for the page; an empty string means the item was activated.
    GtkWindow* window = shell.window(label);
    if (window == nullptr) {
        return "no window labelled '" + label + "'";
    }
    GtkMenuBar* bar = find_menu_bar(GTK_WIDGET(window));
    if (bar == nullptr) {
        return "the window '" + label + "' has no menu";
    }
    GtkMenuItem* item = find_menu_item(GTK_WIDGET(bar), id);
    if (item == nullptr) {
        return "the menu has no entry '" + id + "'";
    }
    gtk_menu_item_activate(item);
    return {};
}

// Keeps the Reply alive until WebKit delivers the snapshot; on_snapshot takes ownership of this
// object.
struct SnapshotRequest {
    std::shared_ptr<Reply> reply;
    std::string path;
};

// Writes the visible region as PNG at the requested path and answers null on success.
void on_snapshot(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<SnapshotRequest> request(static_cast<SnapshotRequest*>(data));
    GError* error = nullptr;
    cairo_surface_t* surface =
        webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (surface == nullptr) {
        request->reply->error(error != nullptr ? error->message : "snapshot failed");
        g_clear_error(&error);
        return;
    }
    cairo_status_t status = cairo_surface_write_to_png(surface, request->path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        request->reply->error(std::string("cannot write ") + request->path + ": " +
                              cairo_status_to_string(status));
        return;
    }
    request->reply->value("null");
}

void close_window(ChannelState& state, const std::string& label, std::shared_ptr<Reply> reply) {
    GtkWindow* window = state.shell->window(label);
    if (window == nullptr) {
        reply->error("no window labelled '" + label + "'");
        return;
    }
    if (label == state.label) {
        // The calling page goes away with its window: answer first.
        reply->value("null");
    } else {
        // For another window the answer waits for that window's destroy signal, so the page learns
        // of the close only once it has happened. The heap shared_ptr belongs to the connection
        // and is deleted by its destroy notify.
        auto* pending = new std::shared_ptr<Reply>(std::move(reply));
        g_signal_connect_data(
            window, "destroy",
            G_CALLBACK(+[](GtkWidget*, gpointer data) {
                (*static_cast<std::shared_ptr<Reply>*>(data))->value("null");
            }),
            pending,
            [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Reply>*>(data); },
            GConnectFlags{});
    }
    gtk_window_close(window);
}

void handle(ChannelState& state, const nlohmann::json& request, std::shared_ptr<Reply> reply) {
    // Missing fields read as empty strings, so a request without op ends in the unknown-request
    // error and a menu request without a label goes to main.
    const std::string op = request.value("op", "");
    shell::Shell& shell = *state.shell;
    if (op == "menu") {
        std::string label = request.value("label", "");
        std::string problem =
            choose_menu_entry(shell, label.empty() ? "main" : label, request.value("id", ""));
        problem.empty() ? reply->value("null") : reply->error(problem);
    } else if (op == "windows") {
        reply->value(window_list(shell).dump());
    } else if (op == "key") {
        GtkWindow* target = key_target(shell, request.value("label", ""));
        if (target == nullptr) {
            reply->error("no window to deliver the key to");
            return;
        }
        std::string problem = deliver_key(target, request.value("name", ""));
        problem.empty() ? reply->value("null") : reply->error(problem);
    } else if (op == "eval") {
        std::string label = request.value("label", "");
        WebKitWebView* view = shell.web_view(label);
        if (view == nullptr) {
            reply->error("no window labelled '" + label + "'");
            return;
        }
        // The lambda copies the shared_ptr, keeping the Reply alive until the script in the target
        // view finishes.
        evaluate(view, request.value("js", ""), [reply](bool ok, std::string text) {
            ok ? reply->value(text) : reply->error(text);
        });
    } else if (op == "snapshot") {
        std::string label = request.value("label", "");
        WebKitWebView* view = shell.web_view(label);
        if (view == nullptr) {
            reply->error("no window labelled '" + label + "'");
            return;
        }
        webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                     WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, on_snapshot,
                                     new SnapshotRequest{reply, request.value("path", "")});
    } else if (op == "screenshot") {
        // The whole X screen: window decorations are absent without a window manager, but the
        // menu bars show, which the web view snapshots leave out.
        GdkWindow* root = gdk_get_default_root_window();
        GdkPixbuf* screen = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                                       gdk_window_get_height(root));
        GError* error = nullptr;
        std::string path = request.value("path", "");
        // error is set only when saving fails; a failed capture leaves it null and gets the
        // generic text.
        if (screen == nullptr || !gdk_pixbuf_save(screen, path.c_str(), "png", &error, nullptr)) {
            reply->error(error != nullptr ? error->message : "cannot capture the screen");
            g_clear_error(&error);
        } else {
            reply->value("null");
        }
        if (screen != nullptr) {
            g_object_unref(screen);
        }
    } else if (op == "closeWindow") {
        close_window(state, request.value("label", ""), std::move(reply));
    } else {
        reply->error("unknown driver request '" + op + "'");
    }
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    // The reply is wrapped before anything else, so every path answers, including a failed parse.
    auto pending = std::make_shared<Reply>(reply, message);
    gchar* raw = jsc_value_to_string(message);
    // With exceptions off, bad text parses to a discarded value, which is not an object, so
    // malformed JSON and non-object JSON get the same error.
    nlohmann::json request = nlohmann::json::parse(raw != nullptr ? raw : "", nullptr, false);
    g_free(raw);
    if (!request.is_object()) {
        pending->error("malformed driver request");
        return TRUE;
    }
    handle(*static_cast<ChannelState*>(data), request, std::move(pending));
    return TRUE;
}

}  // namespace

void evaluate(WebKitWebView* view, std::string_view body,
              std::function<void(bool ok, std::string text)> done) {
    std::string script = wrap_script(body);
    // Runs in the page's default world, the one the helper script is injected into, so
    // window.__vexamorUi is visible; vexamor-ui-scenario is the source name, and on_evaluated
    // frees the Evaluation.
    webkit_web_view_call_async_javascript_function(view, script.c_str(), -1, nullptr, nullptr,
                                                   "vexamor-ui-scenario", nullptr, on_evaluated,
                                                   new Evaluation{std::move(done)});
}

void attach_driver_channel(shell::Shell& shell, const std::string& label, WebKitWebView* view,
                           const std::string& helper_script) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    // Injected at document start in the top frame only, so the helper exists before page scripts
    // run, on every load of this view.
    WebKitUserScript* script = webkit_user_script_new(
        helper_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content, "vexamorDriver", nullptr);
    // The ChannelState is owned by this connection and deleted through the destroy notify when the
    // handler goes away.
    g_signal_connect_data(
        content, "script-message-with-reply-received::vexamorDriver", G_CALLBACK(on_message),
        new ChannelState{&shell, label, view},
        [](gpointer data, GClosure*) { delete static_cast<ChannelState*>(data); },
        GConnectFlags{});
}

}  // namespace vexamor::ui_driver
