// Which tiles are free, which faces match, the available pairs and the hints.
#include "tests/game/layout/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace layouttest {
namespace {

// Drops the shuffled order of mPairs so a test can compare its content. The order within a pair is
// kept, so (1, 0) would not equal (0, 1), and a pair listed twice would show only once.
std::set<std::pair<int, int>> PairSet(const Layout_t& layout)
{
    std::set<std::pair<int, int>> out;
    for (const LayoutPair& p : layout.mPairs)
        out.insert({p.first, p.second});
    return out;
}

TEST(LayoutRules, SideCoverAndFreeRuleByNeighbourhood)
{
    struct Case {
        const char* what;
        int layers;
        std::vector<Tile> tiles;
        int index;
        bool sideFree, uncovered, selectable, blocked;
    };
    // A tile is given by layer, row, column and kind, and takes two rows and two columns from
    // there. One taken cell is enough to close a side: the tile at row 2, column 4 fills rows 2
    // and 3, the blocker at row 1, column 2 touches it in row 2 only, and the one at row 3, column
    // 6 in row 3 only. With a gap, the tile at column 3 has column 2 open on its left, since its
    // neighbour ends at column 1.
    const Case cases[] = {
        {"column 0 beside a tile", 1, {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}}, 0, true, true, true, false},
        {"both sides taken", 1, {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}, {0, 0, 4, 1, 0}}, 1, false, true, false, true},
        {"left free, right taken", 1, {{0, 0, 2, 1, 0}, {0, 0, 4, 1, 0}}, 0, true, true, true, false},
        {"right free, left taken", 1, {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}}, 1, true, true, true, false},
        {"half-offset blockers on both sides", 1, {{0, 2, 4, 1, 0}, {0, 1, 2, 1, 0}, {0, 3, 6, 1, 0}}, 0, false, true,
         false, true},
        {"half-offset blocker on one side", 1, {{0, 2, 4, 1, 0}, {0, 1, 2, 1, 0}}, 0, true, true, true, false},
        {"half-cell gap on the left", 1, {{0, 0, 0, 1, 0}, {0, 0, 3, 1, 0}, {0, 0, 5, 1, 0}}, 1, true, true, true,
         false},
        {"covered, left free, right taken", 2, {{0, 0, 2, 1, 0}, {0, 0, 4, 1, 0}, {1, 0, 2, 1, 0}}, 0, false, false,
         false, true},
        {"covered, right free", 2, {{0, 0, 2, 1, 0}, {1, 0, 2, 1, 0}}, 0, true, false, false, true},
        {"half covered from above", 2, {{0, 0, 2, 1, 0}, {1, 1, 3, 1, 0}}, 0, true, false, false, true},
        {"the stated top layer is empty", 3, {{0, 0, 2, 1, 0}, {1, 0, 2, 1, 0}}, 1, true, true, true, false},
        {"the layer the file calls the top", 1, {{0, 0, 2, 1, 0}, {1, 0, 2, 1, 0}}, 0, true, true, true, false},
        {"covered goal tile is never shaded", 2, {{0, 0, 2, 7, 0}, {1, 0, 2, 1, 0}}, 0, true, false, false, false},
    };
    LayoutFolder folder;
    for (const Case& c : cases) {
        auto layout = folder.Load(c.layers, 12, 20, c.tiles);
        EXPECT_EQ(layout->IsItemSideFree(c.index), c.sideFree) << c.what;
        // The stated layer count decides where the look upwards ends: with a count of 1, the tile
        // on layer 1 does not cover the one on layer 0.
        EXPECT_EQ(layout->IsItemUncovered(c.index), c.uncovered) << c.what;
        EXPECT_EQ(layout->IsSelectable(c.index), c.selectable) << c.what;
        // Blocked is the opposite of selectable in every row but the last, where the covered goal
        // tile is neither.
        EXPECT_EQ(layout->IsBlocked(layout->Item(c.index), c.index), c.blocked) << c.what;
    }
}

