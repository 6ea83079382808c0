// The pop-ups the board opens, the shadow behind them and the pause they
// hold the board in.
#include "game/board/BoardDialogs.h"

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextTable.h"
#include "game/board/BoardPlayer.h"
#include "game/board/BoardRules.h"
#include "game/board/BoardWidjet.h"
#include "game/effects/EffectMode.h"
#include "game/effects/Shadow.h"
#include "game/layout/Layouts.h"
#include "game/profile/ScoreTable.h"
#include "game/ui/FlyWidget.h"
#include "game/ui/ScreenSwitch.h"
#include "game/ui/dialogs/GameMenuWidjet.h"
#include "game/ui/dialogs/HelpWidget.h"
#include "game/ui/dialogs/HighScoresDialog.h"
#include "game/ui/dialogs/PauseDialog.h"
#include "platform/system/DebugOutput.h"

using namespace Korvo;
using namespace BoardConstants;
using board::InAdventure;
using board::Progress;

BoardDialogs::BoardDialogs(BoardWidjet_t& board) : mBoard(board) {}

// Defined where Shadow is a complete type, which destroying the owned mShadow needs.
BoardDialogs::~BoardDialogs() = default;

// Drops the pause count and the shadow at once, without a fade. Dialogs that are open are not
// closed by it.
void BoardDialogs::Clear()
{
    mPauseCount = 0;
    mShadow.reset();
}

// ----------------------------------------------------------------- the shadow

void BoardDialogs::Darken(int alpha)
{
    // A shadow already there, even one fading out, is replaced by a new one with its own target
    // darkness.
    mShadow = std::make_unique<Shadow>();
    mShadow->target = alpha;
}

void BoardDialogs::FadeShadowOut()
{
    // This only starts the fade. The shadow lives on and is drawn until Update sees it finish;
    // with no shadow the call does nothing.
    if (mShadow != nullptr)
        mShadow->FadeOut();
}

void BoardDialogs::Update()
{
    // A true result means the shadow is done with. Once it is dropped, ShadowFading is false and
    // DrawShadow draws nothing.
    if (mShadow != nullptr && mShadow->Update())
        mShadow.reset();
}

bool BoardDialogs::ShadowFading() const { return mShadow != nullptr && mShadow->Fading(); }

void BoardDialogs::DrawShadow(Graphics* g)
{
    if (mShadow != nullptr)
        mShadow->Draw(g);
}

// ----------------------------------------------------------------- the pop-ups

void BoardDialogs::Add(Dialog* dialog, bool focus)
{
    // The dialog is given away here. With no application to take it, it is deleted, so a caller
    // must finish setting it up before this call and not touch it afterwards.
    if (gKorvoAppBase == nullptr) {
        delete dialog;
        return;
    }
    gKorvoAppBase->AddDialogWidget(dialog);
    if (focus && gKorvoAppBase->mWidgetManager != nullptr)
        gKorvoAppBase->mWidgetManager->SetFocus(dialog);
}

void BoardDialogs::ShowPause(bool show)
{
    if (show) {
        // Any hold already counted refuses the pause box. With the menu open the count is not
        // zero, so a pause asked for then changes nothing.
        if (mPauseCount != 0)
            return;
        mBoard.CurrentLayout()->SetFadeMode(1);
        mBoard.LevelClock().SetStopped(true);
        Darken(kDialogShadowAlpha);
        ++mPauseCount;
        auto* pause = new PauseDialog(kPauseFile);
        pause->mId = kPauseDialog;
        pause->mDialogListener = &mBoard;
        Add(pause, true);
        return;
    }
    // A close with nothing held is ignored, which keeps the count from going below zero.
    if (mPauseCount == 0)
        return;
    mBoard.CurrentLayout()->SetFadeMode(0);
    // The clock runs again only if the level is not completed; a cleared layout keeps it standing
    // after the pause.
    mBoard.LevelClock().SetStopped(mBoard.LevelEnd().Completed());
    FadeShadowOut();
    --mPauseCount;
}

