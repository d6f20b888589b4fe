/*
 * Compiles the JSON content rules from the GResources into a WebKit content filter,
 * asynchronously, and adds that filter to each content manager passed to apply. prepare starts the
 * compile in a temporary store folder. on_compiled takes the result, removes the folder and runs
 * the ready callback. apply adds nothing before that point or when compiling failed. The object is
 * the callback's data, so it must outlive the compile.
 */
#include "remote_content_filter.hpp"

#include <filesystem>
#include <system_error>

#include <webkit2/webkit2.h>

namespace vexamor::shell {
namespace {

constexpr const char* kRulesResource = "/vexamor/shell/content-rules.json";
constexpr const char* kFilterId = "vexamor-own-content-only";

}  // namespace

RemoteContentFilter::~RemoteContentFilter() {
    if (filter_ != nullptr) {
        webkit_user_content_filter_unref(filter_);
    }
    g_free(store_folder_);
}

void RemoteContentFilter::prepare(std::function<void()> ready) {
    on_ready_ = std::move(ready);
    GBytes* rules = g_resources_lookup_data(kRulesResource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    GError* error = nullptr;
    // WebKit compiles filters into a store folder; a private temporary one, removed once loaded.
    store_folder_ = rules != nullptr ? g_dir_make_tmp("vexamor-filter-XXXXXX", &error) : nullptr;
    // When no rules were found, no folder is made and error stays null, so the message reads "no
    // rules".
    if (store_folder_ == nullptr) {
        g_printerr("Remote content filter unavailable: %s\n",
                   error != nullptr ? error->message : "no rules");
        g_clear_error(&error);
        if (rules != nullptr) {
            g_bytes_unref(rules);
        }
        ready_ = true;
        // On these failures ready is reported at once, before prepare returns.
        on_ready_();
        return;
    }
    WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(store_folder_);
    webkit_user_content_filter_store_save(store, kFilterId, rules, nullptr, on_compiled, this);
    g_object_unref(store);
    g_bytes_unref(rules);
}

void RemoteContentFilter::on_compiled(GObject* store, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<RemoteContentFilter*>(data);
    GError* error = nullptr;
    self->filter_ = webkit_user_content_filter_store_save_finish(
        WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    if (self->filter_ == nullptr) {
        g_printerr("Remote content filter unavailable: %s\n",
                   error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
    }
    std::error_code ignored;
    // The folder is removed whether or not the filter compiled, and a failed removal is ignored.
    std::filesystem::remove_all(self->store_folder_, ignored);
    self->ready_ = true;
    self->on_ready_();
}

void RemoteContentFilter::apply(WebKitUserContentManager* content) const {
    if (filter_ != nullptr) {
        webkit_user_content_manager_add_filter(content, filter_);
    }
}

}  // namespace vexamor::shell