TEST(LayoutRules, CoverTestsOfTheShuffleAndTheDrawing)
{
    LayoutFolder folder;
    // Tile 0 half covered, tile 1 fully covered, tile 2 not covered.
    auto layout = folder.Load(2, 12, 20,
                              {{0, 0, 0, 1, 0}, {0, 0, 4, 1, 0}, {0, 0, 8, 1, 0}, {1, 1, 1, 1, 0}, {1, 0, 4, 1, 0}});
    // Tile 3 starts at row 1, column 1 and lies over just one of tile 0's four cells, while tile 4
    // lies over all four of tile 1's.
    EXPECT_TRUE(layout->IsItemNotFullyCovered(0));
    EXPECT_FALSE(layout->IsItemNotFullyCovered(1));
    EXPECT_TRUE(layout->IsItemNotFullyCovered(2));
    EXPECT_TRUE(layout->IsItemNotFullyCovered(3)); // top layer
    EXPECT_TRUE(layout->IsCellUncovered(1, 5, 5));
    // The cell right above row 0, column 0 is empty, as tile 3 starts one row and one column
    // further on. The answer is still no, so the test takes in more than that single cell.
    EXPECT_FALSE(layout->IsCellUncovered(0, 0, 0));
}

TEST(LayoutRules, BuriedTilesAreHiddenUnlessInColumnZero)
{
    LayoutFolder folder;
    // Four tiles on layer 1 that together close rows 2 to 5 and columns 0 to 3, a larger area than
    // the tile put below them.
    const std::vector<Tile> above = {{1, 2, 0, 1, 0}, {1, 2, 2, 1, 0}, {1, 4, 0, 1, 0}, {1, 4, 2, 1, 0}};
    {
        std::vector<Tile> tiles = above;
        tiles.push_back({0, 2, 2, 1, 0});
        auto layout = folder.Load(2, 12, 20, tiles);
        EXPECT_TRUE(layout->IsItemBuried(4));
        EXPECT_FALSE(layout->Item(4)->q[0].visible);
        EXPECT_TRUE(layout->Item(0)->q[0].visible);
        EXPECT_FALSE(layout->IsItemBuried(0)); // top layer
    }
    {
        std::vector<Tile> tiles = above;
        tiles.push_back({0, 2, 0, 1, 0});
        auto layout = folder.Load(2, 12, 20, tiles);
        EXPECT_FALSE(layout->IsItemBuried(4)); // column 0
        EXPECT_TRUE(layout->Item(4)->q[0].visible);
    }
    {
        std::vector<Tile> tiles = {above[0], above[1], above[2]};
        tiles.push_back({0, 2, 2, 1, 0});
        auto layout = folder.Load(2, 12, 20, tiles);
        // The tile fills rows 2 and 3 and columns 2 and 3, which above[1] covers completely. Only
        // the block from row 4, column 2 is missing, so being buried also depends on cells beyond
        // the tile's own four.
        EXPECT_FALSE(layout->IsItemBuried(3)); // one cell above is open
        // The tile is still not buried, so the flag can only go down because the tile is inactive.
        // UpdateVisibleFlags must run after such a change for the flag to follow.
        layout->Item(3)->SetActive(false);
        layout->UpdateVisibleFlags();
        EXPECT_FALSE(layout->Item(3)->q[0].visible);
    }
}

