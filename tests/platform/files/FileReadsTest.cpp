/*
 * Checks the process-wide record of files opened for reading: a running count, the last name and a
 * bounded list of recent names. The tests drive stdio opens, file handles and memory maps, and
 * compare the record before and after each. The record outlives a single test, so counts are
 * compared as differences, and a test that looks at names first records its own.
 */
#include "platform/files/FileHandle.h"
#include "platform/files/FileReads.h"
#include "platform/files/Files.h"
#include "platform/files/MemoryMap.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each way of reading counts one file, found or missing, and says which;
// writing counts nothing.
TEST(FileReads, EveryReadPathCountsTheFileAndWritesDoNot)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "Data/Layout.txt", "layout");
    // Backslashes and a different case from the file on disk: the record must hold the name as the
    // caller gave it, not the path it was resolved to.
    const std::string present = dir.Path() + "\\DATA\\layout.TXT";
    const std::string missing = dir / "Data/missing.txt";

    struct ReadCase {
        const char* what;
        std::string name;
        std::function<void(const std::string&)> read;
    };
    const auto stdioRead = [](const char* mode) {
        return [mode](const std::string& name) {
            if (FILE* f = platform::OpenFile(name, mode))
                std::fclose(f);
        };
    };
    // Whatever FileOpenRead returns for the missing name goes straight into FileClose, so closing
    // has to cope with a failed open.
    const auto handleRead = [](const std::string& name) { platform::FileClose(platform::FileOpenRead(name)); };
    const auto mapRead = [](const std::string& name) {
        platform::MemoryMap map;
        map.Open(name);
    };
    const ReadCase reads[] = {
        {"stdio rb", present, stdioRead("rb")},
        {"stdio rt", present, stdioRead("rt")},
        {"stdio missing", missing, stdioRead("r")},
        {"handle", present, handleRead},
        {"handle missing", missing, handleRead},
        {"map", present, mapRead},
        {"map missing", missing, mapRead},
    };
    for (const ReadCase& c : reads) {
        // Sampled afresh for each case, so one miscounted read path does not make the cases after
        // it fail too.
        const uint64_t before = platform::FilesOpenedForReading();
        c.read(c.name);
        EXPECT_EQ(platform::FilesOpenedForReading(), before + 1) << c.what;
        EXPECT_EQ(platform::LastFileOpenedForReading(), c.name) << c.what;
    }

    const uint64_t before = platform::FilesOpenedForReading();
    // "r+" can read as well, yet it is classed with the writing modes and must leave the count
    // alone.
    for (const char* mode : {"wb", "a", "r+"}) {
        if (FILE* f = platform::OpenFile(dir / "Saves/written.dat", mode))
            std::fclose(f);
    }
    EXPECT_TRUE(platform::WriteFileAtomic(dir / "Saves/atomic.dat", "x", 1));
    platform::FileHandle* out = platform::FileOpenWrite(dir / "Data/Layout.txt");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(platform::FileClose(out));
    EXPECT_EQ(platform::FilesOpenedForReading(), before) << "saves are not reads";
}

TEST(FileReads, ReadersOutsideTheLayerCountThemselves)
{
    const uint64_t before = platform::FilesOpenedForReading();
    platform::CountFileOpenedForReading("pack\\entry.png");
    EXPECT_EQ(platform::FilesOpenedForReading(), before + 1);
    EXPECT_EQ(platform::LastFileOpenedForReading(), "pack\\entry.png");
}

TEST(FileReads, TheLatestNamesComeOldestFirst)
{
    // 300 names are enough to push out whatever earlier tests recorded, which the checks on the
    // full list below depend on. Raising kRecentFileNames above 300 would break them.
    for (int i = 0; i < 300; ++i)
        platform::CountFileOpenedForReading("file" + std::to_string(i));
    EXPECT_EQ(platform::RecentFilesOpenedForReading(2), (std::vector<std::string>{"file298", "file299"}));
    EXPECT_TRUE(platform::RecentFilesOpenedForReading(0).empty());
    const std::vector<std::string> all = platform::RecentFilesOpenedForReading(1000);
    ASSERT_EQ(all.size(), platform::kRecentFileNames);
    // With a capacity of 100, for example, the oldest name left would be file200.
    EXPECT_EQ(all.front(), "file" + std::to_string(300 - platform::kRecentFileNames));
    EXPECT_EQ(all.back(), "file299");
}

} // namespace
