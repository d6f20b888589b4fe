#pragma once
// The running application as the command bridge sees it.

#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::shell {

class Shell;

class ShellAppHandle final : public bridge::AppHandle {
public:
    explicit ShellAppHandle(Shell& shell) : shell_(shell) {}
    Result<std::filesystem::path> configuration_folder() const override;
    Result<std::filesystem::path> data_folder() const override;
    // Runs as a background task; the window work itself is carried out on the UI thread.
    void open_help_window(std::function<void(Result<void>)> done) override;
    // The toolkit's file dialog over the main window, answered when the user closes it.
    void choose_file_to_open(const std::string& title, std::function<void(ChosenFile)> done) override;
    // The commands' console lines on standard output, diagnostics on standard error.
    std::ostream& console() const override;
    std::ostream& diagnostics() const override;

private:
    Shell& shell_;
};

}  // namespace vexamor::shell
