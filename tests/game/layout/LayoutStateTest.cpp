// The saved game in progress: a board and its undo history written and read
// back whole, the compact record byte for byte, the wide record for what
// does not fit a byte, and damaged records refused without touching the
// layout.
#include "tests/game/layout/LayoutPlaySupport.h"

#include "core/Buffer.h"
#include "game/layout/LayoutState.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace layouttest {
namespace {

using Korvo::Buffer;

// Every field a saved tile carries, in every quarter (the active flag lives in
// the first), and where it stands.
void ExpectSameTiles(const Layout_t& a, const Layout_t& b)
{
    // The loop below indexes both layouts by the first one's count, so the counts must agree
    // before it starts. A failure here leaves only this helper, and the calling test goes on.
    ASSERT_EQ(a.GetItemCount(), b.GetItemCount());
    EXPECT_EQ(a.mLayerCount, b.mLayerCount);
    EXPECT_EQ(a.mRowCount, b.mRowCount);
    EXPECT_EQ(a.mColCount, b.mColCount);
    for (int i = 0; i < a.GetItemCount(); ++i) {
        SCOPED_TRACE("tile " + std::to_string(i));
        for (int k = 0; k < 4; ++k) {
            const LayoutCell& x = a.Item(i)->q[k];
            const LayoutCell& y = b.Item(i)->q[k];
            if (k == 0) {
                EXPECT_EQ(x.active, y.active);
            }
            EXPECT_EQ(x.face, y.face);
            EXPECT_EQ(x.kind, y.kind);
            EXPECT_EQ(x.col, y.col);
            EXPECT_EQ(x.row, y.row);
            EXPECT_EQ(x.layer, y.layer);
        }
        EXPECT_EQ(a.Item(i)->q[0].x, b.Item(i)->q[0].x);
        EXPECT_EQ(a.Item(i)->q[0].y, b.Item(i)->q[0].y);
    }
}

void ExpectSameHistory(const Layout_t& a, const Layout_t& b)
{
    ASSERT_EQ(a.mUndoSteps.size(), b.mUndoSteps.size());
    for (size_t s = 0; s < a.mUndoSteps.size(); ++s) {
        // Steps and their entries are compared in order, and each size is checked before the
        // entries are read.
        ASSERT_EQ(a.mUndoSteps[s].size(), b.mUndoSteps[s].size()) << "step " << s;
        for (size_t k = 0; k < a.mUndoSteps[s].size(); ++k) {
            EXPECT_EQ(a.mUndoSteps[s][k].index, b.mUndoSteps[s][k].index);
            EXPECT_EQ(a.mUndoSteps[s][k].face, b.mUndoSteps[s][k].face);
            EXPECT_EQ(a.mUndoSteps[s][k].action, b.mUndoSteps[s][k].action);
        }
    }
}

// A level played for a while: 30 pairs, a change bonus that gave three tiles
// a new face, and a chain bridge that went with a pair.
void Play(Layout_t& layout)
{
    // Four neighbouring tiles share a face, so 144 tiles use faces 1 to 36 and each couple taken
    // below matches: tiles 143 and 142 both get face 36.
    for (int i = 0; i < layout.GetItemCount(); ++i)
        layout.SetItemFace(i, (i / 4) % 36 + 1);
    // Takes the tiles from the end, 143 and 142 first, 85 and 84 last. Tiles 0 to 2 and 60 to 62
    // stay on the board for the other steps.
    for (int k = 0; k < 30; ++k) {
        if (k == 12) {
            layout.mPendingStep.clear();
            for (int t : {60, 61, 62}) {
                // The entry must be pushed before the new face is set: the call passes no face,
                // and undo needs the one the tile had before.
                layout.PushUndoEntry(t, 0, true);
                layout.SetItemFace(t, 40);
            }
            layout.mUndoSteps.push_back(layout.mPendingStep);
        }
        layout.mSelected = 143 - 2 * k;
        layout.mHovered = 142 - 2 * k;
        layout.RemoveSelectedPair();
    }
    layout.mSelected = 0;
    layout.mHovered = 1;
    layout.RemoveSelectedPair();
    // Tile 2 is added to the step the last pair has just made, so a single undo brings back all
    // three tiles. The face is noted while the tile is still on the board, and the entry is
    // written by hand because RemoveItem is called here with false.
    layout.mUndoSteps.back().push_back({});
    layout.mUndoSteps.back().back().index = 2;
    layout.mUndoSteps.back().back().face = layout.Item(2)->q[0].face;
    layout.mUndoSteps.back().back().action = 1;
    layout.RemoveItem(2, 1, false);
}

TEST(LayoutState, APlayedBoardComesBackWithItsWholeHistory)
{
    LayoutFolder folder;
    auto played = folder.Load(2, 16, 24, Board144());
    Play(*played);
    // 30 pairs, the change in their midst, and the last pair with the bridge in one step.
    ASSERT_EQ(played->mUndoSteps.size(), 32u);
    // Neither the selection nor the combo count belongs to the saved game. They are given values
    // here so that a record carrying them over would show in the resumed layout.
    played->mSelected = 5;
    played->mComboCount = 2;

    Buffer saved;
    played->SaveState(saved);
    saved.SeekFront();
    // The compact record opens with its tile count, so the first number tells which record was
    // written. The buffer is put back to the front afterwards, as reading moves its position.
    EXPECT_EQ(saved.ReadLong(), 144) << "a board of 144 tiles keeps the compact record";
    saved.SeekFront();

    // The layout it is read into held another level before.
    auto resumed = folder.Load(1, 8, 8, {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}});
    ASSERT_TRUE(resumed->LoadState(saved));
    // The reader must stop exactly at the record's end, or whatever is stored behind it would be
    // read from the wrong place.
    EXPECT_TRUE(saved.AtEnd());
    ExpectSameTiles(*played, *resumed);
    ExpectSameHistory(*played, *resumed);
    EXPECT_EQ(resumed->mSelected, -1);
    EXPECT_EQ(resumed->mComboCount, 0);

