// The collection-swap layout: its deal on every shipped layout of the type,
// the exchange and the collections it makes, isolated tiles, the end of a
// level, the move list, undo, the change bonus's collection step, a deal
// that cannot be made, and the move cascade.
#include "game/layout/LayoutSwapColl.h"
#include "tests/game/layout/LayoutPlaySupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace layouttest {
// Apart from the helpers of the other test files built beside this one.
namespace layoutswapcolltest {
namespace {

struct Board {
    LayoutFolder folder;
    std::unique_ptr<LayoutSwapColl_t> layout;
    RecordingListener listener;

    // Plain tiles in the given places (row, col) of layer 0, with the faces.
    Board(const std::vector<std::pair<int, int>>& places, const std::vector<int>& faces,
          const std::vector<Tile>& more = {})
    {
        std::vector<Tile> tiles;
        for (const auto& [row, col] : places)
            tiles.push_back({0, row, col, 1, 0});
        tiles.insert(tiles.end(), more.begin(), more.end());
        layout = folder.Load<LayoutSwapColl_t>(1, 20, 38, tiles);
        for (size_t i = 0; i < faces.size(); ++i)
            layout->SetItemFace(static_cast<int>(i), faces[i]);
        layout->RebuildPairs();
        layout->mListener = &listener;
    }
    int Face(int i) const { return layout->Item(i)->q[0].face; }
    bool Active(int i) const { return layout->Item(i)->q[0].active; }
    // Selects s, then clicks h: what the second click answers.
    bool Exchange(int s, int h)
    {
        ClickOn(*layout, listener, s);
        return ClickOn(*layout, listener, h);
    }
};

// The tiles, their faces and the grid; the move list is left out, as it
// names a random neighbour for each move.
BoardSnapshot Tiles(const Layout_t& layout)
{
    BoardSnapshot snapshot(layout);
    snapshot.pairs.clear();
    return snapshot;
}

// A row of tiles side by side from column 0.
std::vector<std::pair<int, int>> Row(int count, int row = 0)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < count; ++i)
        out.push_back({row, 2 * i});
    return out;
}

TEST(LayoutSwapColl, EveryShippedLayoutDealsWithoutMatchingNeighboursAndWithAMove)
{
    const std::vector<std::string> names = ShippedLayouts(Made::SwapColl);
    ASSERT_GE(names.size(), 2u);
    FakeTileset tileset;
    testsupport::ScopedChdir chdir(KORVO_DATA_DIR);
    auto layout = std::make_unique<LayoutSwapColl_t>();
    layout->InitGraphics();
    for (const std::string& name : names)
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            SCOPED_TRACE(name + " seed " + std::to_string(seed));
            ASSERT_TRUE(layout->LoadLayout(name));
            layout->SetRandSeed(seed);
            ASSERT_TRUE(layout->Deal(true));
            for (int i = 0; i < layout->GetItemCount(); ++i) {
                const LayoutCell& c = layout->Item(i)->q[0];
                ASSERT_NE(c.face, 0) << "tile " << i;
                if (c.kind != 0)
                    continue;
                for (int j : layout->NeighboursOf(i))
                    ASSERT_FALSE(layout->Layout_t::FacesMatch(i, j, false)) << "tiles " << i << " and " << j;
            }
            ASSERT_FALSE(layout->mPairs.empty());
        }
}

TEST(LayoutSwapColl, AnExchangeThatPutsNoFaceNextToItsOwnIsRefused)
{
    Board b(Row(4), {1, 2, 3, 4});
    EXPECT_TRUE(b.Exchange(0, 3));
    // The click then selects the second tile.
    EXPECT_EQ(b.listener.mLog, (Log{"NothingDone", Entry("SelectionChanged", 3)}));
    EXPECT_EQ(b.layout->mSelected, 3);
    EXPECT_TRUE(b.layout->mUndoSteps.empty());
}

