/*
 * Tests constants that can be tuned by editing the source while the program runs. A site is a text
 * made of a tag, a source path, a counter and a line; its first use through a getter makes a
 * record, and the getter returns the caller's default until a reparse finds the macro on that line
 * and sets the record. The fixture writes a real source file and registers sites for it, while the
 * later tests call the parsing and scanning functions directly. Records are process-wide, so tests
 * that make them call ModValShutdown before and after.
 */
#include "core/ModVal.h"

#include "platform/window/MessageBox.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <vector>

namespace {

// Collects the message boxes shown during a test instead of printing them.
class MessageBoxes {
public:
    MessageBoxes()
    {
        // The handler holds this object's address, so the object must stay in place until the
        // destructor puts the old handler back.
        mOld = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) { shown.push_back(r); });
    }
    ~MessageBoxes() { platform::SetMessageBoxHandler(mOld); }
    std::vector<platform::MessageBoxRequest> shown;

private:
    platform::MessageBoxHandler mOld;
};

// A source file with tuning sites made at run time, so that the test can edit
// the file the way a developer would.
class TuningFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModValShutdown();
        path = dir / "effect.cpp";
    }
    void TearDown() override { ModValShutdown(); }

    void Write(const std::string& text, bool newer = true)
    {
        testsupport::WriteFile(path, text);
        // An hour ahead or some twenty years back, so that change detection does not hang on the
        // resolution of file times or on the speed of the test.
        auto when = std::filesystem::file_time_type::clock::now() + (newer ? std::chrono::hours(1) : -std::chrono::hours(24 * 365 * 20));
        // This has to follow the write, which sets the file time itself.
        std::filesystem::last_write_time(path, when);
    }
    // A site of this file, put in use as the program's getters would do. Its
    // text lives as long as the process, as a compiled literal does: the
    // records are keyed by the text's address, and a freed text could pass
    // its address, with the record of an earlier test, to a new site.
    const char* Site(int counter, int line, bool use = true)
    {
        static std::deque<std::string> texts; // never shrinks
        // Adding to the end of a deque does not move the strings already in it, so earlier site
        // addresses stay valid; a vector could move them.
        texts.push_back("KORVO_KORVOMODVAL" + path + std::to_string(counter) + "," + std::to_string(line));
        if (use)
            GetModValInt(texts.back().c_str(), 0);
        return texts.back().c_str();
    }

    testsupport::TempDir dir;
    std::string path;
    MessageBoxes boxes;
};

} // namespace

TEST_F(TuningFile, GetterRegistersOnceAndKeepsDefaultUntilReparsed)
{
    const char* site = Site(0, 3, /*use=*/false);
    EXPECT_EQ(ModValFindRecord(site), nullptr);
    EXPECT_EQ(GetModValInt(site, 12), 12);
    const ModValRecord* record = ModValFindRecord(site);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->mSet);
    // A second use must find the same record and still return the default, as no reparse has set a
    // value.
    EXPECT_EQ(GetModValInt(site, 12), 12);
    EXPECT_EQ(ModValFindRecord(site), record);
    EXPECT_DOUBLE_EQ(GetModValFloat(site, 1.5f), 1.5);
    // The literal is never written to.
    EXPECT_EQ(site[0], 'K');
}

TEST_F(TuningFile, ReparseAppliesEachValueForm)
{
    Write("// tuned constants\n"
          "float a = M(0.25f);\n"
          "int b = M(-3);\n"
          "int c = M(0x1F);\n"
          "const char* d = M(\"x\\ty\");\n"
          "int e = M2(7) + M3(8);\n");
    const char* a = Site(0, 2);
    const char* b = Site(1, 3);
    const char* c = Site(2, 4);
    const char* d = Site(3, 5);
    const char* e1 = Site(4, 6);
    const char* e2 = Site(5, 6);

    EXPECT_TRUE(ReparseModValues());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_DOUBLE_EQ(GetModValFloat(a, 9.f), 0.25);
    // A value belongs to the form it was written in: a site set from 0.25f gives 0 as an int, not
    // the default 9, and one set from -3 gives 0.0 as a float.
    EXPECT_EQ(GetModValInt(a, 9), 0);
    EXPECT_EQ(GetModValInt(b, 9), -3);
    EXPECT_DOUBLE_EQ(GetModValFloat(b, 9.f), 0.0);
    EXPECT_EQ(GetModValInt(c, 9), 31);
    ASSERT_NE(ModValFindRecord(d), nullptr);
    EXPECT_EQ(ModValFindRecord(d)->mText, "x\ty");
    // Two macros on one line go to that line's sites in counter order.
    EXPECT_EQ(GetModValInt(e1, 0), 7);
    EXPECT_EQ(GetModValInt(e2, 0), 8);
}

TEST_F(TuningFile, MacrosInCommentsAndStringsDoNotTakeTheSite)
{
    Write("int a = /* M(1) */ \"M(2)\" + M(3);\n"
          "/* M(4)\n"
          "   M(5) */ int b = M(6);\n"
          "int c = 1; // M(7) \\\n"
          "   M(8)\n"
          "int d = XM(9) + M(10);\n");
    const char* a = Site(0, 1);
    const char* b = Site(1, 3);
    const char* c = Site(2, 5);
    const char* d = Site(3, 6);
    EXPECT_TRUE(ReparseModValues());
    EXPECT_EQ(GetModValInt(a, 0), 3);
    EXPECT_EQ(GetModValInt(b, 0), 6);
    EXPECT_FALSE(ModValFindRecord(c)->mSet);
    EXPECT_EQ(GetModValInt(d, 0), 10);
}