    // Undo walks back through the bridge, the pairs and the change alike.
    played->RebuildPairs();
    // A snapshot holds the pair list too, so both layouts rebuild theirs before they are compared.
    // It sorts the pairs, so the two shuffles need not agree.
    resumed->RebuildPairs();
    EXPECT_EQ(BoardSnapshot(*played), BoardSnapshot(*resumed));
    // Comparing after every undo shows the step at which the histories part, where comparing only
    // the final boards could hide it.
    while (!played->mUndoSteps.empty()) {
        played->Undo();
        resumed->Undo();
        ASSERT_EQ(BoardSnapshot(*played), BoardSnapshot(*resumed)) << played->mUndoSteps.size() << " steps left";
    }
    EXPECT_TRUE(resumed->mUndoSteps.empty());
    EXPECT_EQ(resumed->CountActive(), 144);
}

// The compact record as written by hand: tiles, then steps.
struct HandRecord {
    // The counts are kept apart from the vectors so that a case can state a false one. Undamaged,
    // the record is 39 bytes: 16 for four counts, 12 for two tiles, 4 for the step count, 1 for
    // the step's size and 6 for its two entries.
    int itemCount = 2;
    int layerCount = 2;
    int rowCount = 6;
    int colCount = 8;
    std::vector<std::array<int, 6>> tiles = {{1, 7, 0, 0, 0, 0}, {0, 9, 3, 4, 2, 1}}; // active face kind col row layer
    int stepCount = 1;
    std::vector<std::vector<std::array<int, 3>>> steps = {{{1, 9, 0}, {1, 9, 1}}}; // index face action
    int cut = 0; // bytes dropped from the end

