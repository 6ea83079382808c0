// Saving the player's files: a failed save keeps the old file and is told
// once per run, the saves keep their order, and a program killed at any
// moment of its saves leaves every file whole.
#include "tests/game/profile/ProfileTestSupport.h"

#include "game/profile/SaveReader.h"
#include "game/profile/SaveWriter.h"
#include "game/profile/ScoreTable.h"
#include "tests/support/KillDuringWrites.h"


namespace profiletest {
namespace {

// Checks saving at three depths: whole saves through ProfileManager and ScoreTable while the disk
// refuses them, the SaveWriter queue by itself, and a process killed while it saves. Saves are
// handed over and written later, so the tests flush before they look at the disk. Failures take a
// second path: they are collected and reach the game services, here mFailedSaves, through
// ReportFailures. The kill test judges each file with ReadsWhole, which needs both a good read and
// nothing left over.
TEST(SaveFiles, AFailedSaveKeepsTheOldFilesAndIsToldOncePerRun)
{
    SavesFolder saves;
    ProfileManager profiles;
    profiles.Load(saves.UsersPath());
    profiles.AddUser(std::make_unique<UserProfile>(u"Mia"));
    profiles.GetUser(0)->progress[1].totalScore = 100;
    profiles.SaveCurrentUser();
    ScoreTable table;
    table.Load(saves / "scoretable.dat");
    table.Reset();
    // The old files must be on the disk before their bytes are taken for the comparison below.
    savefiles::Flush();
    const std::vector<uint8_t> users = FileBytes(saves.UsersPath());
    const std::vector<uint8_t> player = FileBytes(saves / "_mia.player");
    const std::vector<uint8_t> scores = FileBytes(saves / "scoretable.dat");
    EXPECT_TRUE(saves.mServices.mFailedSaves.empty());

    {
        // Its destructor flushes before it lifts the limit, so the saves queued in this block are
        // tried while they must still fail.
        FullDisk full;
        // With Bob the list needs 8 bytes for count and index and 5 for each name, 18 together,
        // which is past the limit of 16.
        profiles.AddUser(std::make_unique<UserProfile>(u"Bob"));
        profiles.SaveCurrentUser();
        table.Insert(u"Bob", 99999, 0, 0);
        profiles.SaveCurrentUser();
    }
    savefiles::ReportFailures();
    EXPECT_EQ(FileBytes(saves.UsersPath()), users);
    EXPECT_EQ(FileBytes(saves / "_mia.player"), player);
    EXPECT_EQ(FileBytes(saves / "scoretable.dat"), scores);
    EXPECT_FALSE(testsupport::FileExists(saves / "_bob.player"));
    // Several saves of several files failed, yet the player is told once.
    EXPECT_EQ(saves.mServices.mFailedSaves.size(), 1u);

    // The next save that can be done is done.
    profiles.SaveCurrentUser();
    table.Save();
    savefiles::Flush();
    ProfileManager read;
    ASSERT_TRUE(read.Load(saves.UsersPath()));
    EXPECT_EQ(read.GetUserCount(), 2);
    ScoreTable readTable;
    readTable.Load(saves / "scoretable.dat");
    // The failed saves lost nothing in memory: Bob's score beats the default best of 10000 and is
    // still in row 0 when the table is saved again.
    EXPECT_EQ(readTable.GetRow(0)->score, 99999);
    EXPECT_EQ(saves.mServices.mFailedSaves.size(), 1u);
}

TEST(SaveFiles, TheWriterKeepsTheOrderAndWritesTheNewestBytesOfAFile)
{
    testsupport::TempDir dir;
    SaveWriter writer;
    const std::string a = dir / "a.dat";
    const std::string b = dir / "b.dat";
    // File a is written twice and then removed, so it must be gone. File b is removed between two
    // writes, so it must hold the 4. Joining requests for one file must not move a write past a
    // removal.
    writer.Write(a, {1});
    writer.Write(b, {2});
    writer.Write(a, {3});
    writer.Remove(b);
    writer.Write(b, {4});
    writer.Remove(a);
    writer.Flush();
    EXPECT_FALSE(testsupport::FileExists(a));
    EXPECT_EQ(testsupport::ReadFile(b), std::string(1, '\4'));
    EXPECT_EQ(writer.Pending(), 0);
    EXPECT_TRUE(writer.TakeFailure().empty());

    // A file that cannot be written is told, and only the first.
    testsupport::WriteFile(dir / "busy/x", "keep");
    writer.Write(dir / "busy", {5});
    writer.Write(dir / "busy", {6});
    // The queue is worked off before Stop returns, so the failure can be taken right after it.
    writer.Stop();
    EXPECT_EQ(writer.TakeFailure(), dir / "busy");
    // Taking the failure clears it, and the second failed write left none of its own.
    EXPECT_TRUE(writer.TakeFailure().empty());
}

// Whole when it reads to its end without a fault.
template <typename Reader>
bool ReadsWhole(const std::string& path, Reader read)
{
    const std::vector<uint8_t> bytes = FileBytes(path);
    // No bytes at all count as a lost file.
    if (bytes.empty())
        return false;
    Korvo::Buffer buffer = BufferOf(bytes);
    // Bytes left behind the last field count as torn too, as when a shorter save ends inside a
    // longer older one.
    return read(buffer) && buffer.AtEnd();
}

TEST(SaveFiles, NoFileIsTornOrLostWhenTheProgramIsKilledDuringItsSaves)
{
    SavesFolder saves;
    FakeStages stages{{3}};
    // Files from a run before, so there is something to lose.
    {
        ProfileManager profiles;
        profiles.Load(saves.UsersPath());
        profiles.AddUser(std::make_unique<UserProfile>(u"Mia"));
        profiles.StartNewGame();
        profiles.SaveCurrentUser();
        ScoreTable table;
        table.Load(saves / "scoretable.dat");
        table.Reset();
    }
    // The child process must start its own writer thread.
    savefiles::Finish();

    // One round of play and saving, run until it is killed. It starts from the files the earlier
    // rounds left, so damage would be carried on and seen.
    const auto write = [&](int n) {
        ProfileManager profiles;
        profiles.Load(saves.UsersPath());
        // Adds 0 to 4 new dialogs, for example two when n is 7, so the player file changes its
        // length between rounds.
        for (int k = 0; k < n % 5; ++k)
            profiles.MarkDialogSeen("dialog" + std::to_string(n) + "-" + std::to_string(k));
        profiles.AddTotalScore(n);
        profiles.SaveCurrentUser();
        ScoreTable table;
        table.Load(saves / "scoretable.dat");
        table.Insert(u"Mia", 1000 + n, 0, n);
        // Keeps the round going until the queued saves are written, so a kill can fall into the
        // writing of each file.
        savefiles::Flush();
    };
    const auto check = [&]() {
        // Reads the list as count, current index and names. The count must still be 1, so an empty
        // but readable list fails as well.
        const bool users = ReadsWhole(saves.UsersPath(), [](Korvo::Buffer& b) {
            SaveReader r(b);
            const int count = r.Long();
            r.Long();
            for (int i = 0; i < count; ++i)
                r.String();
            return count == 1 && !r.Damaged();
        });
        // The name is checked too, since a file may read without a fault and still not be Mia's.
        const bool player = ReadsWhole(saves / "_mia.player", [](Korvo::Buffer& b) {
            UserProfile user;
            return user.Read(b) && user.name == u"Mia";
        });
        const bool scores = ReadsWhole(saves / "scoretable.dat", [](Korvo::Buffer& b) {
            ScoreTable table;
            return table.Read(b);
        });
        return users && player && scores;
    };
    EXPECT_EQ(testsupport::RoundsLeftTornByKills(write, check, 200, 20000), 0);
}

} // namespace
} // namespace profiletest
