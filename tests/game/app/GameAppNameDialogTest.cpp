// The application's name dialog: opened under its id with the caller as
// listener and the flag kept, a second one replacing the first; and the
// developer's switch that asks a first player's name once loading is done,
// only while there are no players, creating and saving the player named.
#include "tests/support/GameAppTestSupport.h"

#include "framework/widgets/EditWidget.h"
#include "game/profile/PlayerFiles.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/SaveFiles.h"
#include "game/ui/dialogs/UserNameDialog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace gametest {
namespace {

// Runs the name dialog through a TestGameApp built on a temporary program folder. Each test takes
// the app through Start, then either calls ShowNewUserDialog itself or lets LoadingThreadCompleted
// decide, and looks up the result with OpenUserNameDialog. The players live in the ProfileManager
// singleton, which outlasts any one app, so it is destroyed between cases and after each test.
class Listener : public DialogListener {
public:
    void DialogButtonDepress(int, int) override {}
};

class GameAppNameDialog : public ::testing::Test {
protected:
    GameAppNameDialog() : mEnv(WideHost())
    {
        WriteProgramFolder(mEnv.mDir.Path());
        testsupport::WriteFile(mEnv.mDir / "ui/NewUser.txt", "[Main]\r\nID=101\r\n[Edit]\r\nType=Edit\r\n");
    }
    // Runs after the test body, so the local app is already gone when the singleton goes, while
    // mEnv and its folders still exist.
    ~GameAppNameDialog() override { ProfileManager::DestroyInstance(); }

    void Start(TestGameApp& app)
    {
        // The loading thread is not run here, so the saves' folder is made and the list loaded by
        // hand, before a test counts or adds players.
        app.Init();
        app.Startup().PassLogos();
        std::filesystem::create_directories(Saves());
        ProfileManager::Instance().Load(Saves() + "users.dat");
    }

    // Ends in a slash because callers append bare file names to it.
    std::string Saves() const { return mEnv.mData + "/Orvane/Tessaline Mahjong/"; }

    AppEnvironment mEnv;
};

TEST_F(GameAppNameDialog, OpensUnderItsIdWithTheListenerAndFlagAndReplacesAnOpenOne)
{
    TestGameApp app(mEnv.mDir.Path());
    Start(app);
    Listener first, second;
    app.ShowNewUserDialog(&first, 1);
    UserNameDialog* dialog = OpenUserNameDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->mDialogListener, &first);
    EXPECT_EQ(dialog->mFlag, 1);

    app.ShowNewUserDialog(&second, 0);
    UserNameDialog* again = OpenUserNameDialog();
    ASSERT_NE(again, nullptr);
    // The old pointer is only compared, not read: its dialog has been replaced.
    EXPECT_NE(again, dialog);
    EXPECT_EQ(again->mDialogListener, &second);
    EXPECT_EQ(again->mFlag, 0);
    EXPECT_EQ(app.GetDialogCount(), 1);
}

TEST_F(GameAppNameDialog, TheSwitchAsksAFirstPlayerOnlyWhenThereIsNone)
{
    struct Case {
        const char* name;
        const char* switchValue; // null: not set
        bool players;
        bool asks;
    };
    const Case cases[] = {
        {"switch on, no players", "1", false, true},
        {"switch on, a player", "1", true, false},
        {"switch off", "0", false, false},
        {"switch not set", nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the app so that the variable stays set until the app of this case is
        // destroyed; it stays empty when the switch is not set.
        std::optional<testsupport::ScopedEnv> env;
        if (c.switchValue != nullptr)
            env.emplace("KORVO_ASK_FIRST_PLAYER", c.switchValue);
        else if (std::getenv("KORVO_ASK_FIRST_PLAYER") != nullptr)
            continue; // set by whoever runs the tests
        TestGameApp app(mEnv.mDir.Path());
        Start(app);
        // Ann has to be there before LoadingThreadCompleted, which decides whether to ask.
        if (c.players)
            AddNewPlayer(ProfileManager::Instance(), u"Ann");
        app.LoadingThreadCompleted();
        EXPECT_EQ(OpenUserNameDialog() != nullptr, c.asks);
        // Otherwise Ann from the second case could remain in the third and fourth, and a missing
        // dialog would no longer prove anything about the switch.
        ProfileManager::DestroyInstance();
    }
}

TEST_F(GameAppNameDialog, TheFirstPlayerNamedIsCreatedAndSavedAtOnce)
{
    testsupport::ScopedEnv on("KORVO_ASK_FIRST_PLAYER", "1");
    TestGameApp app(mEnv.mDir.Path());
    Start(app);
    app.LoadingThreadCompleted();
    UserNameDialog* dialog = OpenUserNameDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->mEdit, nullptr);
    dialog->mEdit->mString = u"Mei";
    // Stands in for a press of OK. The name must be in the edit by now, and the dialog pointer is
    // not used afterwards because this closes it.
    dialog->mDialogListener->DialogButtonDepress(GameServices::kUserNameDialogId, UserNameDialog::kOkButton);
    ProfileManager& profiles = ProfileManager::Instance();
    ASSERT_EQ(profiles.GetUserCount(), 1);
    EXPECT_EQ(profiles.GetCurrentUser()->name, u"Mei");
    EXPECT_EQ(app.GetDialog(GameServices::kUserNameDialogId), nullptr);
    // Writes may still be pending, so the files are looked for only after the flush.
    savefiles::Flush();
    EXPECT_TRUE(std::filesystem::exists(Saves() + playerfiles::FileName(u"Mei")));
    EXPECT_TRUE(std::filesystem::exists(Saves() + "users.dat"));
}

} // namespace
} // namespace gametest