TEST(LayoutSwapColl, OneExchangeMakesTwoCollectionsAndUndoBringsEverythingBack)
{
    // 1 and 4 exchange: 4's face lands next to 0, 1's next to 3. Then 2 and
    // 5 stand alone, with no other tile of their faces.
    Board b(Row(6), {5, 6, 7, 6, 5, 8});
    const BoardSnapshot before = Tiles(*b.layout);
    ASSERT_TRUE(b.Exchange(1, 4));
    EXPECT_EQ(b.listener.mLog, (Log{"SwapBonus 1 4 -1"}));
    b.listener.mLog.clear();
    b.layout->ApplySwap();
    EXPECT_EQ(b.listener.mLog,
              (Log{"CollectionsRemoved [1,0,4,3,2,5] -1", "CollectionsChanged [2,5]", "SwapApplied"}));
    EXPECT_EQ(b.layout->CountActive(), 0);
    EXPECT_TRUE(b.layout->IsCleared());
    ASSERT_EQ(b.layout->mUndoSteps.size(), 1u);

    b.layout->Undo();
    EXPECT_EQ(Tiles(*b.layout), before);
    EXPECT_TRUE(b.layout->mUndoSteps.empty());
}

TEST(LayoutSwapColl, UndoOfOneCollectionRestoresBothFaces)
{
    // 1 takes 3's face next to 0; 3 keeps 1's face and stays.
    Board b(Row(2), {5, 6}, {{0, 6, 0, 1, 0}, {0, 6, 2, 1, 0}});
    b.layout->SetItemFace(2, 7);
    b.layout->SetItemFace(3, 5);
    const BoardSnapshot before = Tiles(*b.layout);
    ASSERT_TRUE(b.Exchange(1, 3));
    b.layout->ApplySwap();
    EXPECT_FALSE(b.Active(0));
    EXPECT_FALSE(b.Active(1));
    EXPECT_EQ(b.Face(3), 6);
    b.layout->Undo();
    EXPECT_EQ(Tiles(*b.layout), before);
    EXPECT_EQ(b.Face(1), 6);
    EXPECT_EQ(b.Face(3), 5);
}

TEST(LayoutSwapColl, UndoGivesATileThatLeftAloneAfterTheExchangeItsOwnFace)
{
    // 2 stands alone: it takes 1's face as 1 leaves with 0, and then leaves
    // alone itself.
    Board b({{0, 0}, {0, 2}, {8, 0}}, {5, 6, 5});
    const BoardSnapshot before = Tiles(*b.layout);
    ASSERT_TRUE(b.Exchange(1, 2));
    b.layout->ApplySwap();
    EXPECT_EQ(b.layout->CountActive(), 0);
    b.layout->Undo();
    EXPECT_EQ(b.Face(2), 5);
    EXPECT_EQ(Tiles(*b.layout), before);
}

TEST(LayoutSwapColl, AnIsolatedTileLeavesWithTheFirstTileOfItsFace)
{
    // Row 0: 0, 1, 2; row 8: 3, 4, 5, 6. Exchanging 1 and 6 takes 1 with 0;
    // 2 is then alone and leaves with 3, the first other tile of its face.
    Board b(Row(3), {1, 2, 3, 3, 4, 5, 1}, {{0, 8, 0, 1, 0}, {0, 8, 2, 1, 0}, {0, 8, 4, 1, 0}, {0, 8, 6, 1, 0}});
    ASSERT_TRUE(b.Exchange(1, 6));
    b.listener.mLog.clear();
    b.layout->ApplySwap();
    EXPECT_EQ(b.listener.mLog, (Log{"CollectionsRemoved [1,0,2,3] -1", "CollectionsChanged [2,3]", "SwapApplied"}));
    EXPECT_EQ(b.Face(6), 2);
    // Three tiles left: not cleared.
    EXPECT_EQ(b.layout->CountActive(), 3);
    EXPECT_FALSE(b.layout->IsCleared());
}

TEST(LayoutSwapColl, ALevelIsClearedAtTwoTilesLeft)
{
    Board three(Row(3), {1, 2, 3});
    EXPECT_FALSE(three.layout->IsCleared());
    Board two(Row(2), {1, 2});
    EXPECT_TRUE(two.layout->IsCleared());
    // With goal tiles, only they count.
    Board goals(Row(2), {1, 2}, {{0, 6, 0, 7, 0}, {0, 6, 4, 7, 0}});
    EXPECT_FALSE(goals.layout->IsCleared());
}

TEST(LayoutSwapColl, AtMost21MovesAreListedAndEachIsAnExchangeThatCollects)
{
    // A checkerboard of two faces: every tile of a face can go next to many
    // of its own.
    std::vector<std::pair<int, int>> places;
    std::vector<int> faces;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c) {
            places.push_back({2 * r, 2 * c});
            faces.push_back((r + c) % 2 == 0 ? 1 : 2);
        }
    Board b(places, faces);
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        b.layout->SetRandSeed(seed);
        b.layout->RebuildPairs();
        ASSERT_EQ(b.layout->mPairs.size(), 21u);
        for (const LayoutPair& p : b.layout->mPairs)
            EXPECT_TRUE(b.layout->CanRemovePair(p.second, p.first)) << p.first << " " << p.second;
    }
    // Hemmed in on both sides, a tile of the grid is picked without the
    // blocked signal: any uncovered tile may take part in an exchange.
    ClickOn(*b.layout, b.listener, 9);
    EXPECT_EQ(b.listener.mLog, (Log{Entry("SelectionChanged", 9)}));
}

