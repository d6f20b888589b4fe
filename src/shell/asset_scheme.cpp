/*
 * Serves the embedded pages over the application's own scheme. register_asset_scheme installs
 * serve as the handler, and serve either answers each request from the compiled-in GResources or
 * refuses it as not found. serve maps the request path under the page resource prefix and streams
 * that resource with its size and a content type taken from its extension. It also adds the CORS
 * header the pages' module scripts need.
 */
#include "asset_scheme.hpp"

#include <string>

#include <webkit2/webkit2.h>

#include "address_policy.hpp"
#include "app_identity.hpp"

namespace vexamor::shell {
namespace {

void refuse(WebKitURISchemeRequest* request, const std::string& uri) {
    // Every refusal uses the not-found code and carries the full address, whether the address was
    // foreign, the resource missing or the stream unopened.
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found: %s", uri.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void serve(WebKitURISchemeRequest* request, gpointer) {
    std::string uri = webkit_uri_scheme_request_get_uri(request);
    if (!is_app_address(uri)) {
        refuse(request, uri);
        return;
    }
    // GResource paths have no "." or ".." segments, so a lookup never leaves the embedded files.
    std::string path = webkit_uri_scheme_request_get_path(request);
    std::string resource = std::string(kPageResourcePrefix) + path;
    gsize size = 0;
    // The resource is looked up first only to learn its size, which the response needs as its
    // length.
    if (!g_resources_get_info(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &size, nullptr,
                              nullptr)) {
        refuse(request, uri);
        return;
    }
    GInputStream* stream =
        g_resources_open_stream(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (stream == nullptr) {
        refuse(request, uri);
        return;
    }
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    // The string_view is copied into a std::string because the C call needs a terminated string.
    webkit_uri_scheme_response_set_content_type(response,
                                                std::string(mime_type_for_path(path)).c_str());
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    // Module scripts are fetched in CORS mode, and WebKit asks even a page of this scheme for the
    // header before it runs the page's own modules.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin",
                                std::string(kAppOrigin).c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    // Drops this function's own references once the request has its response.
    g_object_unref(response);
    g_object_unref(stream);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context) {
    std::string scheme(kScheme);
    // No user data and no destroy function are given, so serve keeps no state between requests.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_local(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace vexamor::shell
