/*
 * Reads a list of stage files into stages with their levels, mini-games and dialogs, and converts
 * between a stage with a position and one running level number. StageList::Load makes a Stage for
 * each listed file, and Stage::Read fills it, turning the files' level numbers from 1-based to
 * 0-based. A list owns its stages and a stage its levels, so pointers handed out end with the next
 * Clear. The running numbers depend on mGameType, which picks the level list that is counted.
 */
#include "game/catalogs/StageList.h"

#include "core/IniFile.h"
#include "core/NumberReader.h"
#include "core/StringUtil.h"
#include "platform/system/DebugOutput.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

using Korvo::SplitString;

// Both start null, so StagesOfMode and CurrentStageList return null until the lists are assigned.
StageList* gStagesAdventure = nullptr;
StageList* gStagesSimple = nullptr;

namespace {

// Files count levels from 1, the game from 0; the lowest number stays put
// rather than wrap.
int MinusOne(int value) { return value == INT_MIN ? INT_MIN : value - 1; }

int AtoI(const std::string& text) { return numbers::LeadingInt(text); }

// "%d,%d": a number, a comma right after it, a second number. False when the
// piece does not hold both.
bool ReadPair(const std::string& piece, int& first, int& second)
{
    // The outputs are written only after both numbers are read, so a failed piece leaves them as
    // they were.
    numbers::NumberScanner scanner(piece);
    int pair[2] = {0, 0};
    if (!scanner.ReadIntTuple(pair, 2))
        return false;
    first = pair[0];
    second = pair[1];
    return true;
}

std::string TrimmedBlanks(const std::string& text)
{
    // Strips spaces only; tabs stay. For "  Level 1 " first is 2 and last is 8, which gives the 7
    // characters "Level 1". Text of spaces alone has no first character to start from and returns
    // empty.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace

// --- StageLevel ------------------------------------------------------------------------------------

void StageLevel::Read(IniSection& section)
{
    section.GetString("Name", "", mName);
    mName = TrimmedBlanks(mName);
    section.GetString("Layout", "", mLayout);
    mClothesCount = section.GetInt("ClothesCount", 3);
    mBonusCount = section.GetInt("BonusCount", 5);
    mType = section.GetInt("Type", 0);
    mTime = section.GetInt("Time", 20);
}

// --- Stage -----------------------------------------------------------------------------------------

Stage::~Stage() { Clear(); }

// Frees the levels of every list and puts the fields back to the values Read gives for missing
// keys: PersAppear defaults to 1 in the file, which is 0 here.
void Stage::Clear()
{
    for (std::vector<StageLevel*>& list : mLevels) {
        for (StageLevel* level : list)
            delete level;
        list.clear();
    }
    mName.clear();
    mBack.clear();
    mPers.clear();
    mPersAppear = 0;
    mGames.clear();
    mDialogLevels.clear();
    mDialogNames.clear();
    mDialogFiles.clear();
    mJewels.clear();
    mScoresForJewel = 100;
    mClothes.clear();
}

void Stage::Load(const std::string& fileName)
{
    IniFile_t file;
    if (!file.LoadFromFile(fileName, true)) {
        Clear();
        return;
    }
    Read(file);
}

void Stage::Read(IniFile_t& file)
{
    // Read appends to the lists below, so a second call without this would mix two stages and keep
    // the old levels.
    Clear();
    // Without a [Main] every key takes its default; looking it up in a copy
    // keeps the file as it was read.
    IniSection none;
    IniSection& main = file.HasSection("Main") ? *file.GetSection("Main") : none;

    main.GetString("Name", "", mName);
    main.GetString("Back", "", mBack);
    main.GetString("Pers", "", mPers);
    mPersAppear = MinusOne(main.GetInt("PersAppear", 1));
    mScoresForJewel = main.GetInt("ScoresForJewel", 100);

    std::string value;
    std::vector<std::string> pieces;

    main.GetString("Games", "", value);
    SplitString(value.c_str(), ';', pieces);
    for (const std::string& piece : pieces) {
        StageGame game;
        // A piece without two numbers is skipped silently, unlike an unknown mini-game, which is
        // reported.
        if (!ReadPair(piece, game.mLevel, game.mMiniGameId))
            continue;
        // A game the factory cannot make would leave the board waiting on
        // nothing: the pair is dropped, and the developer's output says so.
        if (!IsMiniGameId(game.mMiniGameId)) {
            platform::OutputDebugText("Stage " + mName + ": Games pair '" + TrimmedBlanks(piece) + "' names mini-game " +
                                      std::to_string(game.mMiniGameId) + ", not one of 0 to " +
                                      std::to_string(kMiniGameIdCount - 1) + "; dropped\n");
            continue;
        }
        // Only the level is shifted: "5,1" becomes level 4 with mini-game 1.
        game.mLevel = MinusOne(game.mLevel);
        mGames.push_back(game);
    }

    main.GetString("Levels", "", value);
    SplitString(value.c_str(), ',', pieces);
    // Each piece keeps its place, even one that matches no level, because DialogPlace uses the
    // same index for the names and files. With Levels "2,5" and Dialogs "intro,party", position 4
    // is place 1 and gives "party".
    for (const std::string& piece : pieces)
        mDialogLevels.push_back(MinusOne(AtoI(piece)));

    main.GetString("Dialogs", "", value);
    SplitString(value.c_str(), ',', mDialogNames);
    for (const std::string& name : mDialogNames) {
        std::string path = "data/dialogs/";
        path += name;
        path += ".txt";
        mDialogFiles.push_back(path);
    }

    main.GetString("Jewels", "", value);
    SplitString(value.c_str(), ',', mJewels);
    main.GetString("Clothes", "", value);
    SplitString(value.c_str(), ',', mClothes);

    for (IniIterator it = file.SectionsBegin(); it != file.SectionsEnd(); ++it) {
        // The name only has to contain "Level", in that exact case. Levels are numbered by the
        // order the sections come in, not by digits in their names.
        if (std::strstr(it.GetName(), "Level") == nullptr)
            continue;
        StageLevel* level = new StageLevel();
        level->Read(*it.GetSection());
        mLevels[0].push_back(level);
    }
}

const std::vector<StageLevel*>& Stage::LevelList(int type) const
{
    // Types other than 1 and 2, negative ones included, use list 0, so an odd type cannot index
    // outside mLevels.
    return (type == 1 || type == 2) ? mLevels[type] : mLevels[0];
}

int Stage::GetLevelCount(int type) const { return int(LevelList(type).size()); }

StageLevel* Stage::GetLevel(int index, int type) const
{
    const std::vector<StageLevel*>& list = LevelList(type);
    if (index < 0 || index >= int(list.size()))
        return nullptr;
    return list[size_t(index)];
}

int Stage::GetMiniGameForLevel(int position) const
{
    // The first pair for a level wins. Read accepts ids from 0 up, so -1 cannot be mistaken for a
    // mini-game.
    for (const StageGame& game : mGames)
        if (game.mLevel == position)
            return game.mMiniGameId;
    return -1;
}

int Stage::DialogPlace(int position) const
{
    // Returns an index into the parallel dialog lists, not a level number; the first match wins if
    // a level is listed twice.
    for (size_t i = 0; i < mDialogLevels.size(); ++i)
        if (mDialogLevels[i] == position)
            return int(i);
    return -1;
}

bool Stage::HasDialogAtLevel(int position) const { return DialogPlace(position) >= 0; }

std::string Stage::GetDialogName(int position) const
{
    const int place = DialogPlace(position);
    // Levels may list more entries than Dialogs. Such a place has no name, so the result is empty
    // even though HasDialogAtLevel is true.
    if (place < 0 || place >= int(mDialogNames.size()))
        return std::string();
    return mDialogNames[size_t(place)];
}

std::string Stage::GetDialogFile(int position) const
{
    const int place = DialogPlace(position);
    if (place < 0 || place >= int(mDialogFiles.size()))
        return std::string();
    return mDialogFiles[size_t(place)];
}

// --- StageList -------------------------------------------------------------------------------------

StageList::~StageList() { Clear(); }

// Deleting a stage also deletes its levels through its destructor.
void StageList::Clear()
{
    for (Stage* stage : mStages)
        delete stage;
    mStages.clear();
}

std::vector<std::string> StageList::ListFiles(IniFile_t& list)
{
    std::vector<std::string> files;
    if (!list.HasSection("Stages"))
        return files;
    IniSection* section = list.GetSection("Stages");
    // The key names only fix the order.
    for (IniIterator it = section->KeysBegin(); it != section->KeysEnd(); ++it)
        files.emplace_back(it.GetValue());
    return files;
}

void StageList::Load(const std::string& fileName)
{
    Clear();
    IniFile_t list;
    if (!list.LoadFromFile(fileName, true))
        return;
    for (const std::string& file : ListFiles(list)) {
        Stage* stage = new Stage();
        stage->Load(file);
        // A stage whose file cannot be read is still added, with no levels, so the stages after it
        // keep their index.
        mStages.push_back(stage);
    }
}

Stage* StageList::GetStage(int index) const
{
    if (index < 0 || index >= int(mStages.size()))
        return nullptr;
    return mStages[size_t(index)];
}

int StageList::GetTotalLevelCount() const
{
    int total = 0;
    for (const Stage* stage : mStages)
        total += stage->GetLevelCount(mGameType);
    return total;
}

// Adds the levels of all earlier stages to the position: with stages of 10 and 8 levels, stage 1
// at position 3 is 13. A stage past the end gives the total level count and ignores the position;
// a negative stage counts nothing before it.
int StageList::GetGlobalLevelIndex(int stage, int position) const
{
    long long before = 0;
    for (int i = 0; i < stage && i < int(mStages.size()); ++i)
        before += mStages[size_t(i)]->GetLevelCount(mGameType);
    if (stage >= int(mStages.size()))
        return int(before);
    // The sum is made in long long so that an extreme position cannot overflow, then held to the
    // range of int.
    const long long global = before + position;
    return global > INT_MAX ? INT_MAX : global < INT_MIN ? INT_MIN : int(global);
}

// The inverse of GetGlobalLevelIndex: with stages of 10 and 8 levels, 13 passes the first stage
// and gives stage 1, position 3. Numbers below 0 or past the last level return false with both
// outputs 0.
bool StageList::GetStageAndPosition(int global, int& stage, int& position) const
{
    stage = 0;
    position = 0;
    if (global < 0)
        return false;
    int before = 0;
    for (int i = 0; i < int(mStages.size()); ++i) {
        const int count = mStages[size_t(i)]->GetLevelCount(mGameType);
        // A stage without levels can never satisfy this test, so it is stepped over.
        if (global < before + count) {
            stage = i;
            position = global - before;
            return true;
        }
        before += count;
    }
    return false;
}

StageLevel* StageList::GetLevelByGlobalIndex(int global) const
{
    int stage = 0;
    int position = 0;
    if (!GetStageAndPosition(global, stage, position))
        return nullptr;
    // Uses the same game type as the search above, so the position lies inside the list it was
    // counted from.
    return mStages[size_t(stage)]->GetLevel(position, mGameType);
}

// Every mode other than Adventure gets the simple list.
StageList* StagesOfMode(GameMode mode) { return mode == GameMode::Adventure ? gStagesAdventure : gStagesSimple; }

StageList* CurrentStageList() { return StagesOfMode(CurrentGameMode()); }
