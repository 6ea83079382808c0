// The campaign the game ships, in the program folder the build assembles:
// whole (stages, levels, game types, every mini-game on the road, a
// character, a background and a dialog for every stage, the simple mode's
// levels), and every layout playable by the board's own rules.
#include "game/base/TextTable.h"
#include "game/catalogs/StageList.h"
#include "platform/system/Process.h"
#include "tests/tools/LintReport.h"
#include "tools/datalint/CampaignLint.h"
#include "tools/datalint/Datalint.h"
#include "tools/datalint/LayoutLint.h"
#include "tools/datalint/LayoutSolver.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace {

const std::string kProgram = KORVO_PROGRAM_DIR;

using linttest::Dump;

// Loads a stage list of the program folder the way the game does (its stage
// files are named relative to the folder).
class ShippedList {
public:
    explicit ShippedList(const char* rel)
    {
        const std::string before = platform::CurrentFolder();
        EXPECT_TRUE(platform::SetCurrentFolder(kProgram));
        list.Load(rel);
        platform::SetCurrentFolder(before);
    }
    StageList list;
};

TEST(ShippedCampaign, TheAdventureIsAWholeRoad)
{
    ShippedList adventure("stages/stages.txt");
    const StageList& list = adventure.list;
    ASSERT_GE(list.GetStageCount(), 5);
    std::set<int> miniGames, types;
    std::set<std::string> backs;
    for (int s = 0; s < list.GetStageCount(); ++s) {
        const Stage& stage = *list.GetStage(s);
        SCOPED_TRACE("stage " + std::to_string(s + 1));
        EXPECT_GE(stage.GetLevelCount(0), 5);
        EXPECT_FALSE(stage.mPers.empty());
        EXPECT_FALSE(stage.mBack.empty());
        EXPECT_FALSE(stage.mClothes.empty());
        EXPECT_FALSE(stage.mJewels.empty());
        // The stage's person speaks before its first board.
        EXPECT_FALSE(stage.GetDialogName(0).empty());
        EXPECT_FALSE(stage.mGames.empty());
        backs.insert(stage.mBack);
        for (const StageGame& game : stage.mGames) {
            miniGames.insert(game.mMiniGameId);
            // A task comes between two boards of the stage.
            EXPECT_GE(game.mLevel, 0);
            EXPECT_LT(game.mLevel, stage.GetLevelCount(0) - 1) << "mini-game " << game.mMiniGameId;
        }
        for (int l = 0; l < stage.GetLevelCount(0); ++l) {
            const StageLevel& level = *stage.GetLevel(l, 0);
            types.insert(level.mType);
            // Time enough for a first game: no board runs on a clock of
            // less than eight minutes.
            EXPECT_GE(level.mTime, 8) << level.mName;
        }
    }
    for (int id = 0; id < 16; ++id)
        EXPECT_EQ(miniGames.count(id), 1u) << "mini-game " << id << " is on no stage";
    EXPECT_EQ(types, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(backs, (std::set<std::string>{"pond", "bridge", "terraces", "pavilion", "greattree"}));
}

TEST(ShippedCampaign, TheSimpleModeListsAtLeastTwelveLevelsOfEveryType)
{
    ShippedList simple("stages/stagessimple.txt");
    EXPECT_GE(simple.list.GetTotalLevelCount(), 12);
    std::set<int> types;
    for (int g = 0; g < simple.list.GetTotalLevelCount(); ++g)
        types.insert(simple.list.GetLevelByGlobalIndex(g)->mType);
    EXPECT_EQ(types, (std::set<int>{0, 1, 2}));
}

TEST(ShippedCampaign, EveryStageHoldsTogether)
{
    datalint::Report report;
    datalint::CheckStageLists(kProgram, report);
    datalint::CheckStageLayouts(kProgram, report);
    datalint::CheckCampaign(kProgram, report);
    EXPECT_TRUE(report.Clean()) << Dump(report);
}

// Every layout of every game type, over a fixed run of deals: no deal
// without a pair, three deals in four clearable without a shuffle, no game
// the board's shuffles cannot finish (the memory, collection and layer
// layouts by their own rules).
TEST(ShippedCampaign, EveryLayoutPlays)
{
    datalint::PlayLimits limits;
    limits.seeds = 64;
    datalint::Report report;
    std::ostringstream figures;
    datalint::CheckLayoutPlay(kProgram, report, &figures, limits);
    EXPECT_TRUE(report.Clean()) << Dump(report) << figures.str();
    // Every layout of the folder was played.
    std::size_t lines = 0;
    for (char c : figures.str())
        lines += c == '\n';
    EXPECT_EQ(lines, datalint::LayoutFiles(kProgram).size()) << figures.str();
}

// The keys the code builds or picks at run time, which no scan of literal
// lookups finds: kept here by hand, beside the code that names them.
TEST(ShippedCampaign, TheTextsTheCodePicksAreInTheTable)
{
    const char* const keys[] = {
        // The game types' names (board and level-name pop-up).
        "GameUsual", "GameSwapColl", "GameOneColl",
        // The pagers' last-page buttons.
        "HelpNext", "HelpDone", "HistoryNext", "HistoryDone",
        // The board's fly message, the message boxes' texts and captions.
        "TryMore", "SureExit", "Quit", "EnterCorrectName", "Warning", "DeleteWarning", "ResetHighScores", "Error1",
        "Error2", "Error3", "NotSupported", "NoWindowedMode",
        // The score table's first names.
        "User0", "User1", "User2", "User3", "User4", "User5", "User6", "User7", "User8", "User9"};
    TextTable::Free();
    ASSERT_TRUE(TextTable::Instance().Load(kProgram + "/termins.txt"));
    for (const char* key : keys)
        EXPECT_TRUE(TextTable::Instance().HasText(key)) << key;
    TextTable::Free();
}

} // namespace
