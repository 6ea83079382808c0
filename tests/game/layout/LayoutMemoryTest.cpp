// The memory layout: a turn of two tiles and its 50 ticks, the match rule,
// a tile clicked again, the pointer held while two tiles are up, and a tile
// that has left the board.
#include "game/layout/LayoutMemory.h"
#include "tests/game/layout/LayoutPlaySupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace layouttest {
namespace {

// Six free tiles apart from each other on one layer.
const std::vector<Tile> kSix = {{0, 0, 0, 1, 0}, {0, 0, 4, 1, 0}, {0, 0, 8, 1, 0},
                                {0, 4, 0, 1, 0}, {0, 4, 4, 1, 0}, {0, 4, 8, 1, 0}};

struct Board {
    LayoutFolder folder;
    std::unique_ptr<LayoutMemory_t> layout;
    RecordingListener listener;

    Board()
    {
        layout = folder.Load<LayoutMemory_t>(1, 20, 38, kSix);
        layout->mListener = &listener;
        const int faces[] = {3, 3, 5, 5, 7, 7};
        for (int i = 0; i < 6; ++i)
            layout->SetItemFace(i, faces[i]);
        layout->RebuildPairs();
    }
    bool Up(int i) const { return layout->mSelected == i || layout->mSecond == i; }
    // Runs update ticks.
    void Tick(int n)
    {
        for (int k = 0; k < n; ++k)
            layout->Update();
    }
};

TEST(LayoutMemory, AWrongCoupleStaysUpFor50TicksThenTurnsDown)
{
    Board b;
    EXPECT_TRUE(ClickOn(*b.layout, b.listener, 0));
    EXPECT_EQ(b.listener.mLog, (Log{Entry("SelectionChanged", 0)}));
    EXPECT_TRUE(ClickOn(*b.layout, b.listener, 2));
    EXPECT_EQ(b.listener.mLog, (Log{"NothingDone"}));
    EXPECT_TRUE(b.Up(0) && b.Up(2));
    b.Tick(49);
    EXPECT_TRUE(b.Up(0) && b.Up(2));
    // The pointer moves nothing meanwhile.
    MoveTo(*b.layout, 4);
    EXPECT_EQ(b.layout->mHovered, 2);
    b.Tick(1);
    EXPECT_FALSE(b.Up(0) || b.Up(2));
    EXPECT_EQ(b.layout->CountActive(), 6);
}

TEST(LayoutMemory, AMatchingCoupleLeaves50TicksLater)
{
    Board b;
    ClickOn(*b.layout, b.listener, 4);
    EXPECT_TRUE(ClickOn(*b.layout, b.listener, 5));
    EXPECT_TRUE(b.listener.mLog.empty());
    b.Tick(49);
    EXPECT_TRUE(b.layout->Item(4)->q[0].active);
    EXPECT_TRUE(b.listener.mLog.empty());
    b.Tick(1);
    EXPECT_EQ(b.listener.mLog, (Log{Entry("PairRemoved", 4), "BoardChanged"}));
    EXPECT_FALSE(b.layout->Item(4)->q[0].active);
    EXPECT_FALSE(b.layout->Item(5)->q[0].active);
    EXPECT_EQ(b.layout->mSelected, -1);
    EXPECT_EQ(b.layout->mSecond, -1);
    ASSERT_EQ(b.layout->mUndoSteps.size(), 1u);
}

TEST(LayoutMemory, SpecialFacesMatchEachOtherAndPlainFacesOnlyTheirOwn)
{
    Board b;
    struct Case {
        int a, b;
        bool match;
    };
    // 28 and 29 are one family in the usual rule; here they differ.
    const Case cases[] = {{44, 49, true}, {45, 45, true}, {47, 48, true}, {43, 44, false},
                          {28, 29, false}, {5, 5, true},  {5, 6, false},  {0, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(b.layout->FacesMatch(c.a, c.b, true), c.match) << c.a << " " << c.b;
    // A couple of special tiles leaves the board.
    b.layout->SetItemFace(0, 45);
    b.layout->SetItemFace(2, 49);
    ClickOn(*b.layout, b.listener, 0);
    ClickOn(*b.layout, b.listener, 2);
    b.Tick(50);
    EXPECT_FALSE(b.layout->Item(0)->q[0].active);
    EXPECT_FALSE(b.layout->Item(2)->q[0].active);
}

TEST(LayoutMemory, ClickingTheTurnedTileAgainKeepsItUpAlone)
{
    Board b;
    ClickOn(*b.layout, b.listener, 1);
    // The click took the hover away: a click in place turns nothing.
    b.listener.mLog.clear();
    EXPECT_FALSE(b.layout->MouseDown(0, 0));
    EXPECT_EQ(b.listener.mLog, (Log{"NothingDone"}));
    // Pointing at it again and clicking selects it again.
    MoveTo(*b.layout, 3);
    EXPECT_TRUE(ClickOn(*b.layout, b.listener, 1));
    EXPECT_EQ(b.listener.mLog, (Log{Entry("SelectionChanged", 1)}));
    EXPECT_EQ(b.layout->mSelected, 1);
    EXPECT_EQ(b.layout->mSecond, -1);
    EXPECT_EQ(b.layout->mTurnBackTicks, 0);
}

TEST(LayoutMemory, ATileThatLeftTheBoardIsNeverTurnedUpAgain)
{
    Board b;
    ClickOn(*b.layout, b.listener, 0);
    ClickOn(*b.layout, b.listener, 1);
    b.Tick(50);
    ASSERT_FALSE(b.layout->Item(1)->q[0].active);
    // The pointer has not moved since the second click.
    b.listener.mLog.clear();
    EXPECT_FALSE(b.layout->MouseDown(0, 0));
    EXPECT_EQ(b.listener.mLog, (Log{"NothingDone"}));
    EXPECT_EQ(b.layout->mSelected, -1);
    // With a tile up, a click in place turns up no removed tile beside it.
    ClickOn(*b.layout, b.listener, 2);
    b.layout->mHovered = 1;
    b.listener.mLog.clear();
    b.layout->MouseDown(0, 0);
    EXPECT_EQ(b.layout->mSecond, -1);
    EXPECT_EQ(b.layout->mTurnBackTicks, 0);
}

} // namespace
} // namespace layouttest
