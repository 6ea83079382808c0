/*
 * Exercises name resolution, opening and atomic saving against real files in a temporary folder.
 * The fixture makes that folder the current one, so relative names given to DiskPath, OpenFile and
 * WriteFileAtomic land inside it. Tests first lay out files with a known spelling, then ask for
 * them with other case or separators and compare the resulting path or content. The save tests
 * also list the folder afterwards, because a leftover temporary file would not show in the
 * content. The layouts need a case-sensitive file system.
 */
#include "platform/Files.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace platform;

namespace {

class ResolverTest : public ::testing::Test {
protected:
    testsupport::TempDir mDir;
    // Declared after mDir because it is built from mDir's path; members are destroyed in reverse,
    // so this one goes before the folder does.
    testsupport::ScopedChdir mCd{mDir.Path()};
};

// Takes over the handle and closes it, so callers must not use f again; f must not be null.
// Appending by count keeps NUL bytes.
std::string Slurp(FILE* f)
{
    std::string s;
    char buf[64];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, f))
        s.append(buf, n);
    std::fclose(f);
    return s;
}

TEST_F(ResolverTest, FallsBackToCaseInsensitiveMatchPerComponent)
{
    testsupport::WriteFile(mDir / "Data/Images/Tile.PNG", "t");
    testsupport::WriteFile(mDir / "properties/resources.xml", "r");
    struct Case {
        const char* name;
        const char* path;
    };
    // Components are matched from left to right. In data/images/missing.png the two folders take
    // their disk spelling and only the last part stays as given; nowhere fails at once, so IMAGES
    // is not respelled either.
    const Case cases[] = {
        {"Data/Images/Tile.PNG", "Data/Images/Tile.PNG"},   // as written
        {"data\\images\\tile.png", "Data/Images/Tile.PNG"},
        {"DATA//IMAGES\\/tile.png", "Data/Images/Tile.PNG"}, // runs of separators
        {"properties\\resources.xml", "properties/resources.xml"},
        {"PROPERTIES\\", "properties/"},                     // a trailing separator stays
        {"./data/./images/TILE.png", "./Data/./Images/Tile.PNG"},
        {"data/images/missing.png", "Data/Images/missing.png"},
        {"nowhere/IMAGES/tile.png", "nowhere/IMAGES/tile.png"}, // after a miss, all as written
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiskPath(c.name), c.path) << c.name;
}

TEST_F(ResolverTest, AbsoluteNamesResolveFromTheRoot)
{
    testsupport::WriteFile(mDir / "Saves/Anna.dat", "a");
    std::string name = mDir.Path() + "\\SAVES\\anna.DAT";
    EXPECT_EQ(DiskPath(name), mDir.Path() + "/Saves/Anna.dat");
}

TEST_F(ResolverTest, ExactSpellingWinsElseFirstInByteOrder)
{
    testsupport::WriteFile(mDir / "abc", "lower");
    testsupport::WriteFile(mDir / "ABC", "upper");
    testsupport::WriteFile(mDir / "aBc", "mixed");
    // ABC sorts before both other names, so these two lines would fail if byte order were applied
    // before looking for the exact spelling.
    EXPECT_EQ(DiskPath("abc"), "abc");
    EXPECT_EQ(DiskPath("aBc"), "aBc");
    EXPECT_EQ(DiskPath("Abc"), "ABC"); // 'A' < 'a'
}

TEST_F(ResolverTest, NeverLooksOutsideTheFolderAComponentNames)
{
    testsupport::WriteFile(mDir / "a/x.txt", "a");
    testsupport::WriteFile(mDir / "b/Target.txt", "b");
    testsupport::WriteFile(mDir / "b/inner/Target.txt", "inner");
    testsupport::WriteFile(mDir / "Target.txt", "top");
    // Not in a: not taken from a sibling, the parent or a sub-folder.
    EXPECT_EQ(DiskPath("a/TARGET.TXT"), "a/TARGET.TXT");
    // Resolving goes down into inner and back up through the kept "..", so the match is
    // b/Target.txt.
    EXPECT_EQ(DiskPath("b/inner/../TARGET.txt"), "b/inner/../Target.txt"); // ".." is literal
    EXPECT_EQ(DiskPath("missing/TARGET.TXT"), "missing/TARGET.TXT");
    EXPECT_EQ(OpenFile("a/target.txt", "rb"), nullptr);
}

