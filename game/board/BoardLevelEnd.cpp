/*
 * Takes a level from its last move to the next screen. A check of the layout finds a cleared board
 * or a dead end, and an expired clock comes in apart from it. Completion and time-up each fly a
 * tagged banner, whose end comes back here and leads to the tally or to the lose dialog. After the
 * completion banner a gate ticks the shown clock until the tally may open, and closing the tally
 * picks the next screen from the result stored at completion.
 */
#include "game/board/BoardLevelEnd.h"

#include "core/CRandom.h"
#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "framework/widgets/Widget.h"
#include "game/base/Bonuses.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/base/ScoreSum.h"
#include "game/base/TextTable.h"
#include "game/board/BoardClock.h"
#include "game/board/BoardConstants.h"
#include "game/board/BoardDialogs.h"
#include "game/board/BoardFrames.h"
#include "game/board/BoardPlayer.h"
#include "game/board/BoardRules.h"
#include "game/board/BoardStates.h"
#include "game/catalogs/StageList.h"
#include "game/effects/EffectMode.h"
#include "game/layout/Layouts.h"
#include "game/ui/ScreenSwitch.h"
#include "game/ui/dialogs/LevelCompleteWidget.h"
#include "platform/system/DebugOutput.h"

using namespace Korvo;
using board::InAdventure;
using board::Progress;

// Must run before another level is played: a flag left from the last one would make the end check
// return early. Result 1 takes the default branch when the tally closes, which is the next level.
void BoardLevelEnd::Reset()
{
    mLevelCompleted = mTimeIsUp = mDeadEnd = false;
    mCompletionShown = false;
    mTallyGate.reset();
    mTimeBonus = 0;
    mCompleteResult = 1;
}

// The score and time bonus are the values OpenTally stored, so it fills both before it asks for
// the tally.
LevelTally BoardLevelEnd::Tally() const
{
    LevelTally tally;
    tally.jewelsTotal = mBoard.JewelsTotal();
    tally.jewelsFound = mBoard.JewelsFound();
    tally.jewelPoints = mBoard.JewelPoints();
    tally.levelScore = mScoreAtCompletion;
    tally.timeBonus = mTimeBonus;
    return tally;
}

void BoardLevelEnd::CheckEndOfPlay()
{
    // The layout stays cleared after completion, so without this the end would be handled again at
    // each check.
    if (mLevelCompleted)
        return;
    Layout_t* layout = mBoard.CurrentLayout();
    if (layout->IsCleared()) {
        mBoard.LevelClock().SetStopped(true);
        Complete();
        return;
    }
    // Lost levels stop here too: the flags keep the sound and the message from starting over while
    // the board still has no pairs.
    if (layout->GetPairCount() > 0 || mBoard.GetBoardState() != BoardStates::kPlay || mTimeIsUp || mDeadEnd)
        return;
    mBoard.PlaySound("nomoremoves");
    // A dead end needs both to fail. With no shuffle that helps but a bonus tile still to pick,
    // the player gets the dialog.
    if (!layout->ShuffleCanGiveMove() && !layout->HasPickableBonusTile()) {
        ShowDeadEnd();
        return;
    }
    mBoard.ShowNoMovesDialog();
}

void BoardLevelEnd::ShowDeadEnd()
{
    // Offering a shuffle that cannot help would leave the player only Undo
    // or the menu: the level is lost, as when the clock runs out, and the
    // board does not resume it.
    mDeadEnd = true;
    // Nothing reaches the board while the message flies; the lost level
    // takes the pause back.
    mBoard.HoldPause();
    // The game in progress is dropped and "NoMoreMoves" flies in.
    mBoard.FlyNoMoreMoves();
    // For the developer's debug output (and the runs that wait on it).
    platform::OutputDebugText("Board: dead end, no shuffle can give a move\n");
}

