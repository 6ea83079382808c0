// Files of the player's that are there but cannot be read: each is told with
// the system's reason and nothing writes over it (no save, not the one at
// exit, no new player of its name, no deletion) until a read finds it
// readable again; a missing file is no such damage.
//
// Root reads a file whatever its permission bits, so the cases that work for
// everyone put a folder, or a symbolic link that leads to itself, in the
// file's place; the permission case runs where it can (not as root).
#include "tests/game/profile/ProfileTestSupport.h"

#include "game/profile/ScoreTable.h"
#include "tests/support/AppTestSupport.h"

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace profiletest {
namespace {

namespace fs = std::filesystem;

enum class Unreadable { Folder, Loop, NoPermission };

struct Way {
    const char* name;
    Unreadable how;
    int error;
};

const Way kWays[] = {
    {"a folder in its place", Unreadable::Folder, EISDIR},
    {"a symbolic link to itself", Unreadable::Loop, ELOOP},
    {"no permission to read it", Unreadable::NoPermission, EACCES},
};

bool CanRun(const Way& way)
{
    if (way.how != Unreadable::NoPermission || geteuid() != 0)
        return true;
    std::printf("Skipped as root, who reads any file: %s\n", way.name);
    return false;
}

// The file as it stands: nothing may have changed it.
std::string Shape(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (fs::is_symlink(status))
        return "link to " + fs::read_symlink(path, error).string();
    if (fs::is_directory(status)) {
        std::string shape = "folder of";
        for (const auto& entry : fs::directory_iterator(path, error))
            shape += " " + entry.path().filename().string();
        return shape;
    }
    if (!fs::exists(status))
        return "missing";
    fs::permissions(path, fs::perms::owner_read, fs::perm_options::add, error);
    const std::string bytes = testsupport::ReadFile(path);
    fs::permissions(path, fs::perms::owner_read, fs::perm_options::remove, error);
    return "file of " + bytes + " mode " + std::to_string(static_cast<int>(status.permissions()));
}

void MakeUnreadable(const std::string& path, Unreadable how)
{
    switch (how) {
    case Unreadable::Folder:
        fs::remove(path);
        testsupport::WriteFile(path + "/inside", "x");
        break;
    case Unreadable::Loop:
        fs::remove(path);
        fs::create_symlink(fs::path(path).filename(), path);
        break;
    case Unreadable::NoPermission:
        fs::permissions(path, fs::perms::none);
        break;
    }
}

// Its permission given back, so that the folder can be cleared.
void Readable(const std::string& path)
{
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ignored);
}

std::vector<uint8_t> Scores()
{
    ScoreTable table;
    table.Load("");
    table.Insert(u"Kit", 12345, 1, 2);
    Korvo::Buffer buffer;
    table.Write(buffer);
    return BytesOf(buffer);
}

TEST(UnreadableFiles, AreToldWithTheSystemsReasonAndNeverWrittenOver)
{
    struct File {
        const char* name;
        const char* heldKey;
    };
    const File files[] = {
        {"users.dat", ProfileManager::kUnreadableList},
        {"_ann.player", ProfileManager::kUnreadablePlayer},
        {"scoretable.dat", ScoreTable::kUnreadableScores},
    };
    for (const Way& way : kWays) {
        if (!CanRun(way))
            continue;
        for (const File& file : files) {
            SCOPED_TRACE(std::string(file.name) + ", " + way.name);
            SavesFolder saves;
            FakeStages stages{{3}};
            testsupport::WriteFile(saves.UsersPath(), UsersFile({"Ann", "Bob"}, 0));
            testsupport::WriteFile(saves / "_ann.player", PlayerFile("Ann"));
            testsupport::WriteFile(saves / "scoretable.dat", Scores());
            const std::string path = saves / file.name;
            MakeUnreadable(path, way.how);
            const std::string before = Shape(path);

            ProfileManager profiles;
            profiles.Load(saves.UsersPath());
            ScoreTable table;
            table.Load(saves / "scoretable.dat");
            ASSERT_EQ(saves.mServices.mUnreadable.size(), 1u);
            EXPECT_EQ(saves.mServices.mUnreadable[0].fileName, path);
            EXPECT_EQ(saves.mServices.mUnreadable[0].error, way.error);
            EXPECT_EQ(saves.mServices.mUnreadable[0].heldKey, file.heldKey);
            EXPECT_TRUE(saves.mServices.mKeptAside.empty());

            // What the game then does: with no list, Ann is made again (and
            // takes her progress back from her file); a new game is begun and
            // saved, a score taken, and the game ends.
            if (profiles.GetCurrentUser() == nullptr)
                profiles.AddUser(std::make_unique<UserProfile>(u"Ann"));
            ASSERT_NE(profiles.GetProgress(), nullptr);
            profiles.StartNewGame();
            profiles.AddTotalScore(5);
            profiles.SaveCurrentUser();
            table.Insert(u"Ann", 99999, 0, 0);
            savefiles::Finish();
            EXPECT_EQ(Shape(path), before);
            // Told once, and not as a save that failed.
            EXPECT_EQ(saves.mServices.mUnreadable.size(), 1u);
            EXPECT_TRUE(saves.mServices.mFailedSaves.empty());
            // The files that could be read are saved as usual.
            if (std::string(file.name) != "users.dat") {
                EXPECT_EQ(FileBytes(saves.UsersPath()), UsersFile({"Ann", "Bob"}, 0));
            }
            if (std::string(file.name) != "scoretable.dat") {
                EXPECT_NE(FileBytes(saves / "scoretable.dat"), Scores());
            }
            Readable(path);
        }
    }

    // Missing is not unreadable: nothing there, or a file where a folder of
    // the path should be.
    SavesFolder saves;
    testsupport::WriteFile(saves / "plain", "x");
    Korvo::Buffer buffer;
    EXPECT_EQ(savefiles::ReadFile(saves / "none.player", buffer), savefiles::ReadResult::Missing);
    EXPECT_EQ(savefiles::ReadFile(saves / "plain/_ann.player", buffer), savefiles::ReadResult::Missing);
    EXPECT_TRUE(saves.mServices.mUnreadable.empty());
    savefiles::Write(saves / "none.player", BufferOf({1, 2}));
    savefiles::Flush();
    EXPECT_EQ(FileBytes(saves / "none.player"), (std::vector<uint8_t>{1, 2}));
}

TEST(UnreadableFiles, APlayerFileIsReadAgainWhenThePlayerIsChosenAgain)
{
    for (const Way& way : kWays) {
        if (!CanRun(way))
            continue;
        SCOPED_TRACE(way.name);
        SavesFolder saves;
        testsupport::WriteFile(saves.UsersPath(), UsersFile({"Ann", "Bob"}, 0));
        testsupport::WriteFile(saves / "_ann.player", PlayerFile("Ann"));
        testsupport::WriteFile(saves / "_bob.player", PlayerFile("Bob"));
        MakeUnreadable(saves / "_ann.player", way.how);
        const std::string before = Shape(saves / "_ann.player");

        ProfileManager profiles;
        EXPECT_FALSE(profiles.Load(saves.UsersPath()));
        ASSERT_NE(profiles.GetCurrentUser(), nullptr);
        EXPECT_EQ(profiles.GetCurrentUser()->progress[1].totalScore, 0);
        // Bob, then Ann again while her file still cannot be read: she is
        // not told twice, and nothing is saved over it.
        profiles.SetCurrentUser(1);
        EXPECT_TRUE(profiles.LoadCurrentUser());
        profiles.SetCurrentUser(0);
        EXPECT_FALSE(profiles.LoadCurrentUser());
        profiles.AddTotalScore(7);
        profiles.SaveCurrentUser();
        savefiles::Flush();
        EXPECT_EQ(Shape(saves / "_ann.player"), before);
        EXPECT_EQ(saves.mServices.mUnreadable.size(), 1u);

        // Once it can be read, choosing her again reads it, and her saves go
        // to it again.
        Readable(saves / "_ann.player");
        fs::remove_all(saves / "_ann.player");
        testsupport::WriteFile(saves / "_ann.player", PlayerFile("Ann"));
        profiles.SetCurrentUser(0);
        ASSERT_TRUE(profiles.LoadCurrentUser());
        EXPECT_EQ(profiles.GetCurrentUser()->progress[1].totalScore, 3402);
        profiles.AddTotalScore(5);
        profiles.SaveCurrentUser();
        savefiles::Flush();
        ProfileManager next;
        ASSERT_TRUE(next.Load(saves.UsersPath()));
        EXPECT_EQ(next.GetCurrentUser()->progress[1].totalScore, 3407);
    }
}

TEST(UnreadableFiles, ANewPlayerOfItsNameOrTheDeletedPlayerLeavesItAsItIs)
{
    for (const Way& way : kWays) {
        if (!CanRun(way))
            continue;
        SCOPED_TRACE(way.name);
        SavesFolder saves;
        testsupport::WriteFile(saves.UsersPath(), UsersFile({"Bob"}, 0));
        testsupport::WriteFile(saves / "_ann.player", PlayerFile("Ann"));
        MakeUnreadable(saves / "_ann.player", way.how);
        const std::string before = Shape(saves / "_ann.player");

        ProfileManager profiles;
        profiles.Load(saves.UsersPath());
        // A list that lost her: she is made again under her name.
        profiles.AddUser(std::make_unique<UserProfile>(u"Ann"));
        profiles.SaveCurrentUser();
        savefiles::Flush();
        ASSERT_EQ(saves.mServices.mUnreadable.size(), 1u);
        EXPECT_EQ(saves.mServices.mUnreadable[0].fileName, saves / "_ann.player");
        EXPECT_EQ(Shape(saves / "_ann.player"), before);
        EXPECT_EQ(FileBytes(saves.UsersPath()), UsersFile({"Bob", "Ann"}, 1));

        // What could not be read is not known to be hers to lose.
        profiles.DeleteUser(1);
        profiles.SaveCurrentUser();
        savefiles::Finish();
        EXPECT_EQ(Shape(saves / "_ann.player"), before);
        EXPECT_EQ(FileBytes(saves.UsersPath()), UsersFile({"Bob"}, -1));
        Readable(saves / "_ann.player");
    }
}

TEST(UnreadableFiles, AnUnreadableFileOfTheFirstFormKeepsTheNewOneFromBeingWritten)
{
    SavesFolder saves;
    testsupport::WriteFile(saves.UsersPath(), UsersFile({"Ann"}, 0));
    MakeUnreadable(saves / "Ann.dat", Unreadable::Loop);

    ProfileManager profiles;
    profiles.Load(saves.UsersPath());
    ASSERT_EQ(saves.mServices.mUnreadable.size(), 1u);
    EXPECT_EQ(saves.mServices.mUnreadable[0].fileName, saves / "Ann.dat");
    // A new file would stand for her from now on, and hide the old one.
    profiles.AddTotalScore(5);
    profiles.SaveCurrentUser();
    savefiles::Finish();
    EXPECT_FALSE(fs::exists(fs::symlink_status(saves / "_ann.player")));

    // Readable again: she takes its progress and saves to her new file.
    fs::remove(saves / "Ann.dat");
    testsupport::WriteFile(saves / "Ann.dat", PlayerFile("Ann"));
    ASSERT_TRUE(profiles.LoadCurrentUser());
    profiles.AddTotalScore(5);
    profiles.SaveCurrentUser();
    savefiles::Flush();
    ProfileManager next;
    ASSERT_TRUE(next.Load(saves.UsersPath()));
    EXPECT_EQ(next.GetCurrentUser()->progress[1].totalScore, 3407);
    EXPECT_TRUE(testsupport::FileExists(saves / "_ann.player"));
}

TEST(UnreadableFiles, ADemoRecordsWhyAReadFailedAndItsPlaybackTakesItAlike)
{
    KorvoTest::AppEnvironment env;
    SavesFolder saves;
    const std::string ann = saves / "_ann.player";
    testsupport::WriteFile(saves / "_bob.player", PlayerFile("Bob"));
    MakeUnreadable(ann, Unreadable::Loop);
    const auto reads = [&] {
        Korvo::Buffer buffer;
        std::vector<savefiles::ReadResult> results;
        for (const char* name : {"_ann.player", "_cy.player", "_bob.player"})
            results.push_back(savefiles::ReadFile(saves / name, buffer, ProfileManager::kUnreadablePlayer));
        // Dropped, and so written by neither run.
        savefiles::Write(ann, BufferOf({1}));
        savefiles::ReportFailures();
        return results;
    };
    const std::vector<savefiles::ReadResult> expected = {
        savefiles::ReadResult::Unreadable, savefiles::ReadResult::Missing, savefiles::ReadResult::Read};

    Korvo::Buffer recording;
    {
        KorvoTest::TestKorvoApp recorder;
        recorder.mRecordingDemoBuffer = true;
        EXPECT_EQ(reads(), expected);
        recording.SetData(recorder.mDemoBuffer.GetDataPtr(), recorder.mDemoBuffer.GetDataLen());
    }
    EXPECT_EQ(Shape(ann), "link to _ann.player");

    // Played back over a disk that has changed since: the answers are the
    // recorded ones.
    savefiles::ResetRun();
    fs::remove(ann);
    testsupport::WriteFile(ann, PlayerFile("Ann"));
    {
        KorvoTest::TestKorvoApp player;
        player.mPlayingDemoBuffer = true;
        player.mDemoBuffer.SetData(recording.GetDataPtr(), recording.GetDataLen());
        EXPECT_EQ(reads(), expected);
    }
    ASSERT_EQ(saves.mServices.mUnreadable.size(), 2u);
    EXPECT_EQ(saves.mServices.mUnreadable[1].fileName, ann);
    EXPECT_EQ(saves.mServices.mUnreadable[1].error, ELOOP);
    EXPECT_EQ(FileBytes(ann), PlayerFile("Ann"));
}

} // namespace
} // namespace profiletest
