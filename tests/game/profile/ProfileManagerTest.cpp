// The players and the operations on the current record: what each does with
// a player and without one, which player stays current when one is deleted,
// the file each name gets, and the board kept across a restart only for a
// level of the usual type.
#include "tests/game/profile/ProfileTestSupport.h"

#include "game/layout/Layout.h"
#include "game/profile/PlayerFiles.h"
#include "tests/game/layout/LayoutTestSupport.h"

#include <functional>

namespace profiletest {
namespace {

// A manager with one player, Mia, in a saves' folder, over stages of 3 and
// 2 levels.
struct OnePlayer {
    // Load comes first because it gives the manager the path that later saves write to. AddUser
    // makes Mia the current player, and StartNewGame then fills that player's record from the
    // stages; in another order there would be no record to fill.
    OnePlayer()
    {
        profiles.Load(saves.UsersPath());
        profiles.AddUser(std::make_unique<UserProfile>(u"Mia"));
        profiles.StartNewGame();
    }
    // Valid only while a player is current, since GetProgress gives null without one. Which record
    // it refers to depends on the game mode at the time of the call.
    ProgressRecord& Record() { return *profiles.GetProgress(); }

    // Members are built in this order and destroyed in reverse: the manager goes first, then the
    // stage globals are put back, and last the folder flushes the saves still waiting. The stages
    // must be in place before the constructor's body starts a new game.
    SavesFolder saves;
    FakeStages stages{{3, 2}};
    ProfileManager profiles;
};

TEST(ProfileOperations, EachOperationOnTheCurrentRecordAndWithoutAPlayer)
{
    struct Case {
        const char* name;
        std::function<void(OnePlayer&)> check;
    };
    const std::vector<Case> cases = {
        {"a new game orders the first stage's levels",
         [](OnePlayer& p) { EXPECT_EQ(p.Record().levelOrder, (std::vector<int>{0, 1, 2})); }},
        {"the score never goes below 0",
         [](OnePlayer& p) {
             // 50 - 80 would be -30, so the level score stops at 0.
             p.profiles.AddScore(50);
             p.profiles.AddScore(-80);
             EXPECT_EQ(p.Record().levelScore, 0);
             p.profiles.AddTotalScore(70);
             p.profiles.AddTotalScore(-20);
             EXPECT_EQ(p.Record().totalScore, 50);
         }},
        {"completing levels: next level 1, next stage 0, last stage 2",
         [](OnePlayer& p) {
             // A count other than 0 shows that completing a level clears it.
             p.Record().clothesJewelsFound = 2;
             // Level 0 of 3 is finished: its entry turns into -1 and the entries behind it stay
             // where they are. The answer 1 says that the stage goes on.
             EXPECT_EQ(p.profiles.CompleteCurrentLevel(), 1);
             EXPECT_EQ(p.Record().levelOrder, (std::vector<int>{-1, 1, 2}));
             EXPECT_EQ(p.Record().clothesJewelsFound, 0);
             // The second completion still leaves a level in the stage. The third ends it, so the
             // answer is 0 and stage 1 begins with a fresh order for its 2 levels.
             EXPECT_EQ(p.profiles.CompleteCurrentLevel(), 1);
             EXPECT_EQ(p.profiles.CompleteCurrentLevel(), 0);
             EXPECT_EQ(p.Record().stageIndex, 1);
             EXPECT_EQ(p.Record().levelOrder, (std::vector<int>{0, 1}));
             EXPECT_EQ(p.profiles.CompleteCurrentLevel(), 1);
             // Stage 1 is the last of the two. Its last completion answers 2 and leaves stage and
             // position alone, so they still point at a level that exists.
             EXPECT_EQ(p.profiles.CompleteCurrentLevel(), 2);
             EXPECT_EQ(p.Record().stageIndex, 1);
             EXPECT_EQ(p.Record().levelPosition, 1);
         }},
        {"a postponed level goes to the end",
         [](OnePlayer& p) {
             // With position 0, entry 0 moves from the front to the back and the others move up.
             // The current level becomes 1 while the position stays the same.
             p.Record().levelOrder = {0, 1, 2, 3};
             p.profiles.PostponeCurrentLevel();
             EXPECT_EQ(p.Record().levelOrder, (std::vector<int>{1, 2, 3, 0}));
             EXPECT_EQ(p.profiles.CurrentLevelNumber(), 1);
         }},
        {"the current level number at a finished entry and past the end",
         [](OnePlayer& p) {
             // At a finished entry, or past the end, the order holds no level to answer with, so
             // the position itself is expected: 1 at the entry -1, and 3 behind the last of three
             // entries.
             p.Record().levelOrder = {2, -1, 0};
             p.Record().levelPosition = 1;
             EXPECT_EQ(p.profiles.CurrentLevelNumber(), 1);
             p.Record().levelPosition = 3;
             EXPECT_EQ(p.profiles.CurrentLevelNumber(), 3);
             // What matters is how many entries are not -1: {2, -1, 0} has two, {-1, -1, 0} has
             // one. The position is still 3 for both checks.
             EXPECT_FALSE(p.profiles.IsLastLevelLeft());
             p.Record().levelOrder = {-1, -1, 0};
             EXPECT_TRUE(p.profiles.IsLastLevelLeft());
         }},
        {"skipping stops at the last stage",
         [](OnePlayer& p) {
             EXPECT_EQ(p.profiles.SkipToNextStage(), 0);
             EXPECT_EQ(p.Record().stageIndex, 1);
             EXPECT_EQ(p.Record().levelOrder, (std::vector<int>{0, 1}));
             // Position 1 is set so that a restart of the stage would show. On the last stage a
             // skip changes neither the stage nor the position.
             p.Record().levelPosition = 1;
             p.profiles.SkipToNextStage();
             EXPECT_EQ(p.Record().stageIndex, 1);
             EXPECT_EQ(p.Record().levelPosition, 1);
         }},
        {"the first level without a record",
         [](OnePlayer& p) {
             // Leaves a gap at level 2, which is the answer expected when levels 0 to 4 are asked
             // about.
             for (int level : {0, 1, 3})
                 p.profiles.AddLevelRecord(level);
             // A level below 0 gets no record, so the count stays at 3.
             p.profiles.AddLevelRecord(-1);
             EXPECT_EQ(p.Record().levelRecords.size(), 3u);
             EXPECT_EQ(p.profiles.FirstLevelWithoutRecord(5), 2);
             // Now levels 0 to 4 each have a record, and -1 says that there is no gap. Asking
             // about 0 levels gives -1 too.
             p.profiles.AddLevelRecord(2);
             p.profiles.AddLevelRecord(4);
             EXPECT_EQ(p.profiles.FirstLevelWithoutRecord(5), -1);
             EXPECT_EQ(p.profiles.FirstLevelWithoutRecord(0), -1);
             // The search goes by levelIndex, not by the order of adding: level 3 was added before
             // level 2. A level without a record gives null.
             EXPECT_EQ(p.profiles.FindLevelRecord(3)->levelIndex, 3);
             EXPECT_EQ(p.profiles.FindLevelRecord(7), nullptr);
         }},
        {"dialogs are marked once; an empty name is never seen",
         [](OnePlayer& p) {
             p.profiles.MarkDialogSeen("intro");
             p.profiles.MarkDialogSeen("intro");
             EXPECT_EQ(p.Record().shownDialogs.size(), 1u);
             EXPECT_TRUE(p.profiles.HasSeenDialog("intro"));
             EXPECT_FALSE(p.profiles.HasSeenDialog(""));
         }},
        {"mini-game and tip ids outside their arrays are ignored",
         [](OnePlayer& p) {
             // The mini-game array has 20 entries, so -1 and 20 are the nearest ids outside it.
             // Such an id reads as completed and not started even after both marks, and marking it
             // must not touch memory beyond the array.
             for (int id : {-1, 20, 1000, -7}) {
                 p.profiles.MarkMiniGameStarted(id);
                 p.profiles.MarkMiniGameCompleted(id);
                 EXPECT_TRUE(p.profiles.IsMiniGameCompleted(id)) << id;
                 EXPECT_FALSE(p.profiles.IsMiniGameStarted(id)) << id;
             }
             // 19 is the last id inside the array, so here the marks must take effect.
             p.profiles.MarkMiniGameStarted(19);
             EXPECT_TRUE(p.profiles.IsMiniGameStarted(19));
             p.profiles.MarkMiniGameCompleted(19);
             EXPECT_TRUE(p.profiles.IsMiniGameCompleted(19));
             for (int id : {-1, 22, 500})
                 p.profiles.MarkTipSeen(id);
             // 21 is the last of 22 tips; the ids tried just before lie outside the array and must
             // leave it alone.
             p.profiles.MarkTipSeen(21);
             EXPECT_TRUE(p.Record().tipSeen[21]);
             // A tip id outside the array answers as seen. Tip 0 is still unseen, so the ignored
             // marks did not land on it.
             EXPECT_TRUE(p.profiles.IsTipSeen(22));
             EXPECT_FALSE(p.profiles.IsTipSeen(0));
         }},
        {"hint allowance and game type are not kept across a restart",
         [](OnePlayer& p) {
             // 7 and 2 differ from the starting values 2 and 0, so a value that was kept would
             // show after the restart.
             p.Record().hintAllowance = 7;
             p.profiles.SetGameType(2);
             p.Record().totalScore = 900;
             // No flush follows: Load must find a save that may still be waiting for the writer.
             p.profiles.SaveCurrentUser();
             ProfileManager restarted;
             ASSERT_TRUE(restarted.Load(p.saves.UsersPath()));
             // The total of 900 proves that the record was saved and read, so the other two values
             // are starting values and not the sign of a failed load.
             EXPECT_EQ(restarted.GetProgress()->totalScore, 900);
             EXPECT_EQ(restarted.GetProgress()->hintAllowance, 2);
             EXPECT_EQ(restarted.GetProgress()->gameType, 0);
         }},
        {"the two modes keep their own records",
         [](OnePlayer& p) {
             p.profiles.AddTotalScore(10);
             // The mode picks the record at each call, not when the player is added. The 10 points
             // went into the other record, so this one still has 0.
             p.saves.mServices.SetGameMode(GameMode::Simple);
             EXPECT_EQ(p.profiles.GetProgress()->totalScore, 0);
             // Compares addresses: GetProgress points at the record inside the user, so changes
             // made through it reach what is saved.
             EXPECT_EQ(p.profiles.GetProgress(), &p.profiles.GetUser(0)->progress[UserProfile::kSimple]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, stages and player, so no case depends on what an earlier
        // one changed.
        OnePlayer p;
        c.check(p);
    }
}

TEST(ProfileOperations, WithoutAPlayerEveryOperationAnswersItsDefault)
{
    SavesFolder saves;
    FakeStages stages{{3}};
    ProfileManager profiles;
    EXPECT_FALSE(profiles.Load(saves.UsersPath()));
    EXPECT_EQ(profiles.GetProgress(), nullptr);
    // With GetProgress giving null, these calls have no record to change and must return without
    // reaching for one.
    profiles.AddScore(5);
    profiles.StartNewGame();
    profiles.MarkGameInProgress();
    profiles.MarkDialogSeen("intro");
    profiles.AddLevelRecord(0);
    // The answers match the middle of a game: 1 is the answer for a stage that goes on. A
    // mini-game reads as completed but not started, the same as for an id outside the array.
    EXPECT_EQ(profiles.CompleteCurrentLevel(), 1);
    EXPECT_EQ(profiles.CurrentLevelNumber(), 0);
    EXPECT_TRUE(profiles.IsLastLevelLeft());
    EXPECT_FALSE(profiles.HasSeenDialog("intro"));
    EXPECT_TRUE(profiles.IsMiniGameCompleted(3));
    EXPECT_FALSE(profiles.IsMiniGameStarted(3));
    EXPECT_EQ(profiles.FindLevelRecord(0), nullptr);
    EXPECT_EQ(profiles.FirstLevelWithoutRecord(5), -1);
    EXPECT_FALSE(profiles.RestoreSavedBoard());

    profiles.SaveCurrentUser();
    savefiles::Flush();
    // The list is written even without a player: a count of 0 and the current index -1, 8 bytes
    // together.
    EXPECT_EQ(FileBytes(saves.UsersPath()), (FileWriter().Long(0).Long(-1).Bytes()));
}

// In the names FileName gives, a capital becomes an underscore and its small letter, and
// characters such as a slash, a space or an accented letter become a percent sign with hex digits.
// So "Ann" and "ann" differ even where a file system ignores case, and a slash cannot lead out of
// the folder.
TEST(PlayerFileNames, NoNameLeavesTheFolderOrTakesAnotherFile)
{
    struct Case {
        std::u16string name;
        std::string file;
        // Whether OldFileName gives the unescaped form for this name. It gives none for "users",
        // whose old form would be the player list's own users.dat, nor for a name with a slash.
        bool oldFormRead;
    };
    const std::vector<Case> cases = {
        {u"users", "users.player", false},
        {u"scoretable", "scoretable.player", false},
        {u"Users", "_users.player", false},
        {u"a/b", "a%2fb.player", false},
        {u"a\\b", "a%5cb.player", false},
        {u"..", "%2e%2e.player", false},
        {u"\u4e2d\u6587", "%u4e2d%u6587.player", false},
        {u"Ann", "_ann.player", true},
        {u"ann", "ann.player", true},
        {u"J\u00e9r\u00f4me 2", "_j%e9r%f4me%202.player", true},
        {u"", ".player", false},
    };
    std::vector<std::string> files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = playerfiles::FileName(c.name);
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(file.find('/'), std::string::npos);
        EXPECT_EQ(playerfiles::OldFileName(c.name).has_value(), c.oldFormRead);
        // Compares with the files of the cases before, so each pair of names is checked once.
        for (const std::string& other : files)
            EXPECT_NE(other, file);
        files.push_back(file);
    }
    EXPECT_EQ(*playerfiles::OldFileName(u"Ann"), "Ann.dat");

    // Long names are cut and told apart by a hash of the whole.
    const std::u16string longA(300, u'a');
    // Both names have 300 characters and differ only in the last, so a plain cut would give them
    // the same file.
    std::u16string longB = longA;
    longB.back() = u'b';
    const std::string a = playerfiles::FileName(longA);
    EXPECT_LE(a.size(), 130u);
    EXPECT_NE(a, playerfiles::FileName(longB));

    // Saved, each player's file is its own and the game's files stay whole.
    SavesFolder saves;
    ProfileManager profiles;
    profiles.Load(saves.UsersPath());
    // The first two names match the game's own users.dat and scoretable.dat, and the last two
    // differ only in case. AddUser makes each player current, so each save goes to that player's
    // file.
    for (const char16_t* name : {u"users", u"scoretable", u"a/b", u"..", u"Ann", u"ann"}) {
        profiles.AddUser(std::make_unique<UserProfile>(name));
        profiles.SaveCurrentUser();
    }
    savefiles::Flush();
    ProfileManager read;
    ASSERT_TRUE(read.Load(saves.UsersPath()));
    // Six players come back only if the player called "users" left users.dat to the list.
    EXPECT_EQ(read.GetUserCount(), 6);
    EXPECT_FALSE(testsupport::FileExists(saves / "scoretable.dat"));
    EXPECT_TRUE(testsupport::FileExists(saves / "a%2fb.player"));
}

TEST(ProfilePlayers, DeletingAPlayerKeepsTheCurrentOneAndRemovesTheFile)
{
    SavesFolder saves;
    FakeStages stages{{3}};
    ProfileManager profiles;
    profiles.Load(saves.UsersPath());
    // The code of the first letter serves as a score that tells the files apart: 65, 66 and 67.
    // Each player added becomes current, so Cid is current at the end.
    for (const char16_t* name : {u"Ann", u"Bob", u"Cid"}) {
        profiles.AddUser(std::make_unique<UserProfile>(name));
        profiles.StartNewGame();
        profiles.AddTotalScore(static_cast<int>(name[0]));
        profiles.SaveCurrentUser();
    }
    // Ann's file from before the names were escaped, too.
    Korvo::Buffer old;
    profiles.GetUser(0)->Write(old);
    testsupport::WriteFile(saves / "Ann.dat", BytesOf(old));
    ASSERT_EQ(profiles.GetCurrentUserIndex(), 2);

    // A player listed before the current one: Cid stays current.
    profiles.DeleteUser(0);
    // Ann's removal moves Cid from index 2 to 1. The current index has to follow, or it would
    // point past the two players left.
    EXPECT_EQ(profiles.GetCurrentUserIndex(), 1);
    EXPECT_EQ(profiles.GetCurrentUser()->name, u"Cid");
    profiles.SaveCurrentUser();
    savefiles::Flush();
    // Both forms of the file must go, or a later player called Ann would pick up the old progress
    // from the one left behind.
    EXPECT_FALSE(testsupport::FileExists(saves / "_ann.player"));
    EXPECT_FALSE(testsupport::FileExists(saves / "Ann.dat"));
    {
        ProfileManager read;
        ASSERT_TRUE(read.Load(saves.UsersPath()));
        EXPECT_EQ(read.GetCurrentUser()->name, u"Cid");
        EXPECT_EQ(read.GetProgress()->totalScore, 'C');
        // Bob's score shows that Cid's saves, made after the indexes moved, did not land in Bob's
        // file.
        read.SetCurrentUser(0);
        ASSERT_TRUE(read.LoadCurrentUser());
        EXPECT_EQ(read.GetProgress()->totalScore, 'B');
    }

    // A new player of a deleted name starts afresh.
    profiles.AddUser(std::make_unique<UserProfile>(u"Ann"));
    // False because neither form of Ann's file is left to read; the record keeps its starting
    // values.
    EXPECT_FALSE(profiles.LoadCurrentUser());
    EXPECT_EQ(profiles.GetProgress()->totalScore, 0);

    // Deleting the current player leaves none: no save writes its record
    // into another player's file.
    profiles.DeleteUser(2);
    EXPECT_EQ(profiles.GetCurrentUserIndex(), -1);
    EXPECT_EQ(profiles.GetProgress(), nullptr);
    // An index past the end is ignored, so Bob and Cid remain.
    profiles.DeleteUser(5);
    EXPECT_EQ(profiles.GetUserCount(), 2);
}

// A played board on the usual layout, 144 tiles with a history, and
// another layout to read saved boards into.
class BoardGame {
public:
    BoardGame()
    {
        mPlayed = mFolder.Load(2, 16, 24, layouttest::Board144());
        // Gives four tiles in a row the same face: items 0 to 3 get face 1 and items 140 to 143
        // get face 36. Neighbours such as 142 and 143 therefore match and can be removed as a
        // pair.
        for (int i = 0; i < mPlayed->GetItemCount(); ++i)
            mPlayed->SetItemFace(i, (i / 4) % 36 + 1);
        // Ten pairs leave 144 - 20 = 124 active tiles and ten steps of history.
        RemovePairs(0, 10);
        // Has only two tiles, so a restored board of 144 cannot be mistaken for what was there
        // before.
        mOther = mFolder.Load(1, 8, 8, {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}});
    }

    // Takes pairs first to last - 1 off the played board, from its end.
    void RemovePairs(int first, int last)
    {
        // Pair k is tiles 143 - 2k and 142 - 2k: pair 0 is 143 and 142, pair 9 is 125 and 124.
        // Later calls must go on from the previous last, as those tiles are already gone.
        for (int k = first; k < last; ++k) {
            mPlayed->mSelected = 143 - 2 * k;
            mPlayed->mHovered = 142 - 2 * k;
            mPlayed->RemoveSelectedPair();
        }
    }

    // Declared before the two layouts, so it is destroyed after them.
    layouttest::LayoutFolder mFolder;
    std::unique_ptr<Layout_t> mPlayed;
    std::unique_ptr<Layout_t> mOther;
};

TEST(ProfileSavedBoard, AUsualLevelKeepsItsBoardAcrossARestartTheOtherTypesStartAfresh)
{
    for (int type : {0, 1, 2}) {
        SCOPED_TRACE("level type " + std::to_string(type));
        // Declared outside the inner block because the managers are given plain pointers to its
        // layouts and must not outlive them.
        BoardGame game;
        SavesFolder saves;
        FakeStages stages{{3}, type};
        {
            ProfileManager profiles;
            profiles.SetBoardLayout(game.mPlayed.get());
            profiles.Load(saves.UsersPath());
            profiles.AddUser(std::make_unique<UserProfile>(u"Mia"));
            profiles.StartNewGame();
            profiles.MarkGameInProgress();
            // Only type 0 marks the board as saved, while the game counts as started for each
            // type.
            EXPECT_EQ(profiles.GetProgress()->levelSaved, type == 0);
            EXPECT_TRUE(profiles.GetProgress()->gameStarted);
            profiles.SaveCurrentUser();
        }
        ProfileManager restarted;
        // The second manager gets the other layout, so the tiles it restores can only come from
        // the file.
        restarted.SetBoardLayout(game.mOther.get());
        ASSERT_TRUE(restarted.Load(saves.UsersPath()));
        EXPECT_TRUE(restarted.GetProgress()->gameStarted);
        EXPECT_EQ(restarted.GetProgress()->levelSaved, type == 0);
        EXPECT_EQ(restarted.RestoreSavedBoard(), type == 0);
        if (type == 0) {
            EXPECT_EQ(game.mOther->GetItemCount(), 144);
            // 144 items come back, of which the 20 removed ones stay inactive, and the history
            // holds one step for each of the 10 pairs.
            EXPECT_EQ(game.mOther->CountActive(), 124);
            EXPECT_EQ(game.mOther->mUndoSteps.size(), 10u);
        } else {
            // RestoreSavedBoard answered false and left the layout with its own two tiles.
            EXPECT_EQ(game.mOther->GetItemCount(), 2);
        }
    }
}

TEST(ProfileSavedBoard, EachSaveTakesTheBoardAsItStandsUntilTheLevelEnds)
{
    BoardGame game;
    SavesFolder saves;
    FakeStages stages{{3}};
    ProfileManager profiles;
    profiles.SetBoardLayout(game.mPlayed.get());
    profiles.Load(saves.UsersPath());
    profiles.AddUser(std::make_unique<UserProfile>(u"Mia"));
    profiles.StartNewGame();
    profiles.MarkGameInProgress();
    profiles.SaveCurrentUser();
    // Two more pairs after the first save.
    game.RemovePairs(10, 12);
    profiles.SaveCurrentUser();
    {
        ProfileManager read;
        read.SetBoardLayout(game.mOther.get());
        ASSERT_TRUE(read.Load(saves.UsersPath()));
        ASSERT_TRUE(read.RestoreSavedBoard());
        // 12 pairs are gone by the second save, so 144 - 24 = 120. A board taken only when the
        // game was marked in progress would give 124.
        EXPECT_EQ(game.mOther->CountActive(), 120);
    }

    // The level ends: no board is kept.
    profiles.ClearInProgressAndSave();
    ProfileManager read;
    read.SetBoardLayout(game.mOther.get());
    ASSERT_TRUE(read.Load(saves.UsersPath()));
    // The board is dropped but the game still counts as started, so the player goes on without a
    // half-played level.
    EXPECT_FALSE(read.GetProgress()->levelSaved);
    EXPECT_TRUE(read.GetProgress()->gameStarted);
    EXPECT_FALSE(read.RestoreSavedBoard());
}

} // namespace
} // namespace profiletest
