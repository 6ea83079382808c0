// The ten best total scores of the game, with the player's name and the
// stage and level reached: "scoretable.dat" in the saves' folder. The table
// is written whenever it changes (a score taken, the table cleared), so a
// run that ends badly loses nothing of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Korvo {
class Buffer;
}

struct ScoreEntry {
    int stageIndex = 0;
    int score = 0;
    int levelPosition = 0;
    std::u16string name;
    bool operator==(const ScoreEntry&) const = default;
};

class ScoreTable {
public:
    static constexpr int kRows = 10;

    // The table the game uses, made on first call with no rows and no path.
    static ScoreTable& Instance();
    static void DestroyInstance();

    // Keeps the path and reads the file, or makes the default table when it
    // is missing or cannot be read. One that is there but cannot be read is
    // not written over while it stays so (its saves are dropped), and the
    // player is told (kUnreadableScores). A damaged file gives what it holds
    // (zero scores and empty names for what is missing); its bytes are kept
    // aside at once and the player is told (kLostScores). Always true.
    bool Load(const std::string& path);
    // The text keys of what a damaged score table cost, and of what one
    // that cannot be read costs.
    static constexpr const char* kLostScores = "LostScores";
    static constexpr const char* kUnreadableScores = "UnreadableScores";
    // Writes the file; nothing before Load named it.
    void Save();
    // The default table, saved.
    void Reset();

    // Null outside the rows.
    const ScoreEntry* GetRow(int index) const;
    int GetRowCount() const { return static_cast<int>(mRows.size()); }
    // The first row whose score is strictly lower than the score; false when
    // none is (a score equal to a row's goes below it).
    bool FindInsertRow(int score, int& row) const;
    // Puts the score in its row, drops the row pushed out and saves; the row
    // taken, or -1 (nothing changes then).
    int Insert(const std::u16string& name, int score, int stageIndex, int levelPosition);

    // The file: every row as score, stage, level (32 bits each) and the name
    // narrowed to 8 bits (empty when it cannot be). Reading takes exactly
    // kRows rows; false when the data is damaged.
    void Write(Korvo::Buffer& buffer) const;
    bool Read(Korvo::Buffer& buffer);

    const std::string& Path() const { return mPath; }

private:
    // Row i is named by the text "User<i>" and scores 10000 - 1000 i.
    void MakeDefault();

    std::vector<ScoreEntry> mRows;
    std::string mPath;
};
