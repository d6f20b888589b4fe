// Origin safety: windows stay on their own pages, load nothing remote, and only own pages get
// the transport.
#include "shell_test_support.hpp"
#include "command_lanes.hpp"
#include "transport.hpp"

namespace vexamor::shell::shell_tests {
namespace {

TEST_F(ShellTest, NoRemoteOrLocalFileContentReachesAWindowButTheOwnAssetsDo) {
    ASSERT_TRUE(page_loaded("main"));
    CountingServer server;
    fs::path local_png = sandbox / "local.png";
    GdkPixbuf* pixel = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 1, 1);
    gdk_pixbuf_fill(pixel, 0);
    ASSERT_TRUE(gdk_pixbuf_save(pixel, local_png.c_str(), "png", nullptr, nullptr));
    g_object_unref(pixel);

    std::string script =
        "const image = (src) => new Promise((resolve) => { const i = new Image();"
        "  i.onload = () => resolve('loaded'); i.onerror = () => resolve('blocked'); i.src = src; });"
        "const fetched = (url) => fetch(url).then(() => 'loaded', () => 'blocked');"
        "const frame = document.createElement('iframe'); frame.src = '" + server.url("/frame") + "';"
        "document.body.appendChild(frame);"
        "const results = [await image('vexamor://app/orvak_logo.png'),"
        "  await image('" + server.url("/remote.png") + "'),"
        "  await image('file://" + local_png.string() + "'),"
        "  await fetched('" + server.url("/data.json") + "'),"
        "  await fetched('file://" + local_png.string() + "')];"
        "await new Promise((resolve) => setTimeout(resolve, 500));"
        "frame.remove();"
        "return results.join(' ');";
    EXPECT_EQ(evaluate_text(shell.web_view("main"), script),
              "loaded blocked blocked blocked blocked");
    spin_until([] { return false; }, 200);
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(ShellTest, TopLevelNavigationToAnotherOriginIsRefused) {
    ASSERT_TRUE(page_loaded("main"));
    for (const char* target : {"https://example.com/", "data:text/html,<p>x</p>", "about:blank"}) {
        run_script("main", std::string("location.href = '") + target + "';");
    }
    spin_until([] { return false; }, 500);
    EXPECT_EQ(std::string(webkit_web_view_get_uri(shell.web_view("main"))),
              "vexamor://app/index.html");
    EXPECT_EQ(evaluate_text(shell.web_view("main"), "return typeof window.vexamor.invoke;"),
              "function");
}

// A link out of the application goes to the desktop, and the view itself never connects to its
// host: not for a plain link, one for a new window or a middle click. A script's own navigation
// goes nowhere, and does not connect either.
TEST_F(ShellTest, AnExternalLinkGoesToTheDesktopWithoutTheViewConnectingToItsHost) {
    ASSERT_TRUE(page_loaded("main"));
    CountingServer server;
    const std::string address = server.url("/");
    const std::string script =
        "const link = (target) => { const a = document.createElement('a'); a.href = '" + address +
        "'; a.textContent = 'out'; if (target) a.target = target; document.body.appendChild(a);"
        " return a; };"
        "link('').click();"
        "link('_blank').click();"
        "link('').dispatchEvent(new MouseEvent('auxclick',"
        "    {button: 1, bubbles: true, cancelable: true}));"
        "location.href = '" + address + "';";
    run_script("main", script);
    const std::string expected = "browser " + address + "\n";
    EXPECT_TRUE(spin_until([&] {
        return read_text(opened_record()) == expected + expected + expected;
    })) << read_text(opened_record());
    // A connection the view started would arrive about when the desktop is asked; allow it time.
    spin_until([] { return false; }, 500);
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(std::string(webkit_web_view_get_uri(shell.web_view("main"))),
              "vexamor://app/index.html");
}

// Only the top frame of our own page can call commands: an inner frame sees the message handler,
// but whatever it sends is refused and nothing is written, even with what it can plant in the page.
TEST_F(ShellTest, AnInnerFrameOfTheMainPageCannotCallCommands) {
    ASSERT_TRUE(page_loaded("main"));
    const fs::path log = sandbox / "home" / "Documents" / "Vexamor" / "log.csv";
    fs::remove(log);
    const std::string script =
        "const frame = document.createElement('iframe'); document.body.appendChild(frame);"
        "const handler = frame.contentWindow.webkit.messageHandlers.vexamor;"
        "const answers = [];"
        // A setter planted where the page's bridge builds its messages learns nothing.
        "let planted;"
        "Object.defineProperty(Object.prototype, 'key',"
        "    {set(value) { planted = value; }, configurable: true});"
        "await window.vexamor.appInfo();"
        "delete Object.prototype.key;"
        "for (const message of ["
        "    {key: planted, kind: 'invoke', command: 'save_log_csv',"
        "     args: '{\"csvContent\":\"x\\\\n\",\"needsHeader\":false}'},"
        "    {kind: 'appInfo'}]) {"
        "  answers.push(String(await handler.postMessage(message)));"
        "}"
        "frame.remove();"
        "return answers.join(' | ');";
    EXPECT_EQ(evaluate_text(shell.web_view("main"), script),
              "0The application's interface is not available to this page | "
              "0The application's interface is not available to this page");
    EXPECT_FALSE(fs::exists(log));
    // The page's own bridge still works.
    EXPECT_EQ(evaluate_text(shell.web_view("main"),
                            "return JSON.stringify(await window.vexamor.invoke('check_log_exists'));"),
              "false");
}

// A view showing a page of another origin, with the transport attached but none of the
// shell's navigation rules: the page must get no call operation and no answers.
TEST_F(ShellTest, APageOfAnotherOriginGetsNoBridge) {
    ShellAppHandle app(shell);
    CommandLanes lanes;
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    auto* view = WEBKIT_WEB_VIEW(g_object_ref_sink(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr)));
    g_object_unref(content);
    attach_transport(view, app, lanes);
    webkit_web_view_load_html(view, "<html><body>elsewhere</body></html>",
                              "https://elsewhere.example/");
    ASSERT_TRUE(spin_until([&] { return !webkit_web_view_is_loading(view); }));
    EXPECT_EQ(evaluate_text(view, "return typeof window.vexamor;"), "undefined");
    EXPECT_EQ(evaluate_text(view,
                            "return String(await window.webkit.messageHandlers.vexamor.postMessage("
                            "{kind: 'appInfo'}));"),
              "0The application's interface is not available to this page");
    g_object_unref(view);
}


}  // namespace
}  // namespace vexamor::shell::shell_tests
