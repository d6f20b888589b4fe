#pragma once
// vexamor-cli run as a user runs it: the real binary in a scratch HOME, with its standard streams
// taken from files, pipes, sockets or /dev/full, or closed; answers the exit status and what it
// wrote. Shared by the vexamor-cli tests.

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../settings/temporary_home.hpp"

namespace vexamor::testing {

struct Outcome {
    int status = -1;  // the exit status; -1 when a signal ended the process
    std::string out;
    std::string err;
};

// Where the child's standard input comes from.
enum class Input {
    file,          // the given bytes
    closed,        // <&-
    directory,     // < /
    reset_socket,  // the given bytes over a socket whose peer then resets the connection
};

// Where the child's standard output goes. SIGPIPE is left at its default, as a shell leaves it.
enum class Output {
    file,
    full_disk,     // /dev/full
    closed_pipe,   // a pipe whose reader is gone before the child starts
    reader_leaves, // a pipe whose reader takes `lines_read` lines and then closes it
    closed,        // >&-
};

struct Streams {
    Input input = Input::file;
    Output output = Output::file;
    bool error_closed = false;  // 2>&-
    std::size_t lines_read = 0;
};

// Reads from `fd` until `lines` newlines have arrived (or the writer is gone).
inline std::string read_lines(int fd, std::size_t lines) {
    std::string bytes;
    char chunk[4096];
    while (static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) < lines) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}

// Sends all of `bytes` on a socket, without SIGPIPE when the peer is gone.
inline void send_all(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (put <= 0) return;
        done += static_cast<std::size_t>(put);
    }
}

class Cli : public ::testing::Test {
protected:
    // Runs vexamor-cli with `arguments` and `input` on standard input, in the scratch HOME.
    Outcome run(const std::vector<std::string>& arguments, const std::string& input = "",
                const Streams& streams = {}) {
        const auto in = home.path() / "stdin", out = home.path() / "stdout",
                   err = home.path() / "stderr";
        write_bytes(in, input);
        write_bytes(out, "");
        std::vector<char*> argv{const_cast<char*>(VEXAMOR_CLI_PATH)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        int pipe_ends[2] = {-1, -1};
        if ((streams.output == Output::closed_pipe || streams.output == Output::reader_leaves) &&
            ::pipe(pipe_ends) != 0)
            return {};
        // The reader is gone before the child writes anything.
        if (streams.output == Output::closed_pipe) ::close(pipe_ends[0]);
        int socket_ends[2] = {-1, -1};
        if (streams.input == Input::reset_socket) {
            if (::socketpair(AF_UNIX, SOCK_STREAM, 0, socket_ends) != 0) return {};
            // Unread bytes on our end: closing it then resets the connection, not just ends it.
            send_all(socket_ends[0], "x");
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(SIGPIPE, SIG_DFL);
            // Streams are closed only after every open, which would take a closed one's number.
            if (!streams.error_closed) ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            switch (streams.input) {
                case Input::file: ::dup2(::open(in.c_str(), O_RDONLY), 0); break;
                case Input::directory: ::dup2(::open("/", O_RDONLY | O_DIRECTORY), 0); break;
                case Input::reset_socket:
                    ::dup2(socket_ends[0], 0);
                    ::close(socket_ends[1]);
                    break;
                case Input::closed: break;
            }
            switch (streams.output) {
                case Output::file: ::dup2(::open(out.c_str(), O_WRONLY | O_TRUNC), 1); break;
                case Output::full_disk: ::dup2(::open("/dev/full", O_WRONLY), 1); break;
                case Output::closed_pipe: ::dup2(pipe_ends[1], 1); break;
                case Output::reader_leaves:
                    ::close(pipe_ends[0]);
                    ::dup2(pipe_ends[1], 1);
                    break;
                case Output::closed: break;
            }
            if (streams.input == Input::closed) ::close(0);
            if (streams.output == Output::closed) ::close(1);
            if (streams.error_closed) ::close(2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (pipe_ends[1] >= 0) ::close(pipe_ends[1]);
        std::string read_back;
        if (streams.output == Output::reader_leaves) {
            read_back = read_lines(pipe_ends[0], streams.lines_read);
            ::close(pipe_ends[0]);
        }
        if (streams.input == Input::reset_socket) {
            ::close(socket_ends[0]);
            send_all(socket_ends[1], input);
            ::close(socket_ends[1]);
        }
        int wait_status = 0;
        ::waitpid(child, &wait_status, 0);
        return {WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1,
                streams.output == Output::reader_leaves ? read_back : file_bytes(out),
                streams.error_closed ? std::string() : file_bytes(err)};
    }
    std::string settings_file() const {
        return (home.path() / ".config/com.vexamor.app/settings.json").string();
    }
    std::filesystem::path log_file() const { return home.path() / "Documents/Vexamor/log.csv"; }

    TemporaryHome home;
};

}  // namespace vexamor::testing
