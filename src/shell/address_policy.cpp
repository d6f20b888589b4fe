/*
 * Decides by prefix and suffix checks which addresses are the application's own, which may go to
 * the desktop, and which MIME type a served file gets. The functions share no state. Every
 * comparison is case-sensitive.
 */
#include "address_policy.hpp"

#include <array>
#include <regex>
#include <utility>

#include "app_identity.hpp"

namespace vexamor::shell {

bool is_app_address(std::string_view uri) {
    std::string prefix = std::string(kAppOrigin) + "/";
    return uri.substr(0, prefix.size()) == prefix;
}

bool matches_open_scope(std::string_view uri) {
    static const std::regex scope(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
    return std::regex_search(uri.begin(), uri.end(), scope);
}

bool is_desktop_link(std::string_view uri) {
    for (std::string_view scheme : {"http://", "https://", "mailto:", "tel:"}) {
        if (uri.substr(0, scheme.size()) == scheme) {
            return true;
        }
    }
    return false;
}

std::string_view mime_type_for_path(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> types{{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".jpg", "image/jpeg"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".ico", "image/x-icon"},
    }};
    for (const auto& [extension, type] : types) {
        if (path.size() >= extension.size() &&
            path.substr(path.size() - extension.size()) == extension) {
            return type;
        }
    }
    return "application/octet-stream";
}

}  // namespace vexamor::shell
