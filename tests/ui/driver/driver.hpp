#pragma once
// vexamor-ui-driver: runs the real application and one scenario in its main page.

#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "vexamor/shell/shell.hpp"

namespace vexamor::ui_driver {

// A page message awaiting its answer: "1" + JSON text, or "0" + error text.
class Reply {
public:
    Reply(WebKitScriptMessageReply* reply, JSCValue* message);
    ~Reply();
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    void value(const std::string& json);
    void error(const std::string& message);

private:
    void send(const std::string& text);
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

// Wraps a script as the body of an async function with `ui` in scope; the function resolves to
// "1" + the value's JSON text, or "0" + the error's text.
std::string wrap_script(std::string_view body);

// Calls the wrapped script in the view; `done(ok, text)` gets the JSON text or the error text.
void evaluate(WebKitWebView* view, std::string_view body,
              std::function<void(bool ok, std::string text)> done);

// Installs the helper script and the driver's channel into a new view of the shell.
void attach_driver_channel(shell::Shell& shell, const std::string& label, WebKitWebView* view,
                           const std::string& helper_script);

}  // namespace vexamor::ui_driver
