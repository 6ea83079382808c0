/*
 * Checks the path helpers, first those that only work on text and then those that touch the disk.
 * Both '/' and '\\' count as separators throughout. The disk tests work inside a temporary folder
 * and look at the outcome through std::filesystem, so a helper is not checked by its own code. The
 * deletion tests also check what must survive: link targets, refused paths and entries that could
 * not be removed.
 */
#include "core/StringUtil.h"
#include "platform/system/Process.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

using namespace Korvo;
namespace fs = std::filesystem;
using testsupport::FileExists;
using testsupport::TempDir;
using testsupport::WriteFile;

TEST(AppDataFolder, StoredWithATrailingSeparator)
{
    struct Case { const char* set; const char* got; };
    // A separator of either kind at the end is kept and '\\' is added only where there is none. An
    // empty folder stays empty, since a lone separator would name the root.
    const Case cases[] = {
        {"/home/u/.local/share/Co/Game", "/home/u/.local/share/Co/Game\\"},
        {"data\\", "data\\"},
        {"data/", "data/"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SetAppDataFolder(c.set);
        EXPECT_EQ(GetAppDataFolder(), c.got) << c.set;
    }
}

TEST(PathPieces, NameDirAndSlashes)
{
    EXPECT_EQ(GetFileName("a\\b/c.tar.gz"), "c.tar.gz");
    // Only the part from the last dot on is dropped, so c.tar.gz becomes c.tar.
    EXPECT_EQ(GetFileName("a\\b/c.tar.gz", true), "c.tar");
    EXPECT_EQ(GetFileName("dir.v2/file", true), "file"); // the '.' before the separator does not count
    EXPECT_EQ(GetFileName("name.png", true), "name");
    EXPECT_EQ(GetFileName("name"), "name");
    EXPECT_EQ(GetFileName("dir/"), "");
    EXPECT_EQ(GetFileNameFromPath("x\\y.txt"), "y.txt");

    EXPECT_EQ(GetFileDir("a/b\\c.txt"), "a/b");
    EXPECT_EQ(GetFileDir("a/b\\c.txt", true), "a/b\\");
    EXPECT_EQ(GetFileDir("name.txt"), "");
    EXPECT_EQ(GetFileDir("name.txt", true), "");
    // The directory of "/x" is empty without its separator; only the form that keeps the separator
    // still shows the root.
    EXPECT_EQ(GetFileDir("/x"), "");
    EXPECT_EQ(GetFileDir("/x", true), "/");

    EXPECT_EQ(RemoveTrailingSlash("a/b/"), "a/b");
    // Just one separator is removed, even where two stand at the end.
    EXPECT_EQ(RemoveTrailingSlash("a\\b\\\\"), "a\\b\\");
    EXPECT_EQ(RemoveTrailingSlash("a"), "a");
    EXPECT_EQ(RemoveTrailingSlash(""), "");

    EXPECT_EQ(AddTrailingSlash(""), "");
    EXPECT_EQ(AddTrailingSlash("", true), "");
    EXPECT_EQ(AddTrailingSlash("a"), "a/");
    // The flag chooses the separator to add; one that is already there is not exchanged.
    EXPECT_EQ(AddTrailingSlash("a", true), "a\\");
    EXPECT_EQ(AddTrailingSlash("a\\"), "a\\");
    EXPECT_EQ(AddTrailingSlash("a/", true), "a/");
}

TEST(ResolvePath, LeadingDotsOnly)
{
    struct Case { const char* relative; const char* base; const char* result; };
    // In the first row ".." removes bin from the base, data and x.png are appended, and the '\\'
    // in the base turns the separators to '\\'. In the last row the two ".." remove b and a; the
    // root left over goes too, so the result is the relative f.
    const Case cases[] = {
        {"../data/x.png", "C:\\game\\bin", "C:\\game\\data\\x.png"},
        {"..\\..\\x", "a\\b", "x"},               // the base empties and the loop ends
        {"a/../b", "c", "c/a/../b"},              // later dots are kept as written
        {"x.png", "base", "base/x.png"},
        {"./x.png", "base/", "base/x.png"},
        {"./././y", "b", "b/y"},
        {"D:\\abs\\f", "C:\\game", "D:\\abs\\f"}, // a drive: unchanged
        {"../x", "../up", "../x"},
        {"../../x", "../up", "../../x"},          // ".." on ".." is kept
        {"../x", "\\game", "x"},                  // only the root left: removed too
        {"/etc/f", "base", "/etc/f"},             // an empty component makes the root
        {"a//b", "base", "base/a//b"},
        {"sub/f", "", "sub/f"},
        {"sub\\f", "a/b", "a\\b\\sub\\f"},        // one '\' makes every separator '\'
        {"../f", "C:dir", "C:f"},
        {"../../f", "/a/b", "f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePath(c.relative, c.base), c.result) << c.relative << " on " << c.base;
}

TEST(MakeDirectories, CreatesEveryFolderAlongThePath)
{
    TempDir dir;
    // The first two paths are relative, so the working folder has to be the temporary one before
    // they are created.
    testsupport::ScopedChdir cd(dir.Path());
    MakeDirectories("one\\two/three");
    EXPECT_TRUE(fs::is_directory(dir / "one/two/three"));
    // Existing folders are no failure; a trailing separator is fine.
    MakeDirectories("one/two/four/");
    EXPECT_TRUE(fs::is_directory(dir / "one/two/four"));
    MakeDirectories(dir.Path() + "/abs/x");
    EXPECT_TRUE(fs::is_directory(dir / "abs/x"));
}

TEST(MakeDirectories, FoldersAreNeverWritableByOthersWhateverTheUmask)
{
    TempDir dir;
    // With a mask of 0 the system takes no permission bits away, so the result shows what
    // MakeDirectories itself asks for. The mask belongs to the whole process and is put back right
    // after the call.
    const uint32_t old = platform::SetFileCreationMask(0);
    MakeDirectories(dir.Path() + "/screenshots\\deep");
    platform::SetFileCreationMask(old);
    // This is mode 0755. It must hold for the folder made on the way as well as for the last one.
    const fs::perms expected = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
    EXPECT_EQ(fs::status(dir / "screenshots").permissions() & fs::perms::mask, expected);
    EXPECT_EQ(fs::status(dir / "screenshots/deep").permissions() & fs::perms::mask, expected);
}

TEST(DeleteDirectoryTree, RemovesNestedFoldersAndFiles)
{
    TempDir dir;
    WriteFile(dir / "tree/a.txt", "a");
    WriteFile(dir / "tree/noext", "b");
    WriteFile(dir / "tree/sub/deeper/c.dat", "c");
    fs::create_directories(dir / "tree/empty");
    // On POSIX systems removing a file needs write permission on its folder, not on the file.
    fs::permissions(dir / "tree/a.txt", fs::perms::owner_read); // read-only still goes

    EXPECT_TRUE(DeleteDirectoryTree(dir / "tree"));
    EXPECT_FALSE(fs::exists(dir / "tree"));
}

TEST(DeleteDirectoryTree, AcceptsBothSeparatorsAndEmptyFolders)
{
    TempDir dir;
    WriteFile(dir / "t1/s/f", "x");
    EXPECT_TRUE(DeleteDirectoryTree(dir.Path() + "\\t1\\"));
    EXPECT_FALSE(fs::exists(dir / "t1"));

    fs::create_directories(dir / "t2");
    EXPECT_TRUE(DeleteDirectoryTree(dir / "t2"));
    EXPECT_FALSE(fs::exists(dir / "t2"));
}

TEST(DeleteDirectoryTree, MissingFolderOrShortPathGivesFalse)
{
    TempDir dir;
    EXPECT_FALSE(DeleteDirectoryTree(dir / "missing"));
    testsupport::ScopedChdir cd(dir.Path());
    // The folder exists, so the false below comes from the one-letter path and not from a missing
    // folder.
    fs::create_directories("a");
    EXPECT_FALSE(DeleteDirectoryTree("a"));
    EXPECT_FALSE(DeleteDirectoryTree(""));
    EXPECT_TRUE(fs::is_directory("a"));
}

TEST(DeleteDirectoryTree, NeverFollowsSymbolicLinks)
{
    TempDir dir;
    WriteFile(dir / "outside/keep.txt", "keep");
    WriteFile(dir / "tree/f", "x");
    fs::create_directory_symlink(dir / "outside", dir / "tree/link");
    fs::create_symlink(dir / "outside/keep.txt", dir / "tree/filelink");

    EXPECT_TRUE(DeleteDirectoryTree(dir / "tree"));
    // symlink_status looks at the name itself, so a link left dangling there would be noticed too.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "tree")));
    EXPECT_EQ(testsupport::ReadFile(dir / "outside/keep.txt"), "keep");

    // A folder named through a link is refused, and nothing behind it is touched.
    fs::create_directory_symlink(dir / "outside", dir / "alias");
    EXPECT_FALSE(DeleteDirectoryTree(dir / "alias"));
    EXPECT_TRUE(fs::is_symlink(dir / "alias"));
    EXPECT_TRUE(FileExists(dir / "outside/keep.txt"));
}

TEST(DeleteDirectoryTree, AFailureIsReportedAndTheWalkGoesOn)
{
    TempDir dir;
    // A stored name holding '\\' is listed but cannot be named through the
    // path layer (the '\\' separates there), so deleting it fails.
    WriteFile(dir / "tree/a/odd\\name", "x");
    WriteFile(dir / "tree/b/g", "y");
    WriteFile(dir / "tree/z.txt", "z");

    // The file that stays keeps tree/a and tree from being removed, so the result is false. Its
    // siblings must be gone in whatever order the folder is listed.
    EXPECT_FALSE(DeleteDirectoryTree(dir / "tree"));
    EXPECT_TRUE(FileExists(dir / "tree/a/odd\\name"));
    EXPECT_FALSE(fs::exists(dir / "tree/b"));     // the walk went on past the failure
    EXPECT_FALSE(fs::exists(dir / "tree/z.txt"));
}

TEST(GetFileDate, LastWriteTimeInUnixSeconds)
{
    TempDir dir;
    WriteFile(dir / "f.txt", "x");
    using namespace std::chrono;
    const sys_seconds when{seconds{1234567890}};
    // File times use their own clock, whose epoch need not be that of Unix, hence the conversion.
    // The extra 700 ms would give 1234567891 if the time were rounded.
    fs::last_write_time(dir / "f.txt", file_clock::from_sys(when) + milliseconds(700));
    EXPECT_EQ(GetFileDate(dir / "f.txt"), 1234567890); // truncated
    EXPECT_EQ(GetFileDate(dir.Path() + "\\f.txt"), 1234567890);
    // A missing file gives 0, the same value as a file dated at the Unix epoch.
    EXPECT_EQ(GetFileDate(dir / "missing.txt"), 0);
}

TEST(AllowAllAccess, AnswersTrueAndKeepsTheFilePrivate)
{
    TempDir dir;
    WriteFile(dir / "user.dat", "x");
    // Sets mode 0600, so that a bit granted to group or others would show in the comparison.
    fs::permissions(dir / "user.dat", fs::perms::owner_read | fs::perms::owner_write);
    const fs::perms before = fs::status(dir / "user.dat").permissions();
    EXPECT_TRUE(AllowAllAccess(dir / "user.dat"));
    EXPECT_EQ(fs::status(dir / "user.dat").permissions(), before);
    EXPECT_EQ(before & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}
