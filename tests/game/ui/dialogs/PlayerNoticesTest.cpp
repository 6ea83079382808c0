// The player's notices about their files: a failed save says what failed
// (no room, no permission, no folder) with the path as the system writes
// it, a damaged file says where its bytes are kept and what was lost, and
// notices given together are shown one after the other in the game's
// message box.
#include "game/ui/dialogs/PlayerNotices.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/base/TextTable.h"
#include "game/profile/SaveFiles.h"
#include "game/ui/dialogs/MessageDialog.h"
#include "tests/game/ui/dialogs/DialogsTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

using namespace Korvo;

// Gives the notices a small message box and a text table of their own. The texts are short and
// differ from each other, so a result shows which key was chosen and where each value went.
struct NoticesFixture : ::testing::Test, dialogstest::RunningDialogsApp {
    NoticesFixture()
    {
        Write(PlayerNotices::kUiFile, "[Main]\nID=1025\nModal=1\nBeginX=400\nBeginY=300\nEndX=400\nEndY=300\n"
                                      "Position=400,300,300,200\n[Caption]\nType=Link\n"
                                      "[Message]\nType=Link\nPosition=10,40,280,100\n[Ok]\nType=DialogButton\nID=1\n");
        // The order of the %s is part of the format: the file first, then the kept path or the
        // reason, and last the sentence on what was lost. That sentence can have a %s of its own,
        // as PlayerNameCut does.
        Write("termins.txt", "[Main]\nWarning=Warning\nDamagedFile=Damaged file\nSaveFailed=other %s\n"
                             "SaveFailedNoRoom=full %s\nSaveFailedNoPermission=denied %s\nSaveFailedNoFolder=no folder %s\n"
                             "FileKeptAside=%s kept as %s. %s\nFileNotKeptAside=%s not kept. %s\n"
                             "LostPlayerBoard=The level starts afresh.\nPlayerNameCut=Now listed as %s.\n"
                             "UnreadableFile=Unreadable\nFileUnreadable=%s unreadable (%s). %s\n"
                             "UnreadablePlayer=Nothing saved for the player.\n");
        // The table is shared by the whole program, so it is emptied before these texts are loaded
        // and again in the destructor; otherwise they would reach other tests.
        TextTable::Free();
        TextTable::Instance().Load("termins.txt");
    }
    ~NoticesFixture() override
    {
        // A test may end with its notice still open. The box is killed and the application updated
        // once before the texts are freed.
        app.KillDialog(PlayerNotices::kDialogId);
        app.UpdateApp();
        TextTable::Free();
    }
    // Looks the box up afresh on each call, as one notice's box gives way to the next. Null when
    // none is open, so a pointer from an earlier call must not be kept across updates.
    MessageDialog* Open() { return dynamic_cast<MessageDialog*>(app.GetDialog(PlayerNotices::kDialogId)); }
    static Korvo::Buffer FileOf(const std::string& text)
    {
        Korvo::Buffer buffer;
        buffer.WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
        return buffer;
    }
};

using PlayerNoticesTest = NoticesFixture;

TEST_F(PlayerNoticesTest, AFailedSaveSaysWhatFailedWithThePathAsTheSystemWritesIt)
{
    // The data folder is written with '\' after its base; the system
    // separates with '/'.
    const std::string file = "/home/ann/.local/share\\Orvane\\Tessaline Mahjong\\users.dat";
    const std::u16string shown = u"/home/ann/.local/share/Orvane/Tessaline Mahjong/users.dat";
    // Several errors share a text: a full disk, a used-up quota and a file too large all count as
    // no room. EIO fits none of the groups and gets the general SaveFailed text.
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
    // An empty kept path means that no copy could be made, which chooses FileNotKeptAside; what
    // was lost is told all the same.
    EXPECT_EQ(PlayerNotices::KeptAsideText("/s\\_ann.player", "", "LostPlayerBoard"),
              u"/s/_ann.player not kept. The level starts afresh.");
}

TEST_F(PlayerNoticesTest, ANameCutInTheListIsShownAsItIsNowListed)
{
    // The last argument fills the %s inside the lost text first, giving "Now listed as Ann."; that
    // sentence then ends the whole notice.
    EXPECT_EQ(PlayerNotices::KeptAsideText("/s/users.dat", "/s/users.dat.damaged-1", "PlayerNameCut", u"Ann"),
              u"/s/users.dat kept as /s/users.dat.damaged-1. Now listed as Ann.");
}

