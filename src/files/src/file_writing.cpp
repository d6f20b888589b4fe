#include "vexamor/file_writing.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vexamor::files {

namespace {

std::string system_error_text(int error_number) { return std::strerror(error_number); }

// Makes the rename itself durable; a folder that cannot be synced is no reason to fail.
void sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

Result<void> write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail(system_error_text(errno));
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

Result<void> replace_file(const std::filesystem::path& target, std::string_view content,
                          const std::filesystem::path& temporary, Durability durability) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return fail(system_error_text(errno));

    const bool synced = durability == Durability::synced;
    Result<void> written = write_all(fd, content);
    if (written && synced && ::fsync(fd) != 0) written = fail(system_error_text(errno));
    if (::close(fd) != 0 && written) written = fail(system_error_text(errno));
    if (written && ::rename(temporary.c_str(), target.c_str()) != 0) {
        written = fail(system_error_text(errno));
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return written;
    }
    if (synced) sync_folder(target.parent_path());
    return {};
}

}  // namespace vexamor::files
