// A picture puzzle in the game's window, started by the developer's switch:
// the 2 x 2 swap puzzle of the first entry is put together by clicks, and
// the game reports the win and then its end.
#include "tests/game/app/GameOnScreen.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace testsupport;
using gamewindow::CanRun;
using gamewindow::GameOnScreen;

std::string Join(const std::vector<int>& order)
{
    std::string text;
    for (int id : order)
        text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}

TEST(PuzzleWindowX, ASwapPuzzleSolvedByClicksIsWonAndFinished)
{
    if (!CanRun())
        GTEST_SKIP() << "no assembled program folder or no xdotool";
    GameOnScreen game([](UserProfile&) {}, {"KORVO_MINIGAME=0"}, "puzzle_pictures");
    ASSERT_TRUE(game.Ready("MiniGame 0 started")) << game.Output();

    std::smatch match;
    const std::string out = game.Output();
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

    // Clicks in the upper half of a cell (the rules tip opens at the screen's
    // centre, below), the two of a swap far apart, so that none reads as a
    // double click.
    int side = 1;
    auto click = [&](int cell) {
        side = -side;
        const int x = ox + (cell % cols) * pw + pw / 2 + side * pw / 4;
        const int y = oy + (cell / cols) * ph + ph / 3;
        return game.Mouse(std::to_string(x) + " " + std::to_string(y) + " click 1");
    };
    // Each id in turn to its cell by neighbour swaps, along the row, then up.
    for (int t = 0; t < 4; ++t) {
        int p = static_cast<int>(std::find(order.begin(), order.end(), t) - order.begin());
        while (p != t) {
            const int next = p % cols != t % cols ? p + (t % cols < p % cols ? -1 : 1) : p - cols;
            ASSERT_TRUE(click(p));
            ASSERT_TRUE(click(next));
            std::swap(order[static_cast<size_t>(p)], order[static_cast<size_t>(next)]);
            ASSERT_TRUE(game.Program().WaitToSay("MiniGame 0 board " + Join(order))) << game.Output();
            p = next;
        }
    }
    ASSERT_TRUE(game.Program().WaitToSay("MiniGame 0 won")) << game.Output();
    ASSERT_TRUE(game.Program().WaitToSay("MiniGame 0 finished")) << game.Output();
    const std::string said = game.Output();
    EXPECT_LT(said.find("MiniGame 0 won"), said.find("MiniGame 0 finished"));

    EXPECT_TRUE(game.Quit()) << game.Output();
}

} // namespace
