// The saved record of a game in progress, both forms, and the layout's save
// into it and load from it.
#include "game/layout/LayoutState.h"

#include "core/Buffer.h"
#include "game/layout/Layout.h"
#include "game/effects/DrawObject.h"

#include <cstddef>

using Korvo::Buffer;

namespace layoutstate {
namespace {

// Bytes of one tile and one undo entry in each form.
constexpr int kCompactTileBytes = 6;
constexpr int kCompactEntryBytes = 3;
// One byte for the active flag, four each for face and kind, one each for column, row and layer:
// 12 in all. The sum must follow what WriteWide puts out, since ReadHeader divides the bytes left
// by it.
constexpr int kWideTileBytes = 1 + 4 + 4 + 3;
constexpr int kWideEntryBytes = 4 + 4 + 1;
// Tile count, layers, rows and columns, four bytes each. The count has already been read when
// ReadHeader runs, so it asks for 16 - 4 = 12 bytes.
constexpr int kHeaderBytes = 4 * 4;

bool FitsByte(int value) { return value >= 0 && value <= 255; }

// A tile whose 2 x 2 block of half cells lies inside the grid.
bool OnGrid(const LayoutStateTile& tile)
{
    return tile.layer >= 0 && tile.layer < Layout_t::kLayers && tile.row >= 0 && tile.row + 1 < Layout_t::kRows &&
           tile.col >= 0 && tile.col + 1 < Layout_t::kCols;
}

// The index is checked against the record's own tile count, not the engine's limit, so a restored
// undo step cannot name a tile that the same record does not hold.
bool EntryValid(const LayoutStateEntry& entry, int itemCount)
{
    return entry.index >= 0 && entry.index < itemCount && entry.face >= 0 && entry.action >= 0 &&
           entry.action <= kMaxAction;
}

// The tile count and the three sizes; false when one is beyond the engine's
// limits or the tiles cannot all be there.
bool ReadHeader(Buffer& buffer, int itemCount, int tileBytes, LayoutState& out)
{
    if (itemCount < 0 || itemCount > Layout_t::kMaxItems || buffer.BytesLeft() < kHeaderBytes - 4)
        return false;
    out.layerCount = buffer.ReadLong();
    out.rowCount = buffer.ReadLong();
    out.colCount = buffer.ReadLong();
    // Dividing the bytes left, instead of multiplying the count, keeps the test clear of overflow.
    // With 100 bytes left and 6-byte tiles, 16 tiles pass and 17 are refused. It has to come
    // before the reserve below, which takes its size from the count.
    if (itemCount > buffer.BytesLeft() / tileBytes)
        return false;
    out.tiles.clear();
    out.steps.clear();
    out.tiles.reserve(static_cast<std::size_t>(itemCount));
    return true;
}

// Zero is allowed for each size. The upper limits are the dimensions of the engine's fixed grid.
bool SizesValid(const LayoutState& state)
{
    return state.layerCount >= 0 && state.layerCount <= Layout_t::kLayers && state.rowCount >= 0 &&
           state.rowCount <= Layout_t::kRows && state.colCount >= 0 && state.colCount <= Layout_t::kCols;
}

// The compact record has no length of its own, but its shape tells where it
// ends: when every count fits the bytes left, a record holding a value the
// engine cannot take is passed over whole (Skipped), and what follows it
// still reads. A count that cannot be right leaves the end unknown (Lost).
ReadResult ReadCompact(Buffer& buffer, int itemCount, LayoutState& out)
{
    if (!ReadHeader(buffer, itemCount, kCompactTileBytes, out))
        return ReadResult::Lost;
    // A bad value is only remembered from here on, not returned at once: the reading must go on to
    // the record's last byte for Skipped to be a true answer.
    bool valid = SizesValid(out);
    for (int i = 0; i < itemCount; ++i) {
        LayoutStateTile tile;
        // The order of these six reads mirrors WriteCompact and adds up to kCompactTileBytes.
        tile.active = buffer.ReadBoolean();
        tile.face = buffer.ReadByte();
        tile.kind = buffer.ReadByte();
        tile.col = buffer.ReadByte();
        tile.row = buffer.ReadByte();
        tile.layer = buffer.ReadByte();
        valid = valid && OnGrid(tile);
        out.tiles.push_back(tile);
    }
    if (buffer.BytesLeft() < 4)
        return ReadResult::Lost;
    const int32_t stepCount = buffer.ReadLong();
    // A step takes at least the one byte of its entry count, so there can be no more steps than
    // bytes left. This bounds the resize below.
    if (stepCount < 0 || stepCount > buffer.BytesLeft())
        return ReadResult::Lost;
    out.steps.resize(static_cast<std::size_t>(stepCount));
    for (std::vector<LayoutStateEntry>& step : out.steps) {
        // Earlier steps may have used up the bytes that the test of the step count saw, so each
        // step looks again.
        if (buffer.BytesLeft() < 1)
            return ReadResult::Lost;
        const int entryCount = buffer.ReadByte();
        // With 10 bytes left, 10 / 3 gives room for 3 entries; a count of 4 ends the reading as
        // Lost.
        if (entryCount > buffer.BytesLeft() / kCompactEntryBytes)
            return ReadResult::Lost;
        step.resize(static_cast<std::size_t>(entryCount));
        for (LayoutStateEntry& entry : step) {
            entry.index = buffer.ReadByte();
            entry.face = buffer.ReadByte();
            entry.action = buffer.ReadByte();
            valid = valid && EntryValid(entry, itemCount);
        }
    }
    return valid ? ReadResult::Ok : ReadResult::Skipped;
}

// Unlike ReadCompact, this can give up at the first bad value: it reads from a separate body, and
// Read has already moved the outer position past the whole record.
bool ReadWideBody(Buffer& body, LayoutState& out)
{
    if (body.BytesLeft() < 4)
        return false;
    const int32_t itemCount = body.ReadLong();
    if (!ReadHeader(body, itemCount, kWideTileBytes, out) || !SizesValid(out))
        return false;
    for (int i = 0; i < itemCount; ++i) {
        LayoutStateTile tile;
        tile.active = body.ReadBoolean();
        tile.face = body.ReadLong();
        tile.kind = body.ReadLong();
        tile.col = body.ReadByte();
        tile.row = body.ReadByte();
        tile.layer = body.ReadByte();
        if (!OnGrid(tile) || tile.face < 0 || tile.kind < 0)
            return false;
        out.tiles.push_back(tile);
    }
    if (body.BytesLeft() < 4)
        return false;
    const int32_t stepCount = body.ReadLong();
    // Each step opens with a 32-bit entry count, hence at least four bytes per step.
    if (stepCount < 0 || stepCount > body.BytesLeft() / 4)
        return false;
    out.steps.resize(static_cast<std::size_t>(stepCount));
    for (std::vector<LayoutStateEntry>& step : out.steps) {
        if (body.BytesLeft() < 4)
            return false;
        const int32_t entryCount = body.ReadLong();
        // The count is signed and 32 bits wide here, so a negative one must be refused before the
        // resize turns it into a huge size.
        if (entryCount < 0 || entryCount > body.BytesLeft() / kWideEntryBytes)
            return false;
        step.resize(static_cast<std::size_t>(entryCount));
        for (LayoutStateEntry& entry : step) {
            entry.index = body.ReadLong();
            entry.face = body.ReadLong();
            entry.action = body.ReadByte();
            if (!EntryValid(entry, itemCount))
                return false;
        }
    }
    return true;
}

// The narrowing casts lose nothing only because Write comes here after FitsCompact has said yes.
// The tile count, the three sizes and the step count keep 32 bits, so that test does not look at
// the sizes or the number of steps.
void WriteCompact(const LayoutState& state, Buffer& buffer)
{
    buffer.WriteLong(static_cast<int32_t>(state.tiles.size()));
    buffer.WriteLong(state.layerCount);
    buffer.WriteLong(state.rowCount);
    buffer.WriteLong(state.colCount);
    for (const LayoutStateTile& tile : state.tiles) {
        buffer.WriteBoolean(tile.active);
        buffer.WriteByte(static_cast<uint8_t>(tile.face));
        buffer.WriteByte(static_cast<uint8_t>(tile.kind));
        buffer.WriteByte(static_cast<uint8_t>(tile.col));
        buffer.WriteByte(static_cast<uint8_t>(tile.row));
        buffer.WriteByte(static_cast<uint8_t>(tile.layer));
    }
    buffer.WriteLong(static_cast<int32_t>(state.steps.size()));
    for (const std::vector<LayoutStateEntry>& step : state.steps) {
        buffer.WriteByte(static_cast<uint8_t>(step.size()));
        for (const LayoutStateEntry& entry : step) {
            buffer.WriteByte(static_cast<uint8_t>(entry.index));
            buffer.WriteByte(static_cast<uint8_t>(entry.face));
            buffer.WriteByte(static_cast<uint8_t>(entry.action));
        }
    }
}

// The body is built in a buffer of its own because its length has to stand in front of it. That
// length is what lets Read step over a record whose version or contents it refuses.
void WriteWide(const LayoutState& state, Buffer& buffer)
{
    Buffer body;
    body.WriteLong(static_cast<int32_t>(state.tiles.size()));
    body.WriteLong(state.layerCount);
    body.WriteLong(state.rowCount);
    body.WriteLong(state.colCount);
    for (const LayoutStateTile& tile : state.tiles) {
        body.WriteBoolean(tile.active);
        body.WriteLong(tile.face);
        body.WriteLong(tile.kind);
        // The place keeps one byte per value in this form too, so only face, kind, the counts and
        // the undo index gain range.
        body.WriteByte(static_cast<uint8_t>(tile.col));
        body.WriteByte(static_cast<uint8_t>(tile.row));
        body.WriteByte(static_cast<uint8_t>(tile.layer));
    }
    body.WriteLong(static_cast<int32_t>(state.steps.size()));
    for (const std::vector<LayoutStateEntry>& step : state.steps) {
        body.WriteLong(static_cast<int32_t>(step.size()));
        for (const LayoutStateEntry& entry : step) {
            body.WriteLong(entry.index);
            body.WriteLong(entry.face);
            body.WriteByte(static_cast<uint8_t>(entry.action));
        }
    }
    buffer.WriteLong(kWideTag);
    buffer.WriteLong(kWideVersion);
    buffer.WriteLong(body.GetDataLen());
    buffer.WriteBytes(body.GetDataPtr(), body.GetDataLen());
}

} // namespace

void Write(const LayoutState& state, Buffer& buffer)
{
    if (state.FitsCompact())
        WriteCompact(state, buffer);
    else
        WriteWide(state, buffer);
}

ReadResult Read(Buffer& buffer, LayoutState& out)
{
    if (buffer.BytesLeft() < 4)
        return ReadResult::Lost;
    // This value is either the wide tag or a compact record's tile count. Any other negative
    // number goes on to ReadCompact, where ReadHeader refuses it and the answer is Lost.
    const int32_t first = buffer.ReadLong();
    if (first != kWideTag)
        return ReadCompact(buffer, first, out);

    // Eight bytes hold the version and the length.
    if (buffer.BytesLeft() < 8)
        return ReadResult::Lost;
    const int32_t version = buffer.ReadLong();
    const int32_t length = buffer.ReadLong();
    if (length < 0 || length > buffer.BytesLeft())
        return ReadResult::Lost;
    Buffer body;
    // The position counts bits. For a wide record at the very start of the buffer, tag, version
    // and length end at bit 96, so start is 12; with a length of 40 the position below becomes (12
    // + 40) * 8 = 416.
    const int start = buffer.mReadBitPos / 8;
    body.SetData(buffer.GetDataPtr() + start, length);
    // Moved on before the body is judged, so that a refused record leaves the position just past
    // itself as well.
    buffer.mReadBitPos = (start + length) * 8;
    // A later version is a record this program does not know: passed over.
    if (version != kWideVersion || !ReadWideBody(body, out))
        return ReadResult::Skipped;
    return ReadResult::Ok;
}

} // namespace layoutstate

