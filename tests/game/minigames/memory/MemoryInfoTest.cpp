// The memory boards' catalog: the keys of an entry with their defaults and
// prefixes, the Points list (one pair per part, whatever the part holds),
// the entries in the ini reader's section order, and files that add none.
#include "game/minigames/memory/MemoryInfo.h"

#include "core/IniFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Parses the text in memory, so a test needs no file on disk. The ini object ends with this
// function, so the checks see only what the entries themselves keep.
MemoryInfoList Read(const std::string& text)
{
    IniFile_t file;
    file.Parse(text.data(), text.size(), true);
    MemoryInfoList list;
    list.Read(file);
    return list;
}

// Wraps the keys in one section named "board". A function that returns a value cannot use ASSERT,
// so a wrong count is recorded by EXPECT and a default entry comes back instead of GetAt(0) being
// called on an empty list.
MemoryInfo ReadOne(const std::string& keys)
{
    MemoryInfoList list = Read("[board]\r\n" + keys);
    EXPECT_EQ(list.GetCount(), 1);
    return list.GetCount() == 1 ? list.GetAt(0) : MemoryInfo();
}

TEST(MemoryInfo, ReadsEveryKeyAndPrefixesThePictures)
{
    // Items has blanks around "lantern" and an empty part between two commas: the blanks are
    // trimmed and the empty part gives no picture, so three names remain.
    const MemoryInfo info = ReadOne("Items=lotus, lantern ,,bridge\r\nBack=back\r\nClosed=closed\r\nRows=4\r\n"
                                    "Cols=5\r\nWidth=600\r\nHeight=480\r\nPoints=10,20;30,40\r\n");
    EXPECT_EQ(info.name, "board");
    EXPECT_EQ(info.items, (std::vector<std::string>{"images/minigames/memory/lotus", "images/minigames/memory/lantern",
                                                    "images/minigames/memory/bridge"}));
    EXPECT_EQ(info.back, "images/minigames/memory/back");
    EXPECT_EQ(info.closed, "images/minigames/memory/closed");
    EXPECT_EQ(info.rows, 4);
    EXPECT_EQ(info.cols, 5);
    EXPECT_EQ(info.width, 600);
    EXPECT_EQ(info.height, 480);
    EXPECT_EQ(info.points, (Pairs{{10, 20}, {30, 40}}));
}

TEST(MemoryInfo, AMissingKeyKeepsItsDefault)
{
    // The section holds one key the entry does not use, so the entry exists while every field
    // keeps its default.
    const MemoryInfo info = ReadOne("Comment=nothing else\r\n");
    EXPECT_TRUE(info.items.empty());
    // The folder alone: the prefix goes before whatever the value is.
    EXPECT_EQ(info.back, "images/minigames/memory/");
    EXPECT_EQ(info.closed, "images/minigames/memory/");
    EXPECT_EQ(info.rows, 3);
    EXPECT_EQ(info.cols, 3);
    EXPECT_EQ(info.width, 596);
    EXPECT_EQ(info.height, 596);
    EXPECT_TRUE(info.points.empty());
}

TEST(MemoryInfo, EveryPointsPartGivesOnePair)
{
    struct Case {
        const char* value;
        Pairs pairs;
    };
    // A number that cannot be read leaves 0 and ends its part: "x,9" gives {0, 0} because the 9 is
    // never reached. A third number is ignored, empty parts give no pair, and values too large for
    // an int stop at its limits. The lowest int is written as a subtraction because 2147483648
    // does not fit an int literal.
    const Case cases[] = {
        {"10,20;30,40", {{10, 20}, {30, 40}}},
        {" 7 , 8 ; -3,-4 ;", {{7, 0}, {-3, -4}}}, // a blank before the comma ends the part as "%d,%d" does
        {"5", {{5, 0}}},
        {"x,9", {{0, 0}}},
        {"1,y", {{1, 0}}},
        {"1,2,3", {{1, 2}}},
        {";;", {}},
        {"99999999999,-99999999999", {{2147483647, -2147483647 - 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadOne(std::string("Points=") + c.value + "\r\n").points, c.pairs) << c.value;
}

TEST(MemoryInfoList, EntriesComeInSectionNameOrderWithoutRegardToCase)
{
    const MemoryInfoList list = Read("[pond]\r\nRows=1\r\n[Bridge]\r\nRows=2\r\n[garden]\r\nRows=3\r\n");
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(0).name, "Bridge");
    EXPECT_EQ(list.GetAt(1).name, "garden");
    EXPECT_EQ(list.GetAt(2).name, "pond");
    // The values move with their name: pond is written first with Rows=1 and ends up last.
    EXPECT_EQ(list.GetAt(2).rows, 1);
}

TEST(MemoryInfoList, LoadingAppendsAndAMissingOrEmptyFileAddsNone)
{
    testsupport::TempDir dir;
    testsupport::ScopedChdir chdir(dir.Path());
    // Section b has no keys and still counts as an entry.
    testsupport::WriteFile(dir / "data/memories.txt", "[a]\r\nRows=2\r\n[b]\r\n");
    testsupport::WriteFile(dir / "data/empty.txt", "");
    MemoryInfoList list;
    EXPECT_TRUE(list.LoadFromFile("data/memories.txt"));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_FALSE(list.LoadFromFile("data/none.txt"));
    list.LoadFromFile("data/empty.txt");
    EXPECT_EQ(list.GetCount(), 2);
    // Reading the same file again adds a and b a second time, since equal names are not merged: 2
    // + 2 = 4.
    EXPECT_TRUE(list.LoadFromFile("data/memories.txt"));
    EXPECT_EQ(list.GetCount(), 4);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(MemoryInfoList, TheShippedCatalogReadsWithBoardsOfPictures)
{
    MemoryInfoList list;
    ASSERT_TRUE(list.LoadFromFile(std::string(KORVO_DATA_DIR) + "/" + MemoryInfoList::kFileName));
    // Without this stop an empty catalog would pass, as the loop below would check nothing.
    ASSERT_GT(list.GetCount(), 0);
    for (const auto& entry : list.mEntries) {
        EXPECT_FALSE(entry->items.empty()) << entry->name;
        EXPECT_GE(entry->rows, 1) << entry->name;
        EXPECT_GE(entry->cols, 1) << entry->name;
    }
}

} // namespace
