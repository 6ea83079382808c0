// The end of a level on the board: the check after every move, the offer to
// shuffle when no pair is left, the clock running out, the level-complete
// banner, the count-down and the tally with its time bonus, and the board's
// answer to each of its dialogs.
#include "game/board/BoardWidjet.h"

#include "core/CRandom.h"
#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/Bonuses.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/base/ScoreSum.h"
#include "game/base/TextTable.h"
#include "game/board/BoardPlayer.h"
#include "game/board/BoardRules.h"
#include "game/layout/Layouts.h"
#include "game/catalogs/StageList.h"
#include "game/effects/EffectMode.h"
#include "game/effects/Shadow.h"
#include "game/effects/SimpleEffect2.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/ScoreTable.h"
#include "game/ui/FlyWidget.h"
#include "game/ui/ScreenSwitch.h"
#include "game/ui/dialogs/GameMenuWidjet.h"
#include "game/ui/dialogs/HelpWidget.h"
#include "game/ui/dialogs/HighScoresDialog.h"
#include "game/ui/dialogs/LevelCompleteWidget.h"
#include "platform/system/DebugOutput.h"

#include <cstdlib>

using namespace Korvo;
using namespace BoardConstants;
using board::InAdventure;
using board::Progress;

void BoardWidjet_t::AddDialog(Dialog* dialog, bool focus)
{
    if (gKorvoAppBase == nullptr) {
        delete dialog;
        return;
    }
    gKorvoAppBase->AddDialogWidget(dialog);
    if (focus && gKorvoAppBase->mWidgetManager != nullptr)
        gKorvoAppBase->mWidgetManager->SetFocus(dialog);
}

void BoardWidjet_t::DarkenBehindDialog(int alpha)
{
    mShadow = std::make_unique<Shadow>();
    mShadow->target = alpha;
}

void BoardWidjet_t::FadeShadowOut()
{
    if (mShadow != nullptr)
        mShadow->FadeOut();
}


// ---------------------------------------------------------------- end of play

void BoardWidjet_t::CheckEndOfPlay() { mLevelEnd.CheckEndOfPlay(); }

void BoardWidjet_t::ShowDeadEnd() { mLevelEnd.ShowDeadEnd(); }




void BoardWidjet_t::ShowNoMovesDialog()
{
    const bool open = gKorvoAppBase != nullptr && gKorvoAppBase->GetDialog(kNoMovesOffer) != nullptr;
    if (!ReactToNoMoves(open, Progress().pairLeftDontShow).showOffer)
        return;
    ++mPauseCount;
    auto* offer = new FlyWidget_t(kNoMovesFile, kNoMovesOffer, true);
    offer->mId = kNoMovesOffer;
    offer->mEscapeId = kNoMovesOk;
    if (auto* message = dynamic_cast<HyperlinkWidget*>(offer->GetUIDescription().GetWidget("Message1"))) {
        message->mLabel = GetText("OneParaLeftShuffle");
        message->MarkDirty();
    }
    offer->mDialogListener = this;
    AddDialog(offer, true);
}

void BoardWidjet_t::ShowFlyMessage(const std::string& textKey, int dialogId)
{
    DarkenBehindDialog(kDialogShadowAlpha);
    auto* message = new FlyMessage(kFlyMessageFile, GetText(textKey));
    message->mId = dialogId;
    message->mDialogListener = this;
    // With the keys, so that Escape sends it on (and opens no menu).
    AddDialog(message, true);
}


void BoardWidjet_t::OfferHelpPage()
{
    if (!InAdventure() || gKorvoAppBase == nullptr)
        return;
    // Tip ids 15 to 17 are the game types' pages 0 to 2, 18 the bonus tiles'
    // page 3; each is offered once in a player's life. A player who ticked
    // "don't show" on the help is not shown it again.
    const int tip = CurrentLayout()->HasSpecialTiles() ? kHelpTipSpecial : kHelpTipFirst + mLevel.GameType();
    ProfileManager& profiles = ProfileManager::Instance();
    if (profiles.GetProgress() == nullptr || Progress().helpDontShow || profiles.IsTipSeen(tip))
        return;
    profiles.MarkTipSeen(tip);
    auto* help = new HelpWidget_t(true);
    help->SetSinglePageMode(true);
    help->SkipPages(tip - kHelpTipFirst);
    help->mDialogListener = this;
    ++mPauseCount;
    AddDialog(help, true);
    platform::OutputDebugText("Board: help page " + std::to_string(tip - kHelpTipFirst) + " offered\n");
}

