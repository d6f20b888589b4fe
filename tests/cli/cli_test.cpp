// vexamor-cli as a user runs it: the real binary, a scratch HOME, captured streams and exit code.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

#include "../files/fault_injection.hpp"
#include "../settings/temporary_home.hpp"

namespace {

using vexamor::testing::file_bytes;
using vexamor::testing::TemporaryHome;
using vexamor::testing::write_bytes;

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
std::string read_lines(int fd, std::size_t lines) {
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
void send_all(int fd, const std::string& bytes) {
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

TEST_F(Cli, CallPrintsCompactJsonOrTheMessageWithTheExitCode) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {{"call", "check_log_exists"}, 0, "false\n", ""},
        {{"call", "save_log_csv", R"({"csvContent":"x\n","needsHeader":false})"}, 0,
         "\"" + (home.path() / "Documents/Vexamor/log.csv").string() + "\"\n", ""},
        {{"call", "calculate_lc50", "{}"}, 1, "", "calculate_lc50: argument 'data': nedostaje ključ\n"},
        {{"call", "Calculate_lc50"}, 1, "", "command Calculate_lc50 not found\n"},
        {{"call", "calculate_lc50", "{"}, 1, "",
         "calculate_lc50: argumenti nisu valjan JSON: parse error at line 1, column 2: syntax error "
         "while parsing object key - unexpected end of input; expected string literal\n"},
        {{"call", "open_help_window"}, 1, "", "Prozori su dostupni samo u desktop aplikaciji Vexamor.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        const Outcome result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

TEST_F(Cli, SettingsConsoleLinesGoToStandardOutputBeforeTheAnswer) {
    const Outcome first = run({"call", "load_settings"});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, "Nema spremljenih postavki na: \"" + settings_file() + "\"\nnull\n");
    EXPECT_EQ(first.err, "");

    const Outcome saved = run({"call", "save_settings", R"({"state":{"test-substance":"Živa"}})"});
    EXPECT_EQ(saved.out, "Postavke spremljene u: \"" + settings_file() + "\"\nnull\n");
    EXPECT_EQ(file_bytes(settings_file()), "{\n  \"test-substance\": \"Živa\"\n}");

    const Outcome loaded = run({"call", "load_settings"});
    EXPECT_EQ(loaded.out, "Postavke učitane iz: \"" + settings_file() +
                              "\"\n{\"test-substance\":\"Živa\"}\n");
}

TEST_F(Cli, SpearmanKarberDiagnosticsGoToStandardError) {
    const Outcome result = run({"call", "calculate_spearman_karber",
                                R"({"data":[[1,2,4,8,16],[10,10,10,10,10],[0,2,5,8,10]]})"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.find("S-K Debug"), std::string::npos);
    EXPECT_EQ(result.err, "S-K Debug: sum_p=2.5000, h=0.6931, log_LC50=1.3863, LC50=4.0000\n");
}

TEST_F(Cli, BatchAnswersEveryLineInOrderAndGoesOnAfterBadLines) {
    const std::string input =
        "{\"command\":\"check_log_exists\",\"args\":{}}\n"
        "not json\n"
        "[1,2]\n"
        "{\"args\":{}}\n"
        "\n"
        "{\"command\":\"nope\",\"args\":{}}\n"
        "{\"command\":\"calculate_lc50\",\"args\":{\"data\":{}}}\n"
        "{\"command\":\"save_log_csv\",\"args\":{\"csvContent\":\"a\\n\",\"needsHeader\":true}}\n"
        "{\"command\":\"check_log_exists\"}";  // last line without a line end, args omitted
    const Outcome result = run({"batch"}, input);
    EXPECT_EQ(result.status, 0);
    const std::string log = (home.path() / "Documents/Vexamor/log.csv").string();
    EXPECT_EQ(result.out,
              "{\"ok\":false}\n"
              "{\"error\":\"zahtjev nije valjan JSON: parse error at line 1, column 2: syntax error "
              "while parsing value - invalid literal; last read: 'no'\"}\n"
              "{\"error\":\"zahtjev mora biti JSON objekt {\\\"command\\\": ..., \\\"args\\\": {...}}\"}\n"
              "{\"error\":\"zahtjevu nedostaje naziv naredbe (\\\"command\\\" kao tekst)\"}\n"
              "{\"error\":\"zahtjev nije valjan JSON: parse error at line 1, column 1: syntax error "
              "while parsing value - unexpected end of input; expected '[', '{', or a literal\"}\n"
              "{\"error\":\"command nope not found\"}\n"
              "{\"error\":\"calculate_lc50: argument 'data': nedostaje ključ 'concentrations'\"}\n"
              "{\"ok\":\"" + log + "\"}\n"
              "{\"ok\":true}\n");
}

// A full disk, a closed pipe or a closed standard output: the run fails with a message and exit
// status 3 instead of answering 0 over lost answers or dying silently of SIGPIPE; with standard
// output closed from the start nothing is run at all.
TEST_F(Cli, AnswersThatCannotBeWrittenFailTheRunWithAMessage) {
    std::string many;
    for (int i = 0; i < 1000; ++i) many += "{\"command\":\"check_log_exists\"}\n";
    const std::string no_answer = "vexamor-cli: odgovor nije moguće zapisati na standardni izlaz: ";
    const std::string none_answered =
        "vexamor-cli: broj redaka zahtjeva na koje je odgovoreno: 0; od retka 1 nadalje nije pokrenuta "
        "nijedna naredba postavki, loga ni izvještaja.\n";
    const std::string closed = no_answer + "standardni izlaz je zatvoren\nvexamor-cli: ";
    const std::string save = R"({"csvContent":"a\n","needsHeader":true})";
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string input;
        Output output;
        std::string err;
        std::string log = "";  // what the log holds afterwards; empty: no log at all
    };
    const Case cases[] = {
        {"call to /dev/full", {"call", "check_log_exists"}, "", Output::full_disk,
         no_answer + "No space left on device\n"},
        {"call storing an entry to /dev/full", {"call", "save_log_csv", save}, "", Output::full_disk,
         no_answer + "No space left on device\nvexamor-cli: naredba save_log_csv izvedena je, ali njezin "
                     "odgovor nije zapisan.\n",
         "a\n"},
        {"batch to /dev/full", {"batch"}, many, Output::full_disk,
         no_answer + "No space left on device\n" + none_answered},
        {"help to /dev/full", {"--help"}, "", Output::full_disk, no_answer + "No space left on device\n"},
        {"call into a closed pipe", {"call", "check_log_exists"}, "", Output::closed_pipe,
         no_answer + "Broken pipe\n"},
        {"batch into a closed pipe", {"batch"}, many, Output::closed_pipe,
         no_answer + "Broken pipe\n" + none_answered},
        {"call with standard output closed", {"call", "save_log_csv", save},
         "", Output::closed, closed + "naredba nije izvedena.\n"},
        {"batch with standard output closed", {"batch", "--jobs", "8"}, many, Output::closed,
         closed + "nijedan redak zahtjeva nije pročitan ni izveden.\n"},
        {"help with standard output closed", {"--help"}, "", Output::closed, closed + "pomoć nije ispisana.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome result = run(c.arguments, c.input, {.output = c.output});
        EXPECT_EQ(result.status, 3);
        EXPECT_EQ(result.err, c.err);
        if (c.log.empty()) EXPECT_FALSE(std::filesystem::exists(log_file()));
        else EXPECT_EQ(file_bytes(log_file()), c.log);
        std::filesystem::remove(log_file());
    }
}

// The batch's log entries, and how many answer lines its message says were written (with the
// command it names as run but unanswered).
struct UnfinishedBatch {
    std::size_t answered = 0;
    bool names_unanswered_entry = false;
};

UnfinishedBatch read_message(const std::string& err) {
    const std::string count = "odgovoreno: ";
    const std::size_t at = err.find(count);
    if (at == std::string::npos) return {};
    return {std::stoul(err.substr(at + count.size())),
            err.find("naredba save_log_csv iz retka") != std::string::npos};
}

// Once an answer cannot be written no command with a side effect starts, whatever the number of
// workers: the log holds exactly the entries of the answered lines, plus the one entry whose own
// answer failed when the message names it. A caller re-running the unanswered lines stores
// nothing twice.
TEST_F(Cli, NoLogEntryIsStoredAfterAnAnswerCouldNotBeWritten) {
    // Odd lines store entry N, even lines are analyses.
    std::string requests;
    for (int line = 1; line <= 3000; ++line) {
        if (line % 2 == 1) {
            requests += "{\"command\":\"save_log_csv\",\"args\":{\"csvContent\":\"entry " + std::to_string(line) +
                        "\\n\",\"needsHeader\":false}}\n";
        } else {
            requests += "{\"command\":\"calculate_spearman_karber\",\"args\":{\"data\":"
                        "[[1,2,4,8,16],[10,10,10,10,10],[0,2,5,8,10]]}}\n";
        }
    }
    struct Case {
        const char* jobs;
        Streams streams;
    };
    const Case cases[] = {
        {"1", {.output = Output::full_disk}},
        {"32", {.output = Output::full_disk}},
        {"1", {.output = Output::reader_leaves, .lines_read = 100}},
        {"32", {.output = Output::reader_leaves, .lines_read = 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("--jobs ") + c.jobs + (c.streams.output == Output::full_disk ? ", /dev/full" : ", reader leaves"));
        std::filesystem::remove(log_file());
        const Outcome result = run({"batch", "--jobs", c.jobs}, requests, c.streams);
        EXPECT_EQ(result.status, 3);
        const UnfinishedBatch message = read_message(result.err);
        EXPECT_GE(std::count(result.out.begin(), result.out.end(), '\n'), static_cast<long>(c.streams.lines_read));
        EXPECT_GE(message.answered, c.streams.lines_read) << result.err;
        std::string expected;
        const std::size_t last_run = message.answered + (message.names_unanswered_entry ? 1 : 0);
        for (std::size_t line = 1; line <= last_run; line += 2) expected += "entry " + std::to_string(line) + "\n";
        EXPECT_EQ(file_bytes(log_file()), expected) << result.err;
        // Line 1 stores an entry, so on /dev/full it is the one that ran unanswered.
        if (c.streams.output == Output::full_disk) {
            EXPECT_EQ(result.err.substr(result.err.find("vexamor-cli: ")),
                      "vexamor-cli: odgovor nije moguće zapisati na standardni izlaz: No space left on device\n"
                      "vexamor-cli: broj redaka zahtjeva na koje je odgovoreno: 0; naredba save_log_csv iz retka 1 "
                      "izvedena je, ali njezin odgovor nije zapisan; od retka 2 nadalje nije pokrenuta nijedna "
                      "naredba postavki, loga ni izvještaja.\n");
        }
    }
}

// A read error is not the end of the input: the lines read whole are answered, a line the error
// cut short is not run, and the batch fails with a message and exit status 3.
TEST_F(Cli, ReadErrorsOnStandardInputFailTheBatch) {
    std::string requests;
    for (int i = 0; i < 300; ++i) requests += "{\"command\":\"check_log_exists\"}\n";
    const std::string cut = R"({"command":"save_log_csv","args":{"csvContent":"a\n","needsHeader":true}})";
    struct Case {
        const char* what;
        Input input;
        std::string bytes;
        std::size_t answers;
        std::string err;
    };
    const std::string failed = "vexamor-cli: čitanje standardnog ulaza nije uspjelo: ";
    const Case cases[] = {
        {"standard input is a folder", Input::directory, "", 0,
         failed + "Is a directory\nvexamor-cli: broj redaka zahtjeva na koje je odgovoreno: 0.\n"},
        {"standard input is closed", Input::closed, "", 0,
         failed + "standardni ulaz je zatvoren\nvexamor-cli: broj redaka zahtjeva na koje je odgovoreno: 0.\n"},
        {"connection reset after 300 lines and part of one more", Input::reset_socket, requests + cut, 300,
         failed + "Connection reset by peer\nvexamor-cli: broj redaka zahtjeva na koje je odgovoreno: 300; "
                  "nepotpuni redak 301 nije izveden.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* jobs : {"1", "4"}) {
            const Outcome result = run({"batch", "--jobs", jobs}, c.bytes, {.input = c.input});
            EXPECT_EQ(result.status, 3);
            EXPECT_EQ(result.err, c.err);
            EXPECT_EQ(static_cast<std::size_t>(std::count(result.out.begin(), result.out.end(), '\n')), c.answers);
            EXPECT_EQ(result.out.find("error"), std::string::npos);
            EXPECT_FALSE(std::filesystem::exists(log_file()));
        }
    }
}

// With standard error closed, a log file opened while workers write diagnostics must not take its
// number: the log holds the entries and nothing else.
TEST_F(Cli, AClosedStandardErrorNeverReceivesTheLog) {
    std::string requests, expected;
    for (int i = 0; i < 1000; ++i) {
        requests += "{\"command\":\"save_log_csv\",\"args\":{\"csvContent\":\"entry " + std::to_string(i) +
                    "\\n\",\"needsHeader\":false}}\n"
                    "{\"command\":\"calculate_spearman_karber\",\"args\":{\"data\":"
                    "[[1,2,4,8,16],[10,10,10,10,10],[0,2,5,8,10]]}}\n";
        expected += "entry " + std::to_string(i) + "\n";
    }
    const Outcome result = run({"batch", "--jobs", "8"}, requests, {.error_closed = true});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 2000);
    EXPECT_EQ(file_bytes(log_file()), expected);
}

// A program that sends one request and waits for its answer before sending the next gets every
// answer while the batch still waits for input, whatever the number of workers.
TEST_F(Cli, EachAnswerIsWrittenBeforeTheNextRequestArrives) {
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        int to_child[2], from_child[2];
        ASSERT_EQ(::pipe(to_child), 0);
        ASSERT_EQ(::pipe(from_child), 0);
        const std::string err = (home.path() / "stderr").string();
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            ::dup2(to_child[0], 0);
            ::dup2(from_child[1], 1);
            for (const int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) ::close(fd);
            ::execl(VEXAMOR_CLI_PATH, VEXAMOR_CLI_PATH, "batch", "--jobs", jobs, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(to_child[0]);
        ::close(from_child[1]);
        std::string answers;
        for (int i = 0; i < 3; ++i) {
            const std::string request = "{\"command\":\"save_settings\",\"args\":{\"state\":" + std::to_string(i) +
                                        "}}\n{\"command\":\"load_settings\"}\n";
            ASSERT_EQ(::write(to_child[1], request.data(), request.size()), static_cast<ssize_t>(request.size()));
            // A batch that kept its answers back would leave this read waiting; the poll's bound
            // only turns such a hang into a failure.
            pollfd readable{from_child[0], POLLIN, 0};
            while (std::count(answers.begin(), answers.end(), '\n') < 2 * (i + 1)) {
                ASSERT_EQ(::poll(&readable, 1, 60'000), 1) << "no answer while the batch waits for input";
                char chunk[256];
                const ssize_t got = ::read(from_child[0], chunk, sizeof chunk);
                ASSERT_GT(got, 0);
                answers.append(chunk, static_cast<std::size_t>(got));
            }
        }
        ::close(to_child[1]);
        int wait_status = 0;
        ::waitpid(child, &wait_status, 0);
        ::close(from_child[0]);
        EXPECT_EQ(answers, "{\"ok\":null}\n{\"ok\":0}\n{\"ok\":null}\n{\"ok\":1}\n{\"ok\":null}\n{\"ok\":2}\n");
        EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0);
    }
}

// Standard input shared with a program that made it non-blocking: an empty pipe is not the end of
// the input, so the batch waits for the rest and answers every line.
TEST_F(Cli, ANonBlockingStandardInputIsWaitedOnNotTakenForItsEnd) {
    int to_child[2], from_child[2];
    ASSERT_EQ(::pipe(to_child), 0);
    ASSERT_EQ(::pipe(from_child), 0);
    ASSERT_EQ(::fcntl(to_child[0], F_SETFL, O_NONBLOCK), 0);
    const std::string err = (home.path() / "stderr").string();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        ::dup2(to_child[0], 0);
        ::dup2(from_child[1], 1);
        for (const int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) ::close(fd);
        ::execl(VEXAMOR_CLI_PATH, VEXAMOR_CLI_PATH, "batch", "--jobs", "2", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    std::string half;
    for (int i = 0; i < 10; ++i) half += "{\"command\":\"check_log_exists\"}\n";
    // The first half's answers come back while the pipe stands empty; the second half follows them.
    // A batch that gave up at the empty pipe is gone by then: the write must not kill this test.
    const sighandler_t previous = ::signal(SIGPIPE, SIG_IGN);
    (void)::write(to_child[1], half.data(), half.size());
    std::string answers = read_lines(from_child[0], 10);
    (void)::write(to_child[1], half.data(), half.size());
    ::close(to_child[1]);
    answers += read_lines(from_child[0], 1000);
    ::signal(SIGPIPE, previous);
    ::close(from_child[0]);
    int wait_status = 0;
    ::waitpid(child, &wait_status, 0);
    EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) << file_bytes(err);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), '\n'), 20);
}

// Once an answer cannot be written the batch ends even though its input stays open (a producer
// that never finishes, as `tail -f requests | vexamor-cli batch | head`).
TEST_F(Cli, AnUnwritableAnswerEndsTheBatchWhileItsInputStaysOpen) {
    int to_child[2], from_child[2], errors[2];
    ASSERT_EQ(::pipe(to_child), 0);
    ASSERT_EQ(::pipe(from_child), 0);
    ASSERT_EQ(::pipe(errors), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(to_child[0], 0);
        ::dup2(from_child[1], 1);
        ::dup2(errors[1], 2);
        for (const int fd : {to_child[0], to_child[1], from_child[0], from_child[1], errors[0], errors[1]})
            ::close(fd);
        ::execl(VEXAMOR_CLI_PATH, VEXAMOR_CLI_PATH, "batch", "--jobs", "4", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    ::close(errors[1]);
    std::string requests;  // small enough for the pipe: this write never waits for the child
    for (int i = 0; i < 100; ++i)
        requests += "{\"command\":\"save_log_csv\",\"args\":{\"csvContent\":\"entry\\n\",\"needsHeader\":false}}\n";
    ASSERT_EQ(::write(to_child[1], requests.data(), requests.size()), static_cast<ssize_t>(requests.size()));
    // The reader takes ten answers and leaves.
    const std::string first = read_lines(from_child[0], 10);
    EXPECT_GE(std::count(first.begin(), first.end(), '\n'), 10);
    ::close(from_child[0]);
    // Standard error reaches its end when the child is gone; the poll's bound only turns a batch
    // that waits for more input into a failure instead of a hang.
    std::string err;
    pollfd readable{errors[0], POLLIN, 0};
    for (;;) {
        ASSERT_EQ(::poll(&readable, 1, 60'000), 1) << "the batch still waits for input: " << err;
        char chunk[512];
        const ssize_t got = ::read(errors[0], chunk, sizeof chunk);
        if (got <= 0) break;
        err.append(chunk, static_cast<std::size_t>(got));
    }
    int wait_status = 0;
    ::waitpid(child, &wait_status, 0);
    ::close(to_child[1]);
    ::close(errors[0]);
    EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 3) << err;
    const UnfinishedBatch message = read_message(err);
    EXPECT_GE(message.answered, 10u) << err;
    std::string expected;
    for (std::size_t line = 1; line <= message.answered + (message.names_unanswered_entry ? 1 : 0); ++line)
        expected += "entry\n";
    EXPECT_EQ(file_bytes(log_file()), expected) << err;
}

// Workers writing console lines and diagnostics at the same time never split one another's lines.
TEST_F(Cli, ParallelBatchWritesEachDiagnosticLineWhole) {
    std::string requests = "{\"command\":\"save_settings\",\"args\":{\"state\":{\"a\":1}}}\n";
    for (int i = 0; i < 3000; ++i) {
        requests += "{\"command\":\"load_settings\"}\n"
                    "{\"command\":\"calculate_spearman_karber\",\"args\":{\"data\":"
                    "[[1,2,4,8,16],[10,10,10,10,10],[0,2,5,8,10]]}}\n";
    }
    const std::string quoted = "\"" + settings_file() + "\"";
    const std::string diagnostic = "S-K Debug: sum_p=2.5000, h=0.6931, log_LC50=1.3863, LC50=4.0000";
    for (const char* jobs : {"2", "4", "8"}) {
        SCOPED_TRACE(jobs);
        const Outcome result = run({"batch", "--jobs", jobs}, requests);
        ASSERT_EQ(result.status, 0) << result.err;
        std::map<std::string, int> lines;
        std::istringstream err(result.err);
        for (std::string line; std::getline(err, line);) ++lines[line];
        EXPECT_EQ(lines, (std::map<std::string, int>{{"Postavke spremljene u: " + quoted, 1},
                                                      {"Postavke učitane iz: " + quoted, 3000},
                                                      {diagnostic, 3000}}));
    }
}

// Lines that are not a request as a whole are answered with an error, and the batch goes on.
TEST_F(Cli, BatchRefusesLinesWithNulBytesOrBeyondTheLengthLimit) {
    const std::string check = "{\"command\":\"check_log_exists\"}";
    const std::string input = check + std::string(1, '\0') + "{\"x\":1}\n" +
                              "\"" + std::string(65u << 20, 'x') + "\"\n" + check + "\n";
    const Outcome result = run({"batch"}, input);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              "{\"error\":\"zahtjev sadrži NUL bajt\"}\n"
              "{\"error\":\"zahtjev je predug: redak ima više od 67108864 bajtova\"}\n"
              "{\"ok\":false}\n");
}

// In batch mode standard output is nothing but JSON lines; console lines go to standard error.
TEST_F(Cli, BatchStandardOutputHoldsOnlyAnswerLines) {
    const Outcome result = run({"batch"}, "{\"command\":\"save_settings\",\"args\":{\"state\":1}}\n"
                                          "{\"command\":\"load_settings\"}\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "{\"ok\":null}\n{\"ok\":1}\n");
    const std::string quoted = "\"" + settings_file() + "\"";
    EXPECT_EQ(result.err, "Postavke spremljene u: " + quoted + "\nPostavke učitane iz: " + quoted + "\n");
}

// With Documents/Vexamor refusing new files the log goes where the report goes (the report
// command's own test): ~/.local/share/Vexamor, and the reason is on standard error.
TEST_F(Cli, LogFallsBackWhenDocumentsRefusesNewFiles) {
    const auto documents = home.path() / "Documents/Vexamor";
    std::filesystem::create_directories(documents);
    vexamor::testing::ImmutableFolder sealed(documents);
    if (!sealed.applied()) GTEST_SKIP() << "chattr +i is not available on this file system";
    const auto fallback = home.path() / ".local/share/Vexamor";
    const Outcome log = run({"call", "save_log_csv", R"({"csvContent":"a\n","needsHeader":true})"});
    EXPECT_EQ(log.status, 0) << log.err;
    EXPECT_EQ(log.out, "\"" + (fallback / "log.csv").string() + "\"\n");
    const Outcome exists = run({"call", "check_log_exists"});
    EXPECT_EQ(exists.out, "true\n");
    EXPECT_EQ(exists.err, "Ne mogu pisati u Documents direktorij: Operation not permitted\n");
}

TEST_F(Cli, BatchAnalysesMatchSingleCalls) {
    const std::string data = R"({"data":[[1,2,4,8,16],[10,10,10,10,10],[0,2,5,8,10]]})";
    const Outcome single = run({"call", "calculate_spearman_karber", data});
    const Outcome batch = run({"batch"}, "{\"command\":\"calculate_spearman_karber\",\"args\":" + data + "}\n");
    ASSERT_EQ(single.status, 0);
    EXPECT_EQ(batch.out, "{\"ok\":" + single.out.substr(0, single.out.size() - 1) + "}\n");
}

TEST_F(Cli, SeedMakesTheBootstrapLimitsRepeat) {
    const std::string data = R"({"data":[[1,2,4,8,16],[10,10,10,10,10],[0,2,5,8,10]]})";
    const std::string requests = "{\"command\":\"calculate_lc50\",\"args\":" + data + "}\n"
                                 "{\"command\":\"calculate_logit\",\"args\":" + data + "}\n"
                                 "{\"command\":\"calculate_weibull\",\"args\":" + data + "}\n";
    const Outcome first = run({"--seed", "42", "batch"}, requests);
    const Outcome again = run({"--seed", "42", "batch"}, requests);
    const Outcome other = run({"--seed", "43", "batch"}, requests);
    const Outcome unseeded = run({"batch"}, requests);
    const Outcome unseeded_again = run({"batch"}, requests);
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.out.find("error"), std::string::npos) << first.out;
    EXPECT_EQ(again.out, first.out);
    EXPECT_NE(other.out, first.out);
    EXPECT_NE(unseeded_again.out, unseeded.out);  // limits from entropy: equal with odds ~0

    const Outcome call = run({"--seed", "42", "call", "calculate_lc50", data});
    const Outcome call_again = run({"--seed", "42", "call", "calculate_lc50", data});
    ASSERT_EQ(call.status, 0);
    EXPECT_EQ(call_again.out, call.out);
    // A call's generator is fresh, like the first request of a batch.
    EXPECT_EQ("{\"ok\":" + call.out.substr(0, call.out.size() - 1) + "}",
              first.out.substr(0, first.out.find('\n')));

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--seed"}, std::vector<std::string>{"--seed", "batch"},
          std::vector<std::string>{"--seed", "-1", "batch"},
          std::vector<std::string>{"--seed", "18446744073709551616", "batch"},
          std::vector<std::string>{"--seed", "7x", "batch"}, std::vector<std::string>{"--seed", "7"},
          std::vector<std::string>{"batch", "--seed", "7"}}) {
        const Outcome misuse = run(arguments, requests);
        EXPECT_EQ(misuse.status, 2) << arguments.back();
        EXPECT_EQ(misuse.out, "");
        EXPECT_NE(misuse.err.find("--seed"), std::string::npos);
    }
}

// Workers change the speed, never the answers: the same bytes for any --jobs with a seed, and
// the settings commands interleaved with analyses still see each other in input order.
TEST_F(Cli, ParallelBatchAnswersAsOneWorkerInInputOrder) {
    std::string requests;
    const char* methods[] = {"calculate_lc50", "calculate_logit", "calculate_weibull",
                             "calculate_probit_ml", "calculate_spearman_karber",
                             "calculate_trimmed_spearman_karber"};
    for (int i = 0; i < 300; ++i) {
        const int dead = i % 9;
        requests += std::string("{\"command\":\"") + methods[i % 6] +
                    "\",\"args\":{\"data\":[[1,2,4,8,16],[10,10,10,10,10],[0," + std::to_string(dead / 3) +
                    "," + std::to_string(dead / 2 + 1) + ",8,10]]}}\n";
        if (i % 50 == 7) requests += "not json\n";
        if (i % 40 == 3) {
            requests += "{\"command\":\"save_settings\",\"args\":{\"state\":{\"n\":" + std::to_string(i) + "}}}\n";
            requests += "{\"command\":\"load_settings\"}\n";
        }
    }
    const Outcome one = run({"--seed", "5", "batch", "--jobs", "1"}, requests);
    ASSERT_EQ(one.status, 0) << one.err;
    for (const char* jobs : {"2", "3", "8"}) {
        const Outcome many = run({"--seed", "5", "batch", "--jobs", jobs}, requests);
        EXPECT_EQ(many.status, 0) << many.err;
        EXPECT_EQ(many.out, one.out) << jobs;
    }
    // Every load answers the state saved on the line before it.
    for (std::size_t at = one.out.find("{\"ok\":{\"n\":"); at != std::string::npos;
         at = one.out.find("{\"ok\":{\"n\":", at + 1)) {
        const std::size_t line_start = one.out.rfind('\n', at - 2);
        EXPECT_EQ(one.out.substr(line_start + 1, 9), "{\"ok\":nul");
    }
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 300 + 6 + 2 * 8);

    for (const char* jobs : {"0", "x", "2000", ""}) {
        const Outcome misuse = run({"batch", "--jobs", jobs}, requests);
        EXPECT_EQ(misuse.status, 2) << jobs;
        EXPECT_EQ(misuse.out, "");
    }
}

TEST_F(Cli, UsageOnHelpAndOnMisuse) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"},
                                                      std::vector<std::string>{}}) {
        const Outcome help = run(arguments);
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find("vexamor-cli call NAREDBA [ARGUMENTI_JSON]"), std::string::npos);
        EXPECT_NE(help.out.find("calculate_trimmed_spearman_karber"), std::string::npos);
        for (const char* command : {"calculate_probit_ml", "calculate_logit_ml", "calculate_weibull_ml"})
            EXPECT_NE(help.out.find(command), std::string::npos) << command;
        EXPECT_NE(help.out.find("vexamor-cli --seed N"), std::string::npos);
    }
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"frobnicate"}, std::vector<std::string>{"call"},
          std::vector<std::string>{"batch", "extra"}}) {
        const Outcome misuse = run(arguments);
        EXPECT_EQ(misuse.status, 2);
        EXPECT_EQ(misuse.out, "");
        EXPECT_NE(misuse.err.find("Upotreba:"), std::string::npos);
    }
}

}  // namespace
