#pragma once
// Real faults for the file tests: a lowered file-size limit (SIGXFSZ ignored, so writes fail with
// EFBIG as on a full quota), a folder even the superuser cannot write (the immutable attribute, or
// a read-only bind mount), and a small tmpfs of its own (both in a private mount namespace of a
// child process, which works for the superuser and, through a user namespace, for anyone).

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace vexamor::testing {

// While alive, files of this process cannot grow past `bytes`.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    sighandler_t previous_handler_ = SIG_DFL;
};

// While alive, nothing can be created in or removed from the folder, not even by root.
class ImmutableFolder {
public:
    explicit ImmutableFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        applied_ = std::system(("chattr +i '" + folder_.string() + "' 2>/dev/null").c_str()) == 0;
    }
    ~ImmutableFolder() {
        if (applied_) (void)std::system(("chattr -i '" + folder_.string() + "'").c_str());
    }
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;
    bool applied() const { return applied_; }

private:
    std::filesystem::path folder_;
    bool applied_ = false;
};

inline constexpr int cannot_mount_status = 77;

// Runs `mount` and then `body` in a child process with a mount namespace of its own (what is
// mounted there is gone with the child). Answers the child's exit status: 0 when `body` returned
// true, 1 when false, cannot_mount_status when no namespace could be made or `mount` failed.
inline int run_with_private_mounts(const std::function<bool()>& mount, const std::function<bool()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return cannot_mount_status;
    if (child == 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWNS) != 0) {
            // Unprivileged: a user namespace of our own maps us to its root.
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(cannot_mount_status);
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(cannot_mount_status);
        if (!mount()) ::_exit(cannot_mount_status);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs `body` in a child process that has a tmpfs of `size` (e.g. "64k") mounted at `mount_point`.
inline int run_on_small_tmpfs(const std::filesystem::path& mount_point, const std::string& size,
                              const std::function<bool()>& body) {
    std::filesystem::create_directories(mount_point);
    return run_with_private_mounts(
        [&] {
            const std::string options = "size=" + size;
            return ::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, options.c_str()) == 0;
        },
        body);
}

// Runs `body` in a child process in which `folder` is read-only (a read-only bind mount of
// itself): nobody, the superuser included, can create, remove or write anything in it there.
inline int run_with_read_only_folder(const std::filesystem::path& folder, const std::function<bool()>& body) {
    std::filesystem::create_directories(folder);
    return run_with_private_mounts(
        [&] {
            return ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                   ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        },
        body);
}

// Fills the file system holding `folder` until a write fails, with a file named `name`.
inline void fill_up(const std::filesystem::path& folder, const char* name = "filler") {
    const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {}
    while (::write(fd, block.data(), 1) > 0) {}
    ::close(fd);
}

}  // namespace vexamor::testing
