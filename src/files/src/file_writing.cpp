#include "vexamor/file_writing.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <charconv>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace vexamor::files {

namespace fs = std::filesystem;

namespace {

std::string system_error_text(int error_number) { return std::strerror(error_number); }

constexpr std::string_view temporary_suffix = ".tmp";
// Reports with a suffix stop here: no folder holds this many reports of one second.
constexpr int max_name_attempts = 10000;
constexpr std::time_t stale_after_seconds = 24 * 60 * 60;

// Closes the descriptor when the scope ends, whatever path leaves it.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { if (fd_ >= 0) ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now; a failed close may mean lost bytes on network file systems.
    Result<void> close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) return fail(system_error_text(errno));
        return {};
    }

private:
    int fd_;
};

// Makes a new or renamed name itself durable; a folder that cannot be synced is no reason to fail.
void sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

fs::path folder_of(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// A file with no name in the target's folder, or no descriptor when the system cannot make one
// (then the caller writes under a named temporary instead). Other errors are failures.
Result<std::optional<int>> open_unnamed(const fs::path& folder, Temporary kind) {
    if (kind == Temporary::named) return std::optional<int>();
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) return std::optional<int>(fd);
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return std::optional<int>();
    return fail(system_error_text(errno));
}

// Gives the unnamed file `fd` the name `name`. Fails with EEXIST when the name is taken.
int link_unnamed(int fd, const fs::path& name) {
    const std::string through_proc = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, through_proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    // Without /proc, the descriptor itself (needs a capability most users lack).
    if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    return errno;
}

// Gives the complete named temporary the name `name` without replacing anything there: a hard
// link where the file system has them, else a rename that refuses an existing name. 0 or errno.
int publish_without_replacing(const fs::path& temporary, const fs::path& name) {
    if (::link(temporary.c_str(), name.c_str()) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    return errno;
}

Result<void> write_and_flush(int fd, std::string_view content, Durability durability) {
    if (auto written = write_all(fd, content); !written) return written;
    if (durability == Durability::synced && ::fsync(fd) != 0) return fail(system_error_text(errno));
    return {};
}

// The name the n-th attempt tries: the first choice, then "_2", "_3", ... before the extension.
fs::path candidate_name(const fs::path& first_choice, int attempt) {
    if (attempt == 1) return first_choice;
    fs::path name = first_choice.parent_path() / first_choice.stem();
    name += "_" + std::to_string(attempt) + first_choice.extension().string();
    return name;
}

// Gives the complete file the first free candidate name through `link`, which answers 0 or the
// errno of the attempt; only EEXIST moves on to the next name.
Result<fs::path> take_free_name(const fs::path& first_choice, const std::function<int(const fs::path&)>& link) {
    for (int attempt = 1; attempt <= max_name_attempts; ++attempt) {
        const fs::path name = candidate_name(first_choice, attempt);
        const int error = link(name);
        if (error == 0) return name;
        if (error != EEXIST) return fail(system_error_text(error));
    }
    return fail(system_error_text(EEXIST));
}

// A named temporary, created exclusively; its name is returned through `name`.
Result<int> open_named_temporary(const fs::path& target, fs::path& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = named_temporary_for(target);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return fail(system_error_text(errno));
    }
    return fail(system_error_text(EEXIST));
}

// Writes `content` under a named temporary and hands its name to `publish`; the temporary is
// removed afterwards whatever happened (after a rename it no longer exists).
template <class Publish>
auto through_named_temporary(const fs::path& target, std::string_view content, Durability durability,
                             Publish publish) -> decltype(publish(fs::path())) {
    fs::path temporary;
    auto opened = open_named_temporary(target, temporary);
    if (!opened) return opened.failure();
    Descriptor fd(*opened);
    Result<void> written = write_and_flush(fd.get(), content, durability);
    if (auto closed = fd.close(); written && !closed) written = closed;
    if (!written) {
        ::unlink(temporary.c_str());
        return written.failure();
    }
    auto published = publish(temporary);
    ::unlink(temporary.c_str());
    return published;
}

std::optional<long> number_in(std::string_view digits) {
    long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    return value;
}