bool LayoutState::FitsCompact() const
{
    // The limit is 256 and not 255 because the count itself takes 32 bits; only the undo entries'
    // indices, 0 to 255 for 256 tiles, must fit a byte.
    if (tiles.size() > 256)
        return false;
    for (const LayoutStateTile& tile : tiles)
        if (!layoutstate::FitsByte(tile.face) || !layoutstate::FitsByte(tile.kind) ||
            !layoutstate::FitsByte(tile.col) || !layoutstate::FitsByte(tile.row) ||
            !layoutstate::FitsByte(tile.layer))
            return false;
    for (const std::vector<LayoutStateEntry>& step : steps) {
        // Here the count itself is stored in a byte, so 255 is the most.
        if (step.size() > 255)
            return false;
        for (const LayoutStateEntry& entry : step)
            if (!layoutstate::FitsByte(entry.index) || !layoutstate::FitsByte(entry.face) ||
                !layoutstate::FitsByte(entry.action))
                return false;
    }
    return true;
}

// --- The layout's side ---------------------------------------------------------------------------

void Layout_t::CaptureState(LayoutState& out) const
{
    // Only the first quarter of each tile is recorded; ApplyState works out the other three from
    // it.
    out.layerCount = mLayerCount;
    out.rowCount = mRowCount;
    out.colCount = mColCount;
    out.tiles.clear();
    out.tiles.reserve(static_cast<std::size_t>(mItemCount));
    for (int i = 0; i < mItemCount; ++i) {
        const LayoutCell& first = mItems[i].q[0];
        out.tiles.push_back({first.active, first.face, first.kind, first.col, first.row, first.layer});
    }
    out.steps.clear();
    out.steps.reserve(mUndoSteps.size());
    for (const LayoutUndoStep& step : mUndoSteps) {
        std::vector<LayoutStateEntry>& saved = out.steps.emplace_back();
        saved.reserve(step.size());
        for (const LayoutUndoEntry& entry : step)
            saved.push_back({entry.index, entry.face, entry.action});
    }
}

