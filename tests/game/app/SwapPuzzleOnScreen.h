#pragma once
// Puts a 2 x 2 swap puzzle on the screen together by clicks, as a player
// would: the program's "MiniGame <id> started grid ..." line gives the grid,
// its origin, the piece size and the pieces' order; each id goes to its cell
// by neighbour swaps, along the row, then up, each swap waited for in the
// program's "MiniGame <id> board <order>" line.
#include "tests/game/app/GameOnScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace gamewindow {

inline std::string JoinOrder(const std::vector<int>& order)
{
    std::string text;
    for (int id : order)
        text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}

inline ::testing::AssertionResult SolveSwapPuzzleByClicks(GameOnScreen& screen, int id)
{
    const std::string game = "MiniGame " + std::to_string(id);
    if (!screen.Program().WaitToSay(game + " started"))
        return ::testing::AssertionFailure() << "no " << game << " started\n" << screen.Output();
    std::smatch match;
    const std::string out = screen.Output();
    if (!std::regex_search(out, match,
                           std::regex(game + " started grid (\\d+)x(\\d+) at (\\d+),(\\d+) piece (\\d+)x(\\d+) "
                                             "order ([0-9,]+)")))
        return ::testing::AssertionFailure() << "no grid said\n" << out;
    const int cols = std::stoi(match[1]), rows = std::stoi(match[2]);
    const int ox = std::stoi(match[3]), oy = std::stoi(match[4]);
    const int pw = std::stoi(match[5]), ph = std::stoi(match[6]);
    std::vector<int> order;
    const std::regex number("\\d+");
    const std::string ids = match[7];
    for (std::sregex_iterator it(ids.begin(), ids.end(), number), end; it != end; ++it)
        order.push_back(std::stoi(it->str()));
    if (cols != 2 || rows != 2 || order.size() != 4u)
        return ::testing::AssertionFailure() << "not a 2 x 2 puzzle\n" << out;

    // Clicks in the upper half of a cell (clear of any tip), the two of a
    // swap far apart, so that none reads as a double click.
    int side = 1;
    auto click = [&](int cell) {
        side = -side;
        const int x = ox + (cell % cols) * pw + pw / 2 + side * pw / 4;
        const int y = oy + (cell / cols) * ph + ph / 3;
        return screen.Mouse(std::to_string(x) + " " + std::to_string(y) + " click 1");
    };
    for (int t = 0; t < 4; ++t) {
        int p = static_cast<int>(std::find(order.begin(), order.end(), t) - order.begin());
        while (p != t) {
            const int next = p % cols != t % cols ? p + (t % cols < p % cols ? -1 : 1) : p - cols;
            if (!click(p) || !click(next))
                return ::testing::AssertionFailure() << "xdotool failed";
            std::swap(order[static_cast<size_t>(p)], order[static_cast<size_t>(next)]);
            if (!screen.Program().WaitToSay(game + " board " + JoinOrder(order)))
                return ::testing::AssertionFailure() << "no " << game << " board " << JoinOrder(order) << "\n"
                                                     << screen.Output();
            p = next;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace gamewindow
