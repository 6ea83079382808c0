/*
 * Covers the path helpers below the storages: bringing a path to one spelling, splitting it,
 * matching names against masks, and walking or listing real folders. Inside, paths are lower case
 * with backslashes, whatever the caller wrote. The first tests are pure string work; the last two
 * build a temporary folder and check the disk as well.
 */
#include "core/storage/Stg.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

TEST(StgPath, Normalize)
{
    // Slashes become backslashes, letters go to lower case and one trailing separator is dropped.
    EXPECT_EQ(NormalizeStgPath("Data/Sounds/"), "data\\sounds");
    EXPECT_EQ(NormalizeStgPath("data\\sounds\\\\"), "data\\sounds\\"); // only one trailing separator goes
    EXPECT_EQ(NormalizeStgPath("/Tmp/X"), "\\tmp\\x");
    EXPECT_EQ(NormalizeStgPath(""), "");
}

TEST(StgPath, Split)
{
    // Two separators in a row give an empty component, but a leading one stays part of the first
    // component: "\tmp\x" gives "\tmp" and "x". An empty path gives no components at all.
    struct Case { const char* path; StgPathList parts; };
    const Case cases[] = {
        {"a\\b\\c", {"a", "b", "c"}},
        {"a\\\\b", {"a", "", "b"}},
        {"\\tmp\\x", {"\\tmp", "x"}},
        {"single", {"single"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitStgPath(c.path, nullptr), c.parts) << c.path;

    // With a second argument the last component goes there instead of into the list. It is written
    // even for an empty path, so an older value cannot survive.
    std::string last = "stale";
    EXPECT_EQ(SplitStgPath("a\\b\\c.wav", &last), (StgPathList{"a", "b"}));
    EXPECT_EQ(last, "c.wav");
    EXPECT_TRUE(SplitStgPath("", &last).empty());
    EXPECT_EQ(last, "");
    EXPECT_TRUE(SplitStgPath("c.wav", &last).empty());
    EXPECT_EQ(last, "c.wav");
}

TEST(StgPath, MatchMask)
{
    struct Case { const char* name; const char* mask; bool match; };
    // '#' takes one digit, '?' exactly one character and '*' any run, even an empty one after "a".
    // An empty mask matches every name, yet "*" does not match an empty name. For "abcabd" and
    // "*abd" the matcher must move on after "abc" fails at its third letter and try the later
    // "abd".
    const Case cases[] = {
        {"level12.txt", "level##.txt", true},
        {"levela2.txt", "level##.txt", false},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abc", "a*", true},
        {"a", "a*", true},
        {"abc", "*c", true},
        {"abcabd", "*abd", true},
        {"abcabd", "*abc", false},
        {"ABC", "abc", false}, // case-sensitive
        {"anything", "", true},
        {"", "*", false},
        {"", "", true},
        {"x.txt", "*.txt", true},
        {"x.txt.bak", "*.txt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchMask(c.name, c.mask), c.match) << c.name << " vs " << c.mask;
}

TEST(StgPath, NormalizeMask)
{
    // Of wildcards standing side by side the last one stays, so "*?" becomes "?" and "?*" becomes
    // "*". The flag asks for lower case.
    EXPECT_EQ(NormalizeMask("*?", false), "?");
    EXPECT_EQ(NormalizeMask("?*", false), "*");
    EXPECT_EQ(NormalizeMask("a**b", false), "a*b");
    EXPECT_EQ(NormalizeMask("@@x", false), "@x");
    EXPECT_EQ(NormalizeMask("ABC*", true), "abc*");
    EXPECT_EQ(NormalizeMask("ABC", false), "ABC");
}

TEST(StgPath, KindsAndSvn)
{
    // 1 means .cdf, 2 means .cda and 0 neither. The search covers the whole path, so a folder
    // named x.cdf decides the kind as well.
    EXPECT_EQ(PackedKindOfName("a\\data.cdf"), 1);
    EXPECT_EQ(PackedKindOfName("x.cdf\\music.cda"), 1); // .cdf wins wherever it is
    EXPECT_EQ(PackedKindOfName("music.cda"), 2);
    EXPECT_EQ(PackedKindOfName("music.wav"), 0);
    EXPECT_FALSE(IsOutsideSvn("a\\.svn\\b"));
    EXPECT_TRUE(IsOutsideSvn("a\\svn\\b"));
    std::string s = "MiXeD\\Ä";
    LowerString(s);
    EXPECT_EQ(s, "mixed\\Ä"); // ASCII letters only
}

TEST(StgPath, EnterPathCreatesFoldersWithoutChangingCurrentFolder)
{
    testsupport::TempDir dir;
    testsupport::ScopedChdir cd(dir.Path());
    auto cwd = std::filesystem::current_path();

    // The arguments are the root, the components below it and whether missing folders may be
    // created. Without that leave the walk fails and the disk stays untouched.
    EXPECT_FALSE(EnterPath("", {"a", "b"}, false));
    EXPECT_FALSE(std::filesystem::exists(dir / "a"));
    EXPECT_TRUE(EnterPath("", {"a", "b"}, true));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b"));
    EXPECT_TRUE(EnterPath("a", {"b"}, false));
    EXPECT_FALSE(EnterPath("missing", {}, true)); // the root is never created
    EXPECT_TRUE(EnterPath("", {}, false));
    // An empty component (two separators in a row) cannot be entered.
    EXPECT_FALSE(EnterPath("a", {"", "b"}, true));
    // A file in the way cannot be entered or created.
    testsupport::WriteFile(dir / "a/file", "x");
    EXPECT_FALSE(EnterPath("a", {"file"}, true));
    // A drive component is never created.
    EXPECT_FALSE(EnterPath("", {"q:"}, true));
    EXPECT_FALSE(std::filesystem::exists(dir / "q:"));
    // The current folder belongs to the whole process, so a walk that changed it would shift every
    // other relative path.
    EXPECT_EQ(std::filesystem::current_path(), cwd);

    std::string location = "a";
    // One step of such a walk: on success the name is appended to location with a backslash.
    EXPECT_TRUE(EnterDirectory(location, "c", true));
    EXPECT_EQ(location, "a\\c");
    EXPECT_FALSE(EnterDirectory(location, "nope", false));
    EXPECT_EQ(location, "a\\c"); // a failed step leaves the walk where it was
    EXPECT_EQ(std::filesystem::current_path(), cwd);
}

TEST(StgPath, ListDirectoryLowerCasesAndFilters)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "Song.OGG", "x");
    testsupport::WriteFile(dir / "b.txt", "x");
    std::filesystem::create_directory(dir / "Sub");

    // Filled beforehand to show that results are appended, not substituted.
    StgNameList out = {"kept"};
    // "*.*" also lists Sub, which has no dot.
    ListDirectory(dir.Path() + "\\*.*", true, true, out);
    // Folder order is unspecified, so the new names are sorted; the first entry keeps its place.
    std::sort(out.begin() + 1, out.end());
    EXPECT_EQ(out, (StgNameList{"kept", "b.txt", "song.ogg", "sub"}));

    StgNameList dirs;
    // The first flag asks for files and the second for folders, so only sub is listed here.
    ListDirectory(dir.Path() + "\\*", false, true, dirs);
    EXPECT_EQ(dirs, (StgNameList{"sub"}));
    StgNameList none;
    ListDirectory(dir.Path() + "\\*.none", true, true, none);
    EXPECT_TRUE(none.empty());
}