// The writer's process id in a named temporary's name, when the name has that form.
std::optional<long> writer_of(std::string_view name) {
    if (name.size() < 2 || name[0] != '.' || !name.ends_with(temporary_suffix)) return std::nullopt;
    name.remove_suffix(temporary_suffix.size());
    const auto counter_dot = name.rfind('.');
    if (counter_dot == std::string_view::npos || !number_in(name.substr(counter_dot + 1))) return std::nullopt;
    name = name.substr(0, counter_dot);
    const auto pid_dot = name.rfind('.');
    if (pid_dot == std::string_view::npos || pid_dot == 0) return std::nullopt;
    return number_in(name.substr(pid_dot + 1));
}

// The file `target` names once symbolic links are followed: the file a link leads to when that is
// a regular file or does not exist yet, else `target` itself (a link to a device or a folder is
// no stored file and is replaced like any odd entry).
Result<fs::path> written_through_links(const fs::path& target) {
    fs::path current = target;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat metadata {};
        if (::lstat(current.c_str(), &metadata) != 0) return hop == 0 || errno == ENOENT ? current : target;
        if (!S_ISLNK(metadata.st_mode)) return S_ISREG(metadata.st_mode) ? current : target;
        std::error_code error;
        const fs::path next = fs::read_symlink(current, error);
        if (error) return fail(error.message());
        current = next.is_absolute() ? next : folder_of(current) / next;
    }
    return fail(system_error_text(ELOOP));
}

// Termination signals held back by TerminationDeferred: those whose default action ends the
// process, which would leave a file half-changed.
constexpr std::array<int, 6> deferred_signals{SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ};
std::mutex deferral_mutex;
int deferral_depth = 0;
std::array<struct sigaction, deferred_signals.size()> saved_actions{};
std::array<bool, deferred_signals.size()> deferral_installed{};
std::array<volatile std::sig_atomic_t, deferred_signals.size()> deferred_pending{};

void note_deferred_signal(int signal_number) {
    for (std::size_t i = 0; i < deferred_signals.size(); ++i) {
        if (deferred_signals[i] == signal_number) deferred_pending[i] = 1;
    }
}

bool process_is_gone(long pid) {
    if (pid <= 0 || pid == ::getpid()) return pid <= 0;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

TerminationDeferred::TerminationDeferred() {
    std::lock_guard<std::mutex> lock(deferral_mutex);
    if (deferral_depth++ > 0) return;
    for (std::size_t i = 0; i < deferred_signals.size(); ++i) {
        deferred_pending[i] = 0;
        deferral_installed[i] = false;
        if (::sigaction(deferred_signals[i], nullptr, &saved_actions[i]) != 0) continue;
        // Ignored signals and handlers of the program's own do not end the process mid-write.
        if ((saved_actions[i].sa_flags & SA_SIGINFO) || saved_actions[i].sa_handler != SIG_DFL) continue;
        struct sigaction deferring {};
        deferring.sa_handler = note_deferred_signal;
        deferring.sa_flags = SA_RESTART;
        sigemptyset(&deferring.sa_mask);
        deferral_installed[i] = ::sigaction(deferred_signals[i], &deferring, nullptr) == 0;
    }
}

TerminationDeferred::~TerminationDeferred() {
    std::lock_guard<std::mutex> lock(deferral_mutex);
    if (--deferral_depth > 0) return;
    for (std::size_t i = 0; i < deferred_signals.size(); ++i) {
        if (deferral_installed[i]) ::sigaction(deferred_signals[i], &saved_actions[i], nullptr);
    }
    for (std::size_t i = 0; i < deferred_signals.size(); ++i) {
        if (deferral_installed[i] && deferred_pending[i]) ::raise(deferred_signals[i]);
    }
}

fs::path aside_name(const fs::path& file, std::string_view reason) {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path name = file;
    name += "." + std::string(reason) + "-" + stamp;
    return name;
}

Result<fs::path> keep_aside(const fs::path& file, std::string_view reason) {
    const fs::path first = aside_name(file, reason);
    for (int attempt = 1; attempt <= max_name_attempts; ++attempt) {
        fs::path name = first;
        if (attempt > 1) name += "-" + std::to_string(attempt);
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return name;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return fail(system_error_text(errno));
        // A file system without the no-replace rename: a hard link cannot replace either.
        if (::link(file.c_str(), name.c_str()) != 0) {
            if (errno == EEXIST) continue;
            return fail(system_error_text(errno));
        }
        if (::unlink(file.c_str()) != 0) {
            const int error_number = errno;
            ::unlink(name.c_str());
            return fail(system_error_text(error_number));
        }
        return name;
    }
    return fail(system_error_text(EEXIST));
}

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

fs::path named_temporary_for(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    const std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                             std::to_string(counter.fetch_add(1)) + std::string(temporary_suffix);
    return folder_of(target) / name;
}

void remove_stale_temporaries(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return;
    const std::time_t now = std::time(nullptr);
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        const auto writer = writer_of(name);
        if (!writer) continue;
        struct stat metadata {};
        if (::lstat(entry.path().c_str(), &metadata) != 0 || !S_ISREG(metadata.st_mode)) continue;
        if (process_is_gone(*writer) || now - metadata.st_mtime > stale_after_seconds) ::unlink(entry.path().c_str());
    }
}

