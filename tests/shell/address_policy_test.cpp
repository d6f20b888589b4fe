/*
 * Table-driven checks of the shell's address rules: which URIs may be opened, which belong to the
 * application's own scheme and host, which links are handed to the desktop, and which content type
 * a served path gets. Each check calls one function with literal input.
 */
#include <gtest/gtest.h>

#include <string>

#include "address_policy.hpp"

namespace vexamor::shell {
namespace {

TEST(OpenScope, AcceptsMailTelephoneAndWebAddressesFromTheFirstCharacter) {
    struct Case {
        const char* uri;
        bool opens;
    };
    // From these cases, one of http, https, mailto or tel must start the string in lower case,
    // followed by a word character and at least one more character.
    const Case cases[] = {
        {"https://www.vendrila-orvak.hr/vexamor", true},
        {"http://example.com", true},
        {"mailto:podrska@vendrila-orvak.hr", true},
        {"tel:+385123", false},       // '+' is not a word character
        {"tel:0123", true},
        {"https://x", false},         // a word character and at least one more character
        {"https://xy", true},
        {"https:///path", false},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {" https://example.com", false},  // must match from the first character
        {"HTTPS://example.com", false},
        {"vexamor://app/index.html", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matches_open_scope(c.uri), c.opens) << c.uri;
    }
}

TEST(AppAddress, OnlyTheApplicationsOwnHostAndScheme) {
    EXPECT_TRUE(is_app_address("vexamor://app/index.html"));
    EXPECT_TRUE(is_app_address("vexamor://app/help.html#chapter3"));
    // The host must be exactly "app"; a longer host that begins with it, another host, another
    // scheme, or no path at all is rejected.
    EXPECT_FALSE(is_app_address("vexamor://app.evil.example/index.html"));
    EXPECT_FALSE(is_app_address("vexamor://other/index.html"));
    EXPECT_FALSE(is_app_address("https://app/index.html"));
    EXPECT_FALSE(is_app_address("about:blank"));
    EXPECT_FALSE(is_app_address("vexamor://app"));
}

TEST(DesktopLink, WebMailAndTelephoneLinksLeaveTheApplication) {
    for (const char* uri : {"http://a.b", "https://a.b", "mailto:x@y", "tel:1"}) {
        EXPECT_TRUE(is_desktop_link(uri)) << uri;
    }
    // The application's own scheme, along with data:, file: and ftp links, never leaves the
    // application.
    for (const char* uri : {"ftp://a.b", "vexamor://app/x", "data:text/html,x", "file:///"}) {
        EXPECT_FALSE(is_desktop_link(uri)) << uri;
    }
}

TEST(MimeTypes, ServedFilesGetTheirTypes) {
    EXPECT_EQ(mime_type_for_path("/index.html"), "text/html");
    EXPECT_EQ(mime_type_for_path("/katex/katex.min.js"), "text/javascript");
    EXPECT_EQ(mime_type_for_path("/katex/katex.min.css"), "text/css");
    EXPECT_EQ(mime_type_for_path("/orvak_logo.png"), "image/png");
    EXPECT_EQ(mime_type_for_path("/katex/fonts/KaTeX_Main-Regular.woff2"), "font/woff2");
    EXPECT_EQ(mime_type_for_path("/fonts/x.ttf"), "font/ttf");
    EXPECT_EQ(mime_type_for_path("/art.svg"), "image/svg+xml");
    // A path with no known extension falls back to application/octet-stream.
    EXPECT_EQ(mime_type_for_path("/README"), "application/octet-stream");
}

}  // namespace
}  // namespace vexamor::shell
