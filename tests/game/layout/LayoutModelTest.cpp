// The layout model: the file and its loader, what a file the engine cannot
// hold does, the screen geometry and hit test, the counters, the tileset
// faces, the appear order and a layout merged underneath.
#include "tests/game/layout/LayoutTestSupport.h"

#include "game/effects/Picture.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace layouttest {
namespace {

// Writes small layout texts into a folder, loads them into a layout and reads the resulting items,
// grid, positions and counters directly. Loading fills item slots of four quarter cells and marks
// those cells in the grid; the hit test, the appear order and the merge are then checked against
// that state. Switching a tile off does not go hand in hand with a new grid, so tests that need
// the freed cells call RebuildGrid before they ask. Listener events matter here just for the
// merge, which reports that selection and hover are gone.
TEST(LayoutLoad, KindsFromTheFileGiveTheirRolesAndFixedFaces)
{
    LayoutFolder folder;
    // The kind held in a cell is the file's number minus one, so file kind 7 becomes 6. Faces
    // count from 1, and 0 means that no face has been dealt yet.
    struct Case {
        int fileKind;
        int kind;
        int face;
    };
    // A chain's tiles (kinds 8 and above in the file) carry the neutral face,
    // which no deal gives, so they neither look like nor match a plain tile.
    const Case cases[] = {{1, 0, 0}, {2, 1, 45}, {3, 2, 44}, {4, 3, 47}, {5, 4, 46}, {6, 5, 49},
                          {7, 6, 48}, {8, 7, 43}, {12, 11, 43}};
    std::vector<Tile> tiles;
    // A tile reads layer, row, column, file kind, group. It covers two columns, so column 2 * i
    // sets the nine tiles side by side: the last starts at column 16 and ends at 17, within the 20
    // columns given to Load.
    for (size_t i = 0; i < std::size(cases); ++i)
        tiles.push_back({0, 0, static_cast<int>(2 * i), cases[i].fileKind, 0});
    auto layout = folder.Load(1, 2, 20, tiles);
    ASSERT_EQ(layout->GetItemCount(), static_cast<int>(std::size(cases)));
    EXPECT_EQ(layout->mLayoutName, "test");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const LayoutItem& item = *layout->Item(static_cast<int>(i));
        // The four quarters repeat the tile's kind, face and index, so code that reaches a tile
        // through one of its cells need not go back to the first quarter for them.
        for (const LayoutCell& cell : item.q) {
            EXPECT_EQ(cell.kind, cases[i].kind) << "file kind " << cases[i].fileKind;
            EXPECT_EQ(cell.face, cases[i].face) << "file kind " << cases[i].fileKind;
            EXPECT_EQ(cell.index, static_cast<int>(i));
        }
        EXPECT_TRUE(item.q[0].active);
        // A special tile shows its face from the load on, without waiting
        // for an owner to apply the tileset; a plain one waits for the deal.
        EXPECT_EQ(item.q[0].faceRecord, cases[i].face == 0 ? nullptr : folder.mTileset.Record(cases[i].face - 1))
            << "file kind " << cases[i].fileKind;
        EXPECT_NE(item.q[0].picture, nullptr);
    }
}

TEST(LayoutLoad, FixedFacesOfTheSpecialKinds)
{
    // The result counts from 0 like a tileset record, one less than the face in the cell: kind 1
    // gives 44 here while its cells carry face 45. Kinds 0, 7 and 8 and a negative kind give 0, so
    // 0 does not tell a chain tile from a plain one.
    const int expected[] = {0, 44, 43, 46, 45, 48, 47, 0, 0};
    for (int kind = 0; kind < 9; ++kind)
        EXPECT_EQ(Layout_t::FixedFaceForKind(kind), expected[kind]) << kind;
    EXPECT_EQ(Layout_t::FixedFaceForKind(-1), 0);
}