void BoardWidjet_t::ShowLoseDialog()
{
    mGameTypePicture.target = 0.0f;
    mGameTypePicture.step = -mGameTypePicture.alpha * 0.02f;
    if (mPauseCount > 0)
        --mPauseCount;
    if (gKorvoAppBase != nullptr && gKorvoAppBase->GetDialog(kHelpDialog) != nullptr)
        gKorvoAppBase->KillDialog(kHelpDialog);
    mModeCursor.reset();
    auto* lose = new FlyWidget_t(kLoseFile, kLoseDialog, true);
    lose->mId = kLoseDialog;
    // Escape takes the answer that changes nothing: the level again.
    lose->mEscapeId = kLoseReplay;
    lose->mDialogListener = this;
    if (mLevelEnd.DeadEnd()) {
        // Lost to the tiles, not to the clock.
        auto show = [lose](const char* name, const std::u16string& text) {
            if (auto* label = dynamic_cast<HyperlinkWidget*>(lose->GetUIDescription().GetWidget(name))) {
                label->mLabel = text;
                label->MarkDirty();
            }
        };
        show("Caption", GetText("LoseDeadEndCaption"));
        show("Text", GetText("LoseDeadEndText"));
    }
    // A new board is offered only while another level of the stage is left
    // to play instead.
    if (!InAdventure() || ProfileManager::Instance().IsLastLevelLeft())
        for (const char* name : {"NewBoardLbl", "ReplayNewBoard"})
            if (Widget* widget = lose->GetUIDescription().GetWidget(name))
                widget->SetVisible(false);
    AddDialog(lose, true);
}

// ------------------------------------------------------------ level complete





// -------------------------------------------------------------- the dialogs

void BoardWidjet_t::ReplayLevel()
{
    SaveProfile();
    if (StartLevel(true) && !HostingMiniGame() && !ShowingStory())
        StartMiniGame();
}


void BoardWidjet_t::OnMenuClosed(int result)
{
    auto* menu = gKorvoAppBase != nullptr ? dynamic_cast<GameMenuWidjet_t*>(gKorvoAppBase->GetDialog(kMenuDialog))
                                          : nullptr;
    UpdateButtonStates();
    if (gKorvoAppBase != nullptr)
        gKorvoAppBase->SetCursorImage(0, GetImageById(IMAGE_CUSTOM_POINTER));
    if (mPauseCount > 0)
        --mPauseCount;
    CurrentLayout()->SetFadeMode(0);
    FadeShadowOut();
    if (menu != nullptr && menu->mToMainMenu) {
        // The level stays saved to be resumed.
        mState = kIdle;
        if (gGameServices != nullptr)
            gamesound::FadeOutMusic();
        board::SwitchScreenTo(ScreenCode::kBoardToMainMenu);
    } else if (menu != nullptr && menu->mAbandonGame) {
        // Given up (the menu dropped the saved board): back where the level
        // was chosen.
        mState = kIdle;
        if (gGameServices != nullptr)
            gamesound::FadeOutMusic();
        board::SwitchScreenTo(InAdventure() ? ScreenCode::kBoardToMap : ScreenCode::kBoardToSimpleList);
    } else if (result == kMenuReplay) {
        ReplayLevel();
    }
}

void BoardWidjet_t::OnLoseAnswer(int result)
{
    switch (result) {
    case kLoseNewBoard:
        ProfileManager::Instance().PostponeCurrentLevel();
        [[fallthrough]];
    case kLoseReplay:
        ReplayLevel();
        FadeShadowOut();
        break;
    case kLoseToMenu:
        SaveProfile();
        mState = kIdle;
        if (gGameServices != nullptr)
            gamesound::FadeOutMusic();
        board::SwitchScreenTo(ScreenCode::kBoardToMainMenu);
        FadeShadowOut();
        break;
    default:
        FadeShadowOut();
        break;
    }
}

