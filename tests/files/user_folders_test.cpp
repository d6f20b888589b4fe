// The user-folder rules against real environments and folders.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "../files/fault_injection.hpp"
#include "../settings/temporary_home.hpp"
#include "vexamor/user_folders.hpp"

namespace vexamor::files {
namespace {

using vexamor::testing::TemporaryHome;

TEST(ConfigurationFolder, FollowsTheXdgRule) {
    TemporaryHome home;
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/srv/conf", "/home/ana", "/srv/conf"},
        {"relative/conf", "/home/ana", "/home/ana/.config"},
        {"", "/home/ana", "/home/ana/.config"},
        {nullptr, "/home/ana/", "/home/ana/.config"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        if (c.xdg) ::setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else ::unsetenv("XDG_CONFIG_HOME");
        ::setenv("HOME", c.home, 1);
        auto folder = user_configuration_folder();
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder->lexically_normal(), std::filesystem::path(c.expected));
    }
    // Without HOME the user database supplies the home folder.
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "", 1);
    auto from_database = user_configuration_folder();
    ASSERT_TRUE(from_database);
    EXPECT_TRUE(from_database->is_absolute());
    EXPECT_EQ(from_database->filename(), ".config");
}

// One rule for the log, the reports and the menu: Documents/Vexamor when a new file can be made
// in it, else ~/.local/share/Vexamor, with the reason on the diagnostics stream. A read-only mount
// (in a child process) refuses new files to the superuser too.
TEST(DataFolder, IsDocumentsVexamorWhenWritableElseLocalShare) {
    struct Case {
        const char* situation;
        std::function<void(const std::filesystem::path&)> prepare;
        const char* read_only;  // relative to HOME, or nullptr
        const char* lands_in;   // relative to HOME
        std::string diagnostics;
    };
    const Case cases[] = {
        {"fresh home", [](const auto&) {}, nullptr, "Documents/Vexamor", ""},
        {"Documents is a file", [](const auto& home) { std::ofstream(home / "Documents") << "x"; }, nullptr,
         ".local/share/Vexamor", "Ne mogu kreirati Documents direktorij: Not a directory\n"},
        {"Documents/Vexamor refuses new files", [](const auto&) {}, "Documents/Vexamor", ".local/share/Vexamor",
         "Ne mogu pisati u Documents direktorij: Read-only file system\n"},
        {"Documents refuses new folders", [](const auto&) {}, "Documents", ".local/share/Vexamor",
         "Ne mogu kreirati Documents direktorij: Read-only file system\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        TemporaryHome home;
        c.prepare(home.path());
        auto choose = [&] {
            std::ostringstream diagnostics;
            const auto folder = user_data_folder(diagnostics);
            const bool as_expected = folder && *folder == home.path() / c.lands_in &&
                                     std::filesystem::is_directory(*folder) && diagnostics.str() == c.diagnostics;
            if (!as_expected) std::cerr << (folder ? folder->string() : folder.message()) << " | " << diagnostics.str();
            return as_expected;
        };
        if (!c.read_only) {
            EXPECT_TRUE(choose());
            continue;
        }
        const int status = vexamor::testing::run_with_read_only_folder(home.path() / c.read_only, choose);
        ASSERT_NE(status, vexamor::testing::cannot_mount_status) << "no private mount namespace here";
        EXPECT_EQ(status, 0);
    }
    TemporaryHome home;
    ::unsetenv("HOME");
    std::ostringstream diagnostics;
    const auto folder = user_data_folder(diagnostics);
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.message(), "Ne mogu dobiti HOME direktorij");
}

// The probe makes a new file of its own: links and files already in the folder stay untouched.
TEST(ProbeWritable, NeverFollowsOrTruncatesWhatIsThere) {
    TemporaryHome home;
    const auto victim = home.path() / "thesis.txt";
    std::ofstream(victim) << "precious";
    std::filesystem::create_symlink(victim, home.path() / ".test_write");
    std::ofstream(home.path() / (".test_write." + std::to_string(::getpid()) + ".0")) << "also precious";
    ASSERT_TRUE(probe_writable(home.path(), ".test_write"));
    EXPECT_EQ(vexamor::testing::file_bytes(victim), "precious");
    EXPECT_EQ(vexamor::testing::file_bytes(home.path() / (".test_write." + std::to_string(::getpid()) + ".0")),
              "also precious");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.path()), std::filesystem::directory_iterator()),
              3);
}

}  // namespace
}  // namespace vexamor::files