TEST(LayoutLoad, QuartersHoldTheirOwnCellsAndTheSharedValues)
{
    LayoutFolder folder;
    auto layout = folder.Load(3, 10, 10, {{2, 3, 4, 1, 1}});
    const LayoutItem& item = *layout->Item(0);
    // Quarters run left to right, then top to bottom: for row 3, column 4 they are (3,4), (3,5),
    // (4,4) and (4,5). Layer and group are the same in the four of them.
    const int cols[4] = {4, 5, 4, 5};
    const int rows[4] = {3, 3, 4, 4};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(item.q[k].col, cols[k]);
        EXPECT_EQ(item.q[k].row, rows[k]);
        EXPECT_EQ(item.q[k].layer, 2);
        EXPECT_EQ(item.q[k].group, 1);
    }
    for (int r = 3; r <= 4; ++r)
        for (int c = 4; c <= 5; ++c)
            EXPECT_EQ(layout->mGrid[2][r][c], 1);
    // The cell just below the tile and the one on the layer beneath stay empty, so a tile marks
    // exactly its own layer and two rows.
    EXPECT_EQ(layout->mGrid[2][5][4], 0);
    EXPECT_EQ(layout->mGrid[1][3][4], 0);
}

TEST(LayoutLoad, ASmallerSecondLayoutLeavesTheRestInactive)
{
    LayoutFolder folder;
    auto layout = folder.Load(1, 4, 20, {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}, {0, 0, 4, 1, 0}, {0, 2, 0, 1, 0}});
    // The one new tile stands away from the four old ones, so whatever is still found at their
    // places would be left over from the first load.
    folder.Write("small.lay", LayoutText(1, 4, 20, {{0, 2, 6, 1, 0}}, "small"));
    ASSERT_TRUE(layout->LoadLayout("small.lay"));
    EXPECT_EQ(layout->GetItemCount(), 1);
    EXPECT_EQ(layout->mLayoutName, "small");
    // Slots past the new count keep existing and can still be read through Item, so the load has
    // to switch them off.
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(layout->Item(i)->q[0].active) << i;
    EXPECT_EQ(layout->CountActive(), 1);
    EXPECT_EQ(layout->mGrid[0][0][0], 0);
    EXPECT_EQ(layout->mGrid[0][2][6], 1);
    // Point (56, 90) lies in the box of the old tile at row 0, column 0, which starts at (51, 85).
    // The new tile's box starts at (195, 147).
    EXPECT_EQ(layout->ItemAtPoint(51 + 5, 85 + 5), -1);
}

TEST(LayoutLoad, LoadingResetsSelectionComboAndHistory)
{
    LayoutFolder folder;
    auto layout = folder.Load(1, 4, 20, {{0, 0, 0, 1, 0}});
    // The values set here are all different from the ones after a load, so a field that the load
    // forgets fails its check. For tile indices -1 means none, since 0 is a real tile.
    layout->mSelected = 0;
    layout->mHovered = 0;
    layout->mUnderPointer = 0;
    layout->mBonusTile = 0;
    layout->mHintIndex = 0;
    layout->mComboCount = 2;
    layout->mComboModeOn = true;
    layout->mComboModeTicks = 50;
    layout->mTick = 77;
    layout->mUndoSteps.push_back({LayoutUndoEntry{0, 1, 0}});
    ASSERT_TRUE(layout->LoadLayout("t.lay"));
    EXPECT_EQ(layout->mSelected, -1);
    EXPECT_EQ(layout->mHovered, -1);
    EXPECT_EQ(layout->mUnderPointer, -1);
    EXPECT_EQ(layout->mBonusTile, -1);
    EXPECT_EQ(layout->mHintIndex, -1);
    EXPECT_EQ(layout->mComboCount, 0);
    EXPECT_FALSE(layout->mComboModeOn);
    EXPECT_EQ(layout->mComboModeTicks, 0);
    EXPECT_EQ(layout->mTick, 0);
    EXPECT_TRUE(layout->mUndoSteps.empty());
}

