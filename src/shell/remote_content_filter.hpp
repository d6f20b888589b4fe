#pragma once
// Keeps remote content out of every window: a WebKit content filter that blocks every load that
// is not one of the application's own addresses (the rules are ui/content-rules.json).

#include <functional>

#include <gio/gio.h>

typedef struct _WebKitUserContentFilter WebKitUserContentFilter;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace vexamor::shell {

class RemoteContentFilter {
public:
    RemoteContentFilter() = default;
    ~RemoteContentFilter();
    RemoteContentFilter(const RemoteContentFilter&) = delete;
    RemoteContentFilter& operator=(const RemoteContentFilter&) = delete;

    // Compiles the rules; `ready` runs once on the UI thread when the filter can be applied (also
    // when compiling failed: the windows then open without it and the failure goes to stderr).
    void prepare(std::function<void()> ready);
    bool ready() const { return ready_; }
    void apply(WebKitUserContentManager* content) const;

private:
    static void on_compiled(GObject* store, GAsyncResult* result, gpointer self);

    WebKitUserContentFilter* filter_ = nullptr;
    std::function<void()> on_ready_;
    char* store_folder_ = nullptr;
    bool ready_ = false;
};

}  // namespace vexamor::shell
