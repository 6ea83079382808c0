// The pointer and the clicks: hovering, selecting, matching, the four bonus
// tiles and their modes, and chains whose bridge leaves with its ends.
#include "tests/game/layout/LayoutPlaySupport.h"

#include "game/effects/Picture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace layouttest {
// Apart from the helpers of the other test files built beside this one.
namespace layoutclicktest {
namespace {

// 0 free, 1 hemmed in between 0 and 2, 2 free, 3 covered by 4; a row of free
// plain tiles 5, 6, 7, 14; the four bonus tiles 8 swap, 9 change, 10 remover,
// 11 show-matches; 12 a plain-acting special tile, 13 a goal tile.
const std::vector<Tile> kBoard = {
    {0, 0, 0, 1, 0},  {0, 0, 2, 1, 0},  {0, 0, 4, 1, 0},  {0, 4, 0, 1, 0},  {1, 4, 0, 1, 0},
    {0, 8, 0, 1, 0},  {0, 8, 4, 1, 0},  {0, 8, 8, 1, 0},  {0, 12, 0, 2, 0}, {0, 12, 4, 3, 0},
    {0, 12, 8, 5, 0}, {0, 12, 12, 6, 0}, {0, 16, 0, 4, 0}, {0, 16, 4, 7, 0}, {0, 8, 12, 1, 0},
};
enum { kSwap = 8, kChange = 9, kRemover = 10, kShowMatches = 11, kSpecial = 12, kGoal = 13 };

struct Board {
    LayoutFolder folder;
    std::unique_ptr<Layout_t> layout;
    RecordingListener listener;

