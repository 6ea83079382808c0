// The text table: lookups by key with the key itself as the fallback, and
// how "termins.txt" is read.
#include "game/base/TextTable.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::TempDir;

class TextTableTest : public ::testing::Test {
protected:
    TextTableTest() { TextTable::Free(); }
    ~TextTableTest() override { TextTable::Free(); }

    bool LoadText(const std::string& text)
    {
        const std::string path = mDir / "termins.txt";
        testsupport::WriteFile(path, text);
        return TextTable::Instance().Load(path);
    }

    TempDir mDir;
};

TEST_F(TextTableTest, AMissingKeyGivesTheKeyItself)
{
    EXPECT_EQ(GetText("Loading"), u"Loading");
    // Bytes above 127 of a key widen to the same code points.
    EXPECT_EQ(GetText("caf\xE9"), u"caf\u00E9");
    EXPECT_EQ(GetText(""), u"");
}

TEST_F(TextTableTest, ValuesAreTrimmedWidenedByteByByteAndLaterDuplicatesWin)
{
    ASSERT_TRUE(LoadText("[Main]\r\n"
                         "Loading=   Loading...  \r\n"
                         "Accent=\xE9t\xE9 \xFF\r\n"
                         "Shared=first\r\n"
                         "Empty=\r\n"
                         "[Other]\r\n"
                         "Shared=second\r\n"));
    EXPECT_EQ(GetText("Loading"), u"Loading...");
    EXPECT_EQ(GetText("Accent"), std::u16string(u"\u00E9t\u00E9 \u00FF"));
    EXPECT_EQ(GetText("Shared"), u"second");
    EXPECT_TRUE(TextTable::Instance().HasText("Empty"));
    EXPECT_EQ(GetText("Empty"), u"");
    // Keys are compared byte by byte: another case is another key.
    EXPECT_EQ(GetText("loading"), u"loading");
}

TEST_F(TextTableTest, AnUnreadableFileLeavesTheTableAsItWas)
{
    ASSERT_TRUE(LoadText("[A]\r\nQuit=Leave\r\n"));
    EXPECT_FALSE(TextTable::Instance().Load(mDir / "missing.txt"));
    EXPECT_EQ(GetText("Quit"), u"Leave");
    EXPECT_EQ(TextTable::Instance().GetCount(), 1u);
}

TEST_F(TextTableTest, FreeingTheTableEmptiesIt)
{
    ASSERT_TRUE(LoadText("[A]\r\nQuit=Leave\r\n"));
    TextTable::Free();
    EXPECT_EQ(GetText("Quit"), u"Quit");
}

} // namespace
