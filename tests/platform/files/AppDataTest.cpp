/*
 * Checks the data folder derived from the environment, then the current folder and the process id.
 * The environment and the working folder belong to the whole process, so they are changed through
 * scoped helpers.
 */
#include "platform/files/AppData.h"
#include "platform/system/Process.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using testsupport::ScopedEnv;

TEST(AppData, XdgDataHomeOrHomeLocalShareWithoutTrailingSeparator)
{
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/home/", "/home/u", "/data/home"},
        {"/data/home", "/home/u", "/data/home"},
        {nullptr, "/home/u", "/home/u/.local/share"},
        {"", "/home/u/", "/home/u/.local/share"},
        {"relative/path", "/home/u", "/home/u/.local/share"}, // not a valid data home
        {nullptr, "/", "/.local/share"},
    };
    // XDG_DATA_HOME wins only when it is an absolute path; null, empty and relative values fall
    // back to HOME. A HOME of "/" must not give a doubled slash.
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(platform::AppDataFolder(), c.expected) << (c.xdg ? c.xdg : "(unset)") << " " << c.home;
    }
}

TEST(Process, CurrentFolderFollowsChangesOfFolder)
{
    EXPECT_EQ(platform::CurrentFolder(), std::filesystem::current_path().string());
    testsupport::TempDir dir;
    // Declared after the TempDir, so it is undone before the folder is destroyed.
    testsupport::ScopedChdir cd(dir.Path());
    EXPECT_EQ(platform::CurrentFolder(), std::filesystem::current_path().string());
}

TEST(Process, IdIsPositiveAndStable)
{
    EXPECT_GT(platform::CurrentProcessId(), 0);
    EXPECT_EQ(platform::CurrentProcessId(), platform::CurrentProcessId());
}

} // namespace