    Board()
    {
        layout = folder.Load(2, 20, 38, kBoard);
        // Faces 28 and 29 are one family; 1, 2, 3, 5, 6 stand alone.
        const int faces[] = {1, 1, 2, 2, 3, 28, 29, 5};
        for (int i = 0; i < 8; ++i)
            layout->SetItemFace(i, faces[i]);
        layout->SetItemFace(14, 6);
        layout->SetItemFace(kSpecial, 28);
        layout->RebuildPairs();
        layout->mListener = &listener;
    }
    int Face(int i) const { return layout->Item(i)->q[0].face; }
    bool Active(int i) const { return layout->Item(i)->q[0].active; }
};

// One click in a script: the tile pointed at, what MouseDown answers, and
// what the listener hears from the click.
struct Click {
    int tile;
    bool result;
    Log log;
};

struct ClickCase {
    const char* name;
    std::vector<Click> clicks;
};

TEST(LayoutClicks, ScriptedClicksInNormalPlay)
{
    const std::vector<ClickCase> cases = {
        {"a covered tile gives no signal but nothing done", {{3, false, {"NothingDone"}}}},
        {"a tile hemmed in on both sides is blocked", {{1, false, {"BlockedTileClicked", "NothingDone"}}}},
        {"a mismatch selects the second tile",
         {{0, true, {"SelectionChanged 0"}}, {2, true, {"NothingDone", "SelectionChanged 2"}}}},
        {"a re-click selects again", {{0, true, {"SelectionChanged 0"}}, {0, true, {"SelectionChanged 0"}}}},
        {"two of one family go as a pair",
         {{5, true, {"SelectionChanged 5"}}, {6, true, {"PairRemoved 5", "BoardChanged"}}}},
        {"a free tile after a blocked one is still selected",
         {{1, false, {"BlockedTileClicked", "NothingDone"}}, {7, true, {"SelectionChanged 7"}}}},
        {"the special tile is selected like a plain tile and does not pair with a plain tile of its face family",
         {{kSpecial, true, {"SelectionChanged 12"}}, {5, true, {"NothingDone", "SelectionChanged 5"}}}},
        {"a goal tile is selected; a plain tile of another face does not go with it",
         {{kGoal, true, {"SelectionChanged 13"}}, {7, true, {"NothingDone", "SelectionChanged 7"}}}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        for (size_t k = 0; k < c.clicks.size(); ++k) {
            SCOPED_TRACE(k);
            const Click& click = c.clicks[k];
            EXPECT_EQ(ClickOn(*b.layout, b.listener, click.tile), click.result);
            EXPECT_EQ(b.listener.mLog, click.log);
        }
    }
}

TEST(LayoutClicks, TheClickedPairAndTheSelectionAfterIt)
{
    Board b;
    ClickOn(*b.layout, b.listener, 5);
    EXPECT_EQ(b.layout->mSelected, 5);
    EXPECT_EQ(b.layout->mHovered, -1);
    ClickOn(*b.layout, b.listener, 6);
    EXPECT_FALSE(b.Active(5));
    EXPECT_FALSE(b.Active(6));
    EXPECT_EQ(b.layout->mSelected, -1);
    EXPECT_EQ(b.layout->mUnderPointer, -1);
    ASSERT_EQ(b.layout->mUndoSteps.size(), 1u);
    EXPECT_EQ(b.layout->mUndoSteps[0].size(), 2u);
    EXPECT_EQ(b.layout->mUndoSteps[0][0].index, 5);
    EXPECT_EQ(b.layout->mUndoSteps[0][1].index, 6);
    EXPECT_EQ(b.layout->mGrid[0][8][0], 0);
    EXPECT_EQ(b.layout->mGrid[0][9][5], 0);

    // Without a pointer move the click has nothing under it.
    b.listener.mLog.clear();
    EXPECT_FALSE(b.layout->MouseDown(0, 0));
    EXPECT_EQ(b.listener.mLog, (Log{"NothingDone"}));
}

TEST(LayoutClicks, ASelectionThatLeftTheBoardCountsAsNone)
{
    Board b;
    Layout_t& l = *b.layout;
    ClickOn(l, b.listener, 5);
    l.RemoveItem(5, 0, false); // taken by the owner meanwhile
    EXPECT_TRUE(ClickOn(l, b.listener, 6));
    EXPECT_EQ(b.listener.mLog, (Log{"SelectionChanged 6"}));
    EXPECT_TRUE(b.Active(6));
    // Indices beyond the tiles in use are none as well.
    l.mSelected = Layout_t::kMaxItems + 3;
    l.mHovered = -7;
    l.mUnderPointer = 4000;
    b.listener.mLog.clear();
    EXPECT_FALSE(l.MouseDown(0, 0));
    EXPECT_EQ(b.listener.mLog, (Log{"NothingDone"}));
}

TEST(LayoutClicks, HoverFollowsThePointer)
{
    Board b;
    Layout_t& l = *b.layout;
    int x = 0, y = 0;
    ASSERT_TRUE(PointOn(l, 0, x, y));
    l.MouseMove(x, y);
    l.MouseMove(x + 1, y + 1);
    l.MouseMove(x + 2, y);
    EXPECT_EQ(b.listener.mLog, (Log{"HoverChanged 0", "HoverChanged -1", "HoverChanged -1"}));
    EXPECT_EQ(l.mHovered, 0);

    // A covered or a hemmed-in tile is under the pointer, but not hovered.
    for (int tile : {3, 1}) {
        b.listener.mLog.clear();
        MoveTo(l, tile);
        EXPECT_EQ(b.listener.mLog, (Log{"HoverChanged -1"}));
        EXPECT_EQ(l.mHovered, -1);
        EXPECT_EQ(l.mUnderPointer, tile);
    }
    b.listener.mLog.clear();
    l.MouseMove(-500, -500);
    EXPECT_EQ(b.listener.mLog, (Log{"HoverChanged -1"}));
    EXPECT_EQ(l.mUnderPointer, -1);

    // Without a listener the pointer still works.
    l.mListener = nullptr;
    MoveTo(l, 2);
    EXPECT_EQ(l.mHovered, 2);
    EXPECT_TRUE(l.MouseDown(0, 0));
    EXPECT_EQ(l.mSelected, 2);
}

TEST(LayoutBonus, SwapExchangesTwoFacesAfterTheFlight)
{
    Board b;
    Layout_t& l = *b.layout;
    EXPECT_FALSE(ClickOn(l, b.listener, kSwap));
    EXPECT_EQ(b.listener.mLog, (Log{"SelectionChanged 8", "BonusActivated 1 8"}));
    EXPECT_EQ(l.mBonusMode, 1);
    EXPECT_EQ(l.mBonusTile, kSwap);
    EXPECT_EQ(l.mSelected, -1);

    // In the mode the bonus tile hovers nothing, so it cannot cancel it.
    MoveTo(l, kSwap);
    EXPECT_EQ(l.mHovered, -1);
    EXPECT_FALSE(l.MouseDown(0, 0));
    EXPECT_EQ(l.mBonusMode, 1);

    // Any plain tile may be picked, free or not.
    EXPECT_TRUE(ClickOn(l, b.listener, 3));
    EXPECT_EQ(b.listener.mLog, (Log{"SwapTilePicked", "SelectionChanged 3"}));
    EXPECT_EQ(l.mHovered, 3);
    EXPECT_TRUE(ClickOn(l, b.listener, 7));
    EXPECT_EQ(b.listener.mLog, (Log{"SwapBonus 3 7 8"}));
    EXPECT_FALSE(b.Active(kSwap));
    EXPECT_FALSE(l.Item(3)->q[0].picture->visible);
    EXPECT_FALSE(l.Item(7)->q[0].picture->visible);
    EXPECT_EQ(l.mBonusMode, 1);
    EXPECT_EQ(l.mBonusTile, -1);
    EXPECT_TRUE(l.mUndoSteps.empty());
    // While the faces fly a click does nothing.
    EXPECT_FALSE(ClickOn(l, b.listener, 5));

    b.listener.mLog.clear();
    l.ApplySwap();
    EXPECT_EQ(b.listener.mLog, (Log{"SwapApplied"}));
    EXPECT_EQ(b.Face(3), 5);
    EXPECT_EQ(b.Face(7), 2);
    EXPECT_TRUE(l.Item(3)->q[0].picture->visible);
    EXPECT_TRUE(l.Item(7)->q[0].picture->visible);
    EXPECT_EQ(l.mBonusMode, 0);
    ASSERT_EQ(l.mUndoSteps.size(), 1u);

    // A second call, or one with no swap in flight, changes nothing.
    b.listener.mLog.clear();
    l.ApplySwap();
    EXPECT_EQ(b.Face(3), 5);
    EXPECT_EQ(l.mUndoSteps.size(), 1u);
    EXPECT_TRUE(b.listener.mLog.empty());
}

TEST(LayoutBonus, ChangeGivesTheFirstTilesFaceToTheSecondsFamily)
{
    Board b;
    Layout_t& l = *b.layout;
    ClickOn(l, b.listener, kChange);
    EXPECT_EQ(b.listener.mLog, (Log{"SelectionChanged 9", "BonusActivated 2 9"}));
    EXPECT_EQ(l.mBonusMode, 2);
    EXPECT_TRUE(ClickOn(l, b.listener, 7)); // A: face 5
    EXPECT_EQ(b.listener.mLog, (Log{"ChangeTilePicked", "SelectionChanged 7"}));
    // B: face 28; its family is 5, 6 and the special tile of face 28.
    EXPECT_TRUE(ClickOn(l, b.listener, 5));
    EXPECT_EQ(b.listener.mLog, (Log{"ChangeBonus [5,6,12] 9", "ChangeApplied"}));
    EXPECT_EQ(b.Face(5), 5);
    EXPECT_EQ(b.Face(6), 5);
    EXPECT_EQ(b.Face(kSpecial), 5);
    EXPECT_EQ(b.Face(7), 5);
    EXPECT_EQ(b.Face(0), 1);
    EXPECT_FALSE(b.Active(kChange));
    EXPECT_EQ(l.mBonusMode, 0);
    EXPECT_EQ(l.mSelected, -1);
    ASSERT_EQ(l.mUndoSteps.size(), 1u);
    // Three faces now pair up among 5, 6 and 7.
    EXPECT_EQ(l.mPairs.size(), 3u);

    // With nothing picked there is nothing to change.
    Board c;
    c.layout->mBonusMode = 2;
    c.layout->ApplyChange();
    EXPECT_TRUE(c.listener.mLog.empty());
    EXPECT_TRUE(c.layout->mUndoSteps.empty());
}

TEST(LayoutBonus, RemoverTakesTheHoveredTilesPlainFamilyThenFinishes)
{
    Board b;
    Layout_t& l = *b.layout;
    l.SetItemFace(3, 29); // covered, but of the family
    ClickOn(l, b.listener, kRemover);
    EXPECT_EQ(b.listener.mLog, (Log{"SelectionChanged 10", "BonusActivated 3 10"}));
    EXPECT_EQ(l.mBonusMode, 3);
    EXPECT_TRUE(ClickOn(l, b.listener, 6));
    // Never the special tile of face 28, nor the goal tile.
    EXPECT_EQ(b.listener.mLog, (Log{"RemoverBonus [3,5,6] 10"}));
    EXPECT_EQ(l.mRemoverTargets, (std::vector<int>{3, 5, 6}));
    EXPECT_FALSE(b.Active(kRemover));
    EXPECT_EQ(l.mBonusMode, 3);
    // Until the owner is done, clicks do nothing.
    EXPECT_FALSE(ClickOn(l, b.listener, 7));

    for (int t : l.mRemoverTargets)
        l.RemoveItemByPtr(l.Item(t), 0);
    l.RemoveItemByPtr(nullptr, 0);
    l.RemoveItemByPtr(l.Item(Layout_t::kMaxItems - 1), 0);
    b.listener.mLog.clear();
    l.FinishRemover();
    EXPECT_EQ(b.listener.mLog, (Log{"RemoverFinished"}));
    EXPECT_TRUE(l.mRemoverTargets.empty());
    EXPECT_EQ(l.mBonusMode, 0);
    EXPECT_FALSE(b.Active(3));
    EXPECT_TRUE(b.Active(kSpecial));
    EXPECT_TRUE(b.Active(kGoal));
    ASSERT_EQ(l.mUndoSteps.size(), 1u);
    EXPECT_EQ(l.mUndoSteps[0].size(), 5u); // the bonus tile twice, three targets
}

TEST(LayoutBonus, ClickingTheBonusTileInItsModeCancelsIt)
{
    // Only a layout that lets the bonus tile be hovered in a mode gets here.
    for (int mode : {1, 2, 3}) {
        Board b;
        Layout_t& l = *b.layout;
        l.mBonusMode = mode;
        l.mBonusTile = kSwap;
        l.mHovered = kSwap;
        l.mUnderPointer = kSwap;
        EXPECT_TRUE(l.MouseDown(0, 0));
        EXPECT_EQ(b.listener.mLog, (Log{Entry("BonusModeEnded", mode, 8)}));
        EXPECT_EQ(l.mBonusMode, 0);
        EXPECT_EQ(l.mBonusTile, -1);
        EXPECT_TRUE(b.Active(kSwap));
    }
}

TEST(LayoutBonus, ShowMatchesGoesOnTheClickAndComesBackOnUndo)
{
    Board b;
    Layout_t& l = *b.layout;
    const BoardSnapshot before(l);
    EXPECT_FALSE(ClickOn(l, b.listener, kShowMatches));
    EXPECT_EQ(b.listener.mLog, (Log{"SelectionChanged 11", "BonusActivated 4 11"}));
    EXPECT_FALSE(b.Active(kShowMatches));
    EXPECT_EQ(l.mBonusMode, 0);
    EXPECT_EQ(l.mSelected, -1);
    ASSERT_EQ(l.mUndoSteps.size(), 1u);
    EXPECT_EQ(l.mUndoSteps[0][0].action, 3);

    b.listener.mLog.clear();
    l.Undo();
    EXPECT_EQ(b.listener.mLog, (Log{"BonusModeEnded 4 11"}));
    EXPECT_TRUE(b.Active(kShowMatches));
    EXPECT_EQ(BoardSnapshot(l), before);
}

TEST(LayoutBonus, TheTilesABonusTileFreedArePairedAtOnce)
{
    LayoutFolder folder;
    // A show-matches tile that hems in a tile of the same face as another.
    auto layout = folder.Load(1, 8, 38, {{0, 0, 2, 1, 0}, {0, 0, 4, 6, 0}, {0, 0, 8, 1, 0}, {0, 0, 0, 1, 0}});
    layout->SetItemFace(0, 7);
    layout->SetItemFace(2, 7);
    layout->SetItemFace(3, 8);
    layout->RebuildPairs();
    RecordingListener listener;
    layout->mListener = &listener;
    EXPECT_TRUE(layout->mPairs.empty());
    ClickOn(*layout, listener, 1);
    ASSERT_EQ(layout->mPairs.size(), 1u);
    EXPECT_EQ(layout->mPairs[0], (LayoutPair{0, 2}));
}

// --- Chains --------------------------------------------------------------------------------------

struct ChainCase {
    const char* name;
    std::vector<Tile> tiles;
    int end1, end2;
    std::vector<int> bridge; // the tiles that go with the ends
    Log log;
};

TEST(LayoutChains, TheBridgeGoesWithTheLastEndsWhenItIsWhole)
{
    const std::vector<ChainCase> cases = {
        {"horizontal, bridge listed between the ends",
         {{0, 0, 0, 8, 0}, {0, 0, 2, 9, 0}, {0, 0, 4, 9, 0}, {0, 0, 6, 9, 0}, {0, 0, 8, 8, 0}},
         0, 4, {1, 2, 3}, {"PairRemoved 0", "ChainTilesRemoved", "BoardChanged"}},
        {"horizontal, listed right end first",
         {{0, 0, 8, 8, 0}, {0, 0, 2, 9, 0}, {0, 0, 4, 9, 0}, {0, 0, 6, 9, 0}, {0, 0, 0, 8, 0}},
         0, 4, {1, 2, 3}, {"PairRemoved 0", "ChainTilesRemoved", "BoardChanged"}},
        {"horizontal, bridge not listed between the ends never opens",
         {{0, 0, 0, 8, 0}, {0, 4, 0, 1, 0}, {0, 4, 4, 1, 0}, {0, 0, 8, 8, 0}, {0, 0, 2, 9, 0}, {0, 0, 4, 9, 0},
          {0, 0, 6, 9, 0}},
         0, 3, {}, {"PairRemoved 0", "BoardChanged"}},
        {"vertical, bridge in the ends' column",
         {{0, 0, 0, 8, 0}, {0, 8, 0, 8, 0}, {0, 2, 0, 9, 0}, {0, 4, 0, 9, 0}, {0, 6, 0, 9, 0}},
         0, 1, {2, 3, 4}, {"PairRemoved 0", "ChainTilesRemoved", "BoardChanged"}},
        {"vertical, a gap in the bridge",
         {{0, 0, 0, 8, 0}, {0, 8, 0, 8, 0}, {0, 2, 0, 9, 0}, {0, 6, 0, 9, 0}},
         0, 1, {}, {"PairRemoved 0", "BoardChanged"}},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutFolder folder;
        auto layout = folder.Load(1, 20, 38, c.tiles);
        RecordingListener listener;
        layout->mListener = &listener;
        const BoardSnapshot before(*layout);
        ClickOn(*layout, listener, c.end1);
        EXPECT_TRUE(ClickOn(*layout, listener, c.end2));
        EXPECT_EQ(listener.mLog, c.log);
        for (int i = 0; i < layout->GetItemCount(); ++i) {
            const bool gone = i == c.end1 || i == c.end2 || std::count(c.bridge.begin(), c.bridge.end(), i) > 0;
            EXPECT_EQ(layout->Item(i)->q[0].active, !gone) << i;
        }
        ASSERT_EQ(layout->mUndoSteps.size(), 1u);
        const LayoutUndoStep& step = layout->mUndoSteps[0];
        ASSERT_EQ(step.size(), 2 + c.bridge.size());
        for (size_t k = 2; k < step.size(); ++k)
            EXPECT_EQ(step[k].action, 1);
        // One undo brings the ends and the whole bridge back.
        layout->Undo();
        EXPECT_EQ(BoardSnapshot(*layout), before);
    }
}

TEST(LayoutChains, TheLastPairOfPlainActingSpecialTilesTakesEveryRemoverTile)
{
    // Kind 3 in the engine (4 in the file) is the end kind of a chain whose
    // bridge is kind 4, the remover bonus: the last pair of them takes every
    // remover tile on the board, wherever it stands. Tiles 0 and 1 are the
    // pair, 2 and 3 remover tiles, 4 a plain tile that stays.
    LayoutFolder folder;
    auto layout =
        folder.Load(1, 20, 38, {{0, 0, 0, 4, 0}, {0, 0, 4, 4, 0}, {0, 8, 0, 5, 0}, {0, 8, 12, 5, 0}, {0, 12, 0, 1, 0}});
    RecordingListener listener;
    layout->mListener = &listener;
    ClickOn(*layout, listener, 0);
    EXPECT_TRUE(ClickOn(*layout, listener, 1));
    EXPECT_EQ(listener.mLog, (Log{"PairRemoved 0", "ChainTilesRemoved", "BoardChanged"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(layout->Item(i)->q[0].active) << i;
    EXPECT_TRUE(layout->Item(4)->q[0].active);
    layout->Undo();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(layout->Item(i)->q[0].active) << i;
}

TEST(LayoutChains, ChainQuestionsOnOddLayouts)
{
    LayoutFolder folder;
    // A lone tile of kind 7 and a bridge tile of kind 8: one end is no chain.
    auto layout = folder.Load(1, 20, 38, {{0, 0, 0, 8, 0}, {0, 0, 2, 9, 0}, {0, 0, 6, 1, 0}});
    EXPECT_FALSE(layout->IsChainClosed(0, 7, true, false));
    EXPECT_FALSE(layout->IsChainClosed(0, 7, false, false));
    EXPECT_FALSE(layout->IsChainClosed(-1, 5, false, false));
    EXPECT_FALSE(layout->IsChainClosed(Layout_t::kMaxItems + 4, 7, true, false));
    // The end never goes with a plain tile, not even one showing its face:
    // the plain tiles left would be odd and the level could never be cleared.
    layout->SetItemFace(2, layout->Item(0)->q[0].face);
    RecordingListener listener;
    layout->mListener = &listener;
    ClickOn(*layout, listener, 0);
    EXPECT_TRUE(ClickOn(*layout, listener, 2));
    EXPECT_EQ(listener.mLog, (Log{"NothingDone", "SelectionChanged 2"}));
    EXPECT_TRUE(layout->Item(0)->q[0].active);
    EXPECT_TRUE(layout->Item(1)->q[0].active);
    EXPECT_TRUE(layout->Item(2)->q[0].active);
    EXPECT_EQ(layout->RemoveChainTiles(-1, 0), 0);

    // Asking for active ends: both gone gives false.
    auto two = folder.Load(1, 20, 38, {{0, 0, 0, 8, 0}, {0, 0, 2, 9, 0}, {0, 0, 4, 8, 0}});
    EXPECT_TRUE(two->IsChainClosed(0, 7, false, true));
    two->RemoveItem(0, 0, false);
    two->RemoveItem(2, 0, false);
    EXPECT_FALSE(two->IsChainClosed(0, 7, false, true));
    EXPECT_TRUE(two->IsChainClosed(0, 7, false, false));
}

} // namespace
} // namespace layoutclicktest
} // namespace layouttest
