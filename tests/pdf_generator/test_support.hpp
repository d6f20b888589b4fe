#pragma once
// Helpers shared by the report tests: a sample form and data, temporary folders and running the
// command-line PDF tools.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vexamor::pdf::testing {

// The identification of the reports the tests write: a formula with subscripts, µ, Croatian letters.
nlohmann::ordered_json sample_form();
// The worked example's five groups, as an analysis reads them ("data").
nlohmann::ordered_json sample_data();

// The page's text as pdftotext gives it with its layout kept, and as plain lines in drawing order.
std::string page_text(const std::filesystem::path& pdf);
std::string raw_text(const std::filesystem::path& pdf);

class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct CommandOutput {
    int exit_code = -1;
    std::string output;  // standard output and standard error together
};
CommandOutput run(const std::string& command_line);
std::string shell_quote(const std::string& text);
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);
// Every name in the folder, hidden ones included, sorted.
std::vector<std::string> files_in(const std::filesystem::path& folder);

}  // namespace vexamor::pdf::testing