void BoardLevelEnd::TimeUp()
{
    mTimeIsUp = true;
    if (gKorvoAppBase != nullptr)
        gKorvoAppBase->SetCursorImage(0, GetImageById(IMAGE_CUSTOM_POINTER));
    // The bonus mode goes together with its cursor, so no half-used bonus outlives the clock.
    mBoard.CurrentLayout()->mBonusMode = 0;
    board::ClearInProgressAndSave();
    auto* banner = new EffectGo(GetImageById(IMAGE_TIME_IS_OVER), mBoard.BoardWidth() / 2.0f, mBoard.BoardHeight() / 2.0f, 100, this, 100);
    // Both banners report to the same OnEffectGoDone, which tells them apart by this tag alone.
    banner->mTag = BoardConstants::kTimeUpBannerTag;
    mBoard.ShowBanner(banner);
    mBoard.PlaySound("timeup");
}

void BoardLevelEnd::Complete()
{
    // Guards the total as well: a second call would add the level's score to it twice.
    if (mLevelCompleted)
        return;
    mLevelCompleted = true;
    board::AddTotalScore(Progress().levelScore);
    board::ClearInProgressAndSave();
    board::SaveProfile();
    mBoard.Frames().WriteCaptions();
    mBoard.DropModeCursor();
    // Kept until the tally closes: 0 goes back to the map, 2 ends the game, and other values start
    // the next level.
    mCompleteResult = board::CompleteCurrentLevel();
    board::SaveProfile();
    auto* banner = new EffectGo(GetImageById(IMAGE_LEVEL_COMPLETE), mBoard.BoardWidth() / 2.0f, mBoard.BoardHeight() / 2.0f, 100, this, 100);
    banner->mTag = BoardConstants::kCompleteBannerTag;
    mBoard.ShowBanner(banner);
    mBoard.PlaySound("LevelComplete");
}

void BoardLevelEnd::OnEffectGoDone(EffectGo* effect)
{
    if (effect == nullptr)
        return;
    if (effect->mTag == BoardConstants::kTimeUpBannerTag) {
        mBoard.ShowLoseDialog();
        return;
    }
    if (effect->mTag != BoardConstants::kCompleteBannerTag)
        return;
    mBoard.FadeShadowOut();
    // Tiles still standing (a level completed by the developer's key) fade
    // away in the order they appeared.
    Layout_t* layout = mBoard.CurrentLayout();
    layout->BuildAppearOrder();
    for (int index : layout->mAppearOrder)
        if (index >= 0 && index < layout->GetItemCount() && layout->Item(index)->IsActive())
            mBoard.FadeTile(layout->Item(index), RandomInRange(0, 50), 20);
    mBoard.EnterState(BoardStates::kLevelComplete);
    mBoard.Frames().WriteCaptions();
    // The shown clock starts from the real ticks and the gate counts from there. Tick then changes
    // only the shown value, so the real time is still there for the bonus.
    mBoard.LevelClock().SetShown(mBoard.LevelClock().Ticks());
    mTallyGate.emplace(mBoard.LevelClock().Shown());
    mBoard.FadeGameTypeOut();
}

void BoardLevelEnd::Tick()
{
    if (!mTallyGate.has_value())
        return;
    const bool open = mTallyGate->Tick();
    mBoard.LevelClock().SetShown(mTallyGate->ShownClock());
    mBoard.UpdateTimerText(mBoard.LevelClock().Shown());
    // The gate stays in place while the tally is up, so the flag is what prevents a second one.
    if (open && !mCompletionShown)
        OpenTally();
}

