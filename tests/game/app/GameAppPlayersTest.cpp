// The players and the score table in the running game: read from the data
// folder when the logos end, the current player's tileset chosen, everything
// saved when the game ends, a save that failed told on the screen, and the
// files the game cannot read, or finds damaged, never written over before
// the player has been told.
#include "tests/support/GameAppTestSupport.h"

#include "core/Buffer.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/SaveFiles.h"
#include "game/profile/ScoreTable.h"
#include "game/screens/MainScreen.h"
#include "game/ui/ScreenSwitch.h"
#include "game/ui/dialogs/MessageDialog.h"
#include "game/ui/dialogs/PlayerNotices.h"
#include "core/StringUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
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
        for (int i = 0; i < 2000 && app.GetDialog(PlayerNotices::kDialogId) == nullptr; ++i)
            app.UpdateApp();
        auto* notice = dynamic_cast<MessageDialog*>(app.GetDialog(PlayerNotices::kDialogId));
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
        // Read on the loading thread, told on the main thread's next round
        // of the saves' reports; shown once the first screen is in place
        // (it would cover the box).
        for (int i = 0; i < 100 && !app.Notices().Pending(); ++i)
            app.UpdateFrames();
        EXPECT_TRUE(app.Notices().Pending());
        for (int i = 0; i < 2000 && app.GetDialog(PlayerNotices::kDialogId) == nullptr; ++i)
            app.UpdateApp();
        auto* notice = dynamic_cast<MessageDialog*>(app.GetDialog(PlayerNotices::kDialogId));
        ASSERT_NE(notice, nullptr);
        EXPECT_NE(notice->mMessage.find(u"is kept as"), std::u16string::npos);
        EXPECT_NE(notice->mMessage.find(Korvo::StringToWString(saves + "users.dat.damaged-1")), std::u16string::npos);
        EXPECT_TRUE(app.Notices().Pending());
    }
    EXPECT_EQ(testsupport::ReadFile(saves + "users.dat.damaged-1"), bytes);
}

std::string TextOf(const Korvo::Buffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetDataPtr()), buffer.GetDataLen());
}

// The saves' folder of the environment with Ann in the list, current.
std::string SavesWithAnn(const AppEnvironment& env)
{
    const std::string saves = env.mData + "/Orvane/Tessaline Mahjong/";
    Korvo::Buffer users;
    users.WriteLong(1);
    users.WriteLong(0);
    users.WriteString("Ann");
    testsupport::WriteFile(saves + "users.dat", TextOf(users));
    return saves;
}

// The program folder with the game's own notice box, whose OK the player
// presses.
void WriteProgramFolderWithNoticeBox(const std::string& folder)
{
    WriteProgramFolder(folder);
    testsupport::WriteFile(folder + "/ui/noticebox.txt",
                           testsupport::ReadFile(std::string(KORVO_DATA_DIR) + "/ui/noticebox.txt"));
}

// Runs the game until done, for at most a minute of its clock.
bool RunUntil(AppEnvironment& env, TestGameApp& app, const std::function<bool()>& done)
{
    for (int i = 0; i < 3000 && !done(); ++i)
        RunLoopFor(env, app, 20);
    return done();
}

MessageDialog* Notice(TestGameApp& app)
{
    return dynamic_cast<MessageDialog*>(app.GetDialog(PlayerNotices::kDialogId));
}

// The game started up to its first screen after the title, with the notice
// open over it (null when none came).
MessageDialog* RunToNotice(AppEnvironment& env, TestGameApp& app)
{
    app.Init();
    app.UpdateFrames();
    app.WaitForLoadingThread();
    RunUntil(env, app, [&] { return Notice(app) != nullptr; });
    return Notice(app);
}