void Layout_t::SaveState(Buffer& buffer) const
{
    LayoutState state;
    CaptureState(state);
    layoutstate::Write(state, buffer);
}

// Expects a record that Read has accepted or CaptureState has made: the counts and places are used
// as they are, without another test.
void Layout_t::ApplyState(const LayoutState& state)
{
    ResetSelection();

    // Tiles the record does not hold leave the board.
    const int itemCount = static_cast<int>(state.tiles.size());
    // Needs the old mItemCount, so it runs before the new one is set. Going from 144 tiles to 100,
    // it switches off tiles 100 to 143.
    for (int i = itemCount; i < mItemCount; ++i)
        mItems[i].SetActive(false);
    mItemCount = itemCount;
    mLayerCount = state.layerCount;
    mRowCount = state.rowCount;
    mColCount = state.colCount;

    for (int i = 0; i < itemCount; ++i) {
        const LayoutStateTile& tile = state.tiles[static_cast<std::size_t>(i)];
        LayoutItem& item = mItems[i];
        // Each tile is active while it is being placed, whatever the record says; its saved state
        // is set after PlaceItem.
        item.SetActive(true);
        for (int k = 0; k < 4; ++k) {
            LayoutCell& cell = item.q[k];
            cell.layer = tile.layer;
            // The high bit of k gives the row and the low bit the column. A tile at row 4, column
            // 6 gets the quarters (4,6), (4,7), (5,6) and (5,7).
            cell.row = tile.row + (k >> 1);
            cell.col = tile.col + (k & 1);
        }
        PlaceItem(i);
        item.SetActive(tile.active);
        for (LayoutCell& cell : item.q) {
            cell.active = tile.active;
            cell.face = tile.face;
            cell.kind = tile.kind;
        }
    }

    mUndoSteps.clear();
    // A half-built step belongs to the game being replaced and must not end up in the restored
    // history.
    mPendingStep.clear();
    mUndoSteps.reserve(state.steps.size());
    for (const std::vector<LayoutStateEntry>& saved : state.steps) {
        LayoutUndoStep& step = mUndoSteps.emplace_back();
        step.reserve(saved.size());
        for (const LayoutStateEntry& entry : saved) {
            // Fields that the record does not carry keep the defaults of LayoutUndoEntry.
            LayoutUndoEntry restored;
            restored.index = entry.index;
            restored.face = entry.face;
            restored.action = entry.action;
            step.push_back(restored);
        }
    }
    // Comes last because the quarters' places and active flags are final only now.
    RebuildGrid();
}

bool Layout_t::LoadState(Buffer& buffer)
{
    // Reading into a local record leaves the board untouched when the answer is not Ok. The
    // buffer's position has moved all the same, and the caller cannot tell Skipped from Lost by
    // the false.
    LayoutState state;
    if (layoutstate::Read(buffer, state) != layoutstate::ReadResult::Ok)
        return false;
    ApplyState(state);
    return true;
}
