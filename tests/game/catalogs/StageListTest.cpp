// Stage files and stage lists: which sections are levels and in what order,
// the [Main] keys with their defaults, the mini-game and dialog lookups, the
// numbering of levels across a list, and answers outside the lists.
#include "game/catalogs/StageList.h"

#include "core/IniFile.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/TestSupport.h"

#include "platform/system/DebugOutput.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;
using testsupport::WriteFile;

// Parses the text in memory and hands it to Stage::Read, so these tests need no file on disk. The
// tests of Load write real files instead.
void ReadStage(Stage& stage, const std::string& text)
{
    IniFile_t file;
    file.Parse(text.data(), text.size(), true);
    stage.Read(file);
}

// Lists list 0 in index order. StageText names each level after its section, so the result tells
// which sections became levels and in what order.
std::vector<std::string> LevelNames(const Stage& stage)
{
    std::vector<std::string> names;
    // The index stays below the count, so GetLevel returns a level here and the dereference never
    // meets the null of an outside index.
    for (int i = 0; i < stage.GetLevelCount(0); ++i)
        names.push_back(stage.GetLevel(i, 0)->mName);
    return names;
}

// The lines, each ended with CR LF.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Gives the line without its end, since Lines adds the CR LF: Key("1", "x") is "1=x".
std::string Key(const std::string& key, const std::string& value)
{
    std::string line = key;
    line += "=";
    line += value;
    return line;
}

// A stage file with levels named after their sections.
std::string StageText(const std::string& main, const std::vector<std::string>& sections)
{
    // The text in main must end each of its own lines with CR LF, as in "Name=A\r\n"; otherwise
    // the first section header would join the last key.
    std::string text = "[Main]\r\n";
    text += main;
    for (const std::string& section : sections) {
        text += "[";
        text += section;
        text += "]\r\nName=";
        text += section;
        text += "\r\n";
    }
    return text;
}

// A section is a level when its name contains "Level" with exactly that case, at any place in the
// name: "FinalLevel" and "Levels" count, "level1" and "LEVEL3" do not.
TEST(Stage, LevelsAreTheSectionsNamedLevelInNameOrder)
{
    struct Case {
        std::vector<std::string> sections;
        std::vector<std::string> levels;
    };
    // The order is that of text, not of numbers: "Level10" comes before "Level2" because '1' sorts
    // before '2'. Level files with ten or more sections need padded numbers to keep their order.
    const Case cases[] = {
        {{"Level1", "Level2", "Level10"}, {"Level1", "Level10", "Level2"}},
        {{"Level2", "level1"}, {"Level2"}},
        {{"FinalLevel", "Other", "Levels"}, {"FinalLevel", "Levels"}},
        {{"LEVEL3", "level", "Intro"}, {}},
        {{"Level b", "Level a", "BonusLevel"}, {"BonusLevel", "Level a", "Level b"}},
    };
    for (const Case& c : cases) {
        Stage stage;
        ReadStage(stage, StageText("", c.sections));
        // The first section name labels a failure, so each case must list at least one section.
        EXPECT_EQ(LevelNames(stage), c.levels) << c.sections.front();
        // Only a file's type-0 list is ever filled.
        EXPECT_EQ(stage.GetLevelCount(1), 0);
        EXPECT_EQ(stage.GetLevelCount(2), 0);
        // A type other than 1 and 2 falls back to list 0, so 7 and -1 give the same count as type
        // 0.
        EXPECT_EQ(stage.GetLevelCount(7), int(c.levels.size()));
        EXPECT_EQ(stage.GetLevelCount(-1), int(c.levels.size()));
    }
}

