/*
 * Checks how IniFile_t turns text into sections and keys and writes them back. Names match in any
 * letter case and are walked in sorted order, and comment lines belong to the section or key that
 * follows them. The save tests compare exact bytes or reload the saved file, the load tests cover
 * replacing, merging and failed reads, and the keep tests count opened files to prove that kept
 * text is used. GetSection creates a section it does not find, while HasSection just looks.
 */
#include "core/IniFile.h"
#include "platform/files/FileReads.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

IniFile_t Parsed(const std::string& text)
{
    IniFile_t ini;
    ini.Parse(text.data(), text.size(), true);
    return ini;
}

} // namespace

TEST(IniSave, ExactBytesInSortedOrderWithComments)
{
    // Sections sort without regard to case: byte order would put "Empty" and "Zeta" before
    // "alpha". Spaces around a name are dropped but those in a value stay, so "  a = one " is
    // saved as "a= one ". A key without '=' gets an empty value, and a line without a name
    // vanishes together with the comment above it.
    IniFile_t ini = Parsed(
        ";top\r\n"
        "[Zeta]\r\n"
        "b=2\r\n"
        ";about a\r\n"
        "  a = one \r\n"
        ";dropped with its key\r\n"
        "=nameless\r\n"
        "[alpha]\r\n"
        "flag\r\n");
    // Asking for a missing section creates it, and it is saved even though it has no keys.
    ini.GetSection("Empty");

    TempDir dir;
    ASSERT_TRUE(ini.SaveToFile(dir / "out.ini"));
    EXPECT_EQ(ReadFile(dir / "out.ini"),
              "[alpha]\r\n"
              "flag=\r\n"
              "[Empty]\r\n"
              ";top\r\n"
              "[Zeta]\r\n"
              ";about a\r\n"
              "a= one \r\n"
              "b=2\r\n");
}

TEST(IniSave, EmptyObjectWritesAnEmptyFile)
{
    TempDir dir;
    // The old content must be gone after the save, so an empty object still has to truncate the
    // file.
    WriteFile(dir / "old.ini", "[old]\r\n");
    IniFile_t ini;
    ASSERT_TRUE(ini.SaveToFile(dir / "old.ini"));
    EXPECT_EQ(ReadFile(dir / "old.ini"), "");
}

TEST(IniSave, UnwritableTargetWritesNothing)
{
    TempDir dir;
    WriteFile(dir / "plain", "not a folder");
    IniFile_t ini = Parsed("[s]\r\nk=v\r\n");
    // "plain" is a file and cannot serve as a folder, so the target cannot be opened and the save
    // reports failure.
    EXPECT_FALSE(ini.SaveToFile(dir / "plain/out.ini"));
    EXPECT_EQ(ReadFile(dir / "plain"), "not a folder");
}

TEST(IniSave, SavedFileLoadsBackTheSame)
{
    const std::string text =
        ";head\r\n[b]\r\nk2=x y \r\n;c\r\nk1=\r\n[A]\r\n;x\r\n;y\r\n[c]\r\n";
    IniFile_t ini = Parsed(text);
    TempDir dir;
    ASSERT_TRUE(ini.SaveToFile(dir / "a.ini"));
    IniFile_t back;
    back.LoadFromFile(dir / "a.ini", true);
    ASSERT_TRUE(back.SaveToFile(dir / "b.ini"));
    // Compares two saves, not a save with the source text, because saving sorts the sections and
    // keys.
    EXPECT_EQ(ReadFile(dir / "b.ini"), ReadFile(dir / "a.ini"));
    EXPECT_EQ(back.GetSectionCount(), 3);
    // Both comment lines stand after [A] but before [c], so they belong to [c], line ends
    // included.
    EXPECT_EQ(back.GetSection("c")->mComment, ";x\r\n;y\r\n");
}


