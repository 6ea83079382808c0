// The backgrounds: their records and jewel points from the file, and the
// picture on show, loaded once per background through a running (headless)
// application.
#include "game/catalogs/BacksTable.h"
#include "core/IniFile.h"
#include "graphics/MemoryImage.h"
#include "tests/game/catalogs/RunningApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace catalogtest {
namespace {

using namespace KorvoTest;

std::vector<Korvo::Point> Points(std::vector<std::pair<int, int>> xy)
{
    std::vector<Korvo::Point> points;
    for (const auto& [x, y] : xy)
        points.emplace_back(x, y);
    return points;
}

TEST(Backs, EachSectionIsABackgroundWithItsImageAndPointsInOrder)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "backs.txt", "[pond]\r\nImage=pond\r\nPoints=120,300; 40,-5 ;7,8\r\n"
                                              "[bare]\r\nImage=bare\r\nPoints=\r\n"
                                              "[noimage]\r\n");
    BacksTable table;
    table.Load(dir / "backs.txt");
    ASSERT_EQ(table.mRecords.size(), 3u);
    const BackRecord* pond = table.Find("pond");
    ASSERT_NE(pond, nullptr);
    EXPECT_EQ(pond->mImage, "pond");
    EXPECT_EQ(pond->mPoints, Points({{120, 300}, {40, -5}, {7, 8}}));
    ASSERT_NE(table.Find("bare"), nullptr);
    EXPECT_TRUE(table.Find("bare")->mPoints.empty());
    ASSERT_NE(table.Find("noimage"), nullptr);
    EXPECT_EQ(table.Find("noimage")->mImage, "");
    // Names are compared byte for byte.
    EXPECT_EQ(table.Find("Pond"), nullptr);
    EXPECT_EQ(table.Find(""), nullptr);

    // A missing file leaves no records.
    table.Load(dir / "gone.txt");
    EXPECT_TRUE(table.mRecords.empty());
}

TEST(Backs, APointThatIsNotXYIsLeftOutAndTheRestKept)
{
    // As "%d,%d" reads a piece: what follows the second number is ignored,
    // a piece without both numbers gives no point.
    const struct {
        const char* piece;
        bool read;
        int x, y;
    } cases[] = {
        {"5,6", true, 5, 6},     {" -5,+6 ", true, -5, 6}, {"5,6,7", true, 5, 6}, {"5,6px", true, 5, 6},
        {"5 ,6", false, 0, 0},   {"5", false, 0, 0},       {",6", false, 0, 0},   {"", false, 0, 0},
        {"x,y", false, 0, 0},    {"99999999999,1", true, INT_MAX, 1},
    };
    for (const auto& c : cases) {
        Korvo::Point point(0, 0);
        EXPECT_EQ(ReadBackPoint(c.piece, point, false), c.read) << c.piece;
        if (c.read) {
            EXPECT_EQ(point, Korvo::Point(c.x, c.y)) << c.piece;
        }
    }
    // Whole: nothing but white space after the pair.
    Korvo::Point point;
    EXPECT_TRUE(ReadBackPoint(" 5,6 ", point, true));
    EXPECT_FALSE(ReadBackPoint("5,6,7", point, true));
    EXPECT_FALSE(ReadBackPoint("5,6px", point, true));

    IniFile_t file;
    const std::string text = "[a]\r\nPoints=1,2;oops;3,4;;5\r\n";
    file.Parse(text.data(), text.size(), true);
    BacksTable table;
    table.Read(file, "backs.txt");
    ASSERT_NE(table.Find("a"), nullptr);
    EXPECT_EQ(table.Find("a")->mPoints, Points({{1, 2}, {3, 4}}));
}

struct BacksOnShow : ::testing::Test {
    BacksOnShow()
    {
        WritePicture(running.env.mDir / "images/backs/pond.png", 8, 6);
        WritePicture(running.env.mDir / "images/backs/hill.png", 4, 3);
        testsupport::WriteFile(running.env.mDir / "backs.txt", "[pond]\r\nImage=pond\r\n[hill]\r\nImage=hill\r\n"
                                                       "[pond2]\r\nImage=pond\r\n[lost]\r\nImage=lost\r\n");
        table.Load("backs.txt");
    }

    RunningApp running;
    BacksTable table;
};

TEST_F(BacksOnShow, SettingABackgroundLoadsItsPictureOnceAndAnotherReplacesIt)
{
    EXPECT_EQ(table.Current().GetImage(), nullptr);
    table.SetCurrent("pond");
    Korvo::MemoryImage* pond = table.Current().GetImage();
    ASSERT_NE(pond, nullptr);
    EXPECT_EQ(pond->GetWidth(), 8);
    EXPECT_EQ(table.Current().image.Name(), "images/backs/pond");

    // The one on show, by its name or another naming the same file: kept.
    table.SetCurrent("pond");
    EXPECT_EQ(table.Current().GetImage(), pond);
    table.SetCurrent("pond2");
    EXPECT_EQ(table.Current().GetImage(), pond);

    // A name the table does not hold changes nothing.
    table.SetCurrent("nowhere");
    EXPECT_EQ(table.Current().GetImage(), pond);

    table.SetCurrent("hill");
    ASSERT_NE(table.Current().GetImage(), nullptr);
    EXPECT_EQ(table.Current().GetImage()->GetWidth(), 4);

    // A background whose file is missing shows none, and the next loads.
    table.SetCurrent("lost");
    EXPECT_EQ(table.Current().GetImage(), nullptr);
    table.SetCurrent("pond");
    ASSERT_NE(table.Current().GetImage(), nullptr);

    table.ReleaseCurrentImage();
    EXPECT_EQ(table.Current().GetImage(), nullptr);
    // Released, the same background loads again.
    table.SetCurrent("pond");
    EXPECT_NE(table.Current().GetImage(), nullptr);
}

} // namespace
} // namespace catalogtest
