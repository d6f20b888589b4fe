#include "vexamor/results_log/results_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "vexamor/file_writing.hpp"
#include "vexamor/text_forms.hpp"

namespace vexamor::results_log {

namespace {

constexpr std::string_view log_file_name = "log.csv";

}  // namespace

Result<std::filesystem::path> get_log_file_path(const Result<std::filesystem::path>& data_folder) {
    if (!data_folder) return data_folder.failure();
    return *data_folder / log_file_name;
}

Result<bool> check_log_exists(const Result<std::filesystem::path>& data_folder) {
    auto path = get_log_file_path(data_folder);
    if (!path) return path.failure();
    struct stat metadata {};
    if (::stat(path->c_str(), &metadata) != 0) return false;
    if (::stat(path->c_str(), &metadata) != 0) {
        return fail("Ne mogu očitati metadata za " + text::quoted_path(*path) + ": " +
                    std::strerror(errno));
    }
    // A folder or a device in the log's place is no log.
    return S_ISREG(metadata.st_mode) && metadata.st_size > 0;
}

Result<std::string> save_log_csv(const Result<std::filesystem::path>& data_folder, std::string_view content,
                                 bool /*needs_header*/) {
    auto path = get_log_file_path(data_folder);
    if (!path) return path.failure();

    std::error_code error;
    std::filesystem::create_directories(path->parent_path(), error);
    if (error) return fail("Failed to create directory: " + error.message());

    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return fail(std::string("Failed to open file: ") + std::strerror(errno));
    Result<void> appended = files::append_whole(fd, content);
    // A failed close can lose buffered bytes on network file systems: report it like a write.
    if (::close(fd) != 0 && appended) appended = fail(std::strerror(errno));
    if (!appended) return fail("Failed to write file: " + appended.message());
    // HOME was checked to be UTF-8 and the rest of the path is ASCII, so the text is valid.
    return path->string();
}

}  // namespace vexamor::results_log
