/*
 * Turns a progress record into a flat run of bytes and back. Nothing in the bytes names a field,
 * so Write and Read must take the same fields in the same order and widths, and a change to one
 * needs its match in the other. Lists go as a count and then their elements. A saved board comes
 * last, announced by a flag well ahead of it.
 */
#include "game/profile/ProgressRecord.h"

#include "core/Buffer.h"
#include "game/layout/LayoutState.h"
#include "game/profile/SaveReader.h"

using Korvo::Buffer;

namespace {

// A level record in the file: three ints and a byte.
constexpr int kLevelRecordBytes = 13;
// The shortest string: its length alone.
constexpr int kStringBytes = 2;

} // namespace

void ProgressRecord::Reset()
{
    // The assignment below replaces every member, so the order is moved out first.
    std::vector<int> order = std::move(levelOrder);
    *this = ProgressRecord();
    levelOrder = std::move(order);
}

void ProgressRecord::Write(Buffer& buffer) const
{
    // With levelSaved set but no board bytes the flag goes out false; otherwise Read would look
    // for a board that was never written.
    const bool boardSaved = levelSaved && !savedBoard.empty();
    buffer.WriteLong(levelScore);
    buffer.WriteBoolean(helpDontShow);
    buffer.WriteBoolean(pairLeftDontShow);
    buffer.WriteLong(stageIndex);
    buffer.WriteLong(totalScore);
    buffer.WriteLong(levelPosition);
    buffer.WriteLong(tilesetIndex);
    buffer.WriteBoolean(gameStarted);
    buffer.WriteBoolean(boardSaved);
    buffer.WriteLong(boardClock);
    buffer.WriteBoolean(showFree);
    buffer.WriteLong(clothesValue);
    buffer.WriteLong(clothesJewelsFound);
    buffer.WriteLong(bonusJewelsFound);
    buffer.WriteLong(static_cast<int32_t>(shownDialogs.size()));
    for (const std::string& name : shownDialogs)
        buffer.WriteString(name);
    buffer.WriteLong(static_cast<int32_t>(levelOrder.size()));
    for (int level : levelOrder)
        buffer.WriteLong(level);
    buffer.WriteLong(static_cast<int32_t>(ownedClothes.size()));
    for (int item : ownedClothes)
        buffer.WriteLong(item);
    // Neither this array nor the tips carry a count, so changing kMiniGameCount or kTipCount
    // shifts everything stored after them.
    buffer.WriteBytes(miniGameState.data(), kMiniGameCount);
    for (bool seen : tipSeen)
        buffer.WriteBoolean(seen);
    buffer.WriteLong(static_cast<int32_t>(levelRecords.size()));
    for (const LevelRecord& record : levelRecords) {
        buffer.WriteLong(record.levelIndex);
        buffer.WriteLong(record.bestTime);
        buffer.WriteLong(record.bestScore);
        buffer.WriteBoolean(record.fast);
    }
    if (boardSaved)
        buffer.WriteBytes(savedBoard.data(), static_cast<int>(savedBoard.size()));
}

bool ProgressRecord::Read(SaveReader& reader)
{
    levelScore = reader.Long();
    helpDontShow = reader.Boolean();
    pairLeftDontShow = reader.Boolean();
    stageIndex = reader.Long();
    totalScore = reader.Long();
    levelPosition = reader.Long();
    tilesetIndex = reader.Long();
    gameStarted = reader.Boolean();
    levelSaved = reader.Boolean();
    boardClock = reader.Long();
    showFree = reader.Boolean();
    clothesValue = reader.Long();
    clothesJewelsFound = reader.Long();
    bonusJewelsFound = reader.Long();

    shownDialogs.clear();
    for (int n = reader.Count(kStringBytes); n > 0; --n)
        shownDialogs.push_back(reader.String());
    levelOrder.clear();
    for (int n = reader.Count(4); n > 0; --n)
        levelOrder.push_back(reader.Long());
    ownedClothes.clear();
    for (int n = reader.Count(4); n > 0; --n)
        ownedClothes.push_back(reader.Long());
    reader.Bytes(miniGameState.data(), kMiniGameCount);
    for (bool& seen : tipSeen)
        seen = reader.Boolean();
    levelRecords.clear();
    // Count runs once, before the first record. With 40 bytes left it accepts up to 40 / 13 = 3
    // records; a claim of 4 gives none.
    for (int n = reader.Count(kLevelRecordBytes); n > 0; --n) {
        LevelRecord record;
        record.levelIndex = reader.Long();
        record.bestTime = reader.Long();
        record.bestScore = reader.Long();
        record.fast = reader.Boolean();
        levelRecords.push_back(record);
    }

    savedBoard.clear();
    // True speaks only of the board: a fault in the fields above shows in the reader's flags.
    if (!levelSaved)
        return true;
    // The board is kept as the file holds it, once it reads whole.
    Buffer& buffer = reader.Buffer();
    const int start = buffer.mReadBitPos / 8;
    LayoutState board;
    // The parsed board is dropped; parsing checks the bytes and finds their end, as no length is
    // stored. From byte 100 to bit position 1200, bytes 100 to 149 are kept.
    const layoutstate::ReadResult result = layoutstate::Read(buffer, board);
    if (result == layoutstate::ReadResult::Ok) {
        const uint8_t* bytes = buffer.GetDataPtr() + start;
        savedBoard.assign(bytes, bytes + (buffer.mReadBitPos / 8 - start));
        return true;
    }
    // Cleared to agree with the empty savedBoard. After Lost, whatever follows the board is given
    // up too.
    levelSaved = false;
    if (result == layoutstate::ReadResult::Lost)
        reader.GiveUp();
    else
        reader.MarkDamaged();
    return false;
}