    std::vector<uint8_t> Bytes() const
    {
        Buffer b;
        b.WriteLong(itemCount);
        b.WriteLong(layerCount);
        b.WriteLong(rowCount);
        b.WriteLong(colCount);
        for (const auto& t : tiles)
            for (int v : t)
                b.WriteByte(static_cast<uint8_t>(v));
        b.WriteLong(stepCount);
        for (const auto& step : steps) {
            b.WriteByte(static_cast<uint8_t>(step.size()));
            for (const auto& e : step)
                for (int v : e)
                    b.WriteByte(static_cast<uint8_t>(v));
        }
        std::vector<uint8_t> bytes(b.GetDataPtr(), b.GetDataPtr() + b.GetDataLen());
        // Cutting happens after everything is written, so the counts still promise the dropped
        // bytes.
        bytes.resize(bytes.size() - static_cast<size_t>(cut));
        return bytes;
    }
};

Buffer BufferOf(const std::vector<uint8_t>& bytes)
{
    Buffer b;
    b.SetData(bytes.data(), static_cast<int>(bytes.size()));
    return b;
}

TEST(LayoutState, TheCompactRecordReadsAndIsWrittenByteForByte)
{
    LayoutFolder folder;
    auto layout = folder.Load(1, 8, 8, {{0, 0, 0, 1, 0}});
    const HandRecord record;
    Buffer in = BufferOf(record.Bytes());
    ASSERT_TRUE(layout->LoadState(in));

    ASSERT_EQ(layout->GetItemCount(), 2);
    const LayoutItem& second = *layout->Item(1);
    EXPECT_FALSE(second.IsActive());
    // The record holds one column and row per tile, and the other quarters are worked out from
    // them: quarter 3 stands at column 5, row 3. This holds for a tile already taken as well,
    // since undo may bring it back.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(second.q[k].face, 9);
        EXPECT_EQ(second.q[k].kind, 3);
        EXPECT_EQ(second.q[k].layer, 1);
        EXPECT_EQ(second.q[k].col, 4 + (k & 1));
        EXPECT_EQ(second.q[k].row, 2 + (k >> 1));
    }
    const Layout_t::Position p = layout->PositionOf(1, 2, 4);
    // The screen position is not in the record, so loading must work it out again from layer, row
    // and column.
    EXPECT_EQ(second.q[0].x, float(p.x + Layout_t::kCentreX));
    EXPECT_EQ(second.q[0].y, float(p.y + Layout_t::kCentreY));
    EXPECT_TRUE(layout->Item(0)->IsActive());
    // The lower right cell of tile 0, which shows that the grid is filled for all four quarters.
    EXPECT_TRUE(layout->CellOccupied(0, 1, 1));
    EXPECT_FALSE(layout->CellOccupied(1, 2, 4)) << "an inactive tile holds no cell";
    ASSERT_EQ(layout->mUndoSteps.size(), 1u);
    EXPECT_EQ(layout->mUndoSteps[0][1].action, 1);

    Buffer out;
    layout->SaveState(out);
    // Equal bytes also mean that the layer, row and column counts come from the record and not
    // from the 8 by 8 level loaded before it.
    EXPECT_EQ(std::vector<uint8_t>(out.GetDataPtr(), out.GetDataPtr() + out.GetDataLen()), record.Bytes());

    // An empty history is a step count of 0.
    layout->mUndoSteps.clear();
    Buffer empty;
    layout->SaveState(empty);
    HandRecord noSteps;
    noSteps.stepCount = 0;
    noSteps.steps.clear();
    EXPECT_EQ(std::vector<uint8_t>(empty.GetDataPtr(), empty.GetDataPtr() + empty.GetDataLen()), noSteps.Bytes());
}