// Text set by a program may hold line breaks; written as it is, it would read
// back as sections and keys nobody set. Each name and value is cut at its first
// line break instead. A lone CR or LF is text the reader keeps.
TEST(IniSave, LineBreaksInNamesAndValuesAddNothingOnReload)
{
    IniFile_t ini;
    IniSection* game = ini.GetSection("Game");
    // Only "Tom" survives. Uncut, the text would reload as a section "Cheats" with a key "Lives".
    game->SetValue("Name", "Tom\r\n[Cheats]\r\nLives=99");
    game->SetValue("Level\r\nScore=1000", "3");
    game->SetValue("Tiles", "1\n2\r");
    game->SetValue("Board\r", "\na\rb\r");
    // The name is cut to nothing, and a key without a name is not kept, so "Ghost" is absent from
    // the expected list.
    game->SetValue("\r\nGhost", "boo");
    // The first CR LF pair starts at the second CR, so the value keeps the one before it and
    // reloads as "x\r".
    game->SetValue("Rows", "x\r\r\n[Cheats]");
    ini.GetSection("Sound\r\n[Video]")->SetValue("Volume", "80");
    ini.GetSection("Lone\nCheats\r")->SetValue("Odd", "\r");

    TempDir dir;
    ASSERT_TRUE(ini.SaveToFile(dir / "a.ini"));
    IniFile_t back;
    back.LoadFromFile(dir / "a.ini", true);

    // Sections with their key and value pairs, in the order the iterators give them. Comparing the
    // whole list also catches extra entries, which looking up single keys would miss.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> got;
    for (IniIterator s = back.SectionsBegin(); s != back.SectionsEnd(); ++s) {
        got.push_back({s.GetName(), {}});
        for (IniIterator k = s.GetSection()->KeysBegin(); k != s.GetSection()->KeysEnd(); ++k)
            got.back().second.emplace_back(k.GetName(), k.GetValue());
    }
    using Keys = std::vector<std::pair<std::string, std::string>>;
    const decltype(got) expected = {
        {"Game", Keys{{"Board\r", "\na\rb\r"}, {"Level", "3"}, {"Name", "Tom"}, {"Rows", "x\r"}, {"Tiles", "1\n2\r"}}},
        {"Lone\nCheats\r", Keys{{"Odd", "\r"}}},
        {"Sound", Keys{{"Volume", "80"}}},
    };
    EXPECT_EQ(got, expected);
}
TEST(IniLoad, ReadsThroughThePackFunctions)
{
    TempDir dir;
    WriteFile(dir / "data/settings.txt", "[Bonuses]\r\nPair=10\r\nCombo = 3\r\n");
    // The path below is relative, so the working folder must be the temporary one while the file
    // is loaded.
    testsupport::ScopedChdir cd(dir.Path());

    IniFile_t ini;
    // The file was written with a forward slash; the backslash must lead to the same file.
    ini.LoadFromFile("data\\settings.txt", true);
    ASSERT_EQ(ini.GetSectionCount(), 1);
    IniSection* s = ini.GetSection("bonuses");
    EXPECT_EQ(s->GetInt("pair", 0), 10);
    // The value is stored as " 3" with its leading space, which GetInt has to skip.
    EXPECT_EQ(s->GetInt("COMBO", 0), 3);
}

TEST(IniLoad, MissingOrEmptyFileLeavesTheObjectUnchanged)
{
    TempDir dir;
    WriteFile(dir / "empty.ini", "");
    WriteFile(dir / "more.ini", "[b]\r\nk=v\r\n");
    IniFile_t ini = Parsed("[a]\r\n");

    // The second argument asks for the old content to be replaced, yet a failed read must not
    // clear it. The same holds for the empty file below, although that load returns true.
    EXPECT_FALSE(ini.LoadFromFile(dir / "missing.ini", true));
    EXPECT_EQ(ini.GetSectionCount(), 1);
    EXPECT_TRUE(ini.LoadFromFile(dir / "empty.ini", true)); // read, but nothing in it
    EXPECT_EQ(ini.GetSectionCount(), 1);

    EXPECT_TRUE(ini.LoadFromFile(dir / "more.ini", false)); // merges
    EXPECT_EQ(ini.GetSectionCount(), 2);
    ini.LoadFromFile(dir / "more.ini", true);  // replaces
    EXPECT_EQ(ini.GetSectionCount(), 1);
    EXPECT_STREQ(ini.SectionsBegin().GetName(), "b");
}

// A kept file is read once; its later loads, under any spelling of its
// name, parse the kept text and open no file, even when the disk changes.
TEST(IniKeep, KeptFileLoadsWithoutReadingAgain)
{
    TempDir dir;
    WriteFile(dir / "ui/Popup.txt", "[Main]\r\nSpeed=7\r\n");
    WriteFile(dir / "ui/other.txt", "[Main]\r\nSpeed=1\r\n");
    ASSERT_TRUE(IniFile_t::KeepFile(dir / "ui/Popup.txt"));
    // Changes the disk after the file was kept: a load that gives 7 used the kept text, one that
    // gives 9 read the file again.
    WriteFile(dir / "ui/Popup.txt", "[Main]\r\nSpeed=9\r\n");

    // Taken after KeepFile, whose own read must not count.
    const uint64_t before = platform::FilesOpenedForReading();
    for (const std::string& name : {dir / "ui/Popup.txt", dir.Path() + "\\UI\\popup.TXT"}) {
        IniFile_t ini;
        ASSERT_TRUE(ini.LoadFromFile(name, true)) << name;
        EXPECT_EQ(ini.GetSection("Main")->GetInt("Speed", 0), 7) << name;
    }
    EXPECT_TRUE(IniFile_t::KeepFile(dir / "ui/popup.txt")); // kept already: not read again
    EXPECT_EQ(platform::FilesOpenedForReading(), before);

    IniFile_t other; // a file not kept is read as ever
    ASSERT_TRUE(other.LoadFromFile(dir / "ui/other.txt", true));
    EXPECT_EQ(other.GetSection("Main")->GetInt("Speed", 0), 1);
    // The one additional open shows that the counter does notice ordinary loads, so the unchanged
    // count above is real evidence.
    EXPECT_EQ(platform::FilesOpenedForReading(), before + 1);
}

