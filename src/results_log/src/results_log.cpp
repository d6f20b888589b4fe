#include "vexamor/results_log/results_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "vexamor/file_writing.hpp"
#include "vexamor/text_forms.hpp"

namespace vexamor::results_log {

namespace {

constexpr std::string_view log_file_name = "log.csv";

}  // namespace

Result<std::filesystem::path> get_log_file_path(std::ostream& diagnostics) {
    const char* home_value = std::getenv("HOME");
    if (!home_value || !text::is_valid_utf8(home_value)) {
        return fail("Ne mogu dobiti HOME direktorij");
    }
    const std::filesystem::path home(home_value);

    std::error_code error;
    const std::filesystem::path documents = home / "Documents" / "Vexamor";
    std::filesystem::create_directories(documents, error);
    if (!error) return documents / log_file_name;

    diagnostics << "Ne mogu kreirati Documents direktorij: " << error.message() << '\n';
    const std::filesystem::path fallback = home / ".local" / "share" / "Vexamor";
    std::filesystem::create_directories(fallback, error);
    if (error) return fail("Ne mogu kreirati ~/.local/share direktorij: " + error.message());
    return fallback / log_file_name;
}

Result<bool> check_log_exists(std::ostream& diagnostics) {
    auto path = get_log_file_path(diagnostics);
    if (!path) return path.failure();
    struct stat metadata {};
    if (::stat(path->c_str(), &metadata) != 0) return false;
    if (::stat(path->c_str(), &metadata) != 0) {
        return fail("Ne mogu očitati metadata za " + text::quoted_path(*path) + ": " +
                    std::strerror(errno));
    }
    return metadata.st_size > 0;
}

Result<std::string> save_log_csv(std::string_view content, bool /*needs_header*/,
                                 std::ostream& diagnostics) {
    auto path = get_log_file_path(diagnostics);
    if (!path) return path.failure();

    std::error_code error;
    std::filesystem::create_directories(path->parent_path(), error);
    if (error) return fail("Failed to create directory: " + error.message());

    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return fail(std::string("Failed to open file: ") + std::strerror(errno));
    Result<void> appended = files::write_all(fd, content);
    // A failed close can lose buffered bytes on network file systems: report it like a write.
    if (::close(fd) != 0 && appended) appended = fail(std::strerror(errno));
    if (!appended) return fail("Failed to write file: " + appended.message());
    // HOME was checked to be UTF-8 and the rest of the path is ASCII, so the text is valid.
    return path->string();
}

}  // namespace vexamor::results_log
