#include "game/board/BoardHostedGame.h"

#include "framework/app/KorvoAppBase.h"
#include "game/base/Bonuses.h"
#include "game/base/GameServices.h"
#include "game/base/ResourceIds.h"
#include "game/board/BoardPlayer.h"
#include "game/board/BoardWidjet.h"
#include "game/catalogs/StageList.h"
#include "game/effects/EffectGo.h"
#include "game/minigames/factory/MiniGameFactory.h"
#include "game/minigames/factory/MiniGameReport.h"
#include "game/profile/ProgressRecord.h"
#include "game/ui/ButtonHint.h"
#include "game/ui/dialogs/TipWidget.h"
#include "platform/system/DebugOutput.h"

using namespace Korvo;
using board::InAdventure;
using board::Progress;

using B = BoardWidjet_t;

BoardHostedGame::~BoardHostedGame() { mMiniGame.reset(); }

void BoardHostedGame::Tell(const std::string& what) const
{
    platform::OutputDebugText("MiniGame " + std::to_string(mMiniGameId) + " " + what + "\n");
}

void BoardHostedGame::ChooseForLevel(const Stage* stage, int levelPosition)
{
    mMiniGameId = stage != nullptr && InAdventure() ? stage->GetMiniGameForLevel(levelPosition) : -1;
    if (!Stage::IsMiniGameId(mMiniGameId) || board::MiniGameCompleted(mMiniGameId))
        mMiniGameId = -1;
    if (mMiniGameId >= 0)
        MiniGameFactory::KeepFiles(mMiniGameId);
}

int BoardHostedGame::TakeOnActivate()
{
    const int id = mMiniGameOnActivate;
    mMiniGameOnActivate = -1;
    return id;
}

MiniGame* BoardHostedGame::Make(int id)
{
    // Only ids the factory knows reach it; anything else is no game.
    if (!Stage::IsMiniGameId(id))
        return nullptr;
    return mMiniGameMaker ? mMiniGameMaker(id) : MiniGameFactory::Create(id);
}

void BoardHostedGame::StartCover()
{
    mMiniGameCover = std::make_unique<BackShadow>();
    mMiniGameCover->maximum = 255.0f;
    mMiniGameCover->alpha = 0.0f;
}

void BoardHostedGame::Start()
{
    if (!Stage::IsMiniGameId(mMiniGameId)) {
        mMiniGameId = -1;
        mBoard.ShowLevelName();
        return;
    }
    Drop();
    mMiniGameCover.reset();
    mMiniGameFinished = false;
    if (MiniGameFactory::IsISpyGame(mMiniGameId)) {
        // The room is made once the cover has turned the screen black.
        mBoard.EnterState(B::kMiniGameCovering);
        FadeBoardFrameOut();
        StartCover();
        return;
    }
    Begin();
}

void BoardHostedGame::FadeBoardFrameOut()
{
    mBoard.Frames().FadeOut(static_cast<float>(BoardConstants::kMiniGameFadeTicks), 255.0f);
    // The game type's medallion hangs below the top band: hidden from the
    // level's start until play opens, but a game hosted over a level in
    // play finds it there. It comes back as play opens again.
    mBoard.Pictures().FadeGameTypeOut();
}

void BoardHostedGame::Begin()
{
    const bool hiddenObjects = MiniGameFactory::IsISpyGame(mMiniGameId);
    Drop();
    mMiniGame.reset(Make(mMiniGameId));
    if (mMiniGame == nullptr) {
        // No game to be had: the level goes on as if it had none, and the
        // player's record of the games is left as it was.
        Tell("none");
        mMiniGameId = -1;
        if (mMiniGameCover != nullptr) {
            mMiniGameCover->StartFadeOut();
            mBoard.EnterState(B::kMiniGameUncovering);
        } else {
            mBoard.ShowLevelName();
        }
        return;
    }
    mMiniGame->listener = this;
    mMiniGameFinished = false;
    mMiniGameBoardOrder.clear();
    mBoard.Buttons().ShowPlayButtons(false);
    mBoard.Buttons().ShowSkipGame(true);
    if (hiddenObjects) {
        mBoard.Buttons().PlaceForRoom(mBoard.UI(), true);
        mBoard.Buttons().ShowHint(true);
        if (mMiniGameCover != nullptr)
            mMiniGameCover->StartFadeOut();
    } else {
        FadeBoardFrameOut();
    }
    board::MarkMiniGameStarted(mMiniGameId);
    board::SaveProfile();
    mBoard.EnterState(B::kMiniGame);
    // The factory starts every game but the hidden-object rooms.
    if (hiddenObjects)
        mMiniGame->Start();
    Tell("started" + minigamereport::Opening(mMiniGame.get()));
    minigamereport::RestingOrder(mMiniGame.get(), mMiniGameBoardOrder);
}

