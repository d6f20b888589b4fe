// The user-folder rules against real environments and folders.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vexamor::files
