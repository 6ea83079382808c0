// A player's progress in one of the two ways to play (levels one by one, or
// the story campaign): where the game stands, what the player has seen and
// earned, and the level records of the simple mode.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Korvo {
class Buffer;
}
class SaveReader;

// A level unlocked in simple mode, with the player's best results.
struct LevelRecord {
    int levelIndex = 0; // global level index over the stage list
    int bestTime = 0;   // ticks of the fastest finish; 0 = none
    int bestScore = 0;  // best level score plus time bonus; 0 = none
    bool fast = false;  // once finished in less than 0.66 of the time limit
    bool operator==(const LevelRecord&) const = default;
};

class ProgressRecord {
public:
    static constexpr int kTipCount = 22;
    static constexpr int kMiniGameCount = 20;
    // miniGameState values.
    static constexpr uint8_t kMiniGameNotStarted = 0;
    static constexpr uint8_t kMiniGameStarted = 1;
    static constexpr uint8_t kMiniGameCompleted = 2;

    // Every field to its reset value; levelOrder is kept.
    void Reset();

    // The record in the player file's order; the saved board only while
    // levelSaved is set and there is one.
    void Write(Korvo::Buffer& buffer) const;
    // The reverse of Write. Fields the file does not hold (gameType,
    // hintAllowance) stay as they are. A saved board that is damaged is
    // dropped (levelSaved cleared); the reader then tells the data damaged,
    // and the answer is false.
    bool Read(SaveReader& reader);

    // Whether an id names a tip or a mini-game of the arrays.
    static bool IsTipId(int id) { return id >= 0 && id < kTipCount; }
    static bool IsMiniGameId(int id) { return id >= 0 && id < kMiniGameCount; }

    int levelScore = 0;
    int stageIndex = 0;
    int totalScore = 0;
    int levelPosition = 0;
    int tilesetIndex = 0;
    bool gameStarted = false;
    bool levelSaved = false;
    int gameType = 0; // not stored
    int boardClock = 0;
    std::vector<int> levelOrder; // level numbers, -1 for a finished level
    bool helpDontShow = false;
    bool pairLeftDontShow = false;
    int clothesValue = 0;
    int clothesJewelsFound = 0;
    int bonusJewelsFound = 0;
    // A clothes piece was bought whose clothes screen the board has not
    // shown yet: the level was left (the window closed, the menu's quit, a
    // replay) in the moment between the jewel that bought it and the board
    // leaving for the clothes. The board shows it when play comes back.
    // Stored after the records, and only while set (UserProfile::Write).
    bool clothesScreenDue = false;
    std::array<bool, kTipCount> tipSeen{};
    int hintAllowance = 2; // not stored
    bool showFree = true;
    std::vector<std::string> shownDialogs;
    std::vector<int> ownedClothes;
    std::array<uint8_t, kMiniGameCount> miniGameState{};
    std::vector<LevelRecord> levelRecords;
    // The saved board of the level being played (game/layout/
    // LayoutState.h) as the player file holds it; empty when there is none.
    std::vector<uint8_t> savedBoard;
};