TEST(GameAppPlayers, ADamagedFileStaysAsItIsWhenTheGameClosesBeforeItsNoticeIsSeen)
{
    AppEnvironment env(WideHost());
    WriteProgramFolderWithNoticeBox(env.mDir.Path());
    const std::string saves = SavesWithAnn(env);
    // Ann's file, cut short in her adventure's record.
    UserProfile ann(u"Ann");
    ann.progress[UserProfile::kAdventure].totalScore = 37522;
    Korvo::Buffer whole;
    ann.Write(whole);
    const std::string damaged = TextOf(whole).substr(0, static_cast<std::size_t>(whole.GetDataLen()) - 40);
    testsupport::WriteFile(saves + "_ann.player", damaged);
    testsupport::WriteFile(env.mDir / "termins.txt", "[Main]\r\nFileKeptAside=%s is kept as %s. %s\r\n");

    // Closed behind the logos, after the players were read: the notice was
    // never seen.
    {
        TestGameApp app(env.mDir.Path());
        app.Init();
        app.UpdateFrames();
        app.WaitForLoadingThread();
        ASSERT_NE(ProfileManager::Instance().GetCurrentUser(), nullptr);
        for (int i = 0; i < 100 && !app.Notices().Pending(); ++i)
            app.UpdateFrames();
        EXPECT_TRUE(app.Notices().Pending());
    }
    EXPECT_EQ(testsupport::ReadFile(saves + "_ann.player"), damaged);
    EXPECT_EQ(testsupport::ReadFile(saves + "_ann.player.damaged-1"), damaged);

    // The next start (on a host of its own, with the same files) tells it,
    // naming the copy already made.
    AppEnvironment next(WideHost());
    WriteProgramFolderWithNoticeBox(next.mDir.Path());
    testsupport::WriteFile(next.mDir / "termins.txt", testsupport::ReadFile(env.mDir / "termins.txt"));
    std::filesystem::copy(env.mData, next.mData, std::filesystem::copy_options::recursive);
    const std::string nextSaves = next.mData + "/Orvane/Tessaline Mahjong/";
    {
        TestGameApp app(next.mDir.Path());
        MessageDialog* notice = RunToNotice(next, app);
        ASSERT_NE(notice, nullptr);
        EXPECT_NE(notice->mMessage.find(Korvo::StringToWString(nextSaves + "_ann.player.damaged-1")),
                  std::u16string::npos);
        EXPECT_FALSE(std::filesystem::exists(nextSaves + "_ann.player.damaged-2"));
        // Seen: from now on the game's saves replace it.
        notice->KeyUp(13);
        EXPECT_TRUE(RunUntil(next, app, [&] { return !app.Notices().Pending(); }));
    }
    Korvo::Buffer saved;
    ASSERT_TRUE(savefiles::Read(nextSaves + "_ann.player", saved));
    UserProfile read;
    EXPECT_TRUE(read.Read(saved));
    EXPECT_EQ(read.progress[UserProfile::kAdventure].totalScore, 37522);
}

TEST(GameAppPlayers, APlayerFileThatCannotBeReadIsToldAndTheMenusNewGameSavesNothingOverIt)
{
    AppEnvironment env(WideHost());
    WriteProgramFolderWithNoticeBox(env.mDir.Path());
    const std::string saves = SavesWithAnn(env);
    const std::string users = testsupport::ReadFile(saves + "users.dat");
    // A symbolic link that leads to itself: no one can read it, root
    // neither.
    std::filesystem::create_symlink("_ann.player", saves + "_ann.player");
    testsupport::WriteFile(env.mDir / "termins.txt", "[Main]\r\nFileUnreadable=%s cannot be read: %s. %s\r\n"
                                                     "UnreadablePlayer=Nothing is saved for this player.\r\n");
    {
        TestGameApp app(env.mDir.Path());
        MessageDialog* notice = RunToNotice(env, app);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->mMessage, Korvo::StringToWString(saves + "_ann.player cannot be read: " +
                                                           std::strerror(ELOOP) + ". Nothing is saved for this player."));
        notice->KeyUp(13);
        EXPECT_TRUE(RunUntil(env, app, [&] { return !app.Notices().Pending(); }));

        // Adventure: Ann's record holds no game, so a new one begins, and
        // is played without being saved over her file.
        ASSERT_NE(app.Screen<ScreenRole::MainMenu>(), nullptr);
        app.Screen<ScreenRole::MainMenu>()->ButtonDepress(MainScreen::kAdventure);
        EXPECT_TRUE(
            RunUntil(env, app, [&] { return app.Screens()->LastCode() == ScreenCode::kMainMenuToComix; }));
        ProfileManager::Instance().AddTotalScore(500);
        ProfileManager::Instance().SaveCurrentUser();
        EXPECT_EQ(std::filesystem::read_symlink(saves + "_ann.player"), "_ann.player");
    }
    // Nor at the end.
    EXPECT_EQ(std::filesystem::read_symlink(saves + "_ann.player"), "_ann.player");
    EXPECT_EQ(testsupport::ReadFile(saves + "users.dat"), users);
}

} // namespace
} // namespace gametest
