#pragma once
// Serves the embedded pages and assets from memory as vexamor://app/<path>.

typedef struct _WebKitWebContext WebKitWebContext;

namespace vexamor::shell {

// Registers the scheme with the context and marks it secure, local and CORS-enabled.
void register_asset_scheme(WebKitWebContext* context);

}  // namespace vexamor::shell