TEST(LayoutState, WhatDoesNotFitAByteGoesIntoTheWideRecord)
{
    LayoutFolder folder;
    // 300 tiles: indices above 255.
    std::vector<Tile> tiles;
    // Layer 0 takes 12 rows of 19 tiles, 228 in all, and the remaining 72 go to layer 1.
    for (int layer = 0; layer < 2; ++layer)
        for (int r = 0; r + 1 < Layout_t::kRows; r += 2)
            for (int c = 0; c + 1 < Layout_t::kCols && tiles.size() < 300; c += 2)
                tiles.push_back({layer, r, c, 1, 0});
    ASSERT_EQ(tiles.size(), 300u);
    auto big = folder.Load(2, 24, 38, tiles);
    for (int i = 0; i < 300; ++i)
        big->SetItemFace(i, i % 42 + 1);
    // Tiles 299 and 280 hold faces 6 and 29, which are different groups. RemoveSelectedPair takes
    // them all the same, so checking the match is left to whoever sets the two indices.
    big->mSelected = 299;
    big->mHovered = 280;
    big->RemoveSelectedPair();
    // A remover run of 256 tiles: one step above 255 entries.
    big->mPendingStep.clear();
    // With true, each removal adds its entry to mPendingStep, which becomes a single undo step
    // once it is pushed below.
    for (int i = 0; i < 256; ++i)
        big->RemoveItem(i, 0, true);
    big->mUndoSteps.push_back(big->mPendingStep);

    Buffer saved;
    big->SaveState(saved);
    saved.SeekFront();
    // The tag stands where a compact record has its tile count, so it must never be a count that
    // record could hold.
    EXPECT_EQ(saved.ReadLong(), layoutstate::kWideTag);
    saved.SeekFront();
    auto resumed = folder.Load(1, 8, 8, {{0, 0, 0, 1, 0}});
    ASSERT_TRUE(resumed->LoadState(saved));
    ExpectSameTiles(*big, *resumed);
    ExpectSameHistory(*big, *resumed);
    resumed->Undo();
    // The undo returns the 256 tiles of the long step to the 42 left. The pair taken earlier stays
    // out.
    EXPECT_EQ(resumed->CountActive(), 298);

    // A small board whose one step is too long for a byte.
    LayoutState state;
    // Every number here fits a byte except the length of the step, 256, so that alone must be
    // enough to choose the wide record.
    state.tiles = {{true, 1, 0, 0, 0, 0}};
    state.steps.assign(1, std::vector<LayoutStateEntry>(256, LayoutStateEntry{0, 1, 0}));
    EXPECT_FALSE(state.FitsCompact());
    Buffer wide;
    layoutstate::Write(state, wide);
    LayoutState back;
    ASSERT_EQ(layoutstate::Read(wide, back), layoutstate::ReadResult::Ok);
    EXPECT_EQ(back, state);
}

