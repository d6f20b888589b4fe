#pragma once
// The page <-> native transport: injects ui/bridge.js into the view's pages and answers their
// messages (command calls go to the bridge's dispatcher on their lane; the rest are the shell's
// built-ins: application info, closing the window, handing a link to the desktop).

typedef struct _WebKitWebView WebKitWebView;

namespace vexamor::bridge {
class AppHandle;
}

namespace vexamor::shell {

class CommandLanes;

// The view must have its own user content manager; `app` and `lanes` must outlive the view. Command
// calls run on `lanes`; only the top frame of the view's own pages can make them.
void attach_transport(WebKitWebView* view, bridge::AppHandle& app, CommandLanes& lanes);

}  // namespace vexamor::shell
