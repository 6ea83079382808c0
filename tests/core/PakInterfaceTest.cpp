// Mounting packs, looking names up, finding files and the published instance.
#include "core/PakInterface.h"

#include "core/PakFile.h"
#include "tests/support/PakTestPack.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Small packs are built in a temporary folder, mounted with AddPakFile and read back by name.
// Mounting fills mEntries, keyed by the normalised name; FOpen serves a name found there from the
// pack and otherwise turns to the disk, and the handle shows the source by its mEntry or mFile.
// The folder must be current before relative names are used, and a pack must be mounted before its
// names can be found. Tests on the fixtures have a PakInterface of their own, while the last ones
// share the published instance, whose mounts outlast them.
std::string ReadAll(PakInterface& pak, PakFileHandle* h)
{
    std::string out;
    char buf[64];
    // With an element size of 1 the result is a count of bytes, so a short last block is appended
    // at its true length. A return of 0 ends the loop, which is also what an empty entry gives at
    // once.
    while (std::size_t n = pak.FRead(buf, 1, sizeof buf, h))
        out.append(buf, n);
    return out;
}

// The content of a name as the layer delivers it, or "<none>".
std::string Contents(PakInterface& pak, const char* name, const char* mode = "rb")
{
    PakFileHandle* h = pak.FOpen(name, mode);
    if (!h)
        return "<none>";
    // The handle is closed only after the content has been copied into a string, so callers have
    // nothing to release.
    std::string s = ReadAll(pak, h);
    pak.FClose(h);
    return s;
}

class PakFixture : public ::testing::Test {
protected:
    // Returns the name it was given, so that a call can stand directly inside AddPakFile. The name
    // is relative and works there because mCd has made mDir the current folder.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        testsupport::WriteFile(mDir / name, bytes);
        return name;
    }

    // The order of these members matters: mCd is initialised from mDir and must come after it.
    // Destruction runs in reverse, so mPak goes first, while the folder and the working directory
    // are still in place.
    testsupport::TempDir mDir;
    testsupport::ScopedChdir mCd{mDir.Path()};
    PakInterface mPak;
};

// ---------------------------------------------------------------------------
// Names

TEST(PakNormalizeName, SeparatorsDotsAndCase)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Slashes become backslashes, runs of separators shrink to one, and letters turn to upper
    // case. A ".." removes the folder before it, and repeated ones work outwards: "a/b/c/../../d"
    // loses c, then b, and ends as "A\D".
    const Case cases[] = {
        {"data/images//a.png", "DATA\\IMAGES\\A.PNG"},
        {"A\\B\\..\\C", "A\\C"},
        {"AB\\..\\C", "C"},
        {"\\A\\..\\B", "\\B"},
        {"a/b/c/../../d", "A\\D"},
        {"..\\x", "..\\X"},          // not after a separator: kept
        {"a/./b", "A\\.\\B"},        // single dots stay
        {"a\\..b", "A\\..B"},        // a name that merely starts with two dots
        {"mixed/\\\\/Case.Txt", "MIXED\\CASE.TXT"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PakInterface::NormalizeName(c.in), c.out) << c.in;
}

TEST(PakNormalizeName, FullPathInsideTheCurrentFolderBecomesRelative)
{
    testsupport::TempDir dir;
    testsupport::ScopedChdir cd(dir.Path());
    // The prefix is read back from the system after the change of folder, so it has the spelling
    // that the process itself sees as its current folder.
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(PakInterface::NormalizeName(cwd + "/data/a.png"), "DATA\\A.PNG");
    EXPECT_EQ(PakInterface::NormalizeName(cwd + "\\Data\\a.png"), "DATA\\A.PNG");
    // The same text without the separator is a different folder.
    EXPECT_NE(PakInterface::NormalizeName(cwd + "x/a.png"), "X\\A.PNG");
    // A drive path can never lie inside a folder of this system.
    EXPECT_EQ(PakInterface::NormalizeName("C:\\Game\\a.png"), "C:\\GAME\\A.PNG");
}

// ---------------------------------------------------------------------------
// Opening

