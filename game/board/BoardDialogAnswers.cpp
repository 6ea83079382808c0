// The board's answer to each of its dialogs, the level-end ones among them
// (the tally closed, the lost level, the shuffle offer), with the pop-ups
// of the end of play they answer (opened by BoardLevelEnd and BoardDialogs)
// and the level dealt again that some answers lead to.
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

// ---------------------------------------------------------------- end of play

void BoardWidjet_t::CheckEndOfPlay() { mLevelEnd.CheckEndOfPlay(); }

// These pop-up methods only forward. The windows mDialogs builds name the board as their listener,
// so their answers come back to DialogButtonDepress.
void BoardWidjet_t::ShowNoMovesDialog() { mDialogs.ShowNoMoves(); }

void BoardWidjet_t::ShowLoseDialog() { mDialogs.ShowLose(); }

void BoardWidjet_t::ShowFlyMessage(const std::string& textKey, int dialogId)
{
    mDialogs.ShowFlyMessage(textKey, dialogId);
}

// ------------------------------------------ what the level's end asks of it

int BoardWidjet_t::LevelMinutes() const { return mLevel.Minutes(); }

int BoardWidjet_t::LevelGlobalIndex() const { return mLevel.GlobalIndex(); }

int BoardWidjet_t::JewelsTotal() const { return mJewelsPart.Total(); }

int BoardWidjet_t::JewelsFound() const { return mJewelsPart.Found(); }

int BoardWidjet_t::JewelPoints() const { return mJewelsPart.Score(); }

void BoardWidjet_t::ShowBanner(EffectGo* banner) { mEffects.Overlay().Add(banner); }

void BoardWidjet_t::DropModeCursor() { mEffects.DropModeCursor(); }

void BoardWidjet_t::FadeTile(LayoutItem* tile, int delay, int ticks) { mEffects.TileFade(tile, delay, ticks); }

void BoardWidjet_t::FadeGameTypeOut() { mPictures.FadeGameTypeOut(); }

void BoardWidjet_t::HoldPause() { mDialogs.Hold(); }

void BoardWidjet_t::FadeShadowOut() { mDialogs.FadeShadowOut(); }

void BoardWidjet_t::Darken(int alpha) { mDialogs.Darken(alpha); }

void BoardWidjet_t::FlyNoMoreMoves() { mPlay.OnNoMoreMoves(); }

bool BoardWidjet_t::StoryShowing() const { return mStory.Showing(); }

// -------------------------------------------------------------- the dialogs

void BoardWidjet_t::ReplayLevel()
{
    // Saved before the deal, so a change made by the answer that led here, such as a postponed
    // level, is kept.
    board::SaveProfile();
    // The mini-game is tried only when StartLevel succeeded and left neither a hosted game nor a
    // story on the board.
    if (StartLevel(true) && !HostingMiniGame() && !mStory.Showing())
        StartMiniGame();
}

// Acts on the answer first and kills the answered dialog last. That order matters: some answers
// still read the window through GetDialog, such as the "DontShow" box of the shuffle offer and the
// flags of the in-game menu.
void BoardWidjet_t::DialogButtonDepress(int dialogId, int result)
{
    // A pop-up that the answer opens (the lost level after the message that
    // no move is left, say) keeps the keys it was given.
    WidgetManager* widgets = gKorvoAppBase != nullptr ? gKorvoAppBase->mWidgetManager : nullptr;
    // Remembered before the answer is acted on, because a change of focus is how a newly opened
    // pop-up is recognised below.
    Widget* focusBefore = widgets != nullptr ? widgets->mFocusWidget : nullptr;
    switch (dialogId) {
    // The shadow laid by the fly message is left standing here, and it stays behind the lost-level
    // window until that one is answered.
    case kNoMovesMessage:
        ShowLoseDialog();
        break;
    // First of two steps: this opens a message with id 16, and only the answer to that message
    // leads to the map.
    case kTryMoreAsk:
        ShowFlyMessage("TryMore", kTryMoreMessage);
        break;
    case kQuietDialog:
        break;
    case kLevelCompleteDialog:
        mLevelEnd.OnTallyClosed();
        break;
    case kTryMoreMessage:
        mDialogs.FadeShadowOut();
        EnterState(kBackToMap);
        break;
    case kMenuDialog:
        mDialogs.OnMenuClosed(result);
        break;
    // The tick is copied into the player's progress, where ShowNoMoves reads it before the next
    // offer. Without an application, window or box the stored choice stays as it was. Only Release
    // follows, with no fade, since this offer laid no shadow.
    case kNoMovesOffer:
        if (gKorvoAppBase != nullptr)
            if (auto* offer = dynamic_cast<FlyWidget_t*>(gKorvoAppBase->GetDialog(kNoMovesOffer)))
                if (auto* box = dynamic_cast<Checkbox*>(offer->GetUIDescription().GetWidget("DontShow")))
                    Progress().pairLeftDontShow = box->mChecked;
        mDialogs.Release();
        break;
    case kPauseDialog:
        ShowPauseDialog(false);
        break;
    case kLeaveToMenu:
        EnterState(kIdle);
        mDialogs.FadeShadowOut();
        if (gGameServices != nullptr)
            gamesound::FadeOutMusic();
        board::SwitchScreenTo(ScreenCode::kBoardToMainMenu);
        break;
    case kLoseDialog:
        mDialogs.OnLoseAnswer(result);
        break;
    case kHelpDialog:
        mDialogs.Release();
        platform::OutputDebugText("Board: help closed\n");
        break;
    case kLevelNameDialog:
        // The level begins: a game that came before it is done with.
        mHosted.Drop();
        EnterState(kAppearing);
        // The effect is built on the layout current at this moment, so the level's layout has to
        // be in place before its name closes.
        mAppearEffect = std::make_unique<BoardAppearEffect2>(CurrentLayout(), this);
        mDialogs.FadeShadowOut();
        break;
    case kHighScoresRequest:
        mDialogs.OnHighScoresRequest();
        break;
    case kLoadFailedDialog:
        LeaveToMapOrList();
        break;
    // An id not listed above closes the tip window, and is still killed below like the others.
    default:
        if (gGameServices != nullptr)
            gGameServices->CloseTipWindow(false);
        break;
    }
    if (gKorvoAppBase != nullptr) {
        // Looked up before KillDialog, so the comparison below can tell the answered window from a
        // new one.
        Dialog* answered = gKorvoAppBase->GetDialog(dialogId);
        Widget* focusNow = widgets != nullptr ? widgets->mFocusWidget : nullptr;
        // True only if the focus moved during the answer to a dialog that is neither the answered
        // one nor the board. Message 10, for example, opens dialog 305 with the keys: the focus
        // differs from focusBefore and is not dialog 10, so 305 keeps them. After a plain close
        // the focus has not moved, and the board takes the keys back.
        const bool newPopupHasKeys = focusNow != nullptr && focusNow != focusBefore && focusNow != answered &&
                                     focusNow != this && dynamic_cast<Dialog*>(focusNow) != nullptr;
        gKorvoAppBase->KillDialog(dialogId);
        // During shutdown the focus is left alone. Without the popup test the board would take the
        // keys from the window just opened, and its Escape and Enter answers would not be heard.
        if (widgets != nullptr && !gKorvoAppBase->mShutdown && !newPopupHasKeys)
            widgets->SetFocus(this);
    }
}
