// Writing files the user keeps, against real folders and real concurrent processes.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Four processes writing reports of the same second at once: every report gets a name of its
// own, none replaces another, and nothing else is left in the folder.
TEST(CreateNewFile, WritersRacingForOneNameEachGetTheirOwnAndNoneIsLost) {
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
                if (!create_new_file(first, content, Durability::left_to_system)) ++failures;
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
