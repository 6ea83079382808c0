// How the players' files meet what the game did not write: a player file
// found for a new player, names holding a NUL or a length no save writes,
// scores near the largest int, and damaged files, which keep their bytes
// beside them and are told to the player with what was lost. In every case
// each player's progress is kept.
#include "tests/game/profile/ProfileTestSupport.h"

#include "game/profile/SaveReader.h"
#include "game/profile/ScoreTable.h"
#include "game/profile/UserProfile.h"
#include "platform/host/HeadlessHost.h"

#include <climits>
#include <thread>

namespace profiletest {
namespace {

// Builds player files and lists as bytes, spoils them with WithLong, Cut or a single changed byte,
// and loads them as a start of the game would. A damaged file passes through fixed stages: it is
// read as far as it goes, copied aside, reported with a key for what was lost, and only then
// replaced by a save. The reports collect in mKeptAside and the failed saves in mFailedSaves. A
// fresh ProfileManager on the same folder plays the next start, while ResetRun also makes the save
// files forget the run.
std::vector<uint8_t> WithLong(std::vector<uint8_t> bytes, std::size_t at, uint32_t value)
{
    // Lowest byte first, the order in which the files store their numbers. The four bytes from
    // `at` must lie inside the data.
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, std::size_t size)
{
    // The size must be smaller than the data: a larger one would add zeros instead of cutting.
    bytes.resize(size);
    return bytes;
}

TEST(NewPlayerOfAnExistingName, TakesTheProgressOfTheFileThatIsThere)
{
    // However the list was lost, the player's own file is intact: an
    // adventure under way with a level left half played.
    struct Case {
        const char* name;
        bool writeList;
        // Cut to 6 bytes, the list ends inside the current index, before its first name. The
        // claimed 0xffffffff players must not be trusted as a number of names to read.
        std::vector<uint8_t> list;
    };
    const std::vector<Case> cases = {
        {"no player list", false, {}},
        {"a list cut short", true, Cut(UsersFile({"Bob", "Ann"}, 1), 6)},
        {"a list claiming 0xffffffff players", true, WithLong(UsersFile({"Ann"}, 0), 0, 0xFFFFFFFFu)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavesFolder saves;
        const std::vector<uint8_t> ann = PlayerFile("Ann");
        testsupport::WriteFile(saves / "_ann.player", ann);
        if (c.writeList)
            testsupport::WriteFile(saves.UsersPath(), c.list);

        ProfileManager profiles;
        profiles.Load(saves.UsersPath());
        // No player could be taken from the list, so the game would ask for a name next.
        EXPECT_EQ(profiles.GetCurrentUser(), nullptr);
        // The name dialog makes the player; the first save follows at once.
        auto made = std::make_unique<UserProfile>(u"Ann");
        // Differs from the volume in the file. The byte comparison below shows that the file's
        // settings win over those of the new object.
        made->effectsVolume = 0.2f;
        // AddUser finds Ann's file and takes the progress from it. Without that, the first save
        // would replace the file with an empty record.
        profiles.AddUser(std::move(made));
        ASSERT_NE(profiles.GetProgress(), nullptr);
        const ProgressRecord& adventure = profiles.GetUser(profiles.GetCurrentUserIndex())->progress[1];
        EXPECT_TRUE(adventure.gameStarted);
        EXPECT_TRUE(adventure.levelSaved);
        // PlayerFile writes the adventure record second, with seed 2, so its total is 3400 + 2.
        EXPECT_EQ(adventure.totalScore, 3402);
        profiles.SaveCurrentUser();
        savefiles::Flush();
        // Reading and saving without playing gives back the same bytes, so no field is dropped on
        // the way.
        EXPECT_EQ(FileBytes(saves / "_ann.player"), ann);

        ProfileManager next;
        ASSERT_TRUE(next.Load(saves.UsersPath()));
        EXPECT_EQ(next.GetCurrentUser()->name, u"Ann");
        EXPECT_EQ(next.GetCurrentUser()->progress[1].totalScore, 3402);
    }
}

TEST(NewPlayerOfAnExistingName, ADamagedFileIsReadAsFarAsItGoesKeptAsideAndTold)
{
    SavesFolder saves;
    // The simple record's saved board has a tile on layer 10.
    const std::vector<uint8_t> ann = PlayerFile("Ann", true, 10);
    testsupport::WriteFile(saves / "_ann.player", ann);
    ProfileManager profiles;
    profiles.Load(saves.UsersPath());
    profiles.AddUser(std::make_unique<UserProfile>(u"Ann"));
    // The simple record comes first in the file, and its bad board must not keep the adventure
    // record behind it from being read.
    EXPECT_EQ(profiles.GetCurrentUser()->progress[1].totalScore, 3402);
    // The bad board is dropped as a whole, not restored in part.
    EXPECT_FALSE(profiles.GetCurrentUser()->progress[0].levelSaved);

    ASSERT_EQ(saves.mServices.mKeptAside.size(), 1u);
    const auto& told = saves.mServices.mKeptAside[0];
    EXPECT_EQ(told.fileName, saves / "_ann.player");
    EXPECT_EQ(told.keptPath, saves / "_ann.player.damaged-1");
    EXPECT_EQ(told.lostKey, UserProfile::kLostBoard);
    EXPECT_EQ(FileBytes(told.keptPath), ann);
}

TEST(PlayerNames, ANameIsCutAtANulOnceWhenReadAndIsTheSameNameWhenWritten)
{
    SavesFolder saves;
    FileWriter list;
    // The length 7 is given because a plain literal would end at the NUL.
    list.Long(2).Long(0).String(std::string("Ann\0Zed", 7)).String("Bob");
    testsupport::WriteFile(saves.UsersPath(), list.Bytes());
    testsupport::WriteFile(saves / "_ann.player", PlayerFile("Ann"));

    ProfileManager profiles;
    ASSERT_TRUE(profiles.Load(saves.UsersPath()));
    ASSERT_EQ(profiles.GetUserCount(), 2);
    EXPECT_EQ(profiles.GetCurrentUser()->name, u"Ann");
    // Bob is read correctly only if all 7 bytes of the first name are consumed, though just 3 are
    // kept.
    EXPECT_EQ(profiles.GetUser(1)->name, u"Bob");
    EXPECT_EQ(profiles.GetCurrentUser()->progress[1].totalScore, 3402);
    // The list was damaged: its bytes are kept and the player told the
    // name now listed.
    ASSERT_EQ(saves.mServices.mKeptAside.size(), 1u);
    EXPECT_EQ(saves.mServices.mKeptAside[0].lostKey, ProfileManager::kNameCut);
    EXPECT_EQ(saves.mServices.mKeptAside[0].lostDetail, u"Ann");

    // Progress made now is found by the next start.
    profiles.AddTotalScore(5);
    profiles.SaveCurrentUser();
    savefiles::Flush();
    // The saved list holds the cut name, so the next start finds no damage and looks for the same
    // player file.
    EXPECT_EQ(FileBytes(saves.UsersPath()), UsersFile({"Ann", "Bob"}, 0));
    ProfileManager next;
    ASSERT_TRUE(next.Load(saves.UsersPath()));
    // 3402 from the file plus the 5 added before the save.
    EXPECT_EQ(next.GetProgress()->totalScore, 3407);
}

TEST(PlayerNames, AListTellsWhetherItLostPlayersOrOnlyCutTheirNames)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> list;
        std::vector<std::u16string> listed;
        const char* lost;
        // The names as they are now listed, joined by a comma when there are several; empty when
        // players were lost.
        std::u16string detail;
    };
    FileWriter oneCut;
    oneCut.Long(2).Long(0).String(std::string("Ann\0Zed", 7)).String("Bob");
    FileWriter twoCut;
    // Cy stands between the two cut names and must not appear in the detail.
    twoCut.Long(3).Long(0).String(std::string("Ann\0Zed", 7)).String("Cy").String(std::string("Bob\0", 4));
    // A name cut at its NUL, then the list ends before its third name.
    FileWriter cutAndShort;
    // The count says 3 but only two names follow. Losing a player outweighs a cut name, so the
    // lost players are what is told.
    cutAndShort.Long(3).Long(0).String(std::string("Ann\0Zed", 7)).String("Bob");
    const std::vector<Case> cases = {
        {"one name holding a NUL", oneCut.Bytes(), {u"Ann", u"Bob"}, ProfileManager::kNameCut, u"Ann"},
        {"two names holding a NUL", twoCut.Bytes(), {u"Ann", u"Cy", u"Bob"}, ProfileManager::kNamesCut, u"Ann, Bob"},
        {"a list cut in a name", Cut(UsersFile({"Mia", "Ann"}, 0), 14), {u"Mia"}, ProfileManager::kLostPlayers, u""},
        {"a name cut and players lost", cutAndShort.Bytes(), {u"Ann", u"Bob"}, ProfileManager::kLostPlayers, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavesFolder saves;
        testsupport::WriteFile(saves.UsersPath(), c.list);
        ProfileManager profiles;
        profiles.Load(saves.UsersPath());
        std::vector<std::u16string> listed;
        for (int i = 0; i < profiles.GetUserCount(); ++i)
            listed.push_back(profiles.GetUser(i)->name);
        EXPECT_EQ(listed, c.listed);
        ASSERT_EQ(saves.mServices.mKeptAside.size(), 1u);
        EXPECT_EQ(saves.mServices.mKeptAside[0].lostKey, c.lost);
        EXPECT_EQ(saves.mServices.mKeptAside[0].lostDetail, c.detail);
    }
}

TEST(PlayerNames, ALengthWithItsTopBitSetIsDamageAndNothingAfterItIsRead)
{
    // The list: one name of length 0x8003, then its three bytes.
    FileWriter list;
    list.Long(1).Long(0).Byte(3).Byte(0x80).Byte('A').Byte('n').Byte('n');
    Korvo::Buffer in = BufferOf(list.Bytes());
    std::vector<std::u16string> names;
    int current = 0;
    EXPECT_FALSE(ProfileManager::ReadUserList(in, names, current));
    // Either no entry or an empty one is accepted, but not "Ann" read by dropping the top bit.
    EXPECT_TRUE(names.size() <= 1 && (names.empty() || names[0].empty()));

    // The player file: the fields after the name are not read out of step.
    std::vector<uint8_t> mia = PlayerFile("Mia");
    // Byte 1 is the high byte of the name's length, so 3 becomes 0x8003.
    mia[1] |= 0x80;
    Korvo::Buffer file = BufferOf(mia);
    UserProfile user;
    std::string lost;
    EXPECT_FALSE(user.Read(file, &lost));
    EXPECT_EQ(lost, UserProfile::kLostProgress);
    // The file holds 85 for a volume, a level score of 100 and two dialogs. With the name's end
    // unknown, none of them may be taken from a wrong place.
    EXPECT_EQ(user.effectsVolume, 0.0f);
    EXPECT_EQ(user.progress[0].levelScore, 0);
    EXPECT_TRUE(user.progress[1].shownDialogs.empty());
}

TEST(ProfileScores, SumsNearTheLargestIntStayThereInsteadOfWrapping)
{
    SavesFolder saves;
    FakeStages stages{{3}};
    ProfileManager profiles;
    profiles.Load(saves.UsersPath());
    profiles.AddUser(std::make_unique<UserProfile>(u"Mia"));
    ProgressRecord& record = *profiles.GetProgress();
    // The level score is 647 below INT_MAX and the total 15 below it, so the additions that follow
    // would overflow.
    record.levelScore = 2147483000;
    record.totalScore = 2147483632;

    profiles.AddScore(5000);
    EXPECT_EQ(record.levelScore, INT_MAX);
    profiles.AddTotalScore(record.levelScore);
    EXPECT_EQ(record.totalScore, INT_MAX);
    profiles.AddTotalScore(INT_MAX);
    EXPECT_EQ(record.totalScore, INT_MAX);
    // At the limit a score can still go down as usual; it is not stuck there.
    profiles.AddScore(-150);
    EXPECT_EQ(record.levelScore, INT_MAX - 150);
    // INT_MAX - 150 + INT_MIN is -151, so the lower bound of 0 applies.
    profiles.AddScore(INT_MIN);
    EXPECT_EQ(record.levelScore, 0);
}

TEST(DamagedFiles, EachIsCopiedAsideWhenReadToldOnceAndReplacedByTheNextSave)
{
    struct Case {
        const char* name;
        const char* file;
        std::vector<uint8_t> bytes;
        const char* lost;
    };
    FileWriter scores;
    scores.Long(4200).Long(1).Long(2).String("Ann").Long(4100).Long(1).Long(1).Byte(0xFF).Byte(0x7F);
    const std::vector<Case> cases = {
        {"a list cut in a name", "users.dat", Cut(UsersFile({"Mia", "Ann"}, 0), 14), ProfileManager::kLostPlayers},
        {"a player file whose board is damaged", "_mia.player", PlayerFile("Mia", true, 10), UserProfile::kLostBoard},
        {"a player file cut short", "_mia.player", Cut(PlayerFile("Mia"), 60), UserProfile::kLostProgress},
        {"a score table cut in a name", "scoretable.dat", scores.Bytes(), ScoreTable::kLostScores},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavesFolder saves;
        // The other files need a good list that names Mia, or the manager would have no player
        // whose file to read.
        if (std::string(c.file) != "users.dat")
            testsupport::WriteFile(saves.UsersPath(), UsersFile({"Mia"}, 0));
        testsupport::WriteFile(saves / c.file, c.bytes);
        // A copy from an earlier run keeps its name.
        testsupport::WriteFile(saves / (std::string(c.file) + ".damaged-1"), "older");

        // Both loads run in each case. Files that are missing are no damage, so the one spoiled
        // file must give the one report.
        ProfileManager profiles;
        profiles.Load(saves.UsersPath());
        ScoreTable table;
        table.Load(saves / "scoretable.dat");
        ASSERT_EQ(saves.mServices.mKeptAside.size(), 1u);
        const auto& told = saves.mServices.mKeptAside[0];
        EXPECT_EQ(told.fileName, saves / c.file);
        // Number 1 is taken by the older copy, so the next free number is used.
        EXPECT_EQ(told.keptPath, saves / (std::string(c.file) + ".damaged-2"));
        EXPECT_EQ(told.lostKey, c.lost);
        EXPECT_EQ(FileBytes(told.keptPath), c.bytes);
        EXPECT_EQ(testsupport::ReadFile(saves / (std::string(c.file) + ".damaged-1")), "older");
        // Until a save replaces it, the file stays as it was.
        EXPECT_EQ(FileBytes(saves / c.file), c.bytes);

        // Read again in the same run: neither kept nor told again.
        profiles.SetCurrentUser(0);
        profiles.LoadCurrentUser();
        // Even a new manager keeps quiet: what was already reported is remembered by the save
        // files for the run, not by the manager.
        ProfileManager again;
        again.Load(saves.UsersPath());
        table.Load(saves / "scoretable.dat");
        EXPECT_EQ(saves.mServices.mKeptAside.size(), 1u);

        // Both are saved, as the case decides which of the files was damaged.
        profiles.SaveCurrentUser();
        table.Save();
        savefiles::Flush();
        EXPECT_NE(FileBytes(saves / c.file), c.bytes);
        // The older copy and the one from this run; reading the file again made no third.
        EXPECT_EQ(Damaged(saves.mDir.Path()).size(), 2u);
        EXPECT_TRUE(saves.mServices.mFailedSaves.empty());
    }
}

// The players are read on the loading thread; the application hears of a
// damaged file on its main thread only, where its notice box can open.
TEST(DamagedFiles, AreToldOnTheMainThreadWhenReadOnAnother)
{
    SavesFolder saves;
    platform::HeadlessHost host;
    platform::ScopedCurrentHost current(&host);
    testsupport::WriteFile(saves.UsersPath(), UsersFile({"Mia"}, 0));
    testsupport::WriteFile(saves / "_mia.player", Cut(PlayerFile("Mia"), 60));

    ProfileManager profiles;
    std::thread loading([&] { profiles.Load(saves.UsersPath()); });
    // Joined first, so the reading is over when the empty list of reports is checked.
    loading.join();
    EXPECT_TRUE(saves.mServices.mKeptAside.empty()) << "told on the loading thread";

    // Called on the test's own thread, it delivers the report that the loading thread left
    // waiting.
    savefiles::ReportFailures();
    ASSERT_EQ(saves.mServices.mKeptAside.size(), 1u);
    EXPECT_EQ(saves.mServices.mKeptAside[0].fileName, saves / "_mia.player");
}

TEST(DamagedFiles, OneThatCannotBeCopiedAsideIsNeverWrittenOverAndIsTold)
{
    SavesFolder saves;
    const std::vector<uint8_t> mia = PlayerFile("Mia", true, 10);
    testsupport::WriteFile(saves.UsersPath(), UsersFile({"Mia"}, 0));
    testsupport::WriteFile(saves / "_mia.player", mia);
    ProfileManager profiles;
    {
        // The limit affects writing only: the damaged file is still read, but its copy cannot be
        // made.
        FullDisk full;
        profiles.Load(saves.UsersPath());
    }
    ASSERT_EQ(saves.mServices.mKeptAside.size(), 1u);
    // An empty path says that there is no copy.
    EXPECT_EQ(saves.mServices.mKeptAside[0].keptPath, "");
    EXPECT_TRUE(Damaged(saves.mDir.Path()).empty());

    profiles.SaveCurrentUser();
    savefiles::Flush();
    // The disk takes writes again, yet the save is refused: the damaged file is the only place
    // where those bytes exist.
    EXPECT_EQ(FileBytes(saves / "_mia.player"), mia);
    ASSERT_EQ(saves.mServices.mFailedSaves.size(), 1u);
    EXPECT_EQ(saves.mServices.mFailedSaves[0], saves / "_mia.player");
}

TEST(DamagedFiles, AreNotWrittenOverBeforeThePlayerHasSeenTheirNotice)
{
    SavesFolder saves;
    // As in the game: the notice waits for the player's OK.
    saves.mServices.mConfirmsNotices = true;
    const std::vector<uint8_t> mia = PlayerFile("Mia", true, 10);
    testsupport::WriteFile(saves.UsersPath(), UsersFile({"Mia"}, 0));
    testsupport::WriteFile(saves / "_mia.player", mia);
    {
        ProfileManager profiles;
        profiles.Load(saves.UsersPath());
        ASSERT_EQ(saves.mServices.mKeptAside.size(), 1u);
        // The copy is made when the file is read; only the replacement waits for the player.
        EXPECT_EQ(saves.mServices.mKeptAside[0].keptPath, saves / "_mia.player.damaged-1");
        profiles.AddTotalScore(5);
        profiles.SaveCurrentUser();
        savefiles::Flush();
        // The flush has nothing to write here, as the save is held back until the notice is
        // confirmed.
        EXPECT_EQ(FileBytes(saves / "_mia.player"), mia);
        // The game reads back what it saved meanwhile.
        ASSERT_TRUE(profiles.LoadCurrentUser());
        // 3402 + 5 comes from the held save, since the file on disk still has the damaged bytes.
        EXPECT_EQ(profiles.GetCurrentUser()->progress[1].totalScore, 3407);
        // The game ends before the notice was seen.
        profiles.SaveCurrentUser();
        // Even the end of the run does not write the held save, so its 5 points are given up and
        // the damage is found again at the next start.
        savefiles::Finish();
        EXPECT_EQ(FileBytes(saves / "_mia.player"), mia);
    }

    // The next start tells it again, naming the copy it already has.
    savefiles::ResetRun();
    saves.mServices.mKeptAside.clear();
    ProfileManager profiles;
    profiles.Load(saves.UsersPath());
    ASSERT_EQ(saves.mServices.mKeptAside.size(), 1u);
    EXPECT_EQ(saves.mServices.mKeptAside[0].keptPath, saves / "_mia.player.damaged-1");
    // The copy with the same bytes is used again, so repeated starts do not pile up copies.
    EXPECT_EQ(Damaged(saves.mDir.Path()), std::vector<std::string>{"_mia.player.damaged-1"});
    EXPECT_EQ(FileBytes(saves / "_mia.player.damaged-1"), mia);
    // Starts again from 3402, as the first run's save was not written. The end result is therefore
    // 3407 and not 3412.
    profiles.AddTotalScore(5);
    profiles.SaveCurrentUser();
    savefiles::Flush();
    EXPECT_EQ(FileBytes(saves / "_mia.player"), mia);

    // Seen: the save held back is written.
    savefiles::NoticeSeen(saves / "_mia.player");
    savefiles::Flush();
    ProfileManager next;
    ASSERT_TRUE(next.Load(saves.UsersPath()));
    EXPECT_EQ(next.GetCurrentUser()->progress[1].totalScore, 3407);
    // The file is whole now, so this start adds no report to the one from before.
    EXPECT_EQ(saves.mServices.mKeptAside.size(), 1u);
}

TEST(DamagedFiles, PlayersLostWithTheListComeBackWithTheirProgressWhenMadeAgain)
{
    SavesFolder saves;
    // 8 bytes of numbers and 5 for Mia make 13, so the cut at 14 leaves one byte of Ann's entry.
    // The current index 1 then has no player.
    testsupport::WriteFile(saves.UsersPath(), Cut(UsersFile({"Mia", "Ann"}, 1), 14));
    testsupport::WriteFile(saves / "_mia.player", PlayerFile("Mia"));
    testsupport::WriteFile(saves / "_ann.player", PlayerFile("Ann"));
    ProfileManager profiles;
    profiles.Load(saves.UsersPath());
    ASSERT_EQ(profiles.GetUserCount(), 1);
    EXPECT_EQ(profiles.GetCurrentUser(), nullptr);
    // Making Ann again reads the file that is still there, just as for a name the list has lost in
    // another way.
    profiles.AddUser(std::make_unique<UserProfile>(u"Ann"));
    profiles.SaveCurrentUser();
    profiles.SetCurrentUser(0);
    profiles.LoadCurrentUser();
    profiles.SaveCurrentUser();
    savefiles::Flush();
    // Switching between the players and saving both must neither mix their records nor change a
    // byte.
    EXPECT_EQ(FileBytes(saves / "_mia.player"), PlayerFile("Mia"));
    EXPECT_EQ(FileBytes(saves / "_ann.player"), PlayerFile("Ann"));
    ProfileManager next;
    next.Load(saves.UsersPath());
    EXPECT_EQ(next.GetUserCount(), 2);
}

} // namespace
} // namespace profiletest
