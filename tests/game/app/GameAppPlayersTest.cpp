// The players and the score table in the running game: read from the data
// folder when the logos end, the current player's tileset chosen, everything
// saved when the game ends, and a save that failed told on the screen.
#include "tests/support/GameAppTestSupport.h"

#include "core/Buffer.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/ScoreTable.h"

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

        // A save that fails is told on the screen, once.
        app.TellSaveFailed(saves + "users.dat", ENOSPC);
        EXPECT_NE(app.GetDialog(GameApp::kSaveFailedDialogId), nullptr);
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

} // namespace
} // namespace gametest
