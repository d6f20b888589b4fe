#include "vexamor/results_log/results_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "vexamor/file_writing.hpp"
#include "vexamor/text_forms.hpp"

namespace vexamor::results_log {

namespace {

constexpr std::string_view log_file_name = "log.csv";

// Text as UTF-8, each malformed byte sequence replaced by U+FFFD.
std::string valid_utf8(const std::string& bytes) {
    if (text::is_valid_utf8(bytes)) return bytes;
    const std::string json = nlohmann::json(bytes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return nlohmann::json::parse(json).get<std::string>();
}

// Up to `limit` bytes from the start of the file behind `fd`.
Result<std::string> read_prefix(int fd, std::size_t limit) {
    std::string bytes(limit, '\0');
    std::size_t filled = 0;
    while (filled < limit) {
        const ssize_t got = ::read(fd, bytes.data() + filled, limit - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(std::strerror(errno));
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

std::string first_line(std::string prefix) {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    if (prefix.starts_with(byte_order_mark)) prefix.erase(0, byte_order_mark.size());
    const std::size_t end = prefix.find('\n');
    if (end != std::string::npos) prefix.resize(end);
    if (prefix.ends_with('\r')) prefix.pop_back();
    return prefix;
}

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

Result<std::optional<std::string>> read_log_header(const Result<std::filesystem::path>& data_folder) {
    auto path = get_log_file_path(data_folder);
    if (!path) return path.failure();
    // Non-blocking, so a FIFO put in the log's place cannot hold up the call before fstat.
    const int fd = ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<std::string>();
        return fail("Ne mogu pročitati " + text::quoted_path(*path) + ": " + std::strerror(errno));
    }
    struct stat metadata {};
    Result<std::string> prefix = fail("nije obična datoteka");
    if (::fstat(fd, &metadata) != 0) prefix = fail(std::strerror(errno));
    else if (S_ISREG(metadata.st_mode)) prefix = read_prefix(fd, log_header_read_limit);
    ::close(fd);
    if (!prefix) return fail("Ne mogu pročitati " + text::quoted_path(*path) + ": " + prefix.message());
    if (prefix->empty()) return std::optional<std::string>();
    return std::optional<std::string>(valid_utf8(first_line(std::move(*prefix))));
}

Result<std::string> save_log_csv(const Result<std::filesystem::path>& data_folder, std::string_view content) {
    auto path = get_log_file_path(data_folder);
    if (!path) return path.failure();

    std::error_code error;
    std::filesystem::create_directories(path->parent_path(), error);
    if (error) return fail("Failed to create directory: " + error.message());

    // Non-blocking: a FIFO in the log's place without a reader would otherwise hold the call (and
    // the window) for ever. Only a regular file is a log.
    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return fail(std::string("Failed to open file: ") + std::strerror(errno));
    struct stat metadata {};
    if (::fstat(fd, &metadata) != 0 || !S_ISREG(metadata.st_mode)) {
        ::close(fd);
        return fail("Failed to open file: not a regular file");
    }
    Result<void> appended = files::append_whole(fd, content);
    // A failed close can lose buffered bytes on network file systems: report it like a write.
    if (::close(fd) != 0 && appended) appended = fail(std::strerror(errno));
    if (!appended) return fail("Failed to write file: " + appended.message());
    // HOME was checked to be UTF-8 and the rest of the path is ASCII, so the text is valid.
    return path->string();
}

}  // namespace vexamor::results_log
