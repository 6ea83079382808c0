// The folder for files written beside the program.

#include "platform/files/BesideProgram.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace testsupport;

TEST(BesideProgram, AWritableWorkingFolderIsUsedAndLeftClean)
{
    TempDir dir;
    ScopedChdir chdir(dir.Path());
    EXPECT_EQ(platform::FolderForFilesBesideProgram("/elsewhere/"), "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())); // the probe is gone
}

TEST(BesideProgram, AWorkingFolderThatCannotBeWrittenGivesTheFallback)
{
    TempDir dir;
    const std::string gone = dir / "gone";
    std::filesystem::create_directory(gone);
    ScopedChdir chdir(gone);
    // Removed under us: even a privileged user cannot make files there.
    std::filesystem::remove(gone);
    EXPECT_EQ(platform::FolderForFilesBesideProgram("/elsewhere/"), "/elsewhere/");
}

} // namespace
