#include "game/ui/dialogs/GameMenuWidjet.h"

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/dialogs/ButtonColumn.h"
#include "game/ui/dialogs/HelpWidget.h"
#include "game/ui/dialogs/OptionsDialog.h"
#include "platform/system/DebugOutput.h"
#include "platform/window/WindowMessages.h"

using namespace Korvo;

namespace {

constexpr int kReported = 1000;

} // namespace

GameMenuWidjet_t::GameMenuWidjet_t(const std::string& uiFileName, bool boardInPlay)
    : FlyWidget_t(uiFileName, 0, true)
{
    mEffects.mOwning = true;
    const Point* at = mUI->GetPoint("ButtonsXY");
    const Point* size = mUI->GetPoint("ButtonsWH");
    if (at != nullptr && size != nullptr) {
        ButtonColumn column(at->mX, at->mY, size->mX, size->mY);
        for (const char* name : {"Help", "Options", "Quit", "Continue", "Replay"})
            column.Add(mUI->GetWidget(name));
        column.Arrange(true, true, false, true);
    }
    SetReplayShown(boardInPlay);
}

void GameMenuWidjet_t::SetReplayShown(bool shown)
{
    if (Widget* replay = mUI->GetWidget("Replay"))
        replay->SetVisible(shown);
}

void GameMenuWidjet_t::Update()
{
    FlyWidget_t::Update();
    mEffects.Update();
    // Flown out: the next update tells the board which button it was.
    if (mState == kGone)
        mResult = kReported;
}

void GameMenuWidjet_t::Draw(Graphics* g)
{
    FlyWidget_t::Draw(g);
    mEffects.Draw(g);
}

void GameMenuWidjet_t::KeyUp(int key)
{
    FlyWidget_t::KeyUp(key);
    // Escape leaves the menu as Continue, and Enter takes it, its default.
    if (key == platform::vk::kEscape || key == platform::vk::kReturn)
        ButtonDepress(kContinue);
}

void GameMenuWidjet_t::PlayWave(const std::string& waveName) { gamesound::PlayByName(waveName, true); }

void GameMenuWidjet_t::ButtonDepress(int id)
{
    if (id == -1)
        return;
    PlayWave(id == 5 || id == 6 ? "PrevNext" : "MouseDown");
    mPressedId = id;
    switch (id) {
    case kOptions:
        OpenOptions();
        break;
    case kHelp:
        OpenHelp();
        break;
    case kQuit:
        OpenQuitQuestion();
        break;
    case kContinue:
    case kReplay:
        mState = kFlyingOut;
        break;
    default:
        break;
    }
}

void GameMenuWidjet_t::OpenOptions()
{
    if (gKorvoAppBase == nullptr)
        return;
    auto* options = new OptionsDialog(kOptionsFile);
    options->mDialogListener = this;
    gKorvoAppBase->AddDialogWidget(options);
    // With the keys, so that Escape leaves it and comes back to the menu.
    if (gKorvoAppBase->mWidgetManager != nullptr)
        gKorvoAppBase->mWidgetManager->SetFocus(options);
}

void GameMenuWidjet_t::OpenHelp()
{
    if (gKorvoAppBase == nullptr)
        return;
    // The help over the menu, without the box that hides it for good: that
    // one belongs to the help the board opens by itself.
    auto* help = new HelpWidget_t(false);
    help->mDialogListener = this;
    gKorvoAppBase->AddDialogWidget(help);
    if (gKorvoAppBase->mWidgetManager != nullptr)
        gKorvoAppBase->mWidgetManager->SetFocus(help);
}

void GameMenuWidjet_t::OpenQuitQuestion()
{
    if (gKorvoAppBase == nullptr)
        return;
    const bool adventure = gGameServices == nullptr || gGameServices->IsAdventureMode();
    auto* question = new FlyWidget_t(adventure ? kQuitFile : kQuitSimpleFile, kQuitDialogId, true);
    question->mDialogListener = this;
    // Escape stays with the level, as Cancel does.
    question->mEscapeId = kQuitStay;
    // Enter too: a stray Enter never ends the game.
    question->mEnterId = kQuitStay;
    gKorvoAppBase->AddDialogWidget(question);
    if (gKorvoAppBase->mWidgetManager != nullptr)
        gKorvoAppBase->mWidgetManager->SetFocus(question);
}

void GameMenuWidjet_t::QuitProgram()
{
    if (gKorvoAppBase != nullptr)
        gKorvoAppBase->Shutdown();
}

void GameMenuWidjet_t::DialogButtonDepress(int dialogId, int buttonId)
{
    if (dialogId == kQuitDialogId) {
        if (buttonId == kQuitProgram) {
            QuitProgram();
        } else if (buttonId == kQuitToMainMenu) {
            mToMainMenu = true;
            mState = kFlyingOut;
        } else if (buttonId == kQuitAbandonGame) {
            mAbandonGame = true;
            mState = kFlyingOut;
            ProfileManager::Instance().ClearInProgressAndSave();
        }
    }
    if (gKorvoAppBase == nullptr)
        return;
    // Killed first: while the answered pop-up is the modal one, the menu
    // below it cannot take the keys.
    gKorvoAppBase->KillDialog(dialogId);
    if (gKorvoAppBase->mWidgetManager != nullptr && !gKorvoAppBase->mShutdown)
        gKorvoAppBase->mWidgetManager->SetFocus(this);
}
