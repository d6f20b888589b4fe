// vexamor-cli with standard streams that fail: full, closed, cut off by their reader, reset,
// non-blocking or shared by workers. Nothing answered is lost, nothing unanswered is stored, and
// every failure ends the run with a message saying how far it got.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli_process.hpp"

namespace {

using vexamor::testing::Cli;
using vexamor::testing::file_bytes;
using vexamor::testing::Input;
using vexamor::testing::Outcome;
using vexamor::testing::Output;
using vexamor::testing::read_lines;
using vexamor::testing::Streams;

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
    const std::string diagnostic = "S-K Debug: log_LC50=1.3863, LC50=4.0000";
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

}  // namespace
