#pragma once
// Keeps every application window on the application's own pages: links to the web, mail or
// telephone go to the desktop's default handler under the open scope, everything else nowhere.

typedef struct _WebKitWebView WebKitWebView;

namespace vexamor::shell {

void attach_navigation_policy(WebKitWebView* view);

}  // namespace vexamor::shell