TEST(Stage, LevelKeysTakeTheirDefaults)
{
    Stage stage;
    // The first section is bare, so all its values are defaults; the second sets every key to
    // something other than its default.
    ReadStage(stage, "[Level1]\r\n"
                     "[Level2]\r\nName=  Forest 2  \r\nLayout=turtle.lay\r\nClothesCount=1\r\nBonusCount=0\r\n"
                     "Type=2\r\nTime=7\r\n");
    ASSERT_EQ(stage.GetLevelCount(0), 2);
    const StageLevel* plain = stage.GetLevel(0, 0);
    EXPECT_EQ(plain->mName, "");
    EXPECT_EQ(plain->mLayout, "");
    EXPECT_EQ(plain->mClothesCount, 3);
    EXPECT_EQ(plain->mBonusCount, 5);
    EXPECT_EQ(plain->mType, 0);
    EXPECT_EQ(plain->mTime, 20);
    const StageLevel* full = stage.GetLevel(1, 0);
    // Blanks around a value are cut off, while the one inside "Forest 2" stays.
    EXPECT_EQ(full->mName, "Forest 2");
    EXPECT_EQ(full->mLayout, "turtle.lay");
    EXPECT_EQ(full->mClothesCount, 1);
    // A written 0 is kept as it is; the default of 5 stands in only for a missing key.
    EXPECT_EQ(full->mBonusCount, 0);
    EXPECT_EQ(full->mType, 2);
    EXPECT_EQ(full->mTime, 7);
}

TEST(Stage, MainKeysTakeTheirDefaults)
{
    Stage empty;
    ReadStage(empty, "[Level1]\r\n");
    EXPECT_EQ(empty.mName, "");
    EXPECT_EQ(empty.mBack, "");
    EXPECT_EQ(empty.mPers, "");
    EXPECT_EQ(empty.mPersAppear, 0); // shown from the first level on
    EXPECT_EQ(empty.mScoresForJewel, 100);
    EXPECT_TRUE(empty.mGames.empty());
    EXPECT_TRUE(empty.mDialogLevels.empty());
    EXPECT_TRUE(empty.mJewels.empty());
    EXPECT_TRUE(empty.mClothes.empty());

    Stage stage;
    // The section is written in lower case here and still read, so the lookup of [Main] ignores
    // case, unlike the search for "Level" in section names.
    ReadStage(stage, "[main]\r\nName=Meadow\r\nBack=back3\r\nPers=Owl\r\nPersAppear=4\r\nScoresForJewel=250\r\n"
                     "Jewels= ruby , ,emerald,\r\nClothes=hat;1, scarf\r\n");
    EXPECT_EQ(stage.mName, "Meadow");
    EXPECT_EQ(stage.mBack, "back3");
    EXPECT_EQ(stage.mPers, "Owl");
    // The file counts levels from 1 and the stage from 0, so 4 is stored as 3. The default of 0
    // above is therefore level 1 in the file's terms.
    EXPECT_EQ(stage.mPersAppear, 3);
    EXPECT_EQ(stage.mScoresForJewel, 250);
    // The list is split at commas, each piece is trimmed and empty pieces are dropped: " ruby ,
    // ,emerald," leaves two names.
    EXPECT_EQ(stage.mJewels, (std::vector<std::string>{"ruby", "emerald"}));
    // Only the comma separates here. The semicolon, which parts the pairs of Games, stays inside
    // "hat;1".
    EXPECT_EQ(stage.mClothes, (std::vector<std::string>{"hat;1", "scarf"}));
    EXPECT_EQ(stage.GetLevelCount(0), 0);
}