// Every file the engine cannot hold is turned away whole, like a missing one:
// the tiles loaded before stay as they were.
TEST(LayoutLoad, AFileBeyondTheEnginesLimitsIsRejectedAndThePreviousTilesStay)
{
    auto tiles = [](int n) {
        std::vector<Tile> v;
        for (int i = 0; i < n; ++i)
            v.push_back({i % 10, (i / 19 % 11) * 2, (i % 19) * 2, 1, 0});
        return v;
    };
    struct Case {
        const char* what;
        std::string text;
    };
    std::string over = LayoutText(10, 24, 38, tiles(3000));
    // The new count has the same 15 characters as the old one, so nothing else in the header
    // moves. The added line is numbered 3000 because tile lines count from 0.
    over.replace(over.find("ITEMSCOUNT=3000"), 15, "ITEMSCOUNT=3001");
    over += "3000=0;0;0;1;0\r\n";
    // The limits sit one step past the last good value: layers run from 0 to 9, and since a tile
    // also covers the next row and column, row 23 of 24 and column 37 of 38 are too far. In
    // "shared cell" the tiles start at (0,0) and (1,1), and both cover cell (1,1). Groups must be
    // below the layer count and file kinds start at 1.
    const Case cases[] = {
        {"missing file", ""},
        {"no section", "LAYOUTNAME=x\r\n"},
        {"more than 3000 tiles", over},
        {"negative tile count", "[info]\r\nITEMSCOUNT=-1\r\nLAYERCOUNT=1\r\n"},
        {"eleven layers", LayoutText(11, 4, 4, {{0, 0, 0, 1, 0}})},
        {"negative layer count", LayoutText(-1, 4, 4, {})},
        {"layer 10", LayoutText(10, 4, 4, {{10, 0, 0, 1, 0}})},
        {"negative layer", LayoutText(2, 4, 4, {{-1, 0, 0, 1, 0}})},
        {"row + 1 = 24", LayoutText(1, 24, 38, {{0, 23, 0, 1, 0}})},
        {"col + 1 = 38", LayoutText(1, 24, 38, {{0, 0, 37, 1, 0}})},
        {"negative row", LayoutText(1, 24, 38, {{0, -1, 0, 1, 0}})},
        {"negative col", LayoutText(1, 24, 38, {{0, 0, -2, 1, 0}})},
        {"shared cell", LayoutText(1, 24, 38, {{0, 0, 0, 1, 0}, {0, 1, 1, 1, 0}})},
        {"same place twice", LayoutText(1, 24, 38, {{0, 4, 4, 1, 0}, {0, 4, 4, 1, 0}})},
        {"group = layer count", LayoutText(2, 24, 38, {{0, 0, 0, 1, 2}})},
        {"negative group", LayoutText(2, 24, 38, {{0, 0, 0, 1, -1}})},
        {"kind 0", LayoutText(1, 24, 38, {{0, 0, 0, 0, 0}})},
        {"short tile line", "[info]\r\nITEMSCOUNT=1\r\nLAYERCOUNT=1\r\n0=0;0;0;1\r\n"},
        {"words", "[info]\r\nITEMSCOUNT=1\r\nLAYERCOUNT=1\r\n0=a;b;c;d;e\r\n"},
        {"missing tile line", "[info]\r\nITEMSCOUNT=2\r\nLAYERCOUNT=1\r\n0=0;0;0;1;0\r\n"},
        {"number beyond int", "[info]\r\nITEMSCOUNT=1\r\nLAYERCOUNT=1\r\n0=0;0;99999999999;1;0\r\n"},
        {"blank before ';'", "[info]\r\nITEMSCOUNT=1\r\nLAYERCOUNT=1\r\n0=0 ;0;0;1;0\r\n"},
    };
    LayoutFolder folder;
    auto layout = folder.Load(2, 10, 10, {{0, 0, 0, 1, 0}, {0, 0, 2, 2, 1}, {1, 1, 1, 1, 1}});
    // Face 7 does not come from the file, so finding it after a failed load shows that the slot
    // was not filled again from anywhere.
    layout->SetItemFace(0, 7);
    for (const Case& c : cases) {
        // An empty text stands for a file that is not there. Removing a file that does not exist
        // is no error, so this also works for the first case, before bad.lay has been written.
        if (!c.text.empty())
            folder.Write("bad.lay", c.text);
        else
            std::filesystem::remove(folder.mDir / "Layouts/bad.lay");
        // Set again for each case, because a rejected load still drops the selection although the
        // tiles stay. Callers cannot count on a failed load leaving the whole state as it was.
        layout->mSelected = 1;
        EXPECT_FALSE(layout->LoadLayout("bad.lay")) << c.what;
        EXPECT_EQ(layout->mSelected, -1) << c.what;
        EXPECT_EQ(layout->GetItemCount(), 3) << c.what;
        EXPECT_EQ(layout->mLayerCount, 2) << c.what;
        EXPECT_EQ(layout->mLayoutName, "test") << c.what;
        EXPECT_EQ(layout->CountActive(), 3) << c.what;
        EXPECT_EQ(layout->Item(0)->q[0].face, 7) << c.what;
        EXPECT_EQ(layout->Item(1)->q[0].kind, 1) << c.what;
        // The third tile starts at row 1, column 1 of layer 1, so its last quarter is on row 2 and
        // marks grid cell (2,2).
        EXPECT_EQ(layout->Item(2)->q[3].row, 2) << c.what;
        EXPECT_EQ(layout->mGrid[1][2][2], 1) << c.what;
    }
    // Loose blanks before a number and text after the fifth are accepted.
    folder.Write("ok.lay", "[info]\r\nITEMSCOUNT=1\r\nLAYERCOUNT=1\r\nROWCOUNT=4\r\nCOLCOUNT=4\r\n0= 0; 1;+2;1;0 end\r\n");
    // The sign in "+2" is read as part of the number, so the tile ends up at row 1, column 2.
    ASSERT_TRUE(layout->LoadLayout("ok.lay"));
    EXPECT_EQ(layout->Item(0)->q[0].row, 1);
    EXPECT_EQ(layout->Item(0)->q[0].col, 2);
}