TEST(LayoutSwapColl, TheChangeBonusCollectsWhenItsEffectHasEnded)
{
    // Tile 6 is a change bonus tile. 3 takes 1's face next to 4, and 5 is
    // then alone.
    Board b(Row(5, 0), {1, 2, 3, 1, 4}, {{0, 8, 0, 3, 0}});
    // Indices: 0..4 the row, 5 the bonus tile.
    const BoardSnapshot before = Tiles(*b.layout);
    ClickOn(*b.layout, b.listener, 5);
    ASSERT_EQ(b.layout->mBonusMode, 2);
    ClickOn(*b.layout, b.listener, 0);
    ClickOn(*b.layout, b.listener, 2);
    EXPECT_EQ(b.listener.mLog, (Log{"ChangeBonus [2] 5", "ChangeApplied"}));
    EXPECT_EQ(b.Face(2), 1);
    EXPECT_TRUE(b.layout->mUndoSteps.empty());

    b.listener.mLog.clear();
    b.layout->ApplyChangeDone();
    EXPECT_EQ(b.listener.mLog, (Log{"CollectionsRemoved [2,3,4] -1", "CollectionsChanged [4]"}));
    EXPECT_EQ(b.layout->CountActive(), 2);
    ASSERT_EQ(b.layout->mUndoSteps.size(), 1u);
    // A second call has no change to complete.
    b.layout->ApplyChangeDone();
    EXPECT_EQ(b.layout->mUndoSteps.size(), 1u);

    b.layout->Undo();
    EXPECT_EQ(Tiles(*b.layout), before);
}

TEST(LayoutSwapColl, ADealThatCannotBeMadeLeavesTheFacesAndSaysSo)
{
    // Two neighbours: their one couple always stands side by side.
    Board b(Row(2), {7, 9});
    b.layout->SetRandSeed(1);
    EXPECT_FALSE(b.layout->Deal(true));
    EXPECT_EQ(b.Face(0), 7);
    EXPECT_EQ(b.Face(1), 9);
    EXPECT_TRUE(b.layout->mPairs.empty());
    // Three tiles: one is always left without a face, move or not.
    Board odd(Row(3, 0), {0, 0, 0}, {});
    odd.layout->SetRandSeed(1);
    EXPECT_FALSE(odd.layout->Deal(false));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(odd.Face(i), 0);
}

TEST(LayoutSwapColl, ALoneTileMovesNextToATileWithNeighboursAndCollectsAfterItsFlight)
{
    // 0 and 1 side by side, 2 alone far below: it goes under the gap
    // between them, next to both, and collects with 1.
    Board b({{0, 0}, {0, 2}, {8, 2}}, {2, 1, 1});
    b.layout->StartMoves();
    ASSERT_EQ(b.layout->mMoves.size(), 1u);
    EXPECT_EQ(b.listener.mLog, (Log{"SwapMoveStarted 1"}));
    const LayoutCell& moved = b.layout->Item(2)->q[0];
    EXPECT_EQ(moved.row, 2);
    EXPECT_EQ(moved.col, 1);
    EXPECT_TRUE(b.layout->CellOccupied(0, 3, 2));
    EXPECT_FALSE(b.layout->CellOccupied(0, 8, 2));
    EXPECT_FALSE(moved.picture->visible);

    b.listener.mLog.clear();
    b.layout->OnItemEffectDone(0);
    EXPECT_TRUE(moved.picture->visible);
    EXPECT_EQ(b.listener.mLog, (Log{"CollectionsRemoved [1,2] -1"}));
    EXPECT_EQ(b.layout->CountActive(), 1);
    ASSERT_EQ(b.layout->mUndoSteps.size(), 1u);
    b.layout->Undo();
    EXPECT_EQ(b.layout->CountActive(), 3);
    EXPECT_TRUE(b.layout->CellOccupied(0, 3, 2));
}

} // namespace
} // namespace layoutswapcolltest
} // namespace layouttest
