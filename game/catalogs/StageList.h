// The campaign's stages: a stage list names the stage files (section
// "Stages", in case-insensitive key order), and every stage file names its
// levels, the mini-games after some of them, the story dialogs, the
// background, the story character, the jewels and the clothes on offer.
//
// Levels are numbered inside a stage by their place in the stage's level
// list ("position"), and across a whole list, stage after stage, by a global
// index; both count the levels of the list's game type.
//
// Every lookup answers for any index: a level, stage or dialog the lists do
// not hold gives null, "" or -1.
#pragma once

#include "game/base/GameServices.h"

#include <string>
#include <vector>

class IniFile_t;
class IniSection;

class StageLevel {
public:
    std::string mName;   // a text-table key, trimmed of blanks
    std::string mLayout; // layout file under "Layouts/"
    int mClothesCount = 3;
    int mBonusCount = 5;
    int mType = 0; // 0 usual, 1 swap collections, 2 one collection
    int mTime = 20; // minutes

    void Read(IniSection& section);
};

// A mini-game that follows the level at position mLevel.
struct StageGame {
    int mLevel = 0;
    int mMiniGameId = 0;
};

class Stage {
public:
    static constexpr int kLevelLists = 3;
    // Mini-game ids run from 0 to this - 1; a "Games" pair naming another
    // is dropped when the stage is read.
    static constexpr int kMiniGameIdCount = 16;
    static bool IsMiniGameId(int id) { return id >= 0 && id < kMiniGameIdCount; }

    Stage() = default;
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // An unreadable file gives a stage without levels and with the defaults.
    void Load(const std::string& fileName);
    // The keys of [Main], then one level per section whose name holds
    // "Level" (exact case), in name order.
    void Read(IniFile_t& file);
    void Clear();

    // Levels of game type 1 and 2 select their own lists (which no file
    // fills); any other type the list of type 0.
    int GetLevelCount(int type) const;
    // Null for an index outside the list.
    StageLevel* GetLevel(int index, int type) const;
    // The mini-game of the first pair at that position; -1 when none.
    int GetMiniGameForLevel(int position) const;
    bool HasDialogAtLevel(int position) const;
    // The dialog told at that position; "" when there is none, also when
    // the place of the position has no dialog name.
    std::string GetDialogName(int position) const;
    std::string GetDialogFile(int position) const;

    std::vector<StageLevel*> mLevels[kLevelLists]; // owned
    std::string mName;
    std::string mBack; // background name
    std::string mPers; // the story character shown on its levels
    int mPersAppear = 0; // position of the first level showing the character
    std::vector<StageGame> mGames;
    std::vector<int> mDialogLevels;
    std::vector<std::string> mDialogNames;
    std::vector<std::string> mDialogFiles; // "data/dialogs/" + name + ".txt"
    std::vector<std::string> mJewels;
    int mScoresForJewel = 100;
    std::vector<std::string> mClothes;

private:
    const std::vector<StageLevel*>& LevelList(int type) const;
    int DialogPlace(int position) const;
};

class StageList {
public:
    StageList() = default;
    ~StageList();
    StageList(const StageList&) = delete;
    StageList& operator=(const StageList&) = delete;

    // Reads the list and every stage it names; what was loaded before is
    // dropped. An unreadable list leaves no stages.
    void Load(const std::string& fileName);
    // The stage files a list names, in key name order.
    static std::vector<std::string> ListFiles(IniFile_t& list);
    void Clear();

    int GetStageCount() const { return int(mStages.size()); }
    // Null for an index outside the list.
    Stage* GetStage(int index) const;
    // The levels of the list's game type over all stages.
    int GetTotalLevelCount() const;
    // Level counts of the stages before the stage, plus position; a stage
    // past the end gives the total.
    int GetGlobalLevelIndex(int stage, int position) const;
    // Null for a global index outside 0 to total - 1.
    StageLevel* GetLevelByGlobalIndex(int global) const;
    // The stage and the position inside it; (0, 0) and false for a global
    // index outside 0 to total - 1.
    bool GetStageAndPosition(int global, int& stage, int& position) const;

    std::vector<Stage*> mStages; // owned
    int mGameType = 0;           // the game type whose levels are counted
};

// Made by the game application: the adventure's stages and the simple
// mode's.
extern StageList* gStagesAdventure;
extern StageList* gStagesSimple;

// The stages of a mode: the adventure's in adventure mode, else the simple
// mode's.
StageList* StagesOfMode(GameMode mode);
// The stages of the game mode in force (CurrentGameMode).
StageList* CurrentStageList();