void BoardDialogs::OpenMenu()
{
    if (gKorvoAppBase != nullptr && gKorvoAppBase->GetDialog(kMenuDialog) != nullptr)
        return;
    // The earlier hold is given up before the menu counts its own. A help page is killed directly,
    // so its answer, which would have released its hold, does not come through
    // DialogButtonDepress.
    Release();
    if (gKorvoAppBase != nullptr && gKorvoAppBase->GetDialog(kHelpDialog) != nullptr)
        gKorvoAppBase->KillDialog(kHelpDialog);
    Darken(kDialogShadowAlpha);
    ++mPauseCount;
    // The menu is told whether the board was in play when it opened.
    auto* menu = new GameMenuWidjet_t(kMenuFile, mBoard.GetBoardState() == BoardWidjet_t::kPlay);
    menu->mId = kMenuDialog;
    menu->mDialogListener = &mBoard;
    Add(menu, true);
    mBoard.CurrentLayout()->SetFadeMode(1);
}

void BoardDialogs::ShowNoMoves()
{
    // Whether an offer is open and the player's stored "don't show" choice together decide if this
    // one appears. Nothing is counted or built when it does not.
    const bool open = gKorvoAppBase != nullptr && gKorvoAppBase->GetDialog(kNoMovesOffer) != nullptr;
    if (!ReactToNoMoves(open, Progress().pairLeftDontShow).showOffer)
        return;
    ++mPauseCount;
    auto* offer = new FlyWidget_t(kNoMovesFile, kNoMovesOffer, true);
    offer->mId = kNoMovesOffer;
    // Escape and Enter both give the answer of the one button, so the window can be closed from
    // the keyboard.
    offer->mEscapeId = kNoMovesOk;
    offer->mEnterId = kNoMovesOk;
    if (auto* message = dynamic_cast<HyperlinkWidget*>(offer->GetUIDescription().GetWidget("Message1"))) {
        message->mLabel = GetText("OneParaLeftShuffle");
        message->MarkDirty();
    }
    offer->mDialogListener = &mBoard;
    Add(offer, true);
}

void BoardDialogs::ShowFlyMessage(const std::string& textKey, int dialogId)
{
    // Darkens the board but adds nothing to mPauseCount. The shadow is lifted later, by the answer
    // to this message or to the window that follows it.
    Darken(kDialogShadowAlpha);
    auto* message = new FlyMessage(kFlyMessageFile, GetText(textKey));
    message->mId = dialogId;
    message->mDialogListener = &mBoard;
    // With the keys, so that Escape sends it on (and opens no menu).
    Add(message, true);
}

void BoardDialogs::OfferHelpPage()
{
    // Simple mode has no help pages offered.
    if (!InAdventure() || gKorvoAppBase == nullptr)
        return;
    // Tip ids 15 to 17 are the game types' pages 0 to 2, 18 the bonus tiles'
    // page 3; each is offered once in a player's life. A player who ticked
    // "don't show" on the help is not shown it again.
    const int tip = mBoard.CurrentLayout()->HasSpecialTiles() ? kHelpTipSpecial
                                                              : kHelpTipFirst + mBoard.Level().GameType();
    if (!board::HasPlayer() || Progress().helpDontShow || board::TipSeen(tip))
        return;
    // Marked before the window opens, so the page counts as offered however it is closed, even
    // when OpenMenu kills it.
    board::MarkTipSeen(tip);
    auto* help = new HelpWidget_t(true);
    help->SetSinglePageMode(true);
    // The tip id becomes a page number by taking off 15: game type 2 has tip 17 and skips two
    // pages, bonus tiles have tip 18 and skip three.
    help->SkipPages(tip - kHelpTipFirst);
    help->mDialogListener = &mBoard;
    // Given back when the help is closed, or by OpenMenu or ShowLose when they kill the page
    // first.
    ++mPauseCount;
    Add(help, true);
    platform::OutputDebugText("Board: help page " + std::to_string(tip - kHelpTipFirst) + " offered\n");
}

