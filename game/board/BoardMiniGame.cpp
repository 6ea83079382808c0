// The mini-game a stage puts in front of a level, hosted on the board: the
// game comes in (a hidden-object room behind a full-screen black cover),
// runs with the board's updates, drawing and pointer, answers the board's
// Hint and Skip, and once it reports its end the board pays the bonus for a
// solved game, shows the level's name and goes on with the level.
//
// The developer's output (KORVO_DEBUG_OUTPUT) follows each step:
// "MiniGame <id> started" (with the game's opening, as the developer's
// mini-game switch writes it), "MiniGame <id> board <order>" whenever a
// picture puzzle's pieces come to rest in a new order, "MiniGame <id> won"
// when the game says it was solved, "MiniGame <id> finished" (" skipped" after it when the player skipped it), "MiniGame <id>
// bonus <points> score <level score>", "MiniGame <id> none" when no game can
// be made of the id, the board then going on as for a level without one.
#include "game/board/BoardWidjet.h"

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "game/base/Bonuses.h"
#include "game/base/GameServices.h"
#include "game/base/ResourceIds.h"
#include "game/board/BoardPlayer.h"
#include "game/catalogs/StageList.h"
#include "game/minigames/factory/MiniGameFactory.h"
#include "game/minigames/factory/MiniGameReport.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/ProgressRecord.h"
#include "game/ui/BaseDialogWidget.h"
#include "game/ui/ButtonHint.h"
#include "game/ui/dialogs/TipWidget.h"
#include "platform/system/DebugOutput.h"

using namespace Korvo;
using board::Progress;

namespace {

void SetShown(Widget* widget, bool shown)
{
    if (widget != nullptr)
        widget->SetVisible(shown);
}

} // namespace

void BoardWidjet_t::TellMiniGame(const std::string& what) const
{
    platform::OutputDebugText("MiniGame " + std::to_string(mMiniGameId) + " " + what + "\n");
}

MiniGame* BoardWidjet_t::MakeMiniGame(int id)
{
    // Only ids the factory knows reach it; anything else is no game.
    if (!Stage::IsMiniGameId(id))
        return nullptr;
    return mMiniGameMaker ? mMiniGameMaker(id) : MiniGameFactory::Create(id);
}

void BoardWidjet_t::StartMiniGame()
{
    EndStory();
    // The story told before this level counts as seen.
    if (mStage != nullptr) {
        const std::string dialog = mStage->GetDialogName(mLevelPosition);
        if (!dialog.empty()) {
            ProfileManager::Instance().MarkDialogSeen(dialog);
            SaveProfile();
        }
    }
    SetShown(mSkipDialog, false);
    if (!Stage::IsMiniGameId(mMiniGameId)) {
        mMiniGameId = -1;
        ShowLevelName();
        return;
    }
    DropMiniGame();
    mMiniGameCover.reset();
    mMiniGameFinished = false;
    if (MiniGameFactory::IsISpyGame(mMiniGameId)) {
        // The room is made once the cover has turned the screen black.
        mState = kMiniGameCovering;
        mStateTicks = 0;
        FadeLabelsOut(static_cast<float>(kMiniGameFadeTicks), 255.0f);
        mMiniGameCover = std::make_unique<BackShadow>();
        mMiniGameCover->maximum = 255.0f;
        mMiniGameCover->alpha = 0.0f;
        return;
    }
    BeginMiniGame();
}

void BoardWidjet_t::PlaceButtonsForRoom(bool inRoom)
{
    if (!inRoom) {
        for (const auto& [button, home] : mButtonHomes)
            button->Move(home.mX, home.mY);
        mButtonHomes.clear();
        return;
    }
    if (!mButtonHomes.empty())
        return;
    const std::pair<Widget*, const char*> places[] = {
        {mHint, "RoomHint"}, {mSkipGame, "RoomSkip"}, {mMenu, "RoomMenu"}};
    for (const auto& [button, name] : places) {
        const Korvo::Point* at = mUI.GetPoint(name);
        if (button == nullptr || at == nullptr)
            continue;
        mButtonHomes.emplace_back(button, Korvo::Point(button->mX, button->mY));
        button->Move(at->mX, at->mY);
    }
}