void BoardWidjet_t::OnHighScoresRequest()
{
    const int row = board::EnterFinalScore();
    FadeShadowOut();
    if (row == -1) {
        mState = kIdle;
        if (gGameServices != nullptr)
            gamesound::FadeOutMusic();
        board::SwitchScreenTo(ScreenCode::kBoardToMainMenu);
        return;
    }
    // The pop-up's Back comes back here as dialog 111.
    auto* scores = new HighScoresDialog(ScoreTable::Instance(), row);
    scores->Resize(0, 0, 1024, 768);
    scores->mParams[0] = 1;
    scores->mDialogListener = this;
    scores->mBackListener = this;
    scores->Activate();
    AddDialog(scores, true);
}

void BoardWidjet_t::DialogButtonDepress(int dialogId, int result)
{
    // A pop-up that the answer opens (the lost level after the message that
    // no move is left, say) keeps the keys it was given.
    WidgetManager* widgets = gKorvoAppBase != nullptr ? gKorvoAppBase->mWidgetManager : nullptr;
    Widget* focusBefore = widgets != nullptr ? widgets->mFocusWidget : nullptr;
    switch (dialogId) {
    case kNoMovesMessage:
        ShowLoseDialog();
        break;
    case kTryMoreAsk:
        ShowFlyMessage("TryMore", kTryMoreMessage);
        break;
    case kQuietDialog:
        break;
    case kLevelCompleteDialog:
        mLevelEnd.OnTallyClosed();
        break;
    case kTryMoreMessage:
        FadeShadowOut();
        mState = kBackToMap;
        mStateTicks = 0;
        break;
    case kMenuDialog:
        OnMenuClosed(result);
        break;
    case kNoMovesOffer:
        if (gKorvoAppBase != nullptr)
            if (auto* offer = dynamic_cast<FlyWidget_t*>(gKorvoAppBase->GetDialog(kNoMovesOffer)))
                if (auto* box = dynamic_cast<Checkbox*>(offer->GetUIDescription().GetWidget("DontShow")))
                    Progress().pairLeftDontShow = box->mChecked;
        if (mPauseCount > 0)
            --mPauseCount;
        break;
    case kPauseDialog:
        ShowPauseDialog(false);
        break;
    case kLeaveToMenu:
        mStateTicks = 0;
        mState = kIdle;
        FadeShadowOut();
        if (gGameServices != nullptr)
            gamesound::FadeOutMusic();
        board::SwitchScreenTo(ScreenCode::kBoardToMainMenu);
        break;
    case kLoseDialog:
        OnLoseAnswer(result);
        break;
    case kHelpDialog:
        if (mPauseCount > 0)
            --mPauseCount;
        platform::OutputDebugText("Board: help closed\n");
        break;
    case kLevelNameDialog:
        // The level begins: a game that came before it is done with.
        mHosted.Drop();
        mStateTicks = 0;
        mState = kAppearing;
        mAppearEffect = std::make_unique<BoardAppearEffect2>(CurrentLayout(), this);
        FadeShadowOut();
        break;
    case kHighScoresRequest:
        OnHighScoresRequest();
        break;
    case kLoadFailedDialog:
        LeaveToMapOrList();
        break;
    default:
        if (gGameServices != nullptr)
            gGameServices->CloseTipWindow(false);
        break;
    }
    if (gKorvoAppBase != nullptr) {
        Dialog* answered = gKorvoAppBase->GetDialog(dialogId);
        Widget* focusNow = widgets != nullptr ? widgets->mFocusWidget : nullptr;
        const bool newPopupHasKeys = focusNow != nullptr && focusNow != focusBefore && focusNow != answered &&
                                     focusNow != this && dynamic_cast<Dialog*>(focusNow) != nullptr;
        gKorvoAppBase->KillDialog(dialogId);
        if (widgets != nullptr && !gKorvoAppBase->mShutdown && !newPopupHasKeys)
            widgets->SetFocus(this);
    }
}