TEST(LayoutLoad, TheLargestFileTheEngineHoldsLoads)
{
    LayoutFolder folder;
    std::vector<Tile> tiles;
    // The size check runs between layers, not between tiles. It never stops the loop here, as ten
    // layers of 228 tiles stay below 3000. Group l goes up to 9, the highest that ten layers
    // allow.
    for (int l = 0; l < 10 && tiles.size() < 3000; ++l)
        for (int r = 0; r + 1 < 24; r += 2)
            for (int c = 0; c + 1 < 38; c += 2)
                tiles.push_back({l, r, c, 1, l});
    // 10 x 12 x 19 = 2280 tiles fill every layer.
    auto layout = folder.Load(10, 24, 38, tiles);
    EXPECT_EQ(layout->CountActive(), static_cast<int>(tiles.size()));
    // The last tile starts at row 22, column 36, so its fourth quarter takes the very last cell of
    // the grid.
    EXPECT_EQ(layout->FindItemAt(9, 23, 37), static_cast<int>(tiles.size()) - 1);
}

// --- Geometry and hit test ---------------------------------------------------------------------------

TEST(LayoutGeometry, PositionsCentresAndTheHitBox)
{
    LayoutFolder folder;
    auto layout = folder.Load(3, 10, 10, {{2, 3, 4, 1, 0}});
    const Layout_t::Position p = layout->mPositions[2][3][4];
    // A column is 24 wide and a row 31 high, and each layer shifts a tile 6 to the right and 5 up.
    // Layer 2, row 3, column 4 therefore gives (159, 168).
    EXPECT_EQ(p.x, 51 + 24 * 4 + 6 * 2);
    EXPECT_EQ(p.y, 85 + 31 * 3 - 5 * 2);
    EXPECT_EQ(layout->mPositions[0][0][0].x, 51);
    EXPECT_EQ(layout->mPositions[0][0][0].y, 85);
    EXPECT_EQ(layout->mPositions[9][23][37].x, 51 + 24 * 37 + 54);
    // The table has at least one row and column more than the grid, and this spare entry stays
    // zero.
    EXPECT_EQ(layout->mPositions[9][24][38].x, 0);
    const LayoutCell& first = layout->Item(0)->q[0];
    // Positions are top left corners, while cells and pictures hold the centre: 29 is half of the
    // width 58, and 34 is half of the height 69 without its fraction.
    EXPECT_FLOAT_EQ(first.x, p.x + 29.0f);
    EXPECT_FLOAT_EQ(first.y, p.y + 34.0f);
    EXPECT_FLOAT_EQ(first.picture->x, p.x + 29.0f);
    EXPECT_FLOAT_EQ(first.picture->y, p.y + 34.0f);
    EXPECT_TRUE(first.picture->centred);

    struct Probe {
        int dx, dy;
        int expected;
    };
    // The box takes in its left and top edges but not its far ones: offset (57, 68) is the last
    // point inside, while 58 across or 69 down already misses.
    const Probe probes[] = {{0, 0, 0},   {57, 68, 0},  {58, 0, -1}, {0, 69, -1},
                            {-1, 0, -1}, {0, -1, -1}, {30, 30, 0}};
    for (const Probe& probe : probes)
        EXPECT_EQ(layout->ItemAtPoint(p.x + probe.dx, p.y + probe.dy), probe.expected)
            << probe.dx << "," << probe.dy;
}

