#pragma once
// The page <-> native transport: injects ui/bridge.js into the view's pages and answers their
// messages (command calls go to the bridge's dispatcher; the rest are the shell's built-ins).

typedef struct _WebKitWebView WebKitWebView;

namespace vexamor::bridge {
class AppHandle;
}

namespace vexamor::shell {

// The view must have its own user content manager; `app` must outlive the view.
void attach_transport(WebKitWebView* view, bridge::AppHandle& app);

}  // namespace vexamor::shell