// Cells beyond the grid's edges are free: the tests never read outside it,
// where the neighbouring rows and layers lie.
TEST(LayoutRules, CellsBeyondTheGridCountAsFree)
{
    LayoutFolder folder;
    {
        // Column 38 would be read as column 0 of the next row.
        auto layout = folder.Load(1, 24, 38, {{0, 0, 36, 1, 0}, {0, 0, 34, 1, 0}, {0, 1, 0, 1, 0}});
        // Tile 1 closes the left side, so tile 0 is free only if its right side is. Tile 2 stands
        // at row 1, column 0, exactly where a read running over the end of row 0 would land.
        EXPECT_TRUE(layout->IsItemSideFree(0));
        EXPECT_TRUE(layout->IsSelectable(0));
    }
    {
        // Row 24 of layer 1 would be read as row 0 of layer 2.
        auto layout = folder.Load(
            3, 24, 38, {{0, 22, 35, 1, 0}, {1, 22, 34, 1, 0}, {1, 22, 36, 1, 0}, {2, 0, 34, 1, 0}, {2, 0, 36, 1, 0}});
        // The tile fills rows 22 and 23, both closed from above, and row 24 must count as open.
        // The two tiles in row 0 of layer 2 would make a read running over the edge find it
        // closed.
        EXPECT_FALSE(layout->IsItemBuried(0));
        EXPECT_TRUE(layout->Item(0)->q[0].visible);
    }
    {
        // A tile on layer 9 under a stated count of 5 looks at layer 10.
        auto layout = folder.Load(5, 24, 38, {{9, 0, 0, 1, 0}, {0, 4, 4, 1, 0}});
        EXPECT_TRUE(layout->IsItemUncovered(0));
        EXPECT_TRUE(layout->IsItemNotFullyCovered(0));
        EXPECT_FALSE(layout->IsItemBuried(0));
        EXPECT_TRUE(layout->IsCellUncovered(9, 22, 36));
    }
    auto layout = folder.Load(1, 24, 38, {{0, 0, 0, 1, 0}});
    // One step off the edges: the grid holds rows 0 to 23, columns 0 to 37 and layers 0 to 9.
    EXPECT_FALSE(layout->CellOccupied(0, 24, 0));
    EXPECT_FALSE(layout->CellOccupied(0, 0, 38));
    EXPECT_FALSE(layout->CellOccupied(0, -1, 0));
    EXPECT_FALSE(layout->CellOccupied(10, 0, 0));
    EXPECT_FALSE(layout->CellOccupied(-1, 0, 0));
}

TEST(LayoutRules, FacesMatchByGroupsSpecialFacesOnlyThemselves)
{
    LayoutFolder folder;
    auto layout = folder.Load(1, 4, 4, {{0, 0, 0, 1, 0}});
    struct Case {
        int a, b;
        bool match;
    };
    // Faces 28 and 31 match as one group, 36 and 39 as another, and no match crosses between them.
    // Face 0 matches nothing, not even itself, so tiles without a face never form a pair.
    const Case cases[] = {
        {5, 5, true},   {5, 6, false},  {28, 29, true}, {31, 28, true}, {36, 39, true},  {28, 36, false},
        {28, 5, false}, {27, 28, false}, {45, 45, true}, {45, 46, false}, {49, 49, true}, {45, 1, false},
        {1, 45, false}, {44, 44, true}, {43, 43, true}, {0, 0, false},   {0, 5, false},  {5, 0, false},
    };
    // The last argument says what the two numbers are: faces when true, tile indices when false.
    for (const Case& c : cases)
        EXPECT_EQ(layout->FacesMatch(c.a, c.b, true), c.match) << c.a << " x " << c.b;
    // Face 44 goes by its record's group; faces 45 and up never do.
    folder.mTileset.Current().mFaces[43]->mGroup = 2;
    // Records are stored from index 0, so face 44 is mFaces[43] and face 45 is mFaces[44]. Both
    // are put in the same group, yet only face 44 matches 36 by it, in either order.
    folder.mTileset.Current().mFaces[44]->mGroup = 2;
    EXPECT_TRUE(layout->FacesMatch(44, 36, true));
    EXPECT_TRUE(layout->FacesMatch(36, 44, true));
    EXPECT_FALSE(layout->FacesMatch(45, 36, true));
    EXPECT_FALSE(layout->FacesMatch(36, 45, true));

    // By tile: the faces the tiles hold.
    layout->SetItemFace(0, 29);
    // The same numbers read as faces would be 0 against 0, which does not match. The answer is
    // true only because tile 0's face, 29, is looked up.
    EXPECT_TRUE(layout->FacesMatch(0, 0, false));
}

