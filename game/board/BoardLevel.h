// The level being played on the board: the stage and the indices the
// progress record names, the record of the level played (the level number
// at that position of the level order) and the record at the raw position
// (its jewel counts), the game type that picks the layout, the layout that
// failed to load, and whether the level is kept for the board's return
// from the clothes.
#pragma once

#include <string>

class Stage;
class StageLevel;

class BoardLevel {
public:
    // The records of the progress record's stage and position; the game
    // type stays until the layout is prepared.
    void Find();
    // The game type of the level played: its record's, 0 when it names none
    // of the three.
    void TakeGameType();
    // Everything play may open is read (kept) at the level's start, behind
    // the level's name: no frame of play opens a file.
    static void KeepFiles();

    Stage* CurrentStage() const { return mStage; }
    int StageIndex() const { return mStageIndex; }
    // The level's position in the stage (the progress record's).
    int LevelPosition() const { return mLevelPosition; }
    // Its index over all the stages, where its best results are kept.
    int GlobalIndex() const { return mGlobalLevelIndex; }
    // The level played: null before a level is found.
    const StageLevel* PlayedLevel() const { return mLevelRecord; }
    // The record at the level's position in the stage (its jewel counts).
    const StageLevel* PositionRecord() const { return mPositionRecord; }
    // The minutes the level gives (20 with no record).
    int Minutes() const;

    // 0 the plain layout, 1 the collection swap, 2 layer by layer.
    int GameType() const { return mGameType; }
    void SetGameType(int type) { mGameType = type; }

    // The layout that failed to load, for the message.
    const std::string& FailedLayout() const { return mFailedLayout; }
    void SetFailedLayout(const std::string& name) { mFailedLayout = name; }

    // A board activated anew forgets the level played.
    void ForgetPlayed() { mLevelRecord = nullptr; }
    // The board leaves for the clothes: its next activation resumes the
    // level instead of starting it again. Taken once.
    void KeepForReturn() { mKeep = true; }
    bool TakeKept()
    {
        const bool kept = mKeep;
        mKeep = false;
        return kept;
    }

private:
    Stage* mStage = nullptr;
    int mStageIndex = 0;
    int mLevelPosition = 0;
    int mGlobalLevelIndex = 0;
    const StageLevel* mLevelRecord = nullptr;
    const StageLevel* mPositionRecord = nullptr;
    int mGameType = 0;
    std::string mFailedLayout;
    bool mKeep = false;
};