TEST(LayoutGeometry, TheUpperTileWinsAndALowerTilesStripStillHitsIt)
{
    LayoutFolder folder;
    auto layout = folder.Load(2, 10, 10, {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}});
    // Lower box: 51..108 x 85..153; upper box: 57..114 x 80..148.
    struct Probe {
        int x, y;
        int expected;
    };
    // The upper box is shifted right and up, which leaves the lower tile a strip at its left and
    // bottom. (52, 100) is left of 57 and (60, 150) is below 148, so both reach tile 0. (110, 82)
    // lies outside the lower box and hits tile 1 alone.
    const Probe probes[] = {{60, 100, 1}, {52, 100, 0}, {56, 152, 0}, {60, 150, 0}, {110, 82, 1}, {50, 100, -1}};
    for (const Probe& probe : probes)
        EXPECT_EQ(layout->ItemAtPoint(probe.x, probe.y), probe.expected) << probe.x << "," << probe.y;
    // An inactive upper tile lets the lower one through.
    layout->Item(1)->SetActive(false);
    // Takes the cells of the switched-off tile out of the grid, so that what follows sees the
    // lower tile alone.
    layout->RebuildGrid();
    EXPECT_EQ(layout->ItemAtPoint(60, 100), 0);
    EXPECT_TRUE(layout->IsBoxClearOfTiles(10, 10, 20, 20, false));
    EXPECT_FALSE(layout->IsBoxClearOfTiles(60, 100, 20, 20, true));
    // This box reaches past the lower tile's corner at (51, 85), while the one from (10, 10) above
    // ends short of it.
    EXPECT_FALSE(layout->IsBoxClearOfTiles(0, 0, 60, 100, false));
}

// The fast hit test agrees with a walk over every cell, on every layer.
TEST(LayoutGeometry, HitTestAgreesWithAFullWalkOverTheCells)
{
    LayoutFolder folder;
    std::vector<Tile> tiles;
    for (int r = 0; r + 1 < 12; r += 2)
        for (int c = 0; c + 1 < 16; c += 2)
            tiles.push_back({0, r, c, 1, 0});
    // Steps of three from an odd start put these tiles across the joints of the layer below and
    // leave gaps of one cell, so probes meet full, partial and no cover.
    for (int r = 1; r + 1 < 11; r += 3)
        for (int c = 1; c + 1 < 15; c += 3)
            tiles.push_back({1, r, c, 1, 0});
    tiles.push_back({2, 4, 5, 1, 0});
    auto layout = folder.Load(3, 12, 16, tiles);
    auto slow = [&layout](int x, int y) {
        // Tiles of one layer overlap on screen, since two columns are 48 wide and a box is 58. The
        // walk settles this by taking the lowest row, then the lowest column: (100, 90) is in the
        // boxes at columns 0 and 2, and the tile at column 0 wins. The fast test must choose the
        // same way.
        for (int l = layout->mLayerCount - 1; l >= 0; --l)
            for (int r = 0; r < layout->mRowCount; ++r)
                for (int c = 0; c < layout->mColCount; ++c) {
                    if (!layout->mGrid[l][r][c])
                        continue;
                    const int t = layout->FindItemAt(l, r, c);
                    // The box is measured from the first quarter, whichever of the tile's cells
                    // led here.
                    const LayoutCell& f = layout->Item(t)->q[0];
                    const Layout_t::Position p = layout->mPositions[f.layer][f.row][f.col];
                    if (f.active && p.x <= x && x < p.x + 58 && p.y <= y && y < p.y + 69)
                        return t;
                }
        return -1;
    };
    // 105 rows of 70 points start left of and above the board. The assertion ends the test at the
    // first difference instead of reporting thousands.
    for (int y = 40; y < 460; y += 4)
        for (int x = 30; x < 520; x += 7)
            ASSERT_EQ(layout->ItemAtPoint(x, y), slow(x, y)) << x << "," << y;
}