class PakOpen : public PakFixture {
protected:
    // data\settings.txt exists in the pack and on disk with different contents, so the text a test
    // reads tells which of the two was opened. The disk spelling is lower case, the pack's is not.
    void SetUp() override
    {
        // deep.bin starts with a zero byte, so its length is given explicitly; as a plain literal
        // it would end before the first byte.
        Write("main.pak", paktest::Pack({
            {"data\\Settings.txt", "from pack"},
            {"data\\sub\\deep.bin", std::string("\0\1\2\xff", 4)},
        }));
        Write("data/settings.txt", "from disk");
        Write("data/only_on_disk.txt", "disk only");
        ASSERT_TRUE(mPak.AddPakFile("main.pak"));
    }
};

TEST_F(PakOpen, NamesMatchInAnyCaseWithEitherSeparator)
{
    for (const char* name : {"data/settings.txt", "DATA\\SETTINGS.TXT", "Data//Settings.txt",
                             "data\\sub\\..\\settings.txt", "./data/settings.txt"}) {
        // "./" keeps its dot, so that one is not a pack name and comes from disk.
        const std::string expected = std::string(name).starts_with("./") ? "from disk" : "from pack";
        EXPECT_EQ(Contents(mPak, name), expected) << name;
    }
    EXPECT_EQ(Contents(mPak, "data/sub/deep.bin"), std::string("\0\1\2\xff", 4));
    for (const char* mode : {"r", "rb", "rt", "RB", "Rt"})
        EXPECT_EQ(Contents(mPak, "data/settings.txt", mode), "from pack") << mode;
}