TEST_F(ResolverTest, WritesReuseAnExistingSpelling)
{
    testsupport::WriteFile(mDir / "Saves/anna.dat", "old");
    // The three cases run from everything present, through a known folder with a new file, to
    // nothing present; only the parts that exist are respelled.
    EXPECT_EQ(DiskPath("SAVES/ANNA.DAT", true), "Saves/anna.dat");
    EXPECT_EQ(DiskPath("saves/New.dat", true), "Saves/New.dat");
    EXPECT_EQ(DiskPath("NewFolder/x.dat", true), "NewFolder/x.dat");

    FILE* f = OpenFile("SAVES\\ANNA.DAT", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_EQ(testsupport::ReadFile(mDir / "Saves/anna.dat"), "new");
    EXPECT_FALSE(fs::exists(mDir / "Saves/ANNA.DAT"));
    // One entry proves that the write went into anna.dat and made no second file under the
    // requested spelling.
    EXPECT_EQ(std::distance(fs::directory_iterator(mDir / "Saves"), fs::directory_iterator{}), 1);
}

TEST_F(ResolverTest, OpenFileReadsResolvedNamesButNotFolders)
{
    testsupport::WriteFile(mDir / "UI/Board.txt", "line\r\n");
    FILE* f = OpenFile("ui\\board.TXT", "rt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Slurp(f), "line\r\n"); // text mode keeps CR LF
    // On Linux fopen can open a folder for reading and only the reads fail, so a null result here
    // needs a check beyond fopen.
    EXPECT_EQ(OpenFile("ui", "rb"), nullptr);
    EXPECT_EQ(OpenFile("missing.txt", "rb"), nullptr);
    EXPECT_EQ(OpenFile("", "rb"), nullptr);
}

// ---------------------------------------------------------------------------
// Atomic saves

std::vector<std::string> Listing(const std::string& folder)
{
    // directory_iterator gives no fixed order; sorting lets callers compare with a literal list.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ResolverTest, AtomicWriteCreatesFoldersAndReplacesTheTarget)
{
    ASSERT_TRUE(WriteFileAtomic("cached\\deep/file.dat", "first", 5));
    EXPECT_EQ(testsupport::ReadFile(mDir / "cached/deep/file.dat"), "first");

    // The other spelling must find the existing file. Taken literally, it would leave a second
    // folder tree and the old content in file.dat.
    ASSERT_TRUE(WriteFileAtomic("CACHED/DEEP/FILE.DAT", "second!", 7));
    EXPECT_EQ(testsupport::ReadFile(mDir / "cached/deep/file.dat"), "second!");
    EXPECT_EQ(Listing(mDir / "cached/deep"), std::vector<std::string>{"file.dat"}); // no temporary left

    // A null pointer is accepted together with size 0 and truncates the target to an empty file.
    ASSERT_TRUE(WriteFileAtomic("cached/deep/file.dat", nullptr, 0));
    EXPECT_EQ(testsupport::ReadFile(mDir / "cached/deep/file.dat"), "");
}

TEST_F(ResolverTest, FailedAtomicWriteLeavesTheTargetAndNoTemporary)
{
    // The target is a folder that is not empty: the final rename fails.
    testsupport::WriteFile(mDir / "busy/inside.txt", "keep");
    EXPECT_FALSE(WriteFileAtomic("busy", "data", 4));
    EXPECT_EQ(testsupport::ReadFile(mDir / "busy/inside.txt"), "keep");
    EXPECT_EQ(Listing(mDir.Path()), std::vector<std::string>{"busy"});

    // A folder on the way is a file: the folders cannot be made.
    testsupport::WriteFile(mDir / "plain", "file");
    EXPECT_FALSE(WriteFileAtomic("plain/sub/x.dat", "data", 4));
    EXPECT_EQ(testsupport::ReadFile(mDir / "plain"), "file");
}

TEST_F(ResolverTest, FailedAtomicWriteInAReadOnlyFolderLeavesTheOldFile)
{
    testsupport::WriteFile(mDir / "ro/users.dat", "old");
    fs::permissions(mDir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    {
        // Permission bits do not bind a privileged user such as root, so an actual write is tried.
        // Full rights are restored before the skip, as GTEST_SKIP returns at once and the folder
        // must still be removable.
        std::ofstream probe(mDir / "ro/probe");
        if (probe) {
            fs::permissions(mDir / "ro", fs::perms::owner_all);
            GTEST_SKIP() << "this user may write into read-only folders";
        }
    }
    // These are EXPECT, not ASSERT, so that a failure still reaches the line that restores the
    // permissions.
    EXPECT_FALSE(WriteFileAtomic("ro/users.dat", "new", 3));
    EXPECT_FALSE(WriteFileAtomic("ro/missing/users.dat", "new", 3));
    fs::permissions(mDir / "ro", fs::perms::owner_all);
    EXPECT_EQ(testsupport::ReadFile(mDir / "ro/users.dat"), "old");
    EXPECT_EQ(Listing(mDir / "ro"), std::vector<std::string>{"users.dat"});
}

} // namespace
