// The player file: written byte for byte as the format lays it out, read
// back whole, the file of the first form still found, and damaged files read
// as far as they can be trusted and kept beside the new one.
#include "tests/game/profile/ProfileTestSupport.h"

#include "core/StringUtil.h"
#include "game/profile/PlayerFiles.h"
#include "game/profile/UserProfile.h"

#include <algorithm>


namespace profiletest {
namespace {

TEST(PlayerFile, ReadsEveryFieldAndWritesTheSameBytes)
{
    const std::vector<uint8_t> bytes = PlayerFile("Mia");
    Korvo::Buffer in = BufferOf(bytes);
    UserProfile user;
    user.progress[1].gameType = 2;
    user.progress[1].hintAllowance = 5;
    ASSERT_TRUE(user.Read(in));
    EXPECT_TRUE(in.AtEnd());

    EXPECT_EQ(user.name, u"Mia");
    EXPECT_FLOAT_EQ(user.effectsVolume, 0.85f);
    EXPECT_FLOAT_EQ(user.musicVolume, 0.40f);
    const ProgressRecord& simple = user.progress[0];
    EXPECT_EQ(simple.levelScore, 100);
    EXPECT_TRUE(simple.helpDontShow);
    EXPECT_FALSE(simple.pairLeftDontShow);
    EXPECT_EQ(simple.stageIndex, 1);
    EXPECT_EQ(simple.totalScore, 3401);
    EXPECT_EQ(simple.tilesetIndex, 3);
    EXPECT_TRUE(simple.gameStarted);
    EXPECT_FALSE(simple.levelSaved);
    EXPECT_EQ(simple.boardClock, 777);
    EXPECT_EQ(simple.shownDialogs, (std::vector<std::string>{"intro", "meet"}));
    EXPECT_EQ(simple.levelOrder, (std::vector<int>{-1, 2, 0}));
    EXPECT_EQ(simple.ownedClothes, (std::vector<int>{5, 9}));
    EXPECT_EQ(simple.miniGameState[0], 7);
    EXPECT_TRUE(simple.tipSeen[4]);
    EXPECT_FALSE(simple.tipSeen[5]);
    ASSERT_EQ(simple.levelRecords.size(), 2u);
    EXPECT_EQ(simple.levelRecords[0], (LevelRecord{0, 3000, 5000, true}));
    const ProgressRecord& adventure = user.progress[1];
    EXPECT_TRUE(adventure.levelSaved);
    EXPECT_FALSE(adventure.savedBoard.empty());
    // Fields the file does not hold stay as they were.
    EXPECT_EQ(adventure.gameType, 2);
    EXPECT_EQ(adventure.hintAllowance, 5);

    Korvo::Buffer out;
    user.Write(out);
    EXPECT_EQ(BytesOf(out), bytes);
}

TEST(PlayerFile, VolumesAreKeptInTruncatedHundredthsThatNeverDrift)
{
    struct Case {
        float volume;
        int32_t stored;
    };
    const std::vector<Case> cases = {{0.855f, 85}, {0.29f, 29}, {0.4f, 40}, {0.0f, 0}, {1.0f, 100}, {0.999f, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        UserProfile user(u"Zoe");
        user.effectsVolume = c.volume;
        Korvo::Buffer out;
        user.Write(out);
        out.SeekFront();
        out.ReadString();
        EXPECT_EQ(out.ReadLong(), c.stored);
        // Read and saved again and again, the file keeps its hundredths.
        std::vector<uint8_t> bytes = BytesOf(out);
        for (int k = 0; k < 3; ++k) {
            Korvo::Buffer in = BufferOf(bytes);
            UserProfile read;
            ASSERT_TRUE(read.Read(in));
            EXPECT_FLOAT_EQ(read.effectsVolume, static_cast<float>(c.stored) * 0.01f);
            Korvo::Buffer again;
            read.Write(again);
            EXPECT_EQ(BytesOf(again), bytes);
        }
    }

    // A record marked saved without a board taken writes no board.
    UserProfile user(u"Zoe");
    user.progress[0].levelSaved = true;
    Korvo::Buffer out;
    user.Write(out);
    Korvo::Buffer in = BufferOf(BytesOf(out));
    UserProfile read;
    ASSERT_TRUE(read.Read(in));
    EXPECT_FALSE(read.progress[0].levelSaved);
}

TEST(PlayerFile, TheFileOfTheFirstFormStillLoadsAndTheNextSaveWritesTheNewOne)
{
    SavesFolder saves;
    testsupport::WriteFile(saves.UsersPath(), UsersFile({"Ann", "Mia"}, 1));
    testsupport::WriteFile(saves / "Mia.dat", PlayerFile("Mia"));
    // Another player's file under a name that differs only in case is not
    // taken for Mia's.
    testsupport::WriteFile(saves / "ann.dat", PlayerFile("ann"));

    ProfileManager profiles;
    ASSERT_TRUE(profiles.Load(saves.UsersPath()));
    ASSERT_EQ(profiles.GetUserCount(), 2);
    EXPECT_EQ(profiles.GetCurrentUserIndex(), 1);
    EXPECT_EQ(profiles.GetProgress()->totalScore, 3402);

    profiles.SaveCurrentUser();
    savefiles::Flush();
    EXPECT_EQ(FileBytes(saves / "_mia.player"), PlayerFile("Mia"));
    EXPECT_EQ(FileBytes(saves.UsersPath()), UsersFile({"Ann", "Mia"}, 1));

    profiles.SetCurrentUser(0);
    EXPECT_FALSE(profiles.LoadCurrentUser());
    EXPECT_EQ(profiles.GetProgress()->totalScore, 0);
}

// A clothes piece bought whose screen the board still owes the player is
// kept by the file, after the two records; a player owed nothing has the
// records' bytes and no more, and a file without that part owes nothing.
TEST(PlayerFile, AClothesScreenOwedIsKeptAfterTheRecordsOnlyWhileOwed)
{
    const std::vector<uint8_t> bytes = PlayerFile("Mia");
    Korvo::Buffer in = BufferOf(bytes);
    UserProfile user;
    user.progress[1].clothesScreenDue = true;
    ASSERT_TRUE(user.Read(in));
    EXPECT_FALSE(user.progress[0].clothesScreenDue);
    EXPECT_FALSE(user.progress[1].clothesScreenDue) << "a file without the part owes nothing";

    user.progress[1].clothesScreenDue = true;
    Korvo::Buffer owed;
    user.Write(owed);
    const std::vector<uint8_t> owedBytes = BytesOf(owed);
    ASSERT_GT(owedBytes.size(), bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), owedBytes.begin())) << "the records stand as they were";
    Korvo::Buffer back = BufferOf(owedBytes);
    UserProfile read;
    ASSERT_TRUE(read.Read(back));
    EXPECT_TRUE(back.AtEnd());
    EXPECT_FALSE(read.progress[0].clothesScreenDue);
    EXPECT_TRUE(read.progress[1].clothesScreenDue);
    EXPECT_EQ(read.progress[1].ownedClothes, user.progress[1].ownedClothes);