void BoardLevelEnd::OpenTally()
{
    mCompletionShown = true;
    ProgressRecord& progress = Progress();
    mScoreAtCompletion = progress.levelScore;
    const int minutes = mBoard.LevelMinutes();
    // Reads the real ticks, not the shown clock, and so must come before the clock is set to 0
    // below.
    mTimeBonus = boardrules::TimeBonus(InAdventure(), mBoard.LevelClock().Ticks(), minutes, gTimeBonus);
    if (!InAdventure()) {
        if (LevelRecord* best = board::FindLevelRecord(mBoard.LevelGlobalIndex())) {
            if (boardrules::TakeBestResult(*best, mBoard.LevelClock().Ticks(), AddScores(mScoreAtCompletion, mTimeBonus), minutes)) {
                // A fast finish opens two more levels of the list.
                StageList* stages = CurrentStageList();
                const int count = stages != nullptr ? stages->GetTotalLevelCount() : 0;
                for (int i = 0; i < 2; ++i)
                    board::OpenFirstLevelWithoutRecord(count);
            }
            board::SaveProfile();
        }
    }
    mBoard.LevelClock().Set(0);
    mBoard.Darken(BoardConstants::kTallyShadowAlpha);
    if (gGameServices != nullptr)
        gGameServices->CloseTipWindow(false);
    auto* tally = new LevelCompleteWidget_t(BoardConstants::kLevelCompleteFile, Tally());
    tally->mDialogListener = mBoard.TallyListener();
    // The cast gives null when the layout has no such widget or it is of another type; the label
    // then keeps its own text.
    if (auto* level = dynamic_cast<HyperlinkWidget*>(tally->GetUIDescription().GetWidget("LevelLbl")))
        if (mBoard.Frames().LevelNameLabel() != nullptr)
            level->mLabel = mBoard.Frames().LevelNameLabel()->mLabel;
    // The last line reads as the final score when this level finished the
    // whole game.
    tally->SetGameFinished(mCompleteResult == 2);
    BoardDialogs::Add(tally, true);
    // For the developer's debug output (and the window tests that wait on it).
    platform::OutputDebugText("Board: tally open, level score " + std::to_string(mScoreAtCompletion) +
                              ", time bonus " + std::to_string(mTimeBonus) + "\n");
}

void BoardLevelEnd::OnTallyClosed()
{
    if (gGameServices != nullptr)
        gamesound::FadeOutEffectSounds();
    mCompletionShown = false;
    // Goes together with the flag above: a gate left open with the flag cleared would open the
    // tally again at the next tick.
    mTallyGate.reset();
    // Outside the adventure the completion result is not looked at: the player returns to the list
    // of levels.
    if (!InAdventure()) {
        if (gKorvoAppBase != nullptr)
            gKorvoAppBase->KillDialog(BoardConstants::kLevelCompleteDialog);
        mBoard.EnterState(BoardStates::kIdle);
        if (gGameServices != nullptr)
            gamesound::FadeOutMusic();
        board::SwitchScreenTo(ScreenCode::kBoardToSimpleList);
        return;
    }
    switch (mCompleteResult) {
    case 0:
        mBoard.EnterState(BoardStates::kBackToMap);
        mBoard.FadeShadowOut();
        mBoard.PlaySound("StageComplete");
        break;
    case 2: {
        mBoard.HoldPause();
        board::ClearSavedGame();
        // The row is taken before the profile is saved and handed on before the screen changes, as
        // the pages that follow depend on it.
        const int row = board::EnterFinalScore();
        board::SaveProfile();
        mBoard.FadeShadowOut();
        // The game-over pages leave to the high scores when the score
        // entered the table.
        if (gGameServices != nullptr) {
            gGameServices->TellFinalScoreRow(row);
            gamesound::FadeOutMusic();
        }
        board::SwitchScreenTo(ScreenCode::kBoardToGameOver);
        mBoard.EnterState(BoardStates::kGameFinished);
        break;
    }
    // StartLevel runs first, and the mini-game starts only if it succeeds and neither a mini-game
    // nor a story is already up.
    default:
        mBoard.EnterState(BoardStates::kNextLevel);
        mBoard.FadeShadowOut();
        // The next level's mini-game comes first, when it has one.
        if (mBoard.StartLevel(true) && !mBoard.HostingMiniGame() && !mBoard.StoryShowing())
            mBoard.StartMiniGame();
        break;
    }
}