TEST(Stage, MiniGamesFollowTheLevelsTheirPairsName)
{
    struct Case {
        const char* games;
        std::vector<int> byPosition; // positions 0 to 5
    };
    // Each pair is a level counted from 1 and a mini-game, so "3,7" answers for position 2. Of two
    // pairs for one level the first wins: "3,7" beats "3,9". A blank before the first number does
    // no harm, but one before the comma spoils the pair, as in "2 ,5".
    const Case cases[] = {
        {"3,7;5,2", {-1, -1, 7, -1, 2, -1}},
        {" 3,7 ; ; 3,9;1,0", {0, -1, 7, -1, -1, -1}},
        // Pieces without both numbers are not pairs.
        {"3;x,4;4,;2 ,5;6,1", {-1, -1, -1, -1, -1, 1}},
        {"", {-1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        Stage stage;
        ReadStage(stage, std::string("[Main]\r\nGames=") + c.games + "\r\n");
        std::vector<int> got;
        for (int position = 0; position < 6; ++position)
            got.push_back(stage.GetMiniGameForLevel(position));
        EXPECT_EQ(got, c.byPosition) << c.games;
        // -1 is the answer for no mini-game. Position -1 would be level 0 in the file, which no
        // case lists.
        EXPECT_EQ(stage.GetMiniGameForLevel(-1), -1);
    }
}

// A pair naming no mini-game (the factory's ids are 0 to 15) would leave
// the board waiting on a game that never comes: it is dropped, a later pair
// for the same level then counting, and the developer's output names it.
TEST(Stage, GamesNamingNoMiniGameAreDroppedAndSaidSo)
{
    // The capture has to exist before the stage is read, because the messages are written during
    // the read.
    platform::DebugOutputCapture output;
    Stage stage;
    ReadStage(stage, "[Main]\r\nName=Pond\r\nGames=1,16;1,4;2,-1;3,99;4,15;5,0\r\n");
    std::vector<int> got;
    for (int position = 0; position < 5; ++position)
        got.push_back(stage.GetMiniGameForLevel(position));
    // "1,16" is dropped, so "1,4" answers for position 0. Positions 1 and 2 lose their only pairs,
    // and games 15 and 0 show that both ends of the range are accepted.
    EXPECT_EQ(got, (std::vector<int>{4, -1, -1, 15, 0}));
    // Three of the six pairs are dropped on reading, not merely skipped by the lookup.
    EXPECT_EQ(stage.mGames.size(), 3u);
    const std::string said = output.Text();
    // The message quotes the pair as written and carries the stage's name, so the name must be
    // known by the time the pairs are checked.
    EXPECT_NE(said.find("Stage Pond: Games pair '1,16' names mini-game 16, not one of 0 to 15; dropped"),
              std::string::npos) << said;
    EXPECT_NE(said.find("'2,-1' names mini-game -1"), std::string::npos) << said;
    EXPECT_NE(said.find("'3,99' names mini-game 99"), std::string::npos) << said;
}

TEST(Stage, DialogsBelongToThePositionsAtTheSamePlace)
{
    Stage stage;
    ReadStage(stage, "[Main]\r\nLevels=2, 5 ,x\r\nDialogs=intro,owl\r\n");
    // Positions count from 0, so levels 2 and 5 become 1 and 4. The unreadable piece keeps its
    // place instead of being dropped, since positions and dialog names are matched by place.
    EXPECT_EQ(stage.mDialogLevels, (std::vector<int>{1, 4, -1}));
    struct Case {
        int position;
        bool has;
        std::string name;
        std::string file;
    };
    // Having a dialog depends on the position list alone, so a position can have one and still
    // give no name. An empty name gives an empty path, not "data/dialogs/.txt".
    const Case cases[] = {
        {1, true, "intro", "data/dialogs/intro.txt"},
        {4, true, "owl", "data/dialogs/owl.txt"},
        // "x" reads as level 0, position -1, whose place has no name.
        {-1, true, "", ""},
        {0, false, "", ""},
        {2, false, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stage.HasDialogAtLevel(c.position), c.has) << c.position;
        EXPECT_EQ(stage.GetDialogName(c.position), c.name) << c.position;
        EXPECT_EQ(stage.GetDialogFile(c.position), c.file) << c.position;
    }
}

TEST(Stage, NumbersAtTheEdgesOfTheIntRangeStayInIt)
{
    Stage stage;
    ReadStage(stage, "[Main]\r\nPersAppear=-99999999999\r\nLevels=-2147483648,99999999999\r\n"
                     "Games=-2147483648,3;2147483647,4\r\n");
    // The value is first held at INT_MIN, and taking one off for the count from 0 must stop there
    // too, as going below it would overflow.
    EXPECT_EQ(stage.mPersAppear, INT_MIN);
    // The second level is held at INT_MAX before one is taken off, which gives INT_MAX - 1; the
    // first stays at INT_MIN.
    EXPECT_EQ(stage.mDialogLevels, (std::vector<int>{INT_MIN, INT_MAX - 1}));
    // Pairs go through the same conversion: level INT_MIN stays at position INT_MIN, and level
    // INT_MAX becomes INT_MAX - 1.
    EXPECT_EQ(stage.GetMiniGameForLevel(INT_MIN), 3);
    EXPECT_EQ(stage.GetMiniGameForLevel(INT_MAX - 1), 4);
}

TEST(Stage, LevelLookupsOutsideTheListsGiveNull)
{
    Stage stage;
    ReadStage(stage, StageText("", {"Level1", "Level2"}));
    EXPECT_NE(stage.GetLevel(1, 0), nullptr);
    // 2 is the first index past the two levels; the extreme values check that the range test
    // itself does not overflow.
    for (int index : {-1, 2, INT_MAX, INT_MIN})
        EXPECT_EQ(stage.GetLevel(index, 0), nullptr) << index;
    // Lists 1 and 2 stay empty, so even index 0 is outside them. Type 5 falls back to list 0 and
    // gives the very same level object.
    EXPECT_EQ(stage.GetLevel(0, 1), nullptr);
    EXPECT_EQ(stage.GetLevel(0, 2), nullptr);
    EXPECT_EQ(stage.GetLevel(0, 5), stage.GetLevel(0, 0));
}

TEST(Stage, AnUnreadableFileGivesAnEmptyStageAndALoadReplacesTheOldOne)
{
    TempDir dir;
    WriteFile(dir / "a.txt", StageText("Name=A\r\nGames=1,1\r\n", {"Level1", "Level2"}));
    Stage stage;
    stage.Load(dir / "a.txt");
    EXPECT_EQ(stage.GetLevelCount(0), 2);
    // Loading the same file again must leave 2 levels and 1 pair; a load that added to the old
    // contents would give 4 and 2.
    stage.Load(dir / "a.txt");
    EXPECT_EQ(stage.GetLevelCount(0), 2);
    EXPECT_EQ(stage.mGames.size(), 1u);
    // A failed load also clears the stage, so nothing of the earlier file shows through.
    stage.Load(dir / "missing.txt");
    EXPECT_EQ(stage.GetLevelCount(0), 0);
    EXPECT_EQ(stage.mName, "");
    EXPECT_TRUE(stage.mGames.empty());
}

// Each test gets its own folder and a freshly loaded list, so a change such as another game type
// does not reach the next test. Global indices 0 and 1 belong to stage 0, none to the empty stage
// 1, and 2 to 4 to stage 2.
class StageListTest : public ::testing::Test {
protected:
    // Three stages of 2, 0 and 3 levels, listed out of text order.
    void SetUp() override
    {
        WriteFile(mDir / "s1.txt", StageText("Name=one\r\n", {"Level1", "Level2"}));
        WriteFile(mDir / "s2.txt", StageText("Name=two\r\n", {}));
        WriteFile(mDir / "s3.txt", StageText("Name=three\r\n", {"Level1", "Level2", "Level3"}));
        // The list gives full paths, so the stages are found whatever the current folder is. The
        // keys c, a, B mix cases on purpose: ignoring case they sort a, B, c, while by bytes B
        // would come first.
        WriteFile(mDir / "stages.txt",
                  Lines({"[Stages]", Key("c", mDir / "s3.txt"), Key("a", mDir / "s1.txt"), Key("B", mDir / "s2.txt")}));
        mList.Load(mDir / "stages.txt");
    }

    TempDir mDir;
    StageList mList;
};

TEST_F(StageListTest, StagesComeInKeyNameOrder)
{
    ASSERT_EQ(mList.GetStageCount(), 3);
    EXPECT_EQ(mList.GetStage(0)->mName, "one");
    EXPECT_EQ(mList.GetStage(1)->mName, "two");
    EXPECT_EQ(mList.GetStage(2)->mName, "three");
    EXPECT_EQ(mList.GetStage(3), nullptr);
    EXPECT_EQ(mList.GetStage(-1), nullptr);
    EXPECT_EQ(mList.GetTotalLevelCount(), 5);
}

TEST_F(StageListTest, GlobalIndicesRunStageAfterStage)
{
    struct Case {
        int global;
        bool inside;
        int stage;
        int position;
    };
    // Index 2 steps over the empty stage 1 and lands on the first level of stage 2. The total, 5,
    // is the first index outside.
    const Case cases[] = {
        {0, true, 0, 0},  {1, true, 0, 1},   {2, true, 2, 0},      {4, true, 2, 2},
        {5, false, 0, 0}, {-1, false, 0, 0}, {INT_MAX, false, 0, 0}, {INT_MIN, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from 9 shows that both outputs are written even when the index is outside,
        // where they become 0.
        int stage = 9;
        int position = 9;
        EXPECT_EQ(mList.GetStageAndPosition(c.global, stage, position), c.inside) << c.global;
        EXPECT_EQ(stage, c.stage) << c.global;
        EXPECT_EQ(position, c.position) << c.global;
        const StageLevel* level = mList.GetLevelByGlobalIndex(c.global);
        if (c.inside) {
            // The pointers are compared, so both ways of asking must reach the same level object,
            // not an equal copy.
            EXPECT_EQ(level, mList.GetStage(c.stage)->GetLevel(c.position, 0)) << c.global;
            EXPECT_EQ(mList.GetGlobalLevelIndex(c.stage, c.position), c.global);
        } else {
            EXPECT_EQ(level, nullptr) << c.global;
        }
    }
    EXPECT_EQ(mList.GetLevelByGlobalIndex(mList.GetTotalLevelCount()), nullptr);
    // A stage past the end gives the total, whatever the position.
    EXPECT_EQ(mList.GetGlobalLevelIndex(3, 7), 5);
    // The empty stage 1 starts where stage 2 does, so its position 0 also gives 2. The way back
    // from 2 leads to stage 2.
    EXPECT_EQ(mList.GetGlobalLevelIndex(1, 0), 2);
}

TEST_F(StageListTest, OtherGameTypesCountNoLevelsFromFiles)
{
    // The game type picks which list of each stage is counted. The stages stay loaded, but their
    // type 1 lists are empty, so every total and index built on them falls to 0.
    mList.mGameType = 1;
    EXPECT_EQ(mList.GetTotalLevelCount(), 0);
    EXPECT_EQ(mList.GetLevelByGlobalIndex(0), nullptr);
    int stage = 9;
    int position = 9;
    EXPECT_FALSE(mList.GetStageAndPosition(0, stage, position));
    EXPECT_EQ(mList.GetGlobalLevelIndex(3, 0), 0);
}

TEST(StageListFile, AMissingListOrSectionGivesNoStagesAndAMissingStageFileAnEmptyStage)
{
    TempDir dir;
    StageList list;
    list.Load(dir / "none.txt");
    EXPECT_EQ(list.GetStageCount(), 0);
    EXPECT_EQ(list.GetTotalLevelCount(), 0);
    EXPECT_EQ(list.GetLevelByGlobalIndex(0), nullptr);

    WriteFile(dir / "other.txt", "[Other]\r\n1=x\r\n");
    // The same list object is loaded again and again here, so each load must also replace what the
    // one before left.
    list.Load(dir / "other.txt");
    EXPECT_EQ(list.GetStageCount(), 0);

    WriteFile(dir / "list.txt", Lines({"[Stages]", Key("1", dir / "gone.txt")}));
    list.Load(dir / "list.txt");
    // An entry whose file is missing still takes its place in the list as a stage without levels.
    ASSERT_EQ(list.GetStageCount(), 1);
    EXPECT_EQ(list.GetStage(0)->GetLevelCount(0), 0);
}

TEST(StageListOfMode, TheGameModeOfTheServicesPicksTheStageList)
{
    StageList adventure;
    StageList simple;
    // The lists are globals shared with the other tests of the program, so the old pointers are
    // kept and put back at the end.
    StageList* const oldAdventure = gStagesAdventure;
    StageList* const oldSimple = gStagesSimple;
    gStagesAdventure = &adventure;
    gStagesSimple = &simple;
    // Without an application the game starts in adventure mode.
    EXPECT_EQ(CurrentStageList(), &adventure);
    {
        // The fake services start in adventure mode and answer only within this block; after it
        // the game is again without an application, and the mode falls back to adventure.
        testsupport::FakeGameServices services;
        EXPECT_EQ(CurrentStageList(), &adventure);
        services.SetGameMode(GameMode::Simple);
        EXPECT_EQ(CurrentStageList(), &simple);
        // Asking by mode ignores the current one, which is still simple here.
        EXPECT_EQ(StagesOfMode(GameMode::Adventure), &adventure);
    }
    EXPECT_EQ(CurrentStageList(), &adventure);
    // Both lists are locals of this test, so the globals would dangle without this. The checks
    // above use EXPECT, which does not leave the test early, so these lines are reached after a
    // failed check too.
    gStagesAdventure = oldAdventure;
    gStagesSimple = oldSimple;
}

} // namespace
