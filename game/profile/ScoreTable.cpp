/*
 * Holds one shared table of scores and carries it to and from a file. A new table has no rows, so
 * Insert takes nothing, and no path, so Save does nothing, until Load provides both. Insert then
 * finds a place with FindInsertRow, shifts the rows below it down and saves the whole table
 * through Write.
 */
#include "game/profile/ScoreTable.h"

#include "core/Buffer.h"
#include "core/StringUtil.h"
#include "game/base/TextTable.h"
#include "game/profile/SaveFiles.h"
#include "game/profile/SaveReader.h"

namespace {

std::unique_ptr<ScoreTable> gScoreTable;

} // namespace

ScoreTable& ScoreTable::Instance()
{
    // Made anew if asked for after DestroyInstance, and then without rows until the next Load;
    // references from before dangle.
    if (!gScoreTable)
        gScoreTable = std::make_unique<ScoreTable>();
    return *gScoreTable;
}

void ScoreTable::DestroyInstance() { gScoreTable.reset(); }

bool ScoreTable::Load(const std::string& path)
{
    mPath = path;
    Korvo::Buffer buffer;
    // A table that is there but cannot be read is not written over
    // (SaveFiles.h): the default one shows meanwhile.
    if (savefiles::ReadFile(path, buffer, kUnreadableScores) != savefiles::ReadResult::Read)
        MakeDefault();
    else if (!Read(buffer))
        savefiles::KeepDamagedFile(path, buffer, kLostScores);
    savefiles::ReportFailures();
    return true;
}

void ScoreTable::Save()
{
    if (mPath.empty())
        return;
    Korvo::Buffer buffer;
    Write(buffer);
    savefiles::Write(mPath, buffer);
    savefiles::ReportFailures();
}

void ScoreTable::Reset()
{
    MakeDefault();
    Save();
}

void ScoreTable::MakeDefault()
{
    mRows.assign(kRows, ScoreEntry());
    for (int i = 0; i < kRows; ++i) {
        ScoreEntry& row = mRows[static_cast<std::size_t>(i)];
        const std::string key = "User" + std::to_string(i);
        row.name = GetText(key);
        // Row 0 gets 10000 and row 9 gets 1000.
        row.score = 10000 - 1000 * i;
    }
}

const ScoreEntry* ScoreTable::GetRow(int index) const
{
    if (index < 0 || index >= GetRowCount())
        return nullptr;
    return &mRows[static_cast<std::size_t>(index)];
}

bool ScoreTable::FindInsertRow(int score, int& row) const
{
    for (int i = 0; i < GetRowCount() && i < kRows; ++i) {
        // With the default scores, 8500 stops at row 2 (8000), 9000 also gets row 2, below its
        // equal, and 1000 finds no row.
        if (mRows[static_cast<std::size_t>(i)].score < score) {
            row = i;
            return true;
        }
    }
    row = -1;
    return false;
}

int ScoreTable::Insert(const std::u16string& name, int score, int stageIndex, int levelPosition)
{
    int row = -1;
    if (!FindInsertRow(score, row))
        return -1;
    ScoreEntry entry;
    entry.stageIndex = stageIndex;
    entry.score = score;
    entry.levelPosition = levelPosition;
    entry.name = name;
    mRows.insert(mRows.begin() + row, std::move(entry));
    // Inserting into a full table makes one row too many; the last one falls off.
    if (GetRowCount() > kRows)
        mRows.resize(kRows);
    Save();
    return row;
}

void ScoreTable::Write(Korvo::Buffer& buffer) const
{
    // No row count or field names are stored, so Read has to take the same fields in the same
    // order.
    for (const ScoreEntry& row : mRows) {
        buffer.WriteLong(row.score);
        buffer.WriteLong(row.stageIndex);
        buffer.WriteLong(row.levelPosition);
        buffer.WriteString(Korvo::WStringToString(row.name));
    }
}

bool ScoreTable::Read(Korvo::Buffer& buffer)
{
    SaveReader reader(buffer);
    mRows.assign(kRows, ScoreEntry());
    for (ScoreEntry& row : mRows) {
        row.score = reader.Long();
        row.stageIndex = reader.Long();
        row.levelPosition = reader.Long();
        row.name = Korvo::StringToWString(reader.Name());
    }
    // Asked after the loop: the rows are filled even from damaged data, and Load keeps them.
    return !reader.Damaged();
}
