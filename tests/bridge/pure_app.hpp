#pragma once
// An application handle for commands that touch no files and no windows: the folders and Help
// fail, console and diagnostic lines are kept, and calls are made in the language given.

#include <filesystem>
#include <functional>
#include <sstream>

#include "vexamor/bridge/dispatch.hpp"
#include "vexamor/presentation/catalogue.hpp"

namespace vexamor::bridge {

class PureApp : public AppHandle {
public:
    explicit PureApp(presentation::Language language = presentation::Language::croatian) : language_(language) {}
    Result<std::filesystem::path> configuration_folder() const override { return fail("none"); }
    Result<std::filesystem::path> data_folder() const override { return fail("none"); }
    void open_help_window(std::function<void(Result<void>)> done) override { done(fail("none")); }
    std::ostream& console() const override { return lines; }
    std::ostream& diagnostics() const override { return lines; }
    presentation::Language language() const override { return language_; }
    mutable std::ostringstream lines;

private:
    presentation::Language language_;
};

}  // namespace vexamor::bridge