TEST(LayoutGeometry, FindItemAtFindsATileFromAnyQuarter)
{
    LayoutFolder folder;
    auto layout = folder.Load(1, 10, 10, {{0, 0, 0, 1, 0}, {0, 2, 4, 1, 0}});
    for (auto [r, c] : {std::pair{2, 4}, {2, 5}, {3, 4}, {3, 5}})
        EXPECT_EQ(layout->FindItemAt(0, r, c), 1) << r << "," << c;
    EXPECT_EQ(layout->FindItemAt(0, 4, 4), -1);
    EXPECT_EQ(layout->FindItemAt(1, 2, 4), -1);
    layout->Item(1)->SetActive(false);
    // A tile that was switched off is still found here, with no grid rebuild in between. Whoever
    // needs a live tile has to test active as well, as the full walk above does.
    EXPECT_EQ(layout->FindItemAt(0, 3, 5), 1);
}

// --- Counters, faces, appear order, merge ---------------------------------------------------------

TEST(LayoutModel, CountersByKind)
{
    LayoutFolder folder;
    auto layout = folder.Load(1, 4, 20,
                              {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}, {0, 0, 4, 7, 0}, {0, 0, 6, 2, 0}, {0, 0, 8, 4, 0}});
    EXPECT_EQ(layout->CountActive(), 5);
    // Both plain tiles and the one of file kind 7 count as removable; kinds 2 and 4 do not. The
    // non-goal count leaves out just the kind 7 tile: 5 - 1 = 4. Switching off one plain tile and
    // that one takes two from the first count and one from the second.
    EXPECT_EQ(layout->CountRemovable(), 3);
    EXPECT_EQ(layout->CountNonGoal(), 4);
    layout->Item(0)->SetActive(false);
    layout->Item(2)->SetActive(false);
    EXPECT_EQ(layout->CountActive(), 3);
    EXPECT_EQ(layout->CountRemovable(), 1);
    EXPECT_EQ(layout->CountNonGoal(), 3);
    EXPECT_TRUE(layout->HasSpecialTiles());
    layout->ClearItems();
    EXPECT_EQ(layout->GetItemCount(), 0);
    EXPECT_FALSE(layout->Item(1)->q[0].active);
}

TEST(LayoutModel, TilesetFacesForDealtSpecialAndUndealtTiles)
{
    LayoutFolder folder;
    auto layout = folder.Load(1, 4, 20,
                              {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}, {0, 0, 4, 2, 0}, {0, 0, 6, 7, 0}, {0, 0, 8, 8, 0}});
    layout->SetItemFace(0, 5);
    // Faces count from 1 and records from 0, so face 5 shows record 4.
    EXPECT_EQ(layout->Item(0)->q[0].faceRecord, folder.mTileset.Record(4));
    for (const LayoutCell& cell : layout->Item(0)->q)
        EXPECT_EQ(cell.face, 5);
    layout->SetItemFace(0, 0); // no face: nothing changes
    EXPECT_EQ(layout->Item(0)->q[3].face, 5);

    layout->ApplyTilesetFaces(folder.mTileset.Current());
    EXPECT_EQ(layout->Item(0)->q[0].faceRecord, folder.mTileset.Record(4));
    // Tile 1 was never dealt: it shows no record at all.
    EXPECT_EQ(layout->Item(1)->q[0].face, 0);
    EXPECT_EQ(layout->Item(1)->q[0].faceRecord, nullptr);
    EXPECT_EQ(layout->Item(2)->q[0].faceRecord, folder.mTileset.Record(44));
    EXPECT_EQ(layout->Item(3)->q[0].faceRecord, folder.mTileset.Record(47));
    // A chain's end shows the neutral face, not the first dealt face.
    EXPECT_EQ(layout->Item(4)->q[0].faceRecord, folder.mTileset.Record(42));

    // Faces beyond the tileset show nothing rather than a stray record.
    layout->SetItemFace(0, 200);
    // The number is kept although there is no record to show, so face and faceRecord have to be
    // checked separately.
    EXPECT_EQ(layout->Item(0)->q[0].faceRecord, nullptr);
    EXPECT_EQ(layout->Item(0)->q[0].face, 200);
}

