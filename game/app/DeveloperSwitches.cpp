/*
 * Carries out the developer's switches for GameApp. Once loading is done, GameApp tries
 * ShowStartScreen first; when that returns true, the title's own hand-over and AskFirstPlayer are
 * both skipped. OpenMiniGame makes its host on demand, and Watch runs from the update loop.
 */
#include "game/app/DeveloperSwitches.h"

#include "core/StringUtil.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/DeveloperMiniGame.h"
#include "game/app/DeveloperPopups.h"
#include "game/app/DeveloperStart.h"
#include "game/app/GameApp.h"
#include "game/profile/ProfileManager.h"
#include "game/screens/TitleScreen.h"
#include "game/ui/dialogs/UserNameDialog.h"
#include "platform/system/DebugOutput.h"

#include <cstdlib>
#include <cstring>
#include <utility>

using namespace Korvo;

namespace {

bool AsksFirstPlayer()
{
    const char* value = std::getenv("KORVO_ASK_FIRST_PLAYER");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// The first player, from the name dialog: made, saved at once so that its
// file is there, and the dialog closed.
class FirstPlayerPrompt : public DialogListener {
public:
    void DialogButtonDepress(int dialogId, int result) override
    {
        ProfileManager& profiles = ProfileManager::Instance();
        const UserNameDialog* dialog = OpenUserNameDialog();
        const std::u16string name = dialog != nullptr ? dialog->GetName() : std::u16string();
        // Another button, an empty name or one already taken creates no player, yet the dialog
        // still closes below.
        if (dialogId == GameServices::kUserNameDialogId && result == UserNameDialog::kOkButton && !name.empty() &&
            !profiles.FindUserByName(name)) {
            AddNewPlayer(profiles, name);
            profiles.SaveCurrentUser();
            platform::OutputDebugText("Players: " + WStringToString(name) + " created\n");
        }
        if (gKorvoAppBase != nullptr)
            gKorvoAppBase->KillDialog(dialogId);
    }
};

} // namespace

DeveloperSwitches::DeveloperSwitches(GameApp& app, std::function<void(const std::string&)> record)
    : mApp(app), mRecord(std::move(record))
{
}

DeveloperSwitches::~DeveloperSwitches() = default;

bool DeveloperSwitches::ShowStartScreen()
{
    const devstart::StartScreen start = devstart::Parse(std::getenv(devstart::kVariable));
    if (start.code == 0)
        return false;
    // The mode is set before the switch, so the new screen opens under it; a refused switch puts
    // the old mode back and the title carries on as usual.
    const GameMode before = mApp.GetGameMode();
    mApp.SetGameMode(start.mode);
    if (!mApp.SwitchScreen(start.code)) {
        mApp.SetGameMode(before);
        return false;
    }
    mRecord("developer start screen");
    if (TitleScreen* title = mApp.Screen<ScreenRole::Title>()) {
        title->mHandedOver = true;
        if (title->mParent != nullptr)
            title->mParent->RemoveWidget(title);
    }
    // Called after the title has left its parent, since this frees the title's pictures. It also
    // tells the start-up that the title has handed over.
    mApp.FreeTitleScreenResources();
    return true;
}

void DeveloperSwitches::AskFirstPlayer()
{
    if (!AsksFirstPlayer() || ProfileManager::Instance().GetUserCount() != 0 || mApp.mWidgetManager == nullptr)
        return;
    // The dialog keeps only a raw pointer to its listener, so the prompt is held in a member that
    // outlives this call.
    mFirstPlayerPrompt = std::make_unique<FirstPlayerPrompt>();
    mApp.ShowNewUserDialog(mFirstPlayerPrompt.get(), 0);
    platform::OutputDebugText("Players: name dialog open\n");
}

void DeveloperSwitches::OpenMiniGame(int game)
{
    // Made at the first request and kept, so later games reuse the same host; until then Watch has
    // none to ask.
    if (mMiniGame == nullptr)
        mMiniGame = std::make_unique<DeveloperMiniGame>(mApp);
    mMiniGame->Open(game);
}

void DeveloperSwitches::Watch()
{
    WatchDeveloperPopup();
    if (mMiniGame != nullptr)
        mMiniGame->Watch();
}
