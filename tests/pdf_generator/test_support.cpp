/*
 * Shared test helpers: sample JSON for a form and for data, a temporary folder that is removed
 * with its contents, and shell commands run through popen. page_text and raw_text build on run and
 * shell_quote, so a path with blanks or quotes reaches pdftotext as one argument. The trailing "-"
 * sends pdftotext's text to standard output, where run collects it. Files are read and written as
 * raw bytes, and folder listings come back sorted.
 */
#include "test_support.hpp"

#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vexamor::pdf::testing {

namespace {

using Json = nlohmann::ordered_json;

}  // namespace

Json sample_form() {
    return Json{{"testSubstance", "CuSO₄·5H₂O"}, {"organism", "Daphnia magna"},
                {"testDate", "2025-01-31"},      {"testDuration", "48 h"},
                {"concentrationUnit", "µg/L"},   {"effectUnit", "%"},
                {"studyId", "GLP-2025-017"},     {"laboratory", "Laboratorij za ekotoksikologiju Đakovo"},
                {"analyst", "Ana Šimić"}};
}

// The three arrays are parallel, one index per group. For example, index 2 is concentration 4 with
// 20 organisms, of which 10 are dead.
Json sample_data() {
    return Json{{"concentrations", {1, 2, 4, 8, 16}},
                {"total_organisms", {20, 20, 20, 20, 20}},
                {"dead_organisms", {1, 4, 10, 16, 19}}};
}

// run merges standard error into the output, so any message pdftotext prints appears in the
// returned text too.
std::string page_text(const std::filesystem::path& pdf) {
    return run("pdftotext -layout " + shell_quote(pdf.string()) + " -").output;
}

std::string raw_text(const std::filesystem::path& pdf) {
    return run("pdftotext -raw " + shell_quote(pdf.string()) + " -").output;
}

// mkdtemp overwrites the XXXXXX in place, so the pattern's own buffer is passed and then kept as
// the path. Failure throws, so a constructed object always names a created folder.
TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexamor-pdf-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

// Errors are collected in an error_code and ignored, so the destructor never throws, even when the
// folder is already gone.
TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // Read-only folders made by a test must become writable again to be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

// exit_code stays -1 when popen fails or the child does not exit normally, for example when a
// signal kills it. Output is read in 64 KiB chunks until fread returns 0.
CommandOutput run(const std::string& command_line) {
    CommandOutput result;
    FILE* pipe = ::popen((command_line + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 65536> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The text is wrapped in single quotes, and each embedded quote becomes '\'' (close, escaped
// quote, reopen). For example, it's becomes 'it'\''s'.
std::string shell_quote(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Binary mode keeps the bytes unchanged, with no newline translation.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Errors are ignored, so a missing folder gives an empty list. Sorting makes the order independent
// of the file system.
std::vector<std::string> files_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vexamor::pdf::testing