TEST_F(PlayerNoticesTest, AFileThatCannotBeReadSaysWhyInTheSystemsWords)
{
    // The reasons are the C library's own English words for each error, so they follow the
    // platform and its language and not the text table.
    const struct {
        int error;
        const char16_t* why;
    } cases[] = {
        {EACCES, u"Permission denied"},
        {EISDIR, u"Is a directory"},
        {EIO, u"Input/output error"},
        {ELOOP, u"Too many levels of symbolic links"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayerNotices::UnreadableText("/s\\_ann.player", c.error, "UnreadablePlayer"),
                  u"/s/_ann.player unreadable (" + std::u16string(c.why) + u"). Nothing saved for the player.")
            << c.error;
    PlayerNotices notices;
    notices.TellFileUnreadable("/s/_ann.player", EACCES, "UnreadablePlayer");
    ASSERT_NE(Open(), nullptr);
    auto* caption = dynamic_cast<ButtonWidget*>(Open()->GetUIDescription().GetWidget("Caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->mLabel, u"Unreadable");
}

TEST_F(PlayerNoticesTest, ADamagedFileIsWrittenOverOnlyOnceItsNoticeWasSeen)
{
    testsupport::TempDir saves;
    // The save files keep their state for the whole run. It is reset here and at the end, so that
    // a file held back in this test doesn't hold up another.
    savefiles::ResetRun();
    services.mConfirmsNotices = true;
    const std::string file = saves / "_mei.player";
    testsupport::WriteFile(file, "damaged");
    Korvo::Buffer read;
    ASSERT_TRUE(savefiles::Read(file, read));
    savefiles::KeepDamagedFile(file, read, "LostPlayerBoard");
    // The new content is only queued. Even the flush leaves the file alone while its notice is
    // unseen, as the check for "damaged" below shows.
    savefiles::Write(file, FileOf("saved"));
    savefiles::Flush();

    // Told and shown, as the game shows it: the save still waits for the
    // player's OK.
    savefiles::ReportFailures();
    ASSERT_EQ(services.mKeptAside.size(), 1u);
    PlayerNotices notices;
    notices.TellFileKeptAside(services.mKeptAside[0].fileName, services.mKeptAside[0].keptPath,
                              services.mKeptAside[0].lostKey);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(testsupport::ReadFile(file), "damaged");
    // 13 is Enter, which presses the box's OK.
    Open()->KeyUp(13);
    // The box takes some updates to leave. The limit of 200 makes a box that never closes fail the
    // test instead of hanging it.
    for (int i = 0; i < 200 && Open() != nullptr; ++i)
        app.UpdateApp();
    EXPECT_EQ(Open(), nullptr);
    // The same flush as before now writes, because the notice has been confirmed.
    savefiles::Flush();
    EXPECT_EQ(testsupport::ReadFile(file), "saved");
    savefiles::ResetRun();
}

TEST_F(PlayerNoticesTest, NoticesGivenTogetherShowOneAfterTheOther)
{
    PlayerNotices notices;
    notices.TellFileKeptAside("/s/users.dat", "/s/users.dat.damaged-1", "LostPlayerBoard");
    // Given while the first box is still open, so it has to wait: the caption and message below
    // are still those of the damaged file.
    notices.TellSaveFailed("/s/users.dat", ENOSPC);
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(notices.Pending());
    auto caption = [&] { return dynamic_cast<ButtonWidget*>(Open()->GetUIDescription().GetWidget("Caption"))->mLabel; };
    EXPECT_EQ(caption(), u"Damaged file");
    EXPECT_EQ(Open()->mMessage, u"/s/users.dat kept as /s/users.dat.damaged-1. The level starts afresh.");

    // OK: the next one takes its place.
    Open()->KeyUp(13);
    // Both notices use the same dialog ID, so an open box alone doesn't tell which one it is; the
    // loop waits for the second message. It also stops when no box is open, which the next check
    // reports.
    for (int i = 0; i < 200 && Open() != nullptr && Open()->mMessage != u"full /s/users.dat"; ++i)
        app.UpdateApp();
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(caption(), u"Warning");
    EXPECT_EQ(Open()->mMessage, u"full /s/users.dat");
    Open()->KeyUp(13);
    for (int i = 0; i < 200 && Open() != nullptr; ++i)
        app.UpdateApp();
    EXPECT_EQ(Open(), nullptr);
    // Pending turns false only when the last box has closed, not when the last notice is shown.
    EXPECT_FALSE(notices.Pending());
}

} // namespace
