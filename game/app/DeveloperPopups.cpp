/*
 * Opens the pop-up a developer names in KORVO_POPUP and writes on standard output when it is in
 * place and how it was closed. Ordinary pop-ups are added as dialogs and answer later through
 * gListener, whereas a message box is run to its answer inside OpenDeveloperPopup. Either way
 * Watch() notes the name and id first or last, and WatchDeveloperPopup polls until that dialog is
 * shown. This state is shared by the whole file, so one pop-up is followed at a time.
 */
#include "game/app/DeveloperPopups.h"

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/GameServices.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/dialogs/GameMenuWidjet.h"
#include "game/ui/dialogs/MessageDialog.h"
#include "game/ui/dialogs/NewUserDialog.h"
#include "game/ui/dialogs/OptionsDialog.h"
#include "game/ui/dialogs/PauseDialog.h"

#include <cstdio>
#include <cstdlib>

using namespace Korvo;

namespace {

// The id both shipped message box files give their boxes.
constexpr int kMessageBoxId = 320;

// Rounds to the nearest percent: 0.29 * 100 comes out just below 29 in a double, and a plain cast
// would print 28.
int Percent(double volume) { return static_cast<int>(volume * 100 + 0.5); }

// Hears the pop-up, writes its line and kills it.
class DeveloperListener : public DialogListener {
public:
    void DialogButtonPress(int, int) override {}
    void DialogButtonDepress(int dialogId, int buttonId) override
    {
        KorvoAppBase* app = gKorvoAppBase;
        if (app == nullptr)
            return;
        std::string line = "Popup " + mName + " closed: button " + std::to_string(buttonId);
        // The cast gives null for any other dialog, so only the game menu adds these parts. They
        // are read before KillDialog, while the menu is still there.
        if (auto* menu = dynamic_cast<GameMenuWidjet_t*>(app->GetDialog(dialogId))) {
            line += menu->mToMainMenu ? ", to main menu" : "";
            line += menu->mAbandonGame ? ", game abandoned" : "";
        }
        if (mName == "options") {
            line += ", music " + std::to_string(Percent(app->GetMusicVolume())) + "%, effects " +
                    std::to_string(Percent(app->GetSfxVolume())) + "%";
            // The profile's own volume is printed beside the application's, so the two can be
            // compared; without a current player it is left out.
            if (const UserProfile* player = ProfileManager::Instance().GetCurrentUser())
                line += ", player's music " + std::to_string(Percent(player->musicVolume)) + "%";
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        app->KillDialog(dialogId);
    }

    std::string mName;
};

// Lives as long as the program, because the pop-up keeps a plain pointer to it after
// OpenDeveloperPopup has returned.
DeveloperListener gListener;

// The pop-up watched until it is in place: its name and dialog id.
std::string gWatchedName;
// Negative while nothing is watched.
int gWatchedId = -1;

void Watch(const std::string& name, int dialogId)
{
    gWatchedName = name;
    gWatchedId = dialogId;
}

} // namespace

std::string DeveloperPopupAsked()
{
    const char* name = std::getenv("KORVO_POPUP");
    return name != nullptr ? std::string(name) : std::string();
}

void OpenDeveloperPopup(const std::string& name)
{
    KorvoAppBase* app = gKorvoAppBase;
    if (app == nullptr || name.empty())
        return;
    // Accepts "message" plus one digit from 1 to kMessageBoxKinds: "message2" gives kind 2, while
    // "message12" fails the length test and ends as an unknown name. The length is tested before
    // name[7] is read.
    if (name.rfind("message", 0) == 0 && name.size() == 8 && name[7] >= '1' && name[7] <= '0' + kMessageBoxKinds) {
        const int kind = name[7] - '0';
        // The box itself is made by the wait.
        Watch(name, kMessageBoxId);
        // Returns only with the answer, so the watch has to be set before it.
        const bool yes = RunMessageBox(kind);
        std::printf("Popup %s closed: %s\n", name.c_str(), yes ? "confirmed" : "not confirmed");
        std::fflush(stdout);
        return;
    }
    FlyWidget_t* popup = nullptr;
    if (name == "menu" || name == "menu-simple") {
        // The mode is set before the menu is constructed, so the constructor already runs under
        // it.
        if (gGameServices != nullptr)
            gGameServices->SetGameMode(name == "menu" ? GameMode::Adventure : GameMode::Simple);
        popup = new GameMenuWidjet_t("UI/GameMenuUI.txt", true);
    } else if (name == "pause") {
        popup = new PauseDialog("UI/pauseDialog.txt");
    } else if (name == "options") {
        popup = new OptionsDialog("ui/options.txt");
    } else if (name == "players") {
        popup = new NewUserDialog("UI/ChangeUser.txt", ProfileManager::Instance());
    } else {
        std::fprintf(stderr, "KORVO_POPUP: no pop-up is named \"%s\"\n", name.c_str());
        return;
    }
    gListener.mName = name;
    popup->mDialogListener = &gListener;
    app->AddDialogWidget(popup);
    if (app->mWidgetManager != nullptr)
        app->mWidgetManager->SetFocus(popup);
    Watch(name, popup->mId);
}

void WatchDeveloperPopup()
{
    KorvoAppBase* app = gKorvoAppBase;
    if (app == nullptr || gWatchedId < 0)
        return;
    auto* popup = dynamic_cast<FlyWidget_t*>(app->GetDialog(gWatchedId));
    // A dialog that isn't made yet or is still moving in keeps the watch, and the next call looks
    // again.
    if (popup == nullptr || popup->mState != FlyWidget_t::kShown)
        return;
    std::printf("Popup %s in place\n", gWatchedName.c_str());
    std::fflush(stdout);
    // Ends the watch, so the line is printed once per pop-up.
    gWatchedId = -1;
}
