// The players and the score table in the running game: read from the data
// folder when the logos end, the current player's tileset chosen, everything
// saved when the game ends, and a save that failed told on the screen.
#include "tests/support/GameAppTestSupport.h"

#include "core/Buffer.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/ScoreTable.h"
#include "game/ui/dialogs/MessageDialog.h"
#include "core/StringUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace gametest {
namespace {

TEST(GameAppPlayers, AreReadWhenTheLogosEndAndSavedWhenTheGameEnds)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    const std::string saves = env.mData + "/Orvane/Tessaline Mahjong/";
    Korvo::Buffer users;
    users.WriteLong(1);
    users.WriteLong(0);
    users.WriteString("Mia");
    testsupport::WriteFile(saves + "users.dat",
                           std::string(reinterpret_cast<const char*>(users.GetDataPtr()), users.GetDataLen()));
    testsupport::WriteFile(env.mDir / "termins.txt", "[Main]\r\nSaveFailedNoRoom=full %s\r\n");
    {
        TestGameApp app(env.mDir.Path());
        app.Init();
        app.UpdateFrames();
        app.WaitForLoadingThread();
        ProfileManager& profiles = ProfileManager::Instance();
        ASSERT_NE(profiles.GetCurrentUser(), nullptr);
        EXPECT_EQ(profiles.GetCurrentUser()->name, u"Mia");
        profiles.AddTotalScore(1234);
        EXPECT_EQ(ScoreTable::Instance().GetRowCount(), ScoreTable::kRows);
        EXPECT_EQ(ScoreTable::Instance().Insert(u"Mia", 9500, 0, 0), 1);

        // A save that fails is told on the screen once the menu is in
        // place, saying why, with the path as the system writes it.
        app.TellSaveFailed(ProfileManager::Instance().UsersPath(), ENOSPC);
        for (int i = 0; i < 2000 && app.GetDialog(GameApp::kSaveFailedDialogId) == nullptr; ++i)
            app.UpdateApp();
        auto* notice = dynamic_cast<MessageDialog*>(app.GetDialog(GameApp::kSaveFailedDialogId));
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->mMessage, u"full " + Korvo::StringToWString(saves + "users.dat"));
    }
    // Written at the end, beside the list (whatever separator the data
    // folder is written with), and read by the next run.
    EXPECT_TRUE(testsupport::FileExists(saves + "_mia.player"));
    ProfileManager read;
    ASSERT_TRUE(read.Load(saves + "users.dat"));
    EXPECT_EQ(read.GetProgress()->totalScore, 1234);
    ScoreTable table;
    table.Load(saves + "scoretable.dat");
    EXPECT_EQ(table.GetRow(1)->name, u"Mia");
}

TEST(GameAppPlayers, ADamagedListAtStartIsToldWhereItsBytesAreKept)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    const std::string saves = env.mData + "/Orvane/Tessaline Mahjong/";
    // A list claiming 0xffffffff players.
    Korvo::Buffer users;
    users.WriteLong(-1);
    users.WriteLong(0);
    users.WriteString("Ann");
    const std::string bytes(reinterpret_cast<const char*>(users.GetDataPtr()), users.GetDataLen());
    testsupport::WriteFile(saves + "users.dat", bytes);
    testsupport::WriteFile(env.mDir / "termins.txt", "[Main]\r\nFileKeptAside=%s is kept as %s. %s\r\n");
    {
        TestGameApp app(env.mDir.Path());
        app.Init();
        app.UpdateFrames();
        app.WaitForLoadingThread();
        EXPECT_EQ(ProfileManager::Instance().GetUserCount(), 0);
        // Told once the first screen is in place (it would cover the box).
        EXPECT_TRUE(app.NoticePending());
        for (int i = 0; i < 2000 && app.GetDialog(GameApp::kSaveFailedDialogId) == nullptr; ++i)
            app.UpdateApp();
        auto* notice = dynamic_cast<MessageDialog*>(app.GetDialog(GameApp::kSaveFailedDialogId));
        ASSERT_NE(notice, nullptr);
        EXPECT_NE(notice->mMessage.find(u"is kept as"), std::u16string::npos);
        EXPECT_NE(notice->mMessage.find(Korvo::StringToWString(saves + "users.dat.damaged-1")), std::u16string::npos);
        EXPECT_TRUE(app.NoticePending());
    }
    EXPECT_EQ(testsupport::ReadFile(saves + "users.dat.damaged-1"), bytes);
}

} // namespace
} // namespace gametest