    // Shown, the next save is the records' bytes again.
    read.progress[1].clothesScreenDue = false;
    Korvo::Buffer shown;
    read.Write(shown);
    EXPECT_EQ(BytesOf(shown), bytes);
}

TEST(PlayerFile, ADamagedBoardIsDroppedAndTheRestOfTheProfileLoads)
{
    SavesFolder saves;
    // The simple record's board has a tile on layer 10.
    const std::vector<uint8_t> bytes = PlayerFile("Mia", true, 10);
    testsupport::WriteFile(saves.UsersPath(), UsersFile({"Mia"}, 0));
    testsupport::WriteFile(saves / "_mia.player", bytes);

    ProfileManager profiles;
    ASSERT_TRUE(profiles.Load(saves.UsersPath()));
    const UserProfile* user = profiles.GetUser(0);
    EXPECT_FALSE(user->progress[0].levelSaved);
    EXPECT_TRUE(user->progress[0].gameStarted);
    EXPECT_EQ(user->progress[0].levelRecords.size(), 2u);
    EXPECT_EQ(user->progress[1].totalScore, 3402);
    EXPECT_TRUE(user->progress[1].levelSaved);

    // The damaged file stays beside the new one.
    profiles.SaveCurrentUser();
    savefiles::Flush();
    const std::vector<std::string> kept = Damaged(saves.mDir.Path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(FileBytes(saves / kept[0]), bytes);
    EXPECT_TRUE(testsupport::FileExists(saves / "_mia.player"));
}

TEST(PlayerFile, CountsBeyondTheBytesLeftAreRefused)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    auto cut = [](std::vector<uint8_t> bytes, std::size_t size) {
        bytes.resize(size);
        return bytes;
    };
    auto withLong = [](std::vector<uint8_t> bytes, std::size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
        return bytes;
    };
    const std::vector<uint8_t> whole = PlayerFile("Mia");
    // The shown dialogs' count of the simple record.
    const std::size_t dialogs = 5 + 8 + kRecordFixed;
    const std::vector<Case> cases = {
        {"a huge dialog count", withLong(whole, dialogs, 0x7FFFFFFF)},
        {"a dialog count just past the bytes", withLong(whole, dialogs, static_cast<uint32_t>(whole.size()))},
        {"a file cut in the adventure board", cut(whole, whole.size() - 3)},
        {"a file cut in the name", cut(whole, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Korvo::Buffer in = BufferOf(c.bytes);
        UserProfile user;
        EXPECT_FALSE(user.Read(in));
        EXPECT_LE(user.progress[0].shownDialogs.size(), 2u);
    }

    // A player list that claims more players than it holds.
    SavesFolder saves;
    testsupport::WriteFile(saves.UsersPath(), withLong(UsersFile({"Mia"}, 0), 0, 0xFFFFFFF0u));
    ProfileManager profiles;
    EXPECT_FALSE(profiles.Load(saves.UsersPath()));
    EXPECT_EQ(profiles.GetUserCount(), 0);
    profiles.SaveCurrentUser();
    savefiles::Flush();
    EXPECT_EQ(Damaged(saves.mDir.Path()).size(), 1u);
    EXPECT_EQ(FileBytes(saves.UsersPath()), UsersFile({}, -1));
}

} // namespace
} // namespace profiletest
