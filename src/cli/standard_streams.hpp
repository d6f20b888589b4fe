#pragma once
// vexamor-cli's standard streams at the level of file descriptors: the three are always open, a
// read error is told apart from the end of input, an answer counts only once the system took all
// of it, and diagnostic lines from several threads are written whole.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace vexamor::cli {

// Which of descriptors 0, 1 and 2 were closed when the process started.
struct ClosedStandardStreams {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Puts /dev/null on each of descriptors 0–2 that is closed, so that no file the commands open
// (the log, a report, the settings) takes the number of a standard stream and receives answers
// or diagnostics meant for it. Must run before anything opens a file. Answers which were closed.
ClosedStandardStreams open_closed_standard_streams();

// Reads request lines from a descriptor with its own buffer.
class LineReader {
public:
    enum class Status { line, too_long, end, error, stopped };

    // With `stop_fd`, reading ends (`stopped`) as soon as that descriptor becomes readable, even
    // while the input has nothing to read.
    explicit LineReader(int fd, int stop_fd = -1)
        : fd_(fd), stop_fd_(stop_fd), buffer_(std::size_t{1} << 16) {}

    // The next line without its newline, keeping at most `max_bytes` of it (the rest of a longer
    // line is read and dropped: too_long). A last line without a newline is a line; `end` comes
    // after it. On `error` or `stopped` the bytes of an unfinished line are dropped, never answered.
    Status next(std::string& line, std::size_t max_bytes);
    // The errno of the failed read after `error`.
    int error() const { return error_; }
    // Whether the failed read cut a line short (some of its bytes had arrived).
    bool cut_a_line() const { return cut_a_line_; }

private:
    bool fill();  // false at the end of input, on a read error or when stopped
    bool stop_requested();  // waits for input or the stop; true when the stop came

    int fd_;
    int stop_fd_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    int error_ = 0;
    bool cut_a_line_ = false;
    bool stopped_ = false;
};

struct LinesWritten {
    std::size_t whole = 0;  // lines the system took completely, from the first
    int error = 0;          // errno of the write that failed; 0 when every line was written
};

// Writes each line followed by a newline, in as few writes as it can, waiting while a
// non-blocking descriptor is full.
LinesWritten write_lines(int fd, const std::vector<std::string>& lines);

// One descriptor shared by threads that write whole lines (standard error in a parallel batch).
// What cannot be written is dropped: there is nowhere left to report it.
class LineSink {
public:
    explicit LineSink(int fd) : fd_(fd) {}
    void write(std::string_view lines);

private:
    int fd_;
    std::mutex mutex_;
};

// A stream for one thread at a time that hands its text to a LineSink a whole line at a time;
// a last unfinished line is completed with a newline when the stream goes.
class LineStream final : public std::ostream {
public:
    explicit LineStream(LineSink& sink);
    ~LineStream() override;
    LineStream(const LineStream&) = delete;
    LineStream& operator=(const LineStream&) = delete;

private:
    class Buffer final : public std::streambuf {
    public:
        explicit Buffer(LineSink& sink) : sink_(sink) {}
        void pass_whole_lines();
        void pass_rest();

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;

    private:
        LineSink& sink_;
        std::string pending_;
    };
    Buffer buffer_;
};

}  // namespace vexamor::cli
