#include "transport.hpp"

#include <array>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include <sys/random.h>
#include <webkit2/webkit2.h>
#include <nlohmann/json.hpp>

#include "address_policy.hpp"
#include "app_identity.hpp"
#include "command_lanes.hpp"
#include "desktop_actions.hpp"
#include "ui_thread.hpp"
#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::shell {
namespace {

constexpr const char* kChannel = "vexamor";
constexpr const char* kCloseNotEnabled = "Closing the calling window is not enabled";
constexpr const char* kNotAppPage = "The application's interface is not available to this page";

// One page message awaiting its answer. The answer is "1" + JSON text or "0" + message text and is
// always delivered on the user-interface thread, whichever thread produced it.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)),
          context_(JSC_CONTEXT(g_object_ref(context))) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply() {
        if (reply_ != nullptr) {
            // A dispatcher that drops its reply must not leave the page waiting forever.
            deliver("0The command ended without an answer");
        }
    }

    void answer(const bridge::Answer& answer) {
        if (answer.ok()) {
            deliver("1" + answer.value().dump(-1, ' ', false,
                                              nlohmann::ordered_json::error_handler_t::replace));
        } else {
            deliver("0" + answer.message());
        }
    }
    void fail(const std::string& message) { deliver("0" + message); }

private:
    struct Delivery {
        WebKitScriptMessageReply* reply;
        JSCContext* context;
        std::string text;
    };

    void deliver(std::string text) {
        if (reply_ == nullptr) {
            return;  // answered already: every message is answered exactly once
        }
        auto* delivery = new Delivery{std::exchange(reply_, nullptr),
                                      std::exchange(context_, nullptr), std::move(text)};
        run_on_ui_thread(send, delivery);
    }

    static gboolean send(gpointer data) {
        std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(data));
        JSCValue* value = jsc_value_new_string(delivery->context, delivery->text.c_str());
        webkit_script_message_reply_return_value(delivery->reply, value);
        g_object_unref(value);
        webkit_script_message_reply_unref(delivery->reply);
        g_object_unref(delivery->context);
        return G_SOURCE_REMOVE;
    }

    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

// The report the view's page wrote last: the one file its "open the report" button may open.
struct LastReport {
    std::mutex guard;
    std::string path;
};

struct Channel {
    WebKitWebView* view;
    bridge::AppHandle* app;
    CommandLanes* lanes;
    // Known only to the bridge script in the top frame of this view's own pages: a message without
    // it comes from another frame (an inner frame has the message handler too) and gets nothing.
    std::string key;
    std::shared_ptr<LastReport> last_report = std::make_shared<LastReport>();
};

// 128 random bits as hex. Should the kernel give none, GLib's generator stands in: its keys still
// differ per view and are still out of an inner frame's reach.
std::string channel_key() {
    std::array<unsigned char, 16> bytes{};
    if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(g_random_int_range(0, 256));
        }
    }
    std::string hex;
    for (unsigned char byte : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

std::string string_property(JSCValue* object, const char* name) {
    JSCValue* property = jsc_value_object_get_property(object, name);
    std::string text;
    if (jsc_value_is_string(property)) {
        gchar* raw = jsc_value_to_string(property);
        text = raw;
        g_free(raw);
    }
    g_object_unref(property);
    return text;
}

void handle(Channel& channel, JSCValue* message, std::shared_ptr<PendingReply> reply) {
    // Pages of any other origin, and frames other than the top one of our own pages, get nothing
    // from the transport.
    const char* page = webkit_web_view_get_uri(channel.view);
    if (page == nullptr || !is_app_address(page) || !jsc_value_is_object(message) ||
        string_property(message, "key") != channel.key) {
        reply->fail(kNotAppPage);
        return;
    }
    std::string kind = string_property(message, "kind");
    if (kind == "invoke") {
        const std::string command = string_property(message, "command");
        std::shared_ptr<LastReport> last_report =
            command == "generate_pdf" ? channel.last_report : nullptr;
        channel.lanes->submit(command, string_property(message, "args"), *channel.app,
                              [reply, last_report](bridge::Answer answer) {
                                  if (last_report && answer && answer->is_string()) {
                                      std::lock_guard lock(last_report->guard);
                                      last_report->path = answer->get<std::string>();
                                  }
                                  reply->answer(answer);
                              });
        return;
    }
    if (kind == "openReport") {
        // Only the report this page had written; the page names no file itself.
        std::string path;
        {
            std::lock_guard lock(channel.last_report->guard);
            path = channel.last_report->path;
        }
        if (!path.empty()) {
            open_report(path);
        }
        reply->answer(nlohmann::ordered_json(!path.empty()));
        return;
    }
    if (kind == "openLink") {
        // The page hands its links out instead of following them, so the view never reaches
        // for the link's host itself.
        std::string uri = string_property(message, "uri");
        if (is_desktop_link(uri)) {
            open_address(uri);
        }
        reply->answer(nlohmann::ordered_json(nullptr));
        return;
    }
    if (kind == "appInfo") {
        nlohmann::ordered_json info{{"name", kProductName}, {"version", kVersion}};
        reply->answer(info);
        return;
    }
    if (kind == "closeWindow") {
        reply->fail(kCloseNotEnabled);
        return;
    }
    reply->fail("Unknown request");
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
    handle(*static_cast<Channel*>(data), message, std::move(pending));
    return TRUE;
}

std::string bridge_script() {
    GBytes* bytes =
        g_resources_lookup_data(kBridgeScriptResource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (bytes == nullptr) {
        return {};
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string script(data, size);
    g_bytes_unref(bytes);
    return script;
}

}  // namespace

void attach_transport(WebKitWebView* view, bridge::AppHandle& app, CommandLanes& lanes) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    static const std::string script = bridge_script();
    auto* channel = new Channel{view, &app, &lanes, channel_key()};
    // ui/bridge.js is the body of a function that takes the view's key.
    const std::string keyed =
        "(function (channelKey) {\n" + script + "\n})(\"" + channel->key + "\");";
    std::string own_pages = std::string(kAppOrigin) + "/*";
    const gchar* allow_list[] = {own_pages.c_str(), nullptr};
    WebKitUserScript* user_script =
        webkit_user_script_new(keyed.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);

    webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannel,
                                                                           nullptr);
    std::string signal = std::string("script-message-with-reply-received::") + kChannel;
    g_signal_connect_data(
        content, signal.c_str(), G_CALLBACK(on_message), channel,
        [](gpointer data, GClosure*) { delete static_cast<Channel*>(data); }, GConnectFlags{});
}

}  // namespace vexamor::shell
