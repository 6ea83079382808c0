// A mini-game hosted on the board in the game's own window: the developer's
// start screen opens the board (KORVO_START_SCREEN=board) with the 2 x 2
// swap puzzle of game 0 in place of the level's own (KORVO_MINIGAME=0). The
// puzzle is put together by clicks on the board, the board pays the
// mini-game bonus, and the level that follows starts with it on its score.
// The grabs are kept in board_minigame_pictures/ of the working folder.
#include "tests/game/app/GameOnScreen.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace testsupport;

using gamewindow::CanRun;

std::string Join(const std::vector<int>& order)
{
    std::string text;
    for (int id : order)
        text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}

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
    ASSERT_TRUE(game.WaitToSay("MiniGame 0 started")) << board.Output();

    std::smatch match;
    const std::string out = board.Output();
    ASSERT_TRUE(std::regex_search(out, match,
                                  std::regex("MiniGame 0 started grid (\\d+)x(\\d+) at (\\d+),(\\d+) piece (\\d+)x(\\d+) "
                                             "order ([0-9,]+)")))
        << out;
    const int cols = std::stoi(match[1]), rows = std::stoi(match[2]);
    const int ox = std::stoi(match[3]), oy = std::stoi(match[4]);
    const int pw = std::stoi(match[5]), ph = std::stoi(match[6]);
    ASSERT_EQ(cols, 2);
    ASSERT_EQ(rows, 2);
    std::vector<int> order;
    const std::regex number("\\d+");
    const std::string ids = match[7];
    for (std::sregex_iterator it(ids.begin(), ids.end(), number), end; it != end; ++it)
        order.push_back(std::stoi(it->str()));
    ASSERT_EQ(order.size(), 4u);
    board.Keep("board-minigame-start.ppm", board.Grab());

    // Clicks in the upper half of a cell (the rules tip opens at the screen's
    // centre, below), the two of a swap far apart, so that none reads as a
    // double click.
    int side = 1;
    auto click = [&](int cell) {
        side = -side;
        const int x = ox + (cell % cols) * pw + pw / 2 + side * pw / 4;
        const int y = oy + (cell / cols) * ph + ph / 3;
        return board.Mouse(std::to_string(x) + " " + std::to_string(y) + " click 1");
    };
    // Each id in turn to its cell by neighbour swaps, along the row, then up.
    for (int t = 0; t < 4; ++t) {
        int p = static_cast<int>(std::find(order.begin(), order.end(), t) - order.begin());
        while (p != t) {
            const int next = p % cols != t % cols ? p + (t % cols < p % cols ? -1 : 1) : p - cols;
            ASSERT_TRUE(click(p));
            ASSERT_TRUE(click(next));
            std::swap(order[static_cast<size_t>(p)], order[static_cast<size_t>(next)]);
            ASSERT_TRUE(game.WaitToSay("MiniGame 0 board " + Join(order))) << board.Output();
            p = next;
        }
    }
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
