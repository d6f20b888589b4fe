#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "vexamor/pdf_generator/document.hpp"

namespace vexamor::pdf {

namespace {

std::string system_error_text(int error) { return std::strerror(error); }

// A name no other writer in this or another process picks: the target's name, pid and a counter.
std::filesystem::path temporary_sibling(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    auto name = "." + path.filename().string() + "." + std::to_string(::getpid()) + "." +
                std::to_string(counter.fetch_add(1)) + ".tmp";
    return path.parent_path() / name;
}

Result<void> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail(system_error_text(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

Result<void> write_file_replacing(const std::filesystem::path& path, std::string_view bytes) {
    const auto temporary = temporary_sibling(path);
    // 0666 before the umask, as every file the application creates.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return fail(system_error_text(errno));

    Result<void> written = write_all(fd, bytes);
    if (::close(fd) != 0 && written) written = fail(system_error_text(errno));
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) written = fail(system_error_text(errno));
    if (!written) ::unlink(temporary.c_str());
    return written;
}

}  // namespace vexamor::pdf
