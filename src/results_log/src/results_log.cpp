#include "vexamor/results_log/results_log.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "log_shape.hpp"
#include "vexamor/file_writing.hpp"
#include "vexamor/presentation/catalogue.hpp"
#include "vexamor/text_forms.hpp"
#include "vexamor/user_folders.hpp"

namespace vexamor::results_log {

namespace {

using presentation::Language;
using presentation::Placeholders;

constexpr std::string_view log_file_name = "log.csv";

std::string said(std::string_view id, const Placeholders& values, Language language) {
    return presentation::text(id, values, language);
}

Failure cannot_read(const std::filesystem::path& path, const std::string& reason, Language language) {
    return fail(said("log.file.cannot_read", {{"path", text::quoted_path(path)}, {"reason", reason}}, language));
}

// Text as UTF-8, each malformed byte sequence replaced by U+FFFD.
std::string valid_utf8(const std::string& bytes) {
    if (text::is_valid_utf8(bytes)) return bytes;
    const std::string json = nlohmann::json(bytes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return nlohmann::json::parse(json).get<std::string>();
}

// Closes the descriptor when the scope ends.
class OpenLog {
public:
    explicit OpenLog(int fd) : fd_(fd) {}
    ~OpenLog() { if (fd_ >= 0) ::close(fd_); }
    OpenLog(const OpenLog&) = delete;
    OpenLog& operator=(const OpenLog&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// A log bigger than this after its last blank line is no cut-off entry of ours: left alone.
constexpr std::size_t max_tail_bytes = 256u << 20;
constexpr std::size_t tail_chunk_bytes = 1u << 20;

Result<std::string> read_at(int fd, off_t offset, std::size_t length) {
    std::string bytes(length, '\0');
    std::size_t filled = 0;
    while (filled < length) {
        const ssize_t got = ::pread(fd, bytes.data() + filled, length - filled, offset + static_cast<off_t>(filled));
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

// What an open log holds, as far as the next append cares.
struct Inspection {
    shape::Header header;
    LogLayout layout = LogLayout::none;  // after a cut-off first entry is cut back
    off_t tail_start = 0;
    std::string tail;                    // the bytes from tail_start on (when torn or unterminated)
    shape::Tail kind = shape::Tail::complete;
    char last_byte = '\n';
};

std::size_t columns_of(LogLayout layout) {
    if (layout == LogLayout::older) return older_layout_columns;
    if (layout == LogLayout::full) return full_layout_columns;
    if (layout == LogLayout::timed) return timed_layout_columns;
    return 0;
}

Result<Inspection> inspect(int fd) {
    Inspection seen;
    struct stat metadata {};
    if (::fstat(fd, &metadata) != 0) return fail(std::strerror(errno));
    const auto size = static_cast<std::size_t>(metadata.st_size);
    if (size == 0) return seen;
    auto prefix = read_at(fd, 0, std::min(size, log_header_read_limit));
    if (!prefix) return prefix.failure();
    auto last = read_at(fd, static_cast<off_t>(size - 1), 1);
    if (!last) return last.failure();
    seen.last_byte = last->empty() ? '\n' : (*last)[0];
    seen.header = shape::read_header(*prefix, size <= log_header_read_limit);
    seen.layout = seen.header.layout;
    if (seen.header.cut_off) {
        // A first entry cut off inside its header line: the whole of it goes.
        seen.layout = LogLayout::none;
        seen.tail_start = static_cast<off_t>(seen.header.start);
        seen.kind = shape::Tail::torn;
        auto tail = read_at(fd, seen.tail_start, size - seen.header.start);
        if (!tail) return tail.failure();
        seen.tail = std::move(*tail);
        return seen;
    }
    if (seen.layout == LogLayout::none) return seen;
    if (seen.layout == LogLayout::unknown || seen.header.unterminated) {
        seen.kind = seen.last_byte == '\n' ? shape::Tail::complete : shape::Tail::foreign;
        seen.tail_start = static_cast<off_t>(size);
        return seen;
    }
    // Back from the end to the last blank line, which ends the last complete entry.
    std::size_t from = size;
    std::string tail;
    for (;;) {
        const std::size_t start = std::max(seen.header.end, from > tail_chunk_bytes ? from - tail_chunk_bytes : 0);
        auto chunk = read_at(fd, static_cast<off_t>(start), from - start);
        if (!chunk) return chunk.failure();
        tail.insert(0, *chunk);
        from = start;
        // A log that ends with its blank line is complete.
        if (from + tail.size() == size && shape::after_last_blank_line(tail) == tail.size()) return seen;
        const std::size_t blank = shape::after_last_blank_line(tail);
        if (blank != std::string::npos) {
            tail.erase(0, blank);
            from += blank;
            break;
        }
        if (from == seen.header.end) break;
        if (tail.size() > max_tail_bytes) {
            seen.kind = seen.last_byte == '\n' ? shape::Tail::complete : shape::Tail::foreign;
            seen.tail_start = static_cast<off_t>(size);
            return seen;
        }
    }
    seen.tail_start = static_cast<off_t>(from);
    seen.kind = shape::classify_tail(tail, columns_of(seen.layout));
    seen.tail = std::move(tail);
    return seen;
}

Failure unknown_layout(const std::filesystem::path& path, Language language) {
    return fail(said("log.file.unknown_layout", {{"path", text::quoted_path(path)}}, language));
}

// The log's path in the other data folder when that log holds earlier entries than this one
// went to: the entry goes to ~/.local/share while Documents holds a log, or it starts a new log
// in Documents while ~/.local/share holds one.
std::optional<std::filesystem::path> other_log_with_entries(const std::filesystem::path& log, bool log_was_empty,
                                                           Language language) {
    auto choices = files::data_folder_choices(language);
    if (!choices) return std::nullopt;
    const std::filesystem::path folder = log.parent_path().lexically_normal();
    std::filesystem::path other;
    if (folder == choices->fallback.lexically_normal()) other = choices->first_choice / log_file_name;
    else if (folder == choices->first_choice.lexically_normal() && log_was_empty)
        other = choices->fallback / log_file_name;
    else return std::nullopt;
    struct stat metadata {};
    if (::stat(other.c_str(), &metadata) != 0 || !S_ISREG(metadata.st_mode) || metadata.st_size == 0) {
        return std::nullopt;
    }
    return other;
}

// Opens the log for appending (creating it), only a regular file; never blocks on a FIFO.
Result<int> open_for_append(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return fail("Failed to create directory: " + error.message());
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return fail(std::string("Failed to open file: ") + std::strerror(errno));
    struct stat metadata {};
    if (::fstat(fd, &metadata) != 0 || !S_ISREG(metadata.st_mode)) {
        ::close(fd);
        return fail("Failed to open file: not a regular file");
    }
    return fd;
}

// The whole append: under the log's lock and with termination held back, mend the log's end,
// check the layout the entry was composed for (when given), append the entry with whatever line
// end the log was missing, in one write.
Result<Appended> append_to_log(const Result<std::filesystem::path>& data_folder, std::string_view content,
                               std::optional<LogLayout> composed_for, Language language) {
    auto path = get_log_file_path(data_folder);
    if (!path) return path.failure();
    auto opened = open_for_append(*path);
    if (!opened) return opened.failure();
    OpenLog log(*opened);

    const files::TerminationDeferred no_termination_mid_append;
    while (::flock(log.get(), LOCK_EX) != 0 && errno == EINTR) {}
    auto seen = inspect(log.get());
    if (!seen) return fail("Failed to read file: " + seen.message());
    if (composed_for && seen->layout == LogLayout::unknown) return unknown_layout(*path, language);
    if (composed_for && seen->layout != *composed_for)
        return fail(said("log.file.changed", {{"path", text::quoted_path(*path)}}, language));
    Appended appended{path->string(), {}};
    if (content.empty()) return appended;

    // What the log's last line is missing: its line end (just the LF after a CR), and for a whole
    // entry also the blank line that ends it.
    std::string mended;
    const std::string& line_end = seen->header.line_end;
    const std::string line_finish = seen->last_byte == '\n' ? "" : seen->last_byte == '\r' ? "\n" : line_end;
    switch (seen->kind) {
    case shape::Tail::complete: break;
    case shape::Tail::unterminated: mended = shape::missing_entry_end(seen->tail, line_end); break;
    case shape::Tail::foreign: mended = line_finish; break;
    case shape::Tail::torn: {
        // "log.csv.torn-<time>.csv": a spreadsheet still opens it; a second one of the same second gets "_2".
        std::filesystem::path side = files::aside_name(*path, "torn");
        side += ".csv";
        auto kept = files::create_new_file(side, seen->tail, files::Durability::synced);
        if (!kept) {
            return fail(said("log.file.torn_not_kept",
                             {{"path", text::quoted_path(*path)}, {"reason", kept.message()}}, language));
        }
        if (::ftruncate(log.get(), seen->tail_start) != 0) {
            return fail(said("log.file.torn_not_removed",
                             {{"path", text::quoted_path(*path)}, {"reason", std::strerror(errno)},
                              {"kept", text::quoted_path(*kept)}},
                             language));
        }
        appended.notes.push_back(said("log.file.torn_moved",
                                      {{"bytes", std::to_string(seen->tail.size())},
                                       {"kept", text::quoted_path(*kept)}},
                                      language));
        break;
    }
    }
    const bool log_was_empty = seen->tail_start == 0 && seen->layout == LogLayout::none;
    std::string whole = std::move(mended);
    whole.append(content);
    Result<void> written = files::append_whole(log.get(), whole);
    // A failed close can lose buffered bytes on network file systems: report it like a write.
    if (::close(log.release()) != 0 && written) written = fail(std::strerror(errno));
    if (!written) return fail("Failed to write file: " + written.message());
    if (auto other = other_log_with_entries(*path, log_was_empty, language)) {
        appended.notes.push_back(said("log.file.other_log",
                                      {{"path", text::quoted_path(*path)}, {"other", text::quoted_path(*other)}},
                                      language));
    }
    return appended;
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

Result<bool> check_log_exists(const Result<std::filesystem::path>& data_folder, Language language) {
    auto path = get_log_file_path(data_folder);
    if (!path) return path.failure();
    struct stat metadata {};
    if (::stat(path->c_str(), &metadata) != 0) {
        // Only a missing log is no log; a log that cannot be looked at is an error to report.
        if (errno == ENOENT || errno == ENOTDIR) return false;
        return fail(said("log.file.cannot_inspect",
                         {{"path", text::quoted_path(*path)}, {"reason", std::strerror(errno)}}, language));
    }
    // A folder or a device in the log's place is no log.
    return S_ISREG(metadata.st_mode) && metadata.st_size > 0;
}

Result<std::optional<std::string>> read_log_header(const Result<std::filesystem::path>& data_folder,
                                                   Language language) {
    auto path = get_log_file_path(data_folder);
    if (!path) return path.failure();
    // Non-blocking, so a FIFO put in the log's place cannot hold up the call before fstat.
    const int fd = ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<std::string>();
        return cannot_read(*path, std::strerror(errno), language);
    }
    struct stat metadata {};
    Result<std::string> prefix = fail(std::string(presentation::text("log.file.not_regular", language)));
    if (::fstat(fd, &metadata) != 0) prefix = fail(std::strerror(errno));
    else if (S_ISREG(metadata.st_mode)) prefix = read_at(fd, 0, log_header_read_limit);
    ::close(fd);
    if (!prefix) return cannot_read(*path, prefix.message(), language);
    if (prefix->empty()) return std::optional<std::string>();
    return std::optional<std::string>(valid_utf8(first_line(std::move(*prefix))));
}

std::vector<std::string_view> layout_columns(LogLayout layout) {
    return shape::columns_of_layout(columns_of(layout));
}

std::string_view layout_name(LogLayout layout) {
    switch (layout) {
    case LogLayout::none: return "none";
    case LogLayout::older: return "older";
    case LogLayout::full: return "full";
    case LogLayout::timed: return "timed";
    case LogLayout::unknown: break;
    }
    return "unknown";
}

std::optional<LogLayout> layout_named(std::string_view name) {
    for (const LogLayout layout :
         {LogLayout::none, LogLayout::older, LogLayout::full, LogLayout::timed, LogLayout::unknown}) {
        if (layout_name(layout) == name) return layout;
    }
    return std::nullopt;
}

Result<LogFormat> read_log_format(const Result<std::filesystem::path>& data_folder, Language language) {
    auto path = get_log_file_path(data_folder);
    if (!path) return path.failure();
    const int fd = ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return LogFormat{};
        return cannot_read(*path, std::strerror(errno), language);
    }
    OpenLog log(fd);
    struct stat metadata {};
    if (::fstat(fd, &metadata) != 0 || !S_ISREG(metadata.st_mode))
        return cannot_read(*path, std::string(presentation::text("log.file.not_regular", language)), language);
    auto seen = inspect(fd);
    if (!seen) return cannot_read(*path, seen.message(), language);
    if (seen->layout == LogLayout::unknown) return unknown_layout(*path, language);
    return LogFormat{seen->layout, seen->header.line_end};
}

Result<Appended> append_log_entry(const Result<std::filesystem::path>& data_folder, std::string_view entry,
                                  LogLayout composed_for, Language language) {
    return append_to_log(data_folder, entry, composed_for, language);
}

Result<Appended> save_log_csv(const Result<std::filesystem::path>& data_folder, std::string_view content,
                              Language language) {
    return append_to_log(data_folder, content, std::nullopt, language);
}

}  // namespace vexamor::results_log