TEST(LayoutModel, AppearOrderTakesEachTileOnceLayerByLayerFromTheRight)
{
    LayoutFolder folder;
    auto layout = folder.Load(2, 6, 8,
                              {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}, {0, 2, 0, 1, 0}, {1, 1, 1, 1, 0}, {0, 3, 4, 1, 0}});
    layout->BuildAppearOrder();
    // Rows go from top to bottom and each is read from its right end; a tile is taken at the first
    // of its cells to be met. Tile 4 reaches furthest right but starts on row 3, so it comes after
    // tile 2 on row 2. Tile 3 is last because it is on layer 1.
    EXPECT_EQ(layout->mAppearOrder, (std::vector<int>{1, 0, 2, 4, 3}));
    layout->Item(0)->SetActive(false);
    layout->RebuildGrid();
    layout->BuildAppearOrder();
    EXPECT_EQ(layout->mAppearOrder, (std::vector<int>{1, 2, 4, 3}));
}

TEST(LayoutModel, MergingAnEmptyLayoutBelowMovesNothing)
{
    LayoutFolder folder;
    auto layout = folder.Load(3, 6, 8, {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {2, 2, 2, 1, 0}});
    RecordingListener listener;
    layout->mListener = &listener;
    layout->mSelected = 1;
    auto empty = std::make_unique<Layout_t>();
    empty->InitGraphics();
    layout->MergeLayoutBelow(empty.get());
    EXPECT_EQ(layout->GetItemCount(), 3);
    // Tile 2 has nothing beneath it on layers 0 and 1, yet it stays on layer 2: with no tiles
    // coming in, the merge does not let the old ones settle.
    const int layers[] = {0, 1, 2};
    for (int i = 0; i < 3; ++i)
        for (const LayoutCell& cell : layout->Item(i)->q)
            EXPECT_EQ(cell.layer, layers[i]) << i;
    EXPECT_EQ(layout->mLayerCount, 3);
    EXPECT_EQ(layout->mSelected, -1);
    // Selection and hover are dropped and reported, in this order, even when no tile was added.
    EXPECT_EQ(listener.mLog, (std::vector<std::string>{"SelectionChanged -1", "HoverChanged -1"}));
}

TEST(LayoutModel, MergingALayoutBelowLiftsTheTilesAndLetsThemSettle)
{
    LayoutFolder folder;
    // Upper layout: a tile on layer 0 over the other's tile, and one beside it.
    auto layout = folder.Load(1, 6, 12, {{0, 0, 0, 1, 0}, {0, 0, 6, 1, 0}});
    folder.Write("below.lay", LayoutText(1, 6, 12, {{0, 0, 0, 1, 0}}));
    auto below = std::make_unique<Layout_t>();
    below->InitGraphics();
    ASSERT_TRUE(below->LoadLayout("below.lay"));
    below->SetItemFace(0, 3);
    layout->MergeLayoutBelow(below.get());
    // The added tile goes behind the existing ones, so indices 0 and 1 keep their tiles and the
    // new one is 2.
    ASSERT_EQ(layout->GetItemCount(), 3);
    EXPECT_EQ(layout->Item(0)->q[0].layer, 1); // stands on the new tile
    EXPECT_EQ(layout->Item(1)->q[0].layer, 0); // nothing below: settles down
    EXPECT_EQ(layout->Item(2)->q[0].layer, 0);
    EXPECT_EQ(layout->Item(2)->q[0].face, 3);
    EXPECT_EQ(layout->Item(2)->q[0].faceRecord, folder.mTileset.Record(2));
    EXPECT_EQ(layout->mLayerCount, 2);
    EXPECT_EQ(layout->mGrid[1][0][0], 1);
    // The centre follows the new layer: 51 + 6 for one layer up, plus 29 for half the width.
    EXPECT_FLOAT_EQ(layout->Item(0)->q[0].x, 51 + 6 + 29.0f);
}