void BoardHostedGame::Tick()
{
    mTold = false;
    mToldAreas.clear();
    switch (mBoard.GetBoardState()) {
    case B::kMiniGameCovering:
        if (mMiniGameCover != nullptr) {
            mMiniGameCover->Update();
            if (mMiniGameCover->done)
                Begin();
        }
        break;
    case B::kMiniGame:
        if (mMiniGameCover != nullptr) {
            mMiniGameCover->Update();
            if (mMiniGameCover->done)
                mMiniGameCover.reset();
        }
        if (mMiniGame != nullptr) {
            mMiniGame->Update();
            mTold = mMiniGame->ChangedAreas(mToldAreas);
            Watch();
        }
        break;
    case B::kMiniGameClosing:
        if (mMiniGameCover != nullptr) {
            mMiniGameCover->Update();
            if (mMiniGameCover->done) {
                mBoard.Buttons().PlaceForRoom(mBoard.UI(), false);
                mMiniGameCover->StartFadeOut();
                if (mMiniGame != nullptr) {
                    mMiniGame->closing = 1;
                    mMiniGame->Stop();
                }
                mBoard.EnterState(B::kMiniGameUncovering);
            }
        }
        break;
    case B::kMiniGameUncovering:
        if (mMiniGameCover == nullptr)
            break;
        mMiniGameCover->Update();
        if (!mMiniGameCover->done)
            break;
        mBoard.Buttons().ShowSkipGame(false);
        mBoard.Buttons().ShowHint(false);
        mBoard.Buttons().PlaceForRoom(mBoard.UI(), false);
        mMiniGameCover.reset();
        mBoard.Frames().FadeIn(true, 200.0f, 1.0f);
        mBoard.Frames().HideNames();
        if (mMiniGame == nullptr || mMiniGame->skipped)
            mBoard.ShowLevelName();
        else
            Bonus();
        break;
    default:
        break;
    }
}

void BoardHostedGame::UpdateF(float step)
{
    // A game steps itself once a tick unless the framework delivers frame
    // steps; only those are passed on, so a game never moves twice a tick.
    if (mBoard.GetBoardState() != B::kMiniGame || mMiniGame == nullptr || !AppDrivesFractionalUpdates())
        return;
    mMiniGame->UpdateF(step);
    // What the step moved is drawn with the next frame: where the game
    // tells, else the whole board.
    std::vector<Rect> areas;
    if (!mMiniGame->ChangedAreas(areas)) {
        if (mMiniGame->Moving())
            mBoard.MarkDirty();
        return;
    }
    for (const Rect& area : areas)
        mBoard.MarkDirtyArea(area);
}

void BoardHostedGame::Draw(Graphics* g)
{
    const int state = mBoard.GetBoardState();
    if ((state == B::kMiniGame || state == B::kMiniGameClosing) && mMiniGame != nullptr)
        mMiniGame->Draw(g);
}

void BoardHostedGame::DrawCover(Graphics& g)
{
    if (mMiniGameCover != nullptr)
        mMiniGameCover->Draw(g);
}

bool BoardHostedGame::FillsScreen() const
{
    return mMiniGame != nullptr && mMiniGame->drawsFullScreen && !mMiniGame->closing;
}

bool BoardHostedGame::Moving() const
{
    if (mMiniGameCover != nullptr && mMiniGameCover->Fading())
        return true;
    return mMiniGame != nullptr && mMiniGame->Moving() && !mTold;
}

void BoardHostedGame::MarkToldAreas()
{
    if (!mTold)
        return;
    for (const Rect& area : mToldAreas)
        mBoard.MarkDirtyArea(area);
    mToldAreas.clear();
}