TEST(IniKeep, MissingFileIsNotKeptAndASaveKeepsTheNewText)
{
    TempDir dir;
    // The failed attempt must not be remembered as "no such file", or the load after the file
    // appears would fail.
    EXPECT_FALSE(IniFile_t::KeepFile(dir / "late.txt"));
    WriteFile(dir / "late.txt", "[a]\r\nk=1\r\n");
    IniFile_t late;
    ASSERT_TRUE(late.LoadFromFile(dir / "late.txt", true)); // found once it exists
    EXPECT_EQ(late.GetSection("a")->GetInt("k", 0), 1);

    ASSERT_TRUE(IniFile_t::KeepFile(dir / "late.txt"));
    late.GetSection("a")->SetValue("k", "2");
    // Saving to a kept file must renew the kept text as well. Otherwise the next load, which opens
    // no file, would still give 1.
    ASSERT_TRUE(late.SaveToFile(dir / "late.txt"));
    const uint64_t before = platform::FilesOpenedForReading();
    IniFile_t again;
    ASSERT_TRUE(again.LoadFromFile(dir / "late.txt", true));
    EXPECT_EQ(again.GetSection("a")->GetInt("k", 0), 2);
    EXPECT_EQ(platform::FilesOpenedForReading(), before);
}

TEST(IniHasSection, FindsAnyCaseAndCreatesNothing)
{
    IniFile_t ini = Parsed("[Bonuses]\r\nPair=10\r\n[Empty]\r\n");
    EXPECT_TRUE(ini.HasSection("bonuses"));
    EXPECT_TRUE(ini.HasSection("EMPTY"));
    EXPECT_FALSE(ini.HasSection("Missing"));
    EXPECT_FALSE(ini.HasSection(""));
    EXPECT_EQ(ini.GetSectionCount(), 2); // the failed look-ups added no section

    IniFile_t none;
    EXPECT_FALSE(none.HasSection("Bonuses"));
    EXPECT_EQ(none.GetSectionCount(), 0);
}

TEST(IniGetHex, ReadsValuesAsScanfHexWould)
{
    struct Case {
        const char* value;
        int expected;
    };
    const Case cases[] = {
        {"ff", 0xFF},
        {"FF00FF", 0xFF00FF},
        {"0x1A", 0x1A},
        {"0X1a", 0x1A},
        {"  \t7f", 0x7F},
        {"80FFFFFF", static_cast<int>(0x80FFFFFFu)}, // colours with alpha keep all 32 bits
        {"FFFFFFFF", -1},
        {"00000000ff", 0xFF},                        // leading zeros do not overflow
        {"1ffffffff", -1},                           // beyond 32 bits: all bits set
        {"-10", -16},
        {"+10", 16},
        {"12 34", 0x12},                             // stops at the first non-digit
        {"10g", 0x10},
        {"0x", 0},                                   // the '0' alone is the number
        {"0xg", 0},
        {"0", 0},
    };
    for (const Case& c : cases) {
        // A new section for each case, so that no value is left over from the case before.
        IniSection s;
        s.SetValue("Color", c.value);
        // The default 77 is none of the expected results, so a case that wrongly falls back to it
        // fails. The key is set as "Color" and read as "color", which also checks that letter case
        // is ignored.
        EXPECT_EQ(s.GetHex("color", 77), c.expected) << '"' << c.value << '"';
    }
}

TEST(IniGetHex, MissingKeyOrNoNumberGivesTheDefault)
{
    IniSection s;
    s.SetValue("empty", "");
    s.SetValue("word", "xyz");
    s.SetValue("sign", "-");
    s.SetValue("blank", "   ");
    EXPECT_EQ(s.GetHex("missing", 0x123), 0x123);
    // These keys exist, but their values hold no digit, so the default is returned just as for a
    // missing key. "0x" in the test above differs because its '0' already is a number.
    for (const char* key : {"empty", "word", "sign", "blank"})
        EXPECT_EQ(s.GetHex(key, -5), -5) << key;
}
