#include "navigation.hpp"

#include <string_view>

#include <webkit2/webkit2.h>

#include "address_policy.hpp"
#include "desktop_actions.hpp"

namespace vexamor::shell {
namespace {

gboolean decide_navigation(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri == nullptr) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_address(uri)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // A new window is never opened: links meant for one go to the desktop. A plain link out of
    // the application goes there as well, so the window itself never leaves its own pages.
    bool followed_link =
        type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    if (followed_link && is_desktop_link(uri)) {
        open_address(uri);
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        return decide_navigation(decision, type);
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        break;
    }
    return FALSE;
}

// Nothing the page shows makes the view reach out on its own: no name look-ups or connections
// ahead of a link.
void keep_view_offline(WebKitWebView* view) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    // Off by default and deprecated in newer WebKitGTK; set anyway for the older ones.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    webkit_settings_set_enable_dns_prefetching(settings, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
#if WEBKIT_CHECK_VERSION(2, 42, 0)
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        const std::string_view id = webkit_feature_get_identifier(feature);
        if (id == "LinkPreconnect" || id == "LinkDNSPrefetch" || id == "LinkPrefetch" ||
            id == "LinkPreconnectEarlyHints") {
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
        }
    }
    webkit_feature_list_unref(features);
#endif
}

}  // namespace

void attach_navigation_policy(WebKitWebView* view) {
    keep_view_offline(view);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

}  // namespace vexamor::shell