Result<void> replace_file(const fs::path& link_or_file, std::string_view content, Durability durability,
                          Temporary kind) {
    auto through_links = written_through_links(link_or_file);
    if (!through_links) return through_links.failure();
    const fs::path& target = *through_links;
    const fs::path folder = folder_of(target);
    remove_stale_temporaries(folder);
    auto rename_into_place = [&](const fs::path& temporary) -> Result<void> {
        if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(system_error_text(errno));
        if (durability == Durability::synced) sync_folder(folder);
        return {};
    };
    auto unnamed = open_unnamed(folder, kind);
    if (!unnamed) return unnamed.failure();
    if (!unnamed->has_value()) return through_named_temporary(target, content, durability, rename_into_place);

    Descriptor fd(**unnamed);
    if (auto written = write_and_flush(fd.get(), content, durability); !written) return written;
    // The complete file gets a private name for the instant before the rename; rename needs one.
    fs::path temporary;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        temporary = named_temporary_for(target);
        error = link_unnamed(fd.get(), temporary);
    }
    // No way to name an unnamed file here (no /proc, no hard links): write under a name instead.
    if (error != 0) return through_named_temporary(target, content, durability, rename_into_place);
    if (auto closed = fd.close(); !closed) {
        ::unlink(temporary.c_str());
        return closed;
    }
    auto renamed = rename_into_place(temporary);
    if (!renamed) ::unlink(temporary.c_str());
    return renamed;
}

Result<fs::path> create_new_file(const fs::path& first_choice, std::string_view content, Durability durability,
                                 Temporary kind) {
    const fs::path folder = folder_of(first_choice);
    remove_stale_temporaries(folder);
    auto publish_named = [&](const fs::path& temporary) {
        auto named = take_free_name(first_choice, [&](const fs::path& name) {
            return publish_without_replacing(temporary, name);
        });
        if (named && durability == Durability::synced) sync_folder(folder);
        return named;
    };
    auto unnamed = open_unnamed(folder, kind);
    if (!unnamed) return unnamed.failure();
    if (!unnamed->has_value()) {
        return through_named_temporary(first_choice, content, durability, publish_named);
    }

    Descriptor fd(**unnamed);
    if (auto written = write_and_flush(fd.get(), content, durability); !written) return written.failure();
    auto named = take_free_name(first_choice, [&](const fs::path& name) { return link_unnamed(fd.get(), name); });
    // No way to name an unnamed file here (no /proc, no hard links): write under a name instead.
    if (!named) return through_named_temporary(first_choice, content, durability, publish_named);
    if (auto closed = fd.close(); !closed) {
        ::unlink(named->c_str());
        return closed.failure();
    }
    if (durability == Durability::synced) sync_folder(folder);
    return named;
}

Result<void> append_whole(int fd, std::string_view content) {
    const TerminationDeferred no_termination_mid_write;
    // Another Vexamor appending at the same moment waits, so cutting back never takes its bytes.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {}
    struct stat before {};
    if (::fstat(fd, &before) != 0) return fail(system_error_text(errno));
    auto written = write_all(fd, content);
    if (written) {
        ::flock(fd, LOCK_UN);
        return {};
    }
    std::string message = written.message();
    if (::ftruncate(fd, before.st_size) == 0) {
        message += "; the file is unchanged";
    } else {
        message += "; the part already written could not be removed: " + system_error_text(errno);
    }
    ::flock(fd, LOCK_UN);
    return fail(message);
}

}  // namespace vexamor::files
