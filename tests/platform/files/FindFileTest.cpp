/*
 * Checks wildcard matching alone, then a FindFirst, FindNext and FindClose walk over a real
 * folder, then the conversion of Unix time to Windows file time. FindFirst fills in the first
 * match itself, and null means that nothing matched.
 */
#include "platform/files/FindFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace platform;

TEST(MatchPattern, WindowsWildcardRules)
{
    struct Case { const char* pattern; const char* name; bool match; };
    // Patterns must cover the whole name and ignore case. "*.*" also takes names without a dot,
    // while "?" needs exactly one character, so "demo?.dmo" rejects "demo.dmo".
    const Case cases[] = {
        {"*.*", "README", true},
        {"*.*", "a.b.c", true},
        {"*", "", true},
        {"*.dmo", "demo1.DMO", true},
        {"*.dmo", "demo1.dmox", false},
        {"demo?.dmo", "demo7.dmo", true},
        {"demo?.dmo", "demo.dmo", false},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"*.png", "shot.png.bak", false},
        {"SHOT*.PNG", "shot001.png", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchPattern(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(FindFile, ListsMatchesWithAttributesAndSkipsDots)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "a.txt", "hello");
    testsupport::WriteFile(dir / "b.dat", "x");
    testsupport::WriteFile(dir / "sub/c.txt", "");

    FindData d;
    std::set<std::string> names;
    FindHandle* h = FindFirst(dir.Path() + "\\*.*", d);
    ASSERT_NE(h, nullptr);
    // A do loop, because d already holds the first match; calling FindNext first would lose it.
    do {
        names.insert(d.name);
        if (d.name == "a.txt") {
            EXPECT_EQ(d.sizeLow, 5u);
            EXPECT_FALSE(d.attributes & kFileAttrDirectory);
            EXPECT_GT(d.lastWriteTime, UnixTimeToFileTime(0, 0));
        }
        if (d.name == "sub") {
            EXPECT_TRUE(d.attributes & kFileAttrDirectory);
        }
    } while (FindNext(h, d));
    FindClose(h);
    // sub is listed but sub/c.txt is not: the search stays in one folder.
    EXPECT_EQ(names, (std::set<std::string>{"a.txt", "b.dat", "sub"}));

    EXPECT_EQ(FindFirst(dir.Path() + "/*.none", d), nullptr);
    EXPECT_EQ(FindFirst(dir.Path() + "/missing/*.*", d), nullptr);
}

TEST(FindFile, FileTimeEpoch)
{
    EXPECT_EQ(UnixTimeToFileTime(0, 0), 116444736000000000ULL);
    // File times count steps of 100 ns from 1601. One second adds 10,000,000 and 500 ns add 5.
    EXPECT_EQ(UnixTimeToFileTime(1, 500), 116444736010000005ULL);
}