TEST(LayoutRules, TheListedPairsAreFreeMatchingPlainOrGoalCouples)
{
    LayoutFolder folder;
    // In a row with half-cell gaps, so every tile is free.
    const int kinds[] = {1, 1, 1, 1, 4, 4, 7, 7, 1, 1, 1};
    std::vector<Tile> tiles;
    for (int i = 0; i < 11; ++i)
        tiles.push_back({0, 0, 3 * i, kinds[i], 0});
    tiles.push_back({0, 4, 0, 1, 0});  // 11: covered by 12
    tiles.push_back({1, 4, 0, 1, 0});  // 12
    tiles.push_back({0, 8, 2, 1, 0});  // 13: hemmed in
    tiles.push_back({0, 8, 0, 1, 0});  // 14
    tiles.push_back({0, 8, 4, 1, 0});  // 15
    auto layout = folder.Load(2, 12, 38, tiles);
    // A 0 here means the tile keeps the face loading left it with, as the loop below skips it.
    const int faces[] = {5, 5, 28, 29, 0, 0, 0, 0, 0, 0, 48, 7, 7, 9, 9, 8};
    for (int i = 0; i < 16; ++i)
        if (faces[i] != 0)
            layout->SetItemFace(i, faces[i]);
    // Any value but -1 will do: the hint index is a place in the old list and must be dropped when
    // the list is rebuilt.
    layout->mHintIndex = 1;
    layout->RebuildPairs();
    EXPECT_EQ(layout->mHintIndex, -1);
    // Not listed: the free kind-3 couple (4, 5), the undealt tiles 8 and 9,
    // the plain tile 10 with a goal face beside the goal tiles, the covered
    // 11 with 12, the hemmed-in 13 with 14.
    EXPECT_EQ(PairSet(*layout), (std::set<std::pair<int, int>>{{0, 1}, {2, 3}, {6, 7}}));
    for (const LayoutPair& p : layout->mPairs)
        EXPECT_LT(p.first, p.second);
    EXPECT_TRUE(layout->CanRemovePair(0, 1));
    EXPECT_TRUE(layout->CanRemovePair(4, 5)); // the click may still take them
    EXPECT_FALSE(layout->CanRemovePair(11, 12));
    // Tile 13 fills columns 2 and 3, between tile 14 in columns 0 and 1 and tile 15 in columns 4
    // and 5. The equal face of 14 does not help while both sides are closed.
    EXPECT_FALSE(layout->CanRemovePair(13, 14));
    // Both tiles are free here, but faces 5 and 28 do not match.
    EXPECT_FALSE(layout->CanRemovePair(0, 2));

    // The list is not asked for again until it is rebuilt. Tile 0 then has no other free tile with
    // face 5 and leaves the list along with tile 1.
    layout->Item(1)->SetActive(false);
    layout->RebuildPairs();
    EXPECT_EQ(PairSet(*layout), (std::set<std::pair<int, int>>{{2, 3}, {6, 7}}));
}

TEST(LayoutRules, PairsComeShuffledByTheLayoutsRandomSource)
{
    LayoutFolder folder;
    std::vector<Tile> tiles;
    for (int i = 0; i < 8; ++i)
        tiles.push_back({0, 0, 3 * i, 1, 0});
    auto layout = folder.Load(1, 4, 38, tiles);
    for (int i = 0; i < 8; ++i)
        layout->SetItemFace(i, 1 + i / 2);
    auto source = std::make_shared<ScriptedRand>(std::vector<int>{0, 0, 0});
    // Every draw answers 0, so each exchange is with the first place: (2,3) comes to the front,
    // then (4,5), then (6,7), which leaves the order expected below.
    UseSource(*layout, source);
    layout->RebuildPairs();
    // Exchanges (1, 0), (2, 0), (3, 0) over (0,1) (2,3) (4,5) (6,7).
    EXPECT_EQ(layout->mPairs, (std::vector<LayoutPair>{{6, 7}, {0, 1}, {2, 3}, {4, 5}}));
    // Four pairs take three draws. The number matters as well as the order, since one draw more or
    // less would shift everything taken later from the same source.
    EXPECT_EQ(source->mDraws, 3);
}