TEST_F(PakOpen, OtherModesAndUnknownNamesGoToDisk)
{
    // Only the plain read modes reach the pack. "r+" also allows writing, so it opens the disk
    // file although the pack has the same name.
    EXPECT_EQ(Contents(mPak, "data/settings.txt", "r+"), "from disk");
    EXPECT_EQ(Contents(mPak, "data/only_on_disk.txt"), "disk only");
    EXPECT_EQ(Contents(mPak, "DATA\\ONLY_ON_DISK.TXT"), "disk only"); // disk names resolve ignoring case
    EXPECT_EQ(Contents(mPak, "data/missing.txt"), "<none>");

    // Writing goes to disk and leaves the handle without an entry, so its mFile can be used with
    // stdio directly. The pack keeps hiding the disk file: the last check still reads the packed
    // text, not "written".
    PakFileHandle* h = mPak.FOpen("data/settings.txt", "wb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->mEntry, nullptr);
    std::fputs("written", h->mFile);
    mPak.FClose(h);
    EXPECT_EQ(testsupport::ReadFile(mDir / "data/settings.txt"), "written");
    EXPECT_EQ(Contents(mPak, "data/settings.txt"), "from pack");
}

TEST_F(PakOpen, NamesLongerThanAnyPackNameGoToDisk)
{
    std::string longName = "data/";
    // Each round adds 22 characters to the first 5, so the loop stops at 401 and the file name
    // makes it 413. The path has to exist on disk for the first check and be absent for the
    // second.
    while (longName.size() < 400)
        longName += "folder_of_a_long_path/";
    longName += "settings.txt";
    testsupport::WriteFile(mDir / longName, "deep on disk");
    EXPECT_EQ(Contents(mPak, longName.c_str()), "deep on disk");
    EXPECT_EQ(Contents(mPak, (longName + ".missing").c_str()), "<none>");
}

TEST_F(PakOpen, TwoPacksWithTheSameNameTheLaterWins)
{
    // The name is stored here in another case, yet it meets the first pack's entry because both
    // normalise to the same key. Only that entry is replaced: deep.bin of the first pack stays
    // reachable, and mName takes the later spelling.
    Write("second.pak", paktest::Pack({{"DATA\\SETTINGS.TXT", "second"}, {"new.txt", "n"}}));
    ASSERT_TRUE(mPak.AddPakFile("second.pak"));
    EXPECT_EQ(Contents(mPak, "data/settings.txt"), "second");
    EXPECT_EQ(Contents(mPak, "data/sub/deep.bin"), std::string("\0\1\2\xff", 4));
    EXPECT_EQ(Contents(mPak, "new.txt"), "n");
    EXPECT_EQ(mPak.mEntries.at("DATA\\SETTINGS.TXT").mName, "DATA\\SETTINGS.TXT");
}

TEST_F(PakFixture, WithinOnePackTheLastRecordOfANameWins)
{
    // Both records of a.txt have data, 5 and 6 bytes, so b.txt starts 11 bytes into the data.
    // Skipping the size of the replaced record would make it start too early and read the wrong
    // bytes.
    Write("p.pak", paktest::Pack({{"a.txt", "first"}, {"A.TXT", "second"}, {"b.txt", "bee"}}));
    ASSERT_TRUE(mPak.AddPakFile("p.pak"));
    EXPECT_EQ(Contents(mPak, "a.txt"), "second");
    EXPECT_EQ(Contents(mPak, "b.txt"), "bee"); // data offsets still count the replaced record
}

TEST_F(PakFixture, MountsByFullPathWithForwardSlashes)
{
    Write("packs/main.pak", paktest::Pack({{"x.txt", "x"}}));
    // A mount by full path must not put the entries below that path: x.txt is found by its bare
    // name.
    EXPECT_TRUE(mPak.AddPakFile(mDir.Path() + "/packs/main.pak"));
    EXPECT_EQ(Contents(mPak, "X.TXT"), "x");
}

TEST_F(PakFixture, EntriesKeepTheirStoredNameAndTime)
{
    Write("p.pak", paktest::Pack({{"Dir\\File.Txt", "abc", 0x0123456789ABCDEFull}}));
    ASSERT_TRUE(mPak.AddPakFile("p.pak"));
    // The key is the normalised name, while mName keeps the stored spelling, which is what a file
    // search reports. The 64-bit time is split into two halves, the low word being the last eight
    // hex digits.
    const PakEntry& e = mPak.mEntries.at("DIR\\FILE.TXT");
    EXPECT_EQ(e.mName, "Dir\\File.Txt");
    EXPECT_EQ(e.mFileTimeLow, 0x89ABCDEFu);
    EXPECT_EQ(e.mFileTimeHigh, 0x01234567u);
    EXPECT_EQ(e.mSize, 3);
}

// ---------------------------------------------------------------------------
// Broken packs

TEST_F(PakFixture, MissingEmptyAndTinyPacksDoNotMount)
{
    EXPECT_FALSE(mPak.AddPakFile("missing.pak"));
    // Neither a missing nor an empty file leaves an archive behind. The tiny pack has three bytes,
    // fewer than the four of the magic number, so its header cannot be read.
    EXPECT_FALSE(mPak.AddPakFile(Write("empty.pak", "")));
    EXPECT_TRUE(mPak.mArchives.empty());
    EXPECT_FALSE(mPak.AddPakFile(Write("tiny.pak", paktest::Scramble("\xC0\x4A\xC0"))));
}

TEST_F(PakFixture, BadMagicOrVersionFailsAndAddsNoEntries)
{
    struct Case {
        const char* what;
        uint32_t magic, version;
    };
    // Each row spoils one field and keeps the other valid, so neither check can hide behind the
    // other.
    const Case cases[] = {
        {"magic", 0xBAC04AC1, 0},
        {"version", kPakMagic, 1},
    };
    for (const Case& c : cases) {
        // A new instance for each case keeps the counts below from including what the previous
        // case added.
        PakInterface pak;
        const std::string name = Write(std::string(c.what) + ".pak",
                                       paktest::Scramble(paktest::PlainPack({{"a.txt", "a"}}, c.magic, c.version)));
        EXPECT_FALSE(pak.AddPakFile(name)) << c.what;
        // The archive stays listed although the mount failed, and so does the entry named after
        // the pack file. What must not appear is a.txt from its directory.
        EXPECT_EQ(pak.mArchives.size(), 1u) << c.what;
        // Only the pack's own entry is left.
        ASSERT_EQ(pak.mEntries.size(), 1u) << c.what;
        EXPECT_EQ(pak.mEntries.begin()->first, name == "magic.pak" ? "MAGIC.PAK" : "VERSION.PAK");
    }
    // An unscrambled pack is a pack with the wrong magic.
    EXPECT_FALSE(mPak.AddPakFile(Write("plain.pak", paktest::PlainPack({{"a.txt", "a"}}))));
}

TEST_F(PakFixture, EndByteFirstMountsWithNoEntries)
{
    // The three end bytes differ but have the top bit in common, so the end of the directory is
    // not tied to one value.
    for (uint8_t end : {0x80, 0xFF, 0xC3}) {
        PakInterface pak;
        ASSERT_TRUE(pak.AddPakFile(Write("e.pak", paktest::Scramble(paktest::PlainPack({}, kPakMagic, 0, end)))));
        EXPECT_EQ(pak.mEntries.size(), 1u); // the pack's own entry
    }
}

TEST_F(PakFixture, DirectoryCutShortKeepsTheCompleteRecords)
{
    const std::string plain = paktest::PlainPack({{"first.txt", "1"}, {"second.txt", "2"}});
    // Cut inside the second record: the first is whole, the second is not.
    const std::size_t cut = 8 + (2 + 9 + 12) + 5;
    for (std::size_t len : {cut, std::size_t(8 + 2 + 9 + 12)}) {
        PakInterface pak;
        ASSERT_TRUE(pak.AddPakFile(Write("cut.pak", paktest::Scramble(plain.substr(0, len)))));
        ASSERT_EQ(pak.mEntries.count("FIRST.TXT"), 1u);
        EXPECT_EQ(pak.mEntries.count("SECOND.TXT"), 0u);
        // The data would start at the end of the file: nothing is readable.
        EXPECT_EQ(Contents(pak, "first.txt"), "");
    }
}

TEST_F(PakFixture, SizesPastTheEndAreCutToTheFile)
{
    // The directory claims far more than the file holds.
    Write("big.pak", paktest::Pack({{"a.txt", "aaaa", 0, 0xFFFFFFF0u}, {"b.txt", "bb", 0, 0x7FFFFFFFu},
                                    {"c.txt", "c", 0, 0x80000000u}}));
    ASSERT_TRUE(mPak.AddPakFile("big.pak"));
    const auto fileSize = static_cast<int64_t>(std::filesystem::file_size(mDir / "big.pak"));
    // The loop also covers the pack's own entry. Start plus size is checked as one sum, so an
    // entry must have both brought inside the file.
    for (const auto& [key, e] : mPak.mEntries) {
        EXPECT_GE(e.mSize, 0) << key;
        EXPECT_LE(e.mStart + e.mSize, fileSize) << key;
    }
    // a.txt runs from its start to the end of the file; the others start past it.
    EXPECT_EQ(Contents(mPak, "a.txt"), "aaaabbc");
    EXPECT_EQ(Contents(mPak, "b.txt"), "");
    PakFileHandle* h = mPak.FOpen("a.txt", "rb");
    mPak.FSeek(h, 0, 2);
    EXPECT_EQ(mPak.FTell(h), 7);
    EXPECT_EQ(mPak.FGetC(h), EOF);
    mPak.FClose(h);
}

// ---------------------------------------------------------------------------
// Finding files

class PakFind : public PakFixture {
protected:
    // Alpha.txt has a size of 5 and a time of 77, which the test of the find data expects.
    // other\delta.txt lies outside data and must stay out of the searches there.
    void SetUp() override
    {
        Write("main.pak", paktest::Pack({
            {"data\\Alpha.txt", "12345", 77},
            {"data\\beta.png", "b"},
            {"data\\sub\\gamma.txt", "g"},
            {"other\\delta.txt", "d"},
        }));
        Write("data/disk.txt", "on disk");
        ASSERT_TRUE(mPak.AddPakFile("main.pak"));
    }

    // Collects the names in the order of the search. The first result comes with the handle, hence
    // the do loop. An invalid handle means no match and is not closed, and the limit of 100 ends a
    // search that would never finish.
    std::vector<std::string> FindAll(const char* pattern)
    {
        std::vector<std::string> names;
        platform::FindData d;
        PakFindRecord* h = mPak.FindFirstFile(pattern, &d);
        if (h == kPakInvalidFindHandle)
            return names;
        do {
            names.push_back(d.name);
        } while (names.size() < 100 && mPak.FindNextFile(h, &d));
        EXPECT_EQ(mPak.FindClose(h), 1);
        return names;
    }
};

TEST_F(PakFind, PackEntriesFirstThenDisk)
{
    // In pack names the star also runs across separators, so gamma.txt from data\sub is found,
    // whereas names are reported without their folder. The disk result comes last.
    EXPECT_EQ(FindAll("data/*.txt"), (std::vector<std::string>{"Alpha.txt", "gamma.txt", "disk.txt"}));
    EXPECT_EQ(FindAll("DATA\\*.*"),
              (std::vector<std::string>{"Alpha.txt", "beta.png", "gamma.txt", "disk.txt"}));
    EXPECT_EQ(FindAll("data/*.none"), std::vector<std::string>{});
}

TEST_F(PakFind, PatternsWithoutAStarOnlyReachTheDisk)
{
    // The pack does hold data\Alpha.txt, but without a star its entries are not searched, and the
    // disk has no such file.
    EXPECT_EQ(FindAll("data/alpha.txt"), std::vector<std::string>{});
    EXPECT_EQ(FindAll("data/disk.txt"), std::vector<std::string>{"disk.txt"});
}

TEST_F(PakFind, FillsTheFindDataFromTheEntry)
{
    platform::FindData d;
    // Both fields start with values no entry would supply, which separates a field that is set to
    // 0 from one that is left alone.
    d.sizeHigh = 1234;
    d.attributes = 99;
    PakFindRecord* h = mPak.FindFirstFile("data/A*", &d);
    ASSERT_NE(h, kPakInvalidFindHandle);
    EXPECT_EQ(d.name, "Alpha.txt");
    EXPECT_EQ(d.attributes, 0u);
    EXPECT_EQ(d.sizeLow, 5u);
    EXPECT_EQ(d.lastWriteTime, 77u);
    EXPECT_EQ(d.sizeHigh, 1234u); // not touched
    mPak.FindClose(h);
}

TEST_F(PakFixture, AnEmptyNameIsReportedOnce)
{
    Write("e.pak", paktest::Pack({{"", "x"}, {"z", "z"}}));
    ASSERT_TRUE(mPak.AddPakFile("e.pak"));
    std::vector<std::string> names;
    platform::FindData d;
    PakFindRecord* h = mPak.FindFirstFile("*", &d);
    ASSERT_NE(h, kPakInvalidFindHandle);
    // The limit of 10 turns a search that keeps returning to the empty name into a failed
    // comparison instead of a hang.
    do {
        names.push_back(d.name);
    } while (names.size() < 10 && mPak.FindNextFile(h, &d));
    mPak.FindClose(h);
    // "", the pack's own entry, "z", then the disk's e.pak.
    EXPECT_EQ(names, (std::vector<std::string>{"", "e.pak", "z", "e.pak"}));
}

// ---------------------------------------------------------------------------
// The published instance and the wrappers

TEST(PakPublished, TheFirstInstanceIsPublishedAndStays)
{
    // Relies on an instance having been published before this test runs; creating one here would
    // defeat the check.
    ASSERT_NE(gPakInterface, nullptr);
    EXPECT_EQ(GetPakInterface(), gPakInterface);
    {
        // The inner scope runs both the constructor and the destructor of a second instance: the
        // first must not take over the published pointer, the second must not clear it.
        PakInterface another;
        EXPECT_EQ(GetPakInterface(), gPakInterface);
    }
    EXPECT_EQ(GetPakInterface(), gPakInterface);
}

TEST(PakPublished, WrappersReadThroughThePublishedInstance)
{
    testsupport::TempDir dir;
    testsupport::ScopedChdir cd(dir.Path());
    testsupport::WriteFile(dir / "wrap.pak", paktest::Pack({{"wrappers_only\\a.txt", "a\r\nbc"}}));
    testsupport::WriteFile(dir / "disk.txt", "xyz");
    // Mounting is for the rest of the run: the name is used by no other test.
    ASSERT_TRUE(gPakInterface->AddPakFile("wrap.pak"));

    PakFileHandle* h = PakFOpen("Wrappers_Only/A.TXT", "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_NE(h->mEntry, nullptr);
    EXPECT_EQ(PakFGetC(h), 'a');
    // The entry is the five bytes a, CR, LF, b, c. Reading the line feed skips the CR and moves to
    // 3, ungetting steps back to 2, and a seek of 1 from the end gives 4, where only the c is
    // left.
    EXPECT_EQ(PakFGetC(h), '\n');
    EXPECT_EQ(PakUnGetC(h, '\n'), '\n');
    EXPECT_EQ(PakFTell(h), 2);
    EXPECT_EQ(PakFSeek(h, 1, 2), 0);
    char c = 0;
    EXPECT_EQ(PakFRead(&c, 1, 1, h), 1u);
    EXPECT_EQ(c, 'c');
    EXPECT_NE(PakFEof(h), 0);
    EXPECT_EQ(PakFClose(h), 0);

    h = PakFOpen("DISK.TXT", "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_NE(h->mFile, nullptr);
    EXPECT_EQ(PakFSeek(h, -1, 2), 0); // a disk file seeks as stdio does
    EXPECT_EQ(PakFGetC(h), 'z');
    EXPECT_EQ(PakFClose(h), 0);
    EXPECT_EQ(PakFOpen("missing.txt", "rb"), nullptr);
}

} // namespace
