#pragma once
// The report of an analysis already run, written to a path of the caller's choosing: what
// vexamor-cli's batch writes beside each answer with --reports.

#include <filesystem>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/result.hpp"

namespace vexamor::bridge {

struct RecordedRequest {
    nlohmann::ordered_json form;  // the form's texts; an object, or null for none
    std::string command;          // the analysis command
    nlohmann::ordered_json args;  // its arguments
    nlohmann::ordered_json seed;  // the bootstrap seed it drew with, or null: the request's own
    nlohmann::ordered_json result;  // the record it answered
    presentation::Language language = presentation::Language::croatian;  // the report's own words
};

// Writes the report as a new file at `path` (or "_2", … beside it; never replacing one).
Result<std::filesystem::path> write_recorded_report(const RecordedRequest& request,
                                                    const std::filesystem::path& path,
                                                    std::ostream& console);

}  // namespace vexamor::bridge
