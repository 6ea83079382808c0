// The developer's mini-game switch (KORVO_MINIGAME) in the real game run
// headless: each application starts and watches its own game. A second
// application in the same process (as tests start them) starts its game
// over its own menu and plays it, whatever became of the first one's.
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"

#include "game/minigames/puzzles/PuzzleGameWidget.h"
#include "tests/game/minigames/puzzles/PuzzleTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace developerminigametest {

namespace {

bool ProgramFolderBuilt() { return std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/termins.txt"); }

// The puzzle the switch opened over the application's screens, null while
// none shows.
PuzzleGameWidget* OpenedPuzzle(GameApp& app)
{
    for (const auto& [id, dialog] : app.mDialogMap)
        if (auto* puzzle = dynamic_cast<PuzzleGameWidget*>(dialog))
            return puzzle;
    return nullptr;
}

TEST(DeveloperMiniGame, EveryApplicationStartsAndWatchesItsOwnGame)
{
    if (!ProgramFolderBuilt())
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    testsupport::ScopedEnv asked("KORVO_MINIGAME", "0");
    campaign::Campaign c("Ann");
    campaign::CampaignPlayer player(c);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("application " + std::to_string(run));
        ASSERT_NO_FATAL_FAILURE(c.Start());
        PuzzleGameWidget* puzzle = nullptr;
        ASSERT_TRUE(c.RunUntil([&] { return (puzzle = OpenedPuzzle(*c.mApp)) != nullptr; }, 30000))
            << "the swap puzzle never opened";
        // Played: a piece swapped with its neighbour by two clicks.
        c.RunFor(3000);
        player.DismissTip();
        PuzzleBoardBase& board = puzzle->Board();
        const std::vector<int> before = puzzletest::Ids(board);
        c.ClickAt(puzzletest::CellCentreX(board, 0), puzzletest::CellCentreY(board, 0));
        c.ClickAt(puzzletest::CellCentreX(board, 1), puzzletest::CellCentreY(board, 0));
        EXPECT_TRUE(c.RunUntil([&] { return puzzletest::Ids(board) != before; }, 10000)) << "the puzzle took no move";
        c.Quit();
    }
}

} // namespace

} // namespace developerminigametest
