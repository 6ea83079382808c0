// A mini-game hosted on the board in the game's own window: the developer's
// start screen opens the board (KORVO_START_SCREEN=board) with the 2 x 2
// swap puzzle of game 0 in place of the level's own (KORVO_MINIGAME=0). The
// puzzle is put together by clicks on the board, the board pays the
// mini-game bonus, and the level that follows starts with it on its score.
// The grabs are kept in board_minigame_pictures/ of the working folder.
#include "tests/game/app/SwapPuzzleOnScreen.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace boardminigamewindowxtest {

namespace {

using namespace testsupport;

using gamewindow::CanRun;

class BoardGameOnScreen : public gamewindow::GameOnScreen {
public:
    BoardGameOnScreen()
        : gamewindow::GameOnScreen([](UserProfile&) {}, {"KORVO_START_SCREEN=board", "KORVO_MINIGAME=0"},
                                   "board_minigame_pictures")
    {
    }
    bool Ready() { return gamewindow::GameOnScreen::Ready("Start-up: developer start screen"); }
};

TEST(BoardMiniGameWindowX, ASwapPuzzleOnTheBoardSolvedByClicksPaysTheBonus)
{
    if (!CanRun())
        GTEST_SKIP() << "no assembled program folder or no xdotool";
    BoardGameOnScreen board;
    ASSERT_TRUE(board.Ready()) << board.Output();
    ChildProgram& game = board.Program();
    // The story of the first stage comes first; the game where it ends.
    ASSERT_TRUE(board.SkipStory()) << board.Output();
    ASSERT_TRUE(gamewindow::SolveSwapPuzzleByClicks(board, 0));
    ASSERT_TRUE(game.WaitToSay("MiniGame 0 won")) << board.Output();
    ASSERT_TRUE(game.WaitToSay("MiniGame 0 finished")) << board.Output();
    ASSERT_TRUE(game.WaitToSay("MiniGame 0 bonus ")) << board.Output();
    const std::string paid = board.Output();
    std::smatch bonus;
    ASSERT_TRUE(std::regex_search(paid, bonus, std::regex("MiniGame 0 bonus (\\d+) score (\\d+)"))) << paid;
    // The whole bonus on a level score that starts from nothing.
    EXPECT_GT(std::stoi(bonus[1]), 0);
    EXPECT_EQ(bonus[1], bonus[2]);
    board.Keep("board-minigame-bonus.ppm", board.Grab());
    // After the banner and the level's name, the level starts on the bonus.
    ASSERT_TRUE(game.WaitToSay("Board: score " + bonus[2].str() + ", pairs")) << board.Output();
    const std::string said = board.Output();
    EXPECT_LT(said.find("MiniGame 0 won"), said.find("MiniGame 0 finished"));
    EXPECT_EQ(said.find("MiniGame 0 finished skipped"), std::string::npos);
    board.Keep("board-minigame-level.ppm", board.Grab());
}

} // namespace

} // namespace boardminigamewindowxtest