void BoardWidjet_t::BeginMiniGame()
{
    const bool hiddenObjects = MiniGameFactory::IsISpyGame(mMiniGameId);
    DropMiniGame();
    mMiniGame.reset(MakeMiniGame(mMiniGameId));
    if (mMiniGame == nullptr) {
        // No game to be had: the level goes on as if it had none, and the
        // player's record of the games is left as it was.
        TellMiniGame("none");
        mMiniGameId = -1;
        if (mMiniGameCover != nullptr) {
            mMiniGameCover->StartFadeOut();
            mState = kMiniGameUncovering;
            mStateTicks = 0;
        } else {
            ShowLevelName();
        }
        return;
    }
    mMiniGame->listener = this;
    mMiniGameFinished = false;
    mMiniGameBoardOrder.clear();
    ShowBoardButtons(false);
    SetShown(mSkipGame, true);
    if (hiddenObjects) {
        PlaceButtonsForRoom(true);
        SetShown(mHint, true);
        if (mMiniGameCover != nullptr)
            mMiniGameCover->StartFadeOut();
    } else {
        FadeLabelsOut(static_cast<float>(kMiniGameFadeTicks), 255.0f);
    }
    ProfileManager::Instance().MarkMiniGameStarted(mMiniGameId);
    SaveProfile();
    mState = kMiniGame;
    mStateTicks = 0;
    // The factory starts every game but the hidden-object rooms.
    if (hiddenObjects)
        mMiniGame->Start();
    TellMiniGame("started" + minigamereport::Opening(mMiniGame.get()));
    minigamereport::RestingOrder(mMiniGame.get(), mMiniGameBoardOrder);
}

void BoardWidjet_t::HostMiniGame(int id)
{
    if (!Stage::IsMiniGameId(id))
        return;
    // Only before the level's name, in play or over a running game: the
    // level's name and the tiles' appearance would take the board back
    // from under a game, and a game coming in or going out ends first.
    if (mState != kWaitingToStart && mState != kPlay && mState != kMiniGame && !ShowingStory())
        return;
    mMiniGameId = id;
    StartMiniGame();
}

void BoardWidjet_t::MiniGameTick()
{
    switch (mState) {
    case kMiniGameCovering:
        if (mMiniGameCover != nullptr) {
            mMiniGameCover->Update();
            if (mMiniGameCover->done)
                BeginMiniGame();
        }
        break;
    case kMiniGame:
        if (mMiniGameCover != nullptr) {
            mMiniGameCover->Update();
            if (mMiniGameCover->done)
                mMiniGameCover.reset();
        }
        if (mMiniGame != nullptr) {
            mMiniGame->Update();
            WatchMiniGame();
        }
        break;
    case kMiniGameClosing:
        if (mMiniGameCover != nullptr) {
            mMiniGameCover->Update();
            if (mMiniGameCover->done) {
                PlaceButtonsForRoom(false);
                mMiniGameCover->StartFadeOut();
                if (mMiniGame != nullptr) {
                    mMiniGame->closing = 1;
                    mMiniGame->Stop();
                }
                mState = kMiniGameUncovering;
                mStateTicks = 0;
            }
        }
        break;
    case kMiniGameUncovering:
        if (mMiniGameCover == nullptr)
            break;
        mMiniGameCover->Update();
        if (!mMiniGameCover->done)
            break;
        SetShown(mSkipGame, false);
        SetShown(mHint, false);
        PlaceButtonsForRoom(false);
        mMiniGameCover.reset();
        FadeLabelsIn(true, 200.0f, 1.0f);
        if (mLevelNameLbl != nullptr)
            mLevelNameLbl->SetAlphaFade(0, 0, 0);
        if (mGameTypeLbl != nullptr)
            mGameTypeLbl->SetAlphaFade(0, 0, 0);
        if (mMiniGame == nullptr || mMiniGame->skipped)
            ShowLevelName();
        else
            MiniGameBonus();
        break;
    default:
        break;
    }
}

