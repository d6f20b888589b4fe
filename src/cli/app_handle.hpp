#pragma once
// vexamor-cli's application handle: the user folders by the same rules as the desktop application,
// and no windows.

#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::cli {

class CliAppHandle final : public bridge::AppHandle {
public:
    Result<std::filesystem::path> configuration_folder() const override;
    Result<std::filesystem::path> data_folder() const override;
    void open_help_window(std::function<void(Result<void>)> done) override;
};

}  // namespace vexamor::cli