TEST(LayoutState, ADamagedRecordIsRefusedAndTheLayoutStaysAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(HandRecord&)> damage;
    };
    // Each case spoils one value of a good record. A count of 3000 is within the limit, but its
    // tiles would need 18000 bytes of the few there are. A tile at row 23 or column 37 starts
    // inside the grid, but its second half would fall outside.
    const std::vector<Case> cases = {
        {"more tiles than the engine holds", [](HandRecord& r) { r.itemCount = 3001; }},
        {"a negative tile count", [](HandRecord& r) { r.itemCount = -1; }},
        {"more tiles than bytes", [](HandRecord& r) { r.itemCount = 3000; }},
        {"eleven layers", [](HandRecord& r) { r.layerCount = 11; }},
        {"25 rows", [](HandRecord& r) { r.rowCount = 25; }},
        {"39 columns", [](HandRecord& r) { r.colCount = 39; }},
        {"a tile on layer 10", [](HandRecord& r) { r.tiles[1][5] = 10; }},
        {"a tile reaching past the last row", [](HandRecord& r) { r.tiles[1][4] = 23; }},
        {"a tile reaching past the last column", [](HandRecord& r) { r.tiles[1][3] = 37; }},
        {"more steps than bytes", [](HandRecord& r) { r.stepCount = 1000; }},
        {"a negative step count", [](HandRecord& r) { r.stepCount = -1; }},
        {"an undo entry naming no tile", [](HandRecord& r) { r.steps[0][0][0] = 2; }},
        {"an unknown undo action", [](HandRecord& r) { r.steps[0][1][2] = 4; }},
        {"a cut-short history", [](HandRecord& r) { r.cut = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutFolder folder;
        auto layout = folder.Load(1, 8, 8, {{0, 0, 0, 1, 0}, {0, 2, 2, 1, 0}});
        layout->SetItemFace(0, 5);
        layout->mUndoSteps.push_back({LayoutUndoEntry{1, 4, 0}});
        // The level is given a face and an undo step of its own first, so that any part of a
        // refused record reaching it would show.
        const BoardSnapshot before(*layout);
        HandRecord record;
        c.damage(record);
        Buffer in = BufferOf(record.Bytes());
        EXPECT_FALSE(layout->LoadState(in));
        // The cut-short history fails at the record's last byte, long after its tiles were read,
        // so nothing may go into the layout until the whole record has passed.
        EXPECT_EQ(BoardSnapshot(*layout), before);
        // The snapshot does not hold the undo steps, so they are checked apart.
        EXPECT_EQ(layout->mUndoSteps.size(), 1u);
        EXPECT_EQ(layout->GetItemCount(), 2);
    }
}

TEST(LayoutState, ADamagedWideRecordIsPassedOverByItsLength)
{
    LayoutState state;
    state.tiles.assign(300, LayoutStateTile{true, 1, 0, 0, 0, 0});
    Buffer buffer;
    layoutstate::Write(state, buffer);
    const int recordEnd = buffer.GetDataLen();
    // Stands for the data saved behind the record, which must still be readable when the record
    // itself is refused.
    buffer.WriteLong(12345);
    // The first tile's layer, inside the body: off the grid.
    buffer.mData[12 + 16 + 11] = 10;

    LayoutState read;
    // Skipped means the record is unusable but its end is known, and the read position, counted in
    // bits, is left there.
    EXPECT_EQ(layoutstate::Read(buffer, read), layoutstate::ReadResult::Skipped);
    EXPECT_EQ(buffer.mReadBitPos, recordEnd * 8);
    EXPECT_EQ(buffer.ReadLong(), 12345);

    // A length beyond the bytes left leaves nothing to go by.
    Buffer cut;
    cut.SetData(buffer.GetDataPtr(), recordEnd - 1);
    // Lost means the end cannot be found, so the caller must not read on from this buffer.
    EXPECT_EQ(layoutstate::Read(cut, read), layoutstate::ReadResult::Lost);
}

TEST(LayoutState, ADamagedCompactRecordWhoseCountsFitIsPassedOverWhole)
{
    const std::vector<std::pair<const char*, std::function<void(HandRecord&)>>> cases = {
        {"a tile on layer 10", [](HandRecord& r) { r.tiles[1][5] = 10; }},
        {"eleven layers", [](HandRecord& r) { r.layerCount = 11; }},
        {"an unknown undo action", [](HandRecord& r) { r.steps[0][1][2] = 4; }},
    };
    // The compact record states no length. Its end is found by walking over the tiles and the size
    // byte of each step, which works as long as the counts and sizes are sound, whatever the other
    // values are.
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        HandRecord record;
        damage(record);
        std::vector<uint8_t> bytes = record.Bytes();
        const int recordEnd = static_cast<int>(bytes.size());
        // The number 12345 as four bytes, lowest first, placed right behind the 39 bytes of the
        // record.
        bytes.insert(bytes.end(), {0x39, 0x30, 0, 0});
        Buffer buffer = BufferOf(bytes);
        LayoutState read;
        EXPECT_EQ(layoutstate::Read(buffer, read), layoutstate::ReadResult::Skipped);
        EXPECT_EQ(buffer.mReadBitPos, recordEnd * 8);
        EXPECT_EQ(buffer.ReadLong(), 12345);
    }
    // A step count beyond the bytes leaves the end unknown.
    HandRecord record;
    // A step takes at least its size byte, so 1000 steps cannot fit in the 7 bytes that follow the
    // step count.
    record.stepCount = 1000;
    Buffer buffer = BufferOf(record.Bytes());
    LayoutState read;
    EXPECT_EQ(layoutstate::Read(buffer, read), layoutstate::ReadResult::Lost);
}

} // namespace
} // namespace layouttest
