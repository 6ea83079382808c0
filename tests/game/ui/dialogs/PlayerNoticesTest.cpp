// The player's notices about their files: a failed save says what failed
// (no room, no permission, no folder) with the path as the system writes
// it, a damaged file says where its bytes are kept and what was lost, and
// notices given together are shown one after the other in the game's
// message box.
#include "game/ui/dialogs/PlayerNotices.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/base/TextTable.h"
#include "game/ui/dialogs/MessageDialog.h"
#include "tests/game/ui/dialogs/DialogsTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

using namespace Korvo;

struct NoticesFixture : ::testing::Test, dialogstest::RunningDialogsApp {
    NoticesFixture()
    {
        Write(PlayerNotices::kUiFile, "[Main]\nID=1025\nModal=1\nBeginX=400\nBeginY=300\nEndX=400\nEndY=300\n"
                                      "Position=400,300,300,200\n[Caption]\nType=Link\n"
                                      "[Message]\nType=Link\nPosition=10,40,280,100\n[Ok]\nType=DialogButton\nID=1\n");
        Write("termins.txt", "[Main]\nWarning=Warning\nDamagedFile=Damaged file\nSaveFailed=other %s\n"
                             "SaveFailedNoRoom=full %s\nSaveFailedNoPermission=denied %s\nSaveFailedNoFolder=no folder %s\n"
                             "FileKeptAside=%s kept as %s. %s\nFileNotKeptAside=%s not kept. %s\n"
                             "LostPlayerBoard=The level starts afresh.\n");
        TextTable::Free();
        TextTable::Instance().Load("termins.txt");
    }
    ~NoticesFixture() override
    {
        app.KillDialog(PlayerNotices::kDialogId);
        app.UpdateApp();
        TextTable::Free();
    }
    MessageDialog* Open() { return dynamic_cast<MessageDialog*>(app.GetDialog(PlayerNotices::kDialogId)); }
};

using PlayerNoticesTest = NoticesFixture;

TEST_F(PlayerNoticesTest, AFailedSaveSaysWhatFailedWithThePathAsTheSystemWritesIt)
{
    // The data folder is written with '\' after its base; the system
    // separates with '/'.
    const std::string file = "/home/ann/.local/share\\Orvane\\Tessaline Mahjong\\users.dat";
    const std::u16string shown = u"/home/ann/.local/share/Orvane/Tessaline Mahjong/users.dat";
    const struct {
        int error;
        std::u16string text;
    } cases[] = {
        {ENOSPC, u"full " + shown},      {EDQUOT, u"full " + shown},    {EFBIG, u"full " + shown},
        {EACCES, u"denied " + shown},    {EROFS, u"denied " + shown},   {EPERM, u"denied " + shown},
        {ENOENT, u"no folder " + shown}, {ENOTDIR, u"no folder " + shown}, {EIO, u"other " + shown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayerNotices::SaveFailedText(file, c.error), c.text) << c.error;
}

TEST_F(PlayerNoticesTest, ADamagedFileSaysWhereItsBytesAreKeptAndWhatWasLost)
{
    EXPECT_EQ(PlayerNotices::KeptAsideText("/s\\_ann.player", "/s/_ann.player.damaged-1", "LostPlayerBoard"),
              u"/s/_ann.player kept as /s/_ann.player.damaged-1. The level starts afresh.");
    EXPECT_EQ(PlayerNotices::KeptAsideText("/s\\_ann.player", "", "LostPlayerBoard"),
              u"/s/_ann.player not kept. The level starts afresh.");
}

TEST_F(PlayerNoticesTest, NoticesGivenTogetherShowOneAfterTheOther)
{
    PlayerNotices notices;
    notices.TellFileKeptAside("/s/users.dat", "/s/users.dat.damaged-1", "LostPlayerBoard");
    notices.TellSaveFailed("/s/users.dat", ENOSPC);
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(notices.Pending());
    auto caption = [&] { return dynamic_cast<ButtonWidget*>(Open()->GetUIDescription().GetWidget("Caption"))->mLabel; };
    EXPECT_EQ(caption(), u"Damaged file");
    EXPECT_EQ(Open()->mMessage, u"/s/users.dat kept as /s/users.dat.damaged-1. The level starts afresh.");

    // OK: the next one takes its place.
    Open()->KeyUp(13);
    for (int i = 0; i < 200 && Open() != nullptr && Open()->mMessage != u"full /s/users.dat"; ++i)
        app.UpdateApp();
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(caption(), u"Warning");
    EXPECT_EQ(Open()->mMessage, u"full /s/users.dat");
    Open()->KeyUp(13);
    for (int i = 0; i < 200 && Open() != nullptr; ++i)
        app.UpdateApp();
    EXPECT_EQ(Open(), nullptr);
    EXPECT_FALSE(notices.Pending());
}

} // namespace
