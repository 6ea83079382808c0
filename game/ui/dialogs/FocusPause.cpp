/*
 * Decides whether a lost focus pauses the board, and pauses it. PauseBoardOnFocusLost collects the
 * facts and FocusLossPauses judges them from the struct alone, without asking any global object.
 */
#include "game/ui/dialogs/FocusPause.h"

#include "framework/app/KorvoAppBase.h"
#include "game/profile/ProfileManager.h"

namespace {

// Not owned: a board must be taken out here before it is destroyed.
FocusPausableBoard* gBoard = nullptr;

} // namespace

void SetFocusPausableBoard(FocusPausableBoard* board) { gBoard = board; }

FocusPausableBoard* GetFocusPausableBoard() { return gBoard; }

bool FocusLossPauses(const FocusLossFacts& facts)
{
    if (!facts.boardShown)
        return false;
    // Answered before the other facts, so a story pop-up pauses even with a dialog open or no
    // player.
    if (facts.boardState == FocusPausableBoard::kStoryStarting || facts.boardState == FocusPausableBoard::kStoryShown)
        return true;
    return !facts.levelCompleteShowing && !facts.blockingDialogOpen && facts.hasPlayer && facts.gameInProgress;
}

bool PauseBoardOnFocusLost(FocusPausableBoard* board)
{
    if (board == nullptr)
        return false;
    FocusLossFacts facts;
    facts.boardShown = board->IsShownOnScreen();
    facts.boardState = board->GetBoardState();
    facts.levelCompleteShowing = board->IsLevelCompleteShowing();
    // Without an application no dialog counts as open.
    if (Korvo::KorvoAppBase* app = Korvo::gKorvoAppBase) {
        for (int id : {kHelpDialogId, kHighScoresDialogId, kLostLevelDialogId})
            facts.blockingDialogOpen = facts.blockingDialogOpen || app->GetDialog(id) != nullptr;
    }
    const ProfileManager& players = ProfileManager::Instance();
    facts.hasPlayer = players.GetCurrentUser() != nullptr;
    // May be null, which counts as no game in progress.
    const ProgressRecord* record = players.GetProgress();
    // gameStarted covers the levels whose board is not kept as well.
    facts.gameInProgress = record != nullptr && (record->gameStarted || record->levelSaved);
    if (!FocusLossPauses(facts))
        return false;
    board->ShowPauseDialog(true);
    return true;
}
