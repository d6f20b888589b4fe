// Page commands run off the window's thread: analyses on one worker, the commands that touch the
// user's files (settings, log, report) on another, each in the order of the calls; only the Help
// window command answers where it was called. Real commands, real files under a temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "command_lanes.hpp"

namespace vexamor::shell {
namespace {

namespace fs = std::filesystem;

class FolderApp final : public bridge::AppHandle {
public:
    explicit FolderApp(fs::path root) : root_(std::move(root)) {}
    Result<fs::path> configuration_folder() const override { return root_ / "config"; }
    Result<fs::path> data_folder() const override {
        // Created on each call, so save_log_csv always has a folder to write its log into; the
        // configuration folder is only named here, never created.
        fs::create_directories(root_ / "data");
        return root_ / "data";
    }
    // Answers at once on the calling thread, so the first test's expectation that the Help window
    // answers where it was called holds only if the lanes invoke this directly rather than on a
    // worker.
    void open_help_window(std::function<void(Result<void>)> done) override { done({}); }
    // Each thread its own stream: two lanes may write at once.
    std::ostream& console() const override {
        // Text written here builds up for the life of the thread and is never read back;
        // diagnostics shares the same stream.
        thread_local std::ostringstream lines;
        return lines;
    }
    std::ostream& diagnostics() const override { return console(); }

private:
    fs::path root_;
};

class CommandLanesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing Xs in place, hence the writable array, and creates a fresh
        // empty folder for each test.
        char pattern[] = "/tmp/vexamor-lanes-test-XXXXXX";
        root = mkdtemp(pattern);
    }
    // Each test destroys its lanes inside its own body, so no worker is still writing under root
    // when this runs.
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

struct Answered {
    std::thread::id thread;
    bridge::Answer answer;
};

// Five concentrations with ten organisms at each and a rising number dead: valid input for both
// analyses.
const char* const kSmallTest =
    R"({"data":{"concentrations":[1,2,4,8,16],"total_organisms":[10,10,10,10,10],)"
    R"("dead_organisms":[0,2,5,8,10]}})";

TEST_F(CommandLanesTest, EveryCommandButTheHelpWindowAnswersFromAnotherThread) {
    FolderApp app(root);
    struct Case {
        const char* command;
        std::string args;
        bool off_thread;
    };
    const Case cases[] = {
        {"calculate_lc50", kSmallTest, true},
        {"calculate_spearman_karber", kSmallTest, true},
        {"save_settings", R"({"state":{"unit":"mg/L"}})", true},
        {"load_settings", "{}", true},
        {"save_log_csv", R"({"csvContent":"a;b\n","needsHeader":false})", true},
        {"generate_pdf", "{}", true},  // refused for its missing keys, but on the files' worker
        {"no_such_command", "{}", true},
        {"open_help_window", "{}", false},
    };
    std::vector<std::future<Answered>> answers;
    {
        CommandLanes lanes;
        for (const Case& c : cases) {
            // Held by a shared pointer because the callback must be copyable for std::function,
            // while a promise can only be moved.
            auto promise = std::make_shared<std::promise<Answered>>();
            answers.push_back(promise->get_future());
            lanes.submit(c.command, c.args, app, [promise](bridge::Answer answer) {
                promise->set_value({std::this_thread::get_id(), std::move(answer)});
            });
        }
    }
    for (std::size_t i = 0; i < answers.size(); ++i) {
        Answered answered = answers[i].get();
        EXPECT_EQ(answered.thread != std::this_thread::get_id(), cases[i].off_thread)
            << cases[i].command;
    }
    // Shows that save_log_csv really wrote its file and did not merely answer.
    EXPECT_TRUE(fs::exists(root / "data" / "log.csv"));
}

TEST_F(CommandLanesTest, FileCommandsRunInTheOrderTheyWereCalledWhileAnalysesRunBesideThem) {
    FolderApp app(root);
    std::mutex guard;
    std::vector<std::string> loaded;
    {
        CommandLanes lanes;
        // Twenty rounds of four calls; the analysis in each round runs on its own worker and must
        // not disturb the order of the three file commands around it.
        for (int i = 0; i < 20; ++i) {
            lanes.submit("calculate_lc50", kSmallTest, app, [](bridge::Answer) {});
            // The settings state is just the round number, so the load that follows reads it back,
            // e.g. "7" in round 7, only if this save ran first.
            lanes.submit("save_settings", "{\"state\":" + std::to_string(i) + "}", app,
                         [](bridge::Answer) {});
            // The doubled backslash gives a JSON escape that the command decodes to a real
            // newline, matching the plain newline expected below.
            const std::string line = "line " + std::to_string(i) + "\\n";
            lanes.submit("save_log_csv",
                         "{\"csvContent\":\"" + line + "\",\"needsHeader\":false}", app,
                         [](bridge::Answer) {});
            // Callbacks run on a worker thread, so pushes are locked; the test thread reads loaded
            // only after the lanes are gone.
            lanes.submit("load_settings", "{}", app, [&](bridge::Answer answer) {
                std::lock_guard<std::mutex> lock(guard);
                // A failed load records its message instead of a value, so a mismatch below shows
                // what went wrong.
                loaded.push_back(answer ? answer.value().dump() : answer.message());
            });
        }
    }  // the lanes finish every call before they go
    std::vector<std::string> expected;
    std::string log;
    for (int i = 0; i < 20; ++i) {
        expected.push_back(std::to_string(i));
        log += "line " + std::to_string(i) + "\n";
    }
    EXPECT_EQ(loaded, expected);
    std::ifstream in(root / "data" / "log.csv");
    std::stringstream text;
    text << in.rdbuf();
    // With needsHeader false the file holds only the twenty lines, in the order the calls were
    // made.
    EXPECT_EQ(text.str(), log);
}

}  // namespace
}  // namespace vexamor::shell