void BoardDialogs::ShowLose()
{
    mBoard.Pictures().FadeGameTypeOut();
    // The hold of an earlier pop-up and an open help page go first, so that the lost-level window
    // stands alone. It counts no hold and lays no shadow of its own.
    Release();
    if (gKorvoAppBase != nullptr && gKorvoAppBase->GetDialog(kHelpDialog) != nullptr)
        gKorvoAppBase->KillDialog(kHelpDialog);
    mBoard.Effects().DropModeCursor();
    auto* lose = new FlyWidget_t(kLoseFile, kLoseDialog, true);
    lose->mId = kLoseDialog;
    // Escape takes the answer that changes nothing: the level again.
    lose->mEscapeId = kLoseReplay;
    lose->mEnterId = kLoseReplay;
    lose->mDialogListener = &mBoard;
    // Only a dead end changes the texts; a level lost to the clock keeps those from the window's
    // file. A label the file lacks is passed over.
    if (mBoard.LevelEnd().DeadEnd()) {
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
    if (!InAdventure() || board::IsLastLevelLeft())
        for (const char* name : {"NewBoardLbl", "ReplayNewBoard"})
            if (Widget* widget = lose->GetUIDescription().GetWidget(name))
                widget->SetVisible(false);
    Add(lose, true);
}

// ---------------------------------------------------------------- the answers

void BoardDialogs::LeaveToMainMenu()
{
    mBoard.EnterState(BoardWidjet_t::kIdle);
    if (gGameServices != nullptr)
        gamesound::FadeOutMusic();
    board::SwitchScreenTo(ScreenCode::kBoardToMainMenu);
}

void BoardDialogs::OnMenuClosed(int result)
{
    // Found by id while the window is still registered, since DialogButtonDepress kills it only
    // after this returns. If it is not found, only the replay answer can still act.
    auto* menu = gKorvoAppBase != nullptr ? dynamic_cast<GameMenuWidjet_t*>(gKorvoAppBase->GetDialog(kMenuDialog))
                                          : nullptr;
    mBoard.UpdateButtonStates();
    if (gKorvoAppBase != nullptr)
        gKorvoAppBase->SetCursorImage(0, GetImageById(IMAGE_CUSTOM_POINTER));
    // Hold, fade mode and shadow are undone before the choice is looked at, so closing the menu
    // without one also returns the board to play. It also means the layout is restored before a
    // replay deals again.
    Release();
    mBoard.CurrentLayout()->SetFadeMode(0);
    FadeShadowOut();
    if (menu != nullptr && menu->mToMainMenu) {
        // The level stays saved to be resumed.
        LeaveToMainMenu();
    } else if (menu != nullptr && menu->mAbandonGame) {
        // Given up (the menu dropped the saved board): back where the level
        // was chosen.
        mBoard.EnterState(BoardWidjet_t::kIdle);
        if (gGameServices != nullptr)
            gamesound::FadeOutMusic();
        // An adventure level was chosen on the map, a simple one from the list.
        board::SwitchScreenTo(InAdventure() ? ScreenCode::kBoardToMap : ScreenCode::kBoardToSimpleList);
    } else if (result == kMenuReplay) {
        mBoard.ReplayLevel();
    }
}

void BoardDialogs::OnLoseAnswer(int result)
{
    switch (result) {
    case kLoseNewBoard:
        // Postponing comes first, so the replay it falls into saves the new order and deals the
        // level that is now current. A plain replay enters below and keeps the same level.
        board::PostponeCurrentLevel();
        [[fallthrough]];
    case kLoseReplay:
        mBoard.ReplayLevel();
        FadeShadowOut();
        break;
    case kLoseToMenu:
        // This answer does not pass through ReplayLevel, so the profile is saved here.
        board::SaveProfile();
        LeaveToMainMenu();
        FadeShadowOut();
        break;
    // Any other result lifts the shadow and leaves the level as it is.
    default:
        FadeShadowOut();
        break;
    }
}

void BoardDialogs::OnHighScoresRequest()
{
    // The score is entered before anything is shown. A row of -1 means there is no row to show,
    // and the board goes straight to the main menu.
    const int row = board::EnterFinalScore();
    FadeShadowOut();
    if (row == -1) {
        LeaveToMainMenu();
        return;
    }
    // The pop-up's Back comes back here as dialog 111.
    auto* scores = new HighScoresDialog(ScoreTable::Instance(), row);
    scores->Resize(0, 0, 1024, 768);
    scores->mParams[0] = 1;
    scores->mDialogListener = &mBoard;
    scores->mBackListener = &mBoard;
    scores->Activate();
    // Taking the focus here lets DialogButtonDepress see a new pop-up, so the table keeps the keys
    // when request 999 is killed.
    Add(scores, true);
}