void BoardWidjet_t::WatchMiniGame()
{
    std::string order;
    if (mMiniGame == nullptr || mMiniGameFinished || !minigamereport::RestingOrder(mMiniGame.get(), order) ||
        order == mMiniGameBoardOrder)
        return;
    mMiniGameBoardOrder = order;
    TellMiniGame("board " + order);
}

void BoardWidjet_t::OnMiniGameFinished()
{
    // A game reports its end once; a second report (or one from a game the
    // board no longer holds) changes nothing.
    if (mMiniGame == nullptr || mMiniGameFinished)
        return;
    mMiniGameFinished = true;
    // The game is over: its tips go, also while a room still shows under
    // the black cover coming over it.
    CloseMiniGameTips();
    ResumeLevelMusic();
    ProfileManager::Instance().MarkMiniGameCompleted(mMiniGameId);
    SaveProfile();
    TellMiniGame(mMiniGame->skipped ? "finished skipped" : "finished");
    if (MiniGameFactory::IsISpyGame(mMiniGameId)) {
        mMiniGameCover = std::make_unique<BackShadow>();
        mMiniGameCover->maximum = 255.0f;
        mMiniGameCover->alpha = 0.0f;
        mState = kMiniGameClosing;
        mStateTicks = 0;
        return;
    }
    FadeLabelsIn(true, 200.0f, 1.0f);
    ShowBoardButtons(true);
    SetShown(mSkipGame, false);
    mMiniGame->Stop();
    mMiniGame->closing = 1;
    // The closing game keeps being updated and drawn behind the banner
    // until the level's name comes.
    if (mMiniGame->skipped)
        ShowLevelName();
    else
        MiniGameBonus();
}

void BoardWidjet_t::OnMiniGameWon() { TellMiniGame("won"); }

void BoardWidjet_t::MiniGameBonus()
{
    ProfileManager::Instance().AddScore(gBonusMinigame);
    SaveProfile();
    TellMiniGame("bonus " + std::to_string(gBonusMinigame) + " score " + std::to_string(Progress().levelScore));
    auto* banner = new EffectGo(GetImageById(IMAGE_MINIGAME_BONUS), mWidth / 2.0f, mHeight / 2.0f,
                                kMiniGameBannerTicks, this, kMiniGameBannerTicks);
    banner->mTag = kMiniGameBannerTag;
    mOverlayEffects.Add(banner);
}

void BoardWidjet_t::MiniGameHint()
{
    if (mMiniGame == nullptr || mMiniGame->closing || mMiniGameFinished)
        return;
    PlaySound("Shuffle");
    mMiniGame->Hint();
}

void BoardWidjet_t::SkipMiniGame()
{
    if (mMiniGame == nullptr || mMiniGameFinished)
        return;
    mMiniGame->skipped = 1;
    SetShown(mSkipGame, false);
    if (mHint != nullptr && mHint->mVisible)
        mHint->SetVisible(false);
    if (gGameServices != nullptr)
        gGameServices->CloseTipWindow(false);
    // The game then reports its end.
    mMiniGame->Skip();
}

void BoardWidjet_t::CloseMiniGameTips()
{
    if (mMiniGame != nullptr && gKorvoAppBase != nullptr)
        CloseTipOf(*gKorvoAppBase, dynamic_cast<DialogListener*>(mMiniGame.get()));
}

void BoardWidjet_t::DropMiniGame()
{
    CloseMiniGameTips();
    mMiniGame.reset();
}

bool BoardWidjet_t::MiniGameTakesInput() const
{
    return mState == kMiniGame && mMiniGame != nullptr && mPauseCount == 0;
}
