#pragma once
// vexamor-cli verify: a report's attached analysis checked against the hash the report printed,
// then run again with the same request and seed and compared number for number.

#include <filesystem>
#include <string>

#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::cli {

struct Verdict {
    int status = 2;       // 0 confirmed, 1 a difference, 2 not a report of ours or unreadable
    std::string message;  // what to print, one or more lines
};

Verdict verify_report(const std::filesystem::path& report, bridge::AppHandle& app);

}  // namespace vexamor::cli