TEST(LayoutModel, MergingMoreTilesThanTheSlotsHoldKeepsWithinThem)
{
    LayoutFolder folder;
    std::vector<Tile> tiles;
    for (int l = 0; l < 10; ++l)
        for (int r = 0; r + 1 < 24; r += 2)
            for (int c = 0; c + 1 < 38; c += 2)
                tiles.push_back({l, r, c, 1, 0});
    auto layout = folder.Load(10, 24, 38, tiles);
    auto other = folder.Load(10, 24, 38, tiles);
    layout->MergeLayoutBelow(other.get());
    // Each layout brings 2280 tiles, 4560 together. With 3000 slots, 720 of the other's tiles find
    // room and the rest are left out.
    EXPECT_EQ(layout->GetItemCount(), Layout_t::kMaxItems);
    EXPECT_LE(layout->mLayerCount, 20);
    layout->RebuildPairs();
    // Only the tiles that came over stand within the grid: the one at the
    // first corner of layer 1 is hit.
    EXPECT_EQ(layout->ItemAtPoint(60, 100), 2280 + 228);
}

// Indices and cells outside the tables answer without reading them.
TEST(LayoutModel, QuestionsAboutNoTileAnswerSafely)
{
    LayoutFolder folder;
    auto layout = folder.Load(1, 4, 8, {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}});
    // Two tiles are loaded, so 2 and 2999 are slots without a tile and 3000 is the first index
    // past the slots. The answers are fixed: uncovered, not buried, no match.
    for (int index : {-1, 2, 2999, 3000, 100000}) {
        EXPECT_TRUE(layout->IsItemUncovered(index)) << index;
        EXPECT_FALSE(layout->IsItemBuried(index)) << index;
        EXPECT_FALSE(layout->FacesMatch(index, 0, false)) << index;
    }
    layout->SetItemFace(-1, 3);
    layout->SetItemFace(3000, 3);
    EXPECT_FALSE(layout->IsItemSideFree(-1));
    EXPECT_FALSE(layout->IsItemSideFree(3000));
    EXPECT_FALSE(layout->IsBlocked(nullptr, 3000));
    EXPECT_EQ(layout->HintPairItem(0), nullptr);
    EXPECT_EQ(layout->IndexOf(nullptr), -1);
    EXPECT_EQ(layout->IndexOf(layout->Item(1)), 1);
    // Slot 2 exists but lies beyond the item count, so its address is no tile's address.
    EXPECT_EQ(layout->IndexOf(layout->Item(2)), -1);
    EXPECT_EQ(layout->PositionOf(10, 0, 0).x, 0);
    EXPECT_EQ(layout->PositionOf(0, 25, 0).x, 0);
    EXPECT_EQ(layout->PositionOf(0, 0, -1).y, 0);
    // Offsets added to or taken from such values can leave the range of int, which C++ leaves
    // undefined for signed numbers, so the arithmetic has to allow for the extremes.
    EXPECT_EQ(layout->ItemAtPoint(INT_MIN, INT_MAX), -1);
    EXPECT_EQ(layout->ItemAtPoint(INT_MAX, INT_MIN), -1);
    EXPECT_TRUE(layout->IsBoxClearOfTiles(INT_MAX, INT_MAX, INT_MAX, INT_MAX, false));
    EXPECT_TRUE(layout->IsBoxClearOfTiles(INT_MIN, INT_MIN, INT_MAX, INT_MAX, true));
}

} // namespace
} // namespace layouttest
