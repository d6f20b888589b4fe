/*
 * Works on the three standard descriptors with raw POSIX calls. At startup, closed descriptors are
 * filled with /dev/null. LineReader splits input into bounded lines and can watch an optional stop
 * descriptor. write_lines counts how many answer lines reached the system whole. LineSink with
 * LineStream lets threads write diagnostic lines without interleaving. Each loop retries on EINTR,
 * and on EAGAIN it polls instead of spinning.
 */
#include "standard_streams.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vexamor::cli {

namespace {

// A failing fcntl with any errno other than EBADF still means the number is in use, so only EBADF
// counts as closed.
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// Waits until a non-blocking descriptor is ready for `events`; false when it cannot be waited on.
bool wait_ready(int fd, short events) {
    // A timeout of -1 waits without limit; a ready or failed descriptor both return true, and the
    // caller's retried call learns which.
    pollfd ready{fd, events, 0};
    for (;;) {
        if (::poll(&ready, 1, -1) >= 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

ClosedStandardStreams open_closed_standard_streams() {
    ClosedStandardStreams closed;
    bool* flags[] = {&closed.input, &closed.output, &closed.error};
    for (int fd = 0; fd < 3; ++fd) {
        if (is_open(fd)) continue;
        *flags[fd] = true;
        // The lowest free number is this one: the ones below it are open by now.
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // If open failed, or it returned this very number, nothing is duplicated; the flag records
        // the stream as closed either way.
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    return closed;
}

bool LineReader::stop_requested() {
    pollfd ready[2] = {{fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    while (::poll(ready, 2, -1) < 0) {
        if (errno != EINTR) return false;  // the read that follows reports what is wrong
    }
    // Any event on the stop descriptor, hang-up or error included, counts as a stop, even when
    // input is ready at the same time.
    stopped_ = ready[1].revents != 0;
    return stopped_;
}

bool LineReader::fill() {
    begin_ = 0;
    end_ = 0;
    for (;;) {
        if (stop_fd_ >= 0 && stop_requested()) return false;
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got > 0) {
            end_ = static_cast<std::size_t>(got);
            return true;
        }
        // A zero read is the end of input; error_ stays 0, so next can tell it from a failure.
        if (got == 0) return false;
        if (errno == EINTR) continue;
        // Non-blocking input with nothing to read yet: the poll above, or this one, waits for it.
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && (stop_fd_ >= 0 || wait_ready(fd_, POLLIN))) continue;
        error_ = errno;
        return false;
    }
}

LineReader::Status LineReader::next(std::string& line, std::size_t max_bytes) {
    line.clear();
    if (error_ != 0) return Status::error;
    if (stopped_) return Status::stopped;
    bool any = false;
    bool too_long = false;
    for (;;) {
        // End of input after some bytes makes those bytes the last line: "abc" without a newline
        // yields line "abc", then end on the following call.
        if (begin_ == end_ && !fill()) {
            if (stopped_) {
                line.clear();
                return Status::stopped;
            }
            if (error_ != 0) {
                cut_a_line_ = any;
                line.clear();
                return Status::error;
            }
            if (!any) return Status::end;
            break;
        }
        any = true;
        const char* start = buffer_.data() + begin_;
        const char* stop = buffer_.data() + end_;
        const char* newline = std::char_traits<char>::find(start, static_cast<std::size_t>(stop - start), '\n');
        const char* taken_end = newline ? newline : stop;
        // With max_bytes 10, 8 bytes already kept and a 5-byte chunk, room is 2, so 2 bytes are
        // appended and too_long is set. Reading still continues to the newline, so the next call
        // starts on a fresh line.
        const std::size_t room = max_bytes - std::min(max_bytes, line.size());
        const std::size_t length = static_cast<std::size_t>(taken_end - start);
        line.append(start, std::min(room, length));
        if (length > room) too_long = true;
        begin_ = static_cast<std::size_t>(taken_end - buffer_.data());
        if (newline) {
            ++begin_;
            break;
        }
    }
    if (too_long) {
        line.clear();
        return Status::too_long;
    }
    return Status::line;
}

LinesWritten write_lines(int fd, const std::vector<std::string>& lines) {
    std::string bytes;
    std::vector<std::size_t> line_ends;
    line_ends.reserve(lines.size());
    for (const std::string& line : lines) {
        bytes += line;
        bytes += '\n';
        line_ends.push_back(bytes.size());
    }
    std::size_t written = 0;
    int error = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (put >= 0) {
            written += static_cast<std::size_t>(put);
            continue;
        }
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_ready(fd, POLLOUT)) continue;
        error = errno;
        break;
    }
    LinesWritten outcome;
    outcome.error = error;
    while (outcome.whole < line_ends.size() && line_ends[outcome.whole] <= written) ++outcome.whole;
    return outcome;
}

void LineSink::write(std::string_view lines) {
    // The mutex is held across every partial write, so lines from two threads never interleave.
    std::lock_guard lock(mutex_);
    while (!lines.empty()) {
        const ssize_t put = ::write(fd_, lines.data(), lines.size());
        if (put >= 0) {
            lines.remove_prefix(static_cast<std::size_t>(put));
            continue;
        }
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_ready(fd_, POLLOUT)) continue;
        return;
    }
}

LineStream::LineStream(LineSink& sink) : std::ostream(nullptr), buffer_(sink) { rdbuf(&buffer_); }

LineStream::~LineStream() { buffer_.pass_rest(); }

void LineStream::Buffer::pass_whole_lines() {
    // Everything up to and including the last newline goes out in one sink write; the unfinished
    // tail stays pending.
    const std::size_t last_newline = pending_.rfind('\n');
    if (last_newline == std::string::npos) return;
    sink_.write(std::string_view(pending_).substr(0, last_newline + 1));
    pending_.erase(0, last_newline + 1);
}

void LineStream::Buffer::pass_rest() {
    if (pending_.empty()) return;
    pending_ += '\n';
    sink_.write(pending_);
    pending_.clear();
}

LineStream::Buffer::int_type LineStream::Buffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_ += traits_type::to_char_type(c);
    if (traits_type::to_char_type(c) == '\n') pass_whole_lines();
    return c;
}

std::streamsize LineStream::Buffer::xsputn(const char* text, std::streamsize count) {
    pending_.append(text, static_cast<std::size_t>(count));
    // Text without a newline only accumulates; nothing reaches the sink until a line is complete.
    if (std::char_traits<char>::find(text, static_cast<std::size_t>(count), '\n')) pass_whole_lines();
    return count;
}

}  // namespace vexamor::cli