TEST(LayoutRules, HintsStepThroughThePairsAndWrap)
{
    LayoutFolder folder;
    auto layout = folder.Load(1, 4, 38, {{0, 0, 0, 1, 0}});
    // The list is written by hand and names tiles up to 5 although the level holds one. That is
    // enough here, because only the item pointers are compared.
    layout->mPairs = {{0, 1}, {2, 3}, {4, 5}};
    layout->mHintIndex = -1;
    const int expected[] = {0, 1, 2, 0};
    for (int e : expected) {
        ASSERT_TRUE(layout->NextHintPair());
        EXPECT_EQ(layout->mHintIndex, e);
        EXPECT_EQ(layout->HintPairItem(0), layout->Item(2 * e));
        EXPECT_EQ(layout->HintPairItem(1), layout->Item(2 * e + 1));
    }
    layout->mPairs.clear();
    // With no pairs the step fails and leaves the index at 0, where the wrap had put it.
    // HintPairItem must then check the index against the list, which no longer has a place 0.
    EXPECT_FALSE(layout->NextHintPair());
    EXPECT_EQ(layout->mHintIndex, 0);
    EXPECT_EQ(layout->HintPairItem(0), nullptr);
}

TEST(LayoutRules, PartnerOfTheSelectionAndItsMatches)
{
    LayoutFolder folder;
    std::vector<Tile> tiles;
    for (int i = 0; i < 8; ++i)
        tiles.push_back({0, 0, 3 * i, 1, 0});
    auto layout = folder.Load(1, 4, 38, tiles);
    const int faces[] = {5, 5, 5, 6, 28, 29, 6, 30};
    for (int i = 0; i < 8; ++i)
        layout->SetItemFace(i, faces[i]);
    layout->mPairs = {{2, 3}, {0, 5}, {5, 1}, {1, 2}, {3, 6}, {5, 7}};

    layout->mSelected = -1;
    EXPECT_EQ(layout->PartnerOfSelected(), nullptr);
    std::vector<LayoutItem*> out;
    layout->GetMatchesForSelected(out);
    EXPECT_TRUE(out.empty());

    // Three pairs name tile 5. The first in list order, (0, 5), decides, and its other tile is the
    // answer. Tile 4 is in no pair and so has no partner.
    layout->mSelected = 5;
    EXPECT_EQ(layout->PartnerOfSelected(), layout->Item(0));
    layout->mSelected = 4;
    EXPECT_EQ(layout->PartnerOfSelected(), nullptr);

    layout->mSelected = 0;
    layout->GetMatchesForSelected(out);
    // The selected tile comes first, then the tiles with a matching face in the order the pairs
    // name them, each once: 2 from (2, 3), 1 from (5, 1), and nothing new from (1, 2).
    EXPECT_EQ(out, (std::vector<LayoutItem*>{layout->Item(0), layout->Item(2), layout->Item(1)}));
    out.clear();
    layout->mSelected = 4;
    layout->GetMatchesForSelected(out);
    // No pair names tile 4, yet 5 and 7 are found: the matches go by face, 28 with 29 and 30, and
    // not by partnership in a pair.
    EXPECT_EQ(out, (std::vector<LayoutItem*>{layout->Item(4), layout->Item(5), layout->Item(7)}));
}

} // namespace
} // namespace layouttest