void BoardHostedGame::Watch()
{
    std::string order;
    if (mMiniGame == nullptr || mMiniGameFinished || !minigamereport::RestingOrder(mMiniGame.get(), order) ||
        order == mMiniGameBoardOrder)
        return;
    mMiniGameBoardOrder = order;
    Tell("board " + order);
}

void BoardHostedGame::OnMiniGameFinished()
{
    // A game reports its end once; a second report (or one from a game the
    // board no longer holds) changes nothing.
    if (mMiniGame == nullptr || mMiniGameFinished)
        return;
    mMiniGameFinished = true;
    // The game is over: its tips go, also while a room still shows under
    // the black cover coming over it.
    CloseTips();
    mBoard.ResumeLevelMusic();
    board::MarkMiniGameCompleted(mMiniGameId);
    board::SaveProfile();
    Tell(mMiniGame->skipped ? "finished skipped" : "finished");
    if (MiniGameFactory::IsISpyGame(mMiniGameId)) {
        StartCover();
        mBoard.EnterState(B::kMiniGameClosing);
        return;
    }
    mBoard.Frames().FadeIn(true, 200.0f, 1.0f);
    mBoard.Buttons().ShowPlayButtons(true);
    mBoard.Buttons().ShowSkipGame(false);
    mMiniGame->Stop();
    mMiniGame->closing = 1;
    // The closing game keeps being updated and drawn behind the banner
    // until the level's name comes.
    if (mMiniGame->skipped)
        mBoard.ShowLevelName();
    else
        Bonus();
}

void BoardHostedGame::OnMiniGameWon() { Tell("won"); }

void BoardHostedGame::Bonus()
{
    board::AddScore(gBonusMinigame);
    board::SaveProfile();
    Tell("bonus " + std::to_string(gBonusMinigame) + " score " + std::to_string(Progress().levelScore));
    auto* banner = new EffectGo(GetImageById(IMAGE_MINIGAME_BONUS), mBoard.mWidth / 2.0f, mBoard.mHeight / 2.0f,
                                BoardConstants::kMiniGameBannerTicks, this, BoardConstants::kMiniGameBannerTicks);
    banner->mTag = BoardConstants::kMiniGameBannerTag;
    mBoard.Effects().Overlay().Add(banner);
}

void BoardHostedGame::OnEffectGoDone(EffectGo* effect)
{
    if (effect != nullptr && effect->mTag == BoardConstants::kMiniGameBannerTag)
        mBoard.ShowLevelName();
}

void BoardHostedGame::Hint()
{
    if (mMiniGame == nullptr || mMiniGame->closing || mMiniGameFinished)
        return;
    mBoard.PlaySound("Shuffle");
    mMiniGame->Hint();
    mBoard.MarkDirty();
}

void BoardHostedGame::CloseTips()
{
    if (mMiniGame != nullptr && gKorvoAppBase != nullptr)
        CloseTipOf(*gKorvoAppBase, dynamic_cast<DialogListener*>(mMiniGame.get()));
}

void BoardHostedGame::Drop()
{
    CloseTips();
    mMiniGame.reset();
}

void BoardHostedGame::Reset()
{
    Drop();
    mMiniGameCover.reset();
    mMiniGameFinished = false;
}

void BoardHostedGame::Skip()
{
    if (!CanSkip())
        return;
    mMiniGame->skipped = 1;
    BoardButtons& buttons = mBoard.Buttons();
    buttons.ShowSkipGame(false);
    if (ButtonHint* hint = buttons.Hint(); hint != nullptr && hint->mVisible)
        hint->SetVisible(false);
    if (gGameServices != nullptr)
        gGameServices->CloseTipWindow(false);
    // The game then reports its end.
    mMiniGame->Skip();
    mBoard.MarkDirty();
}

bool BoardHostedGame::TakesInput() const
{
    return mBoard.GetBoardState() == BoardWidjet_t::kMiniGame && mMiniGame != nullptr && !mBoard.Dialogs().Paused();
}

void BoardHostedGame::LeaveWithLevel()
{
    Reset();
    mBoard.Buttons().PlaceForRoom(mBoard.UI(), false);
    if (mBoard.HostingMiniGame()) {
        mBoard.EnterState(BoardWidjet_t::kWaitingToStart);
        mBoard.Buttons().ShowPlayButtons(true);
        mBoard.Buttons().ShowSkipGame(false);
        mBoard.Frames().FadeIn(false, 200.0f, 1.0f);
    }
}