TEST_F(TuningFile, FailuresShowTheirTextAndStop)
{
    struct Case {
        const char* source;
        std::string message;
        const char* caption;
    };
    const Case cases[] = {
        {"\n\nint x = M( 5);\n", "on line 3.  Parsing Error.", "MODVAL ERROR"},
        {"int x = 1;\nconst char* s = \"open\n", "on line 2: Error parsing quotes", "MODVAL ERROR"},
        {"int x = 1;\n/* never closed\n\n", "on line 3: Error parsing c comment", "MODVAL ERROR"},
        {"int x = 1; // goes on \\\n", "on line 1: Error parsing c++ comment", "MODVAL ERROR"},
    };
    for (const Case& c : cases) {
        // Drops the previous case's site, which names the same file, so that one site is in use
        // per case.
        ModValShutdown();
        boxes.shown.clear();
        Write(c.source);
        Site(0, 3);
        EXPECT_FALSE(ReparseModValues()) << c.source;
        // Exactly one box: the reparse stops at its first error.
        ASSERT_EQ(boxes.shown.size(), 1u) << c.source;
        EXPECT_EQ(boxes.shown[0].text, "ERROR in " + path + " " + c.message);
        EXPECT_EQ(boxes.shown[0].caption, c.caption);
        EXPECT_EQ(boxes.shown[0].icon, platform::MessageBoxIcon::Error);
    }
}

TEST_F(TuningFile, MissingSourceFileIsReported)
{
    Site(0, 1);
    // The path was set but nothing was written there, so opening the file fails.
    EXPECT_FALSE(ReparseModValues());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "ERROR: Unable to open " + path + " for reparsing.");
    EXPECT_EQ(boxes.shown[0].caption, "MODVAL ERROR!");
}

TEST_F(TuningFile, UnchangedFilesWarnButStillApplyValues)
{
    Write("int a = M(42);\n", /*newer=*/false);
    const char* a = Site(0, 1);
    // False here means that no file changed, not that parsing failed: the value 42 is applied all
    // the same.
    EXPECT_FALSE(ReparseModValues());
    EXPECT_EQ(GetModValInt(a, 0), 42);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "WARNING: No file changes detected.  Files parsed: \r\n  " + path);
    EXPECT_EQ(boxes.shown[0].caption, "MODVAL WARNING!");
    EXPECT_EQ(boxes.shown[0].icon, platform::MessageBoxIcon::Warning);

    // A second look after a real edit reports the change.
    Write("int a = M(43);\n");
    boxes.shown.clear();
    EXPECT_TRUE(ReparseModValues());
    EXPECT_EQ(GetModValInt(a, 0), 43);
}

TEST(ModValParsers, CounterAndLine)
{
    struct Case { const char* text; bool ok; const char* path; int counter; int line; };
    const Case cases[] = {
        {".\\ISpy\\Item.cpp12,340", true, ".\\ISpy\\Item.cpp", 12, 340},
        {"a.cpp0,1", true, "a.cpp", 0, 1},
        {"a.cpp", false, "a.cpp", 0, 0},
        {"12,34", false, "12,34", 0, 0},
        {"a.cpp12", false, "a.cpp12", 0, 0},
    };
    for (const Case& c : cases) {
        // A copy, because the function shortens the string it is given.
        std::string text = c.text;
        int counter = 0, line = 0;
        EXPECT_EQ(ModValParseCounter(text, counter, line), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(text, c.path);
            EXPECT_EQ(counter, c.counter);
            EXPECT_EQ(line, c.line);
        }
    }
}

TEST(ModValParsers, NumbersAndStrings)
{
    struct NumberCase { const char* text; bool ok; int value; };
    const NumberCase numbers[] = {
        {"42)", true, 42}, {"-3)", true, -3}, {"0x1F)", true, 31}, {"0XfF)", true, 255},
        {" 5)", false, 0}, {"5 )", false, 0}, {"0.5f)", false, 0}, {"abc)", false, 0}, {")", false, 0},
    };
    for (const NumberCase& c : numbers) {
        // Starts at -1, so the 0 expected for refused text shows that a failed parse still writes
        // its result.
        int value = -1;
        EXPECT_EQ(ModValParseNumber(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    std::string s;
    // The closing quote is the first one without a backslash before it; an escape the parser does
    // not know, such as \q, refuses the whole string.
    EXPECT_TRUE(ModValParseString("\"a\\\"b\\\\c\\nd\")", s));
    EXPECT_EQ(s, "a\"b\\c\nd");
    EXPECT_FALSE(ModValParseString("\"bad\\q\")", s));
    EXPECT_FALSE(ModValParseString("\"open", s));
    EXPECT_FALSE(ModValParseString("x\"\"", s));
}

TEST(ModValScan, FindsSiteLiteralsInABlock)
{
    ModValShutdown();
    const char block[] = "junk KORVOMODVAL\0KORVO_KORVOMODVALsrc/x.cpp3,10\0tail";
    EXPECT_TRUE(ModValScanBlock(block, sizeof block));
    // The search itself stops at the first tag, which follows the five characters of "junk ".
    EXPECT_EQ(ModValFindTag("KORVOMODVAL", block, sizeof block, block), block + 5);
    const char none[] = "nothing here KORVOMODVAL";
    // Leaving out the final zero byte makes the block end right after the tag, so the scan has to
    // stop there without finding a path.
    EXPECT_FALSE(ModValScanBlock(none, sizeof none - 1));
    ModValShutdown();
}

#define M(x) KORVO_MODVAL_INT(x)

TEST(ModValScan, FindsTheProgramsOwnSites)
{
    ModValShutdown();
    // No reparse has run, so the macro yields its own argument. Using it here also puts a site
    // text into the program for the module scan to find.
    EXPECT_EQ(M(7), 7);
    EXPECT_TRUE(ModValScanModule());
    ModValShutdown();
}

#undef M
