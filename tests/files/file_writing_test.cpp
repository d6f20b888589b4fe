// Writing files the user keeps, against real folders and real concurrent processes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "../settings/temporary_home.hpp"
#include "vexamor/file_writing.hpp"

namespace vexamor::files {
namespace {

using vexamor::testing::file_bytes;
using vexamor::testing::TemporaryHome;

// Both ways of holding content until it is complete: unnamed files (the normal way on Linux) and
// the named stand-ins of file systems without them.
class BothTemporaries : public ::testing::TestWithParam<Temporary> {};
INSTANTIATE_TEST_SUITE_P(Files, BothTemporaries, ::testing::Values(Temporary::unnamed_where_possible, Temporary::named),
                         [](const auto& param_info) {
                             return param_info.param == Temporary::named ? std::string("Named") : std::string("Unnamed");
                         });

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Kills a child that runs `write` in a loop, at growing delays, and checks the folder after each.
template <class Write, class Check>
void kill_repeatedly(Write write, Check check) {
    for (int round = 0; round < 15; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) write();
        }
        ::usleep(static_cast<useconds_t>(500 + round * 1500));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        check(round);
    }
}

// Four processes writing reports of the same second at once: every report gets a name of its
// own, none replaces another, and nothing else is left in the folder.
TEST_P(BothTemporaries, WritersRacingForOneNameEachGetTheirOwnAndNoneIsLost) {
    TemporaryHome home;
    const auto first = home.path() / "LC50_Report_20250131_142305.pdf";
    constexpr int writers = 4;
    constexpr int files_each = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            for (int i = 0; i < files_each; ++i) {
                const std::string content = "writer " + std::to_string(w) + " file " + std::to_string(i);
                if (!create_new_file(first, content, Durability::left_to_system, GetParam())) ++failures;
            }
            ::_exit(failures);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<std::string> contents;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.rfind("LC50_Report_20250131_142305", 0), 0u) << name;
        contents.insert(file_bytes(entry.path()));
        ++files;
    }
    EXPECT_EQ(files, std::size_t{writers * files_each});
    EXPECT_EQ(contents.size(), std::size_t{writers * files_each});
    EXPECT_TRUE(std::filesystem::exists(home.path() / "LC50_Report_20250131_142305_100.pdf"));
}

// A writer killed at any moment leaves complete files only; a named stand-in it left is removed
// by the next write into the folder.
TEST_P(BothTemporaries, KilledWriterLeavesOnlyCompleteFiles) {
    TemporaryHome home;
    const std::string content(2 << 20, 'r');
    const auto first = home.path() / "report.pdf";
    kill_repeatedly([&] { (void)create_new_file(first, content, Durability::left_to_system, GetParam()); },
                    [&](int round) {
                        for (const auto& name : names_in(home.path())) {
                            if (name[0] == '.') {
                                EXPECT_EQ(GetParam(), Temporary::named) << "round " << round << ": " << name;
                                continue;
                            }
                            EXPECT_EQ(std::filesystem::file_size(home.path() / name), content.size()) << name;
                        }
                    });
    ASSERT_TRUE(create_new_file(first, content, Durability::left_to_system, GetParam()));
    for (const auto& name : names_in(home.path())) EXPECT_NE(name[0], '.') << name;
}

TEST_P(BothTemporaries, KilledReplacementLeavesTheOldOrTheNewContentWhole) {
    TemporaryHome home;
    const auto target = home.path() / "settings.json";
    const std::string old_content(1 << 20, 'o');
    const std::string new_content(1 << 20, 'n');
    ASSERT_TRUE(replace_file(target, old_content, Durability::synced, GetParam()));
    kill_repeatedly([&] { (void)replace_file(target, new_content, Durability::synced, GetParam()); },
                    [&](int round) {
                        const std::string now = file_bytes(target);
                        EXPECT_TRUE(now == old_content || now == new_content) << "round " << round;
                    });
    ASSERT_TRUE(replace_file(target, new_content, Durability::synced, GetParam()));
    EXPECT_EQ(names_in(home.path()), std::vector<std::string>{"settings.json"});
}

TEST(NamedTemporaries, OnlyThoseOfAGoneWriterAreRemoved) {
    TemporaryHome home;
    const auto keep = [&](const std::string& name) { std::ofstream(home.path() / name) << "x"; };
    keep(".log.csv.999999999.0.tmp");                                // writer gone: removed
    keep("." + std::string("settings.json.") + std::to_string(::getpid()) + ".7.tmp");  // this process: kept
    keep(".notes.tmp");                                              // not our form: kept
    keep("report.pdf");
    remove_stale_temporaries(home.path());
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(home.path())) left.insert(entry.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{".settings.json." + std::to_string(::getpid()) + ".7.tmp", ".notes.tmp",
                                           "report.pdf"}));
}

}  // namespace
}  // namespace vexamor::files
