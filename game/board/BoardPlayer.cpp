/*
 * Forwards the board's questions and changes to the ProfileManager singleton, the score table and
 * the application, keeping no state but one spare progress record. The calls look up the manager
 * or the application anew, so a change of player needs no notice here. Score changes and saving
 * are separate calls, and the caller decides when to save.
 */
#include "game/board/BoardPlayer.h"

#include "framework/app/KorvoAppBase.h"
#include "game/base/GameServices.h"
#include "game/base/ResourceIds.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/ScoreTable.h"

namespace board {

namespace {
// Lives as long as the program, so the reference Progress returns without a player stays valid.
ProgressRecord gNoPlayer;
} // namespace

// Ask again after a player is chosen: a reference taken before that still names the spare record,
// and writes through it do not reach the player.
ProgressRecord& Progress()
{
    ProgressRecord* record = ProfileManager::Instance().GetProgress();
    return record != nullptr ? *record : gNoPlayer;
}

bool InAdventure() { return CurrentGameMode() == GameMode::Adventure; }

void RestorePointer()
{
    if (Korvo::gKorvoAppBase != nullptr)
        Korvo::gKorvoAppBase->SetCursorImage(0, GetImageById(IMAGE_CUSTOM_POINTER));
}

void SaveProfile() { ProfileManager::Instance().SaveCurrentUser(); }

void SwitchScreenTo(int code)
{
    if (gGameServices != nullptr)
        gGameServices->SwitchScreen(code);
}

int EnterFinalScore()
{
    ProfileManager& profiles = ProfileManager::Instance();
    const UserProfile* user = profiles.GetCurrentUser();
    const ProgressRecord* record = profiles.GetProgress();
    // Without a player the table is left untouched. Otherwise it gets the record's values as they
    // stand now, so enter the score before anything resets or advances the record.
    if (user == nullptr || record == nullptr)
        return -1;
    return ScoreTable::Instance().Insert(user->name, record->totalScore, record->stageIndex, record->levelPosition);
}

void AddScore(int points) { ProfileManager::Instance().AddScore(points); }

void AddTotalScore(int points) { ProfileManager::Instance().AddTotalScore(points); }

// The same test by which Progress picks its record: false means that Progress would hand out the
// spare one.
bool HasPlayer() { return ProfileManager::Instance().GetProgress() != nullptr; }

bool TipSeen(int id) { return ProfileManager::Instance().IsTipSeen(id); }

void MarkTipSeen(int id) { ProfileManager::Instance().MarkTipSeen(id); }

bool StorySeen(const std::string& dialogName) { return ProfileManager::Instance().HasSeenDialog(dialogName); }

void MarkStorySeen(const std::string& dialogName) { ProfileManager::Instance().MarkDialogSeen(dialogName); }

bool MiniGameStarted(int id) { return ProfileManager::Instance().IsMiniGameStarted(id); }

bool MiniGameCompleted(int id) { return ProfileManager::Instance().IsMiniGameCompleted(id); }

void MarkMiniGameStarted(int id) { ProfileManager::Instance().MarkMiniGameStarted(id); }

void MarkMiniGameCompleted(int id) { ProfileManager::Instance().MarkMiniGameCompleted(id); }

void MarkGameInProgress() { ProfileManager::Instance().MarkGameInProgress(); }

void ClearInProgressAndSave() { ProfileManager::Instance().ClearInProgressAndSave(); }

void ClearSavedGame() { ProfileManager::Instance().ClearSavedGame(); }

bool RestoreSavedBoard(Layout_t* layout)
{
    ProfileManager& profiles = ProfileManager::Instance();
    // Must come before the restore, which takes no layout of its own and so depends on the one set
    // here.
    profiles.SetBoardLayout(layout);
    return profiles.RestoreSavedBoard();
}

int CurrentLevelNumber() { return ProfileManager::Instance().CurrentLevelNumber(); }

bool IsLastLevelLeft() { return ProfileManager::Instance().IsLastLevelLeft(); }

int CompleteCurrentLevel() { return ProfileManager::Instance().CompleteCurrentLevel(); }

void PostponeCurrentLevel() { ProfileManager::Instance().PostponeCurrentLevel(); }

void SkipToNextStage() { ProfileManager::Instance().SkipToNextStage(); }

void RebuildLevelOrder(ProgressRecord& record) { ProfileManager::Instance().RebuildLevelOrder(record); }

LevelRecord* FindLevelRecord(int levelIndex) { return ProfileManager::Instance().FindLevelRecord(levelIndex); }

void OpenFirstLevelWithoutRecord(int levelCount)
{
    ProfileManager& profiles = ProfileManager::Instance();
    // The level found is passed on unchecked, so the case where no level lacks a record rests with
    // these two profile calls.
    profiles.AddLevelRecord(profiles.FirstLevelWithoutRecord(levelCount));
}

} // namespace board
