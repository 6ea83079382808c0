// The jewel placing game in the game's window, started by the developer's
// switch: one stone is pressed, dragged in steps and released over its
// place on the amulet, as a player would with the mouse, and it stays there.
#include "game/minigames/jewels/JewelsWidget.h"
#include "game/minigames/factory/MiniGameFactory.h"
#include "tests/game/app/GameOnScreen.h"
#include "tests/game/minigames/jewels/JewelsAutoPlayer.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace jewelswindowxtest {

namespace {

using namespace testsupport;
using gamewindow::CanRun;
using gamewindow::GameOnScreen;

// Where the pointer presses a stone and where it lets go so that the
// stone's centre lands on a free place of its own.
struct Drag {
    std::string stone;
    int fromX = 0, fromY = 0;
    int toX = 0, toY = 0;
};

// The rules tip opens with its top-left at the screen's centre; a press or
// a release there would go to the tip.
bool UnderTip(int x, int y) { return x >= 490 && x < 900 && y >= 370 && y < 720; }

// The shipped board as the program lays it out (the board is the same every
// time): the first stone, in the auto-player's order, whose press and
// release both miss the tip.
bool FindDrag(Drag& out)
{
    KorvoTest::AppEnvironment env;
    KorvoTest::TestKorvoApp app;
    app.mChangeDirTo = KORVO_PROGRAM_DIR;
    app.Init();
    MiniGame* made = MiniGameFactory::Create(9);
    auto* jewels = dynamic_cast<JewelsWidget*>(made);
    bool found = false;
    if (jewels != nullptr && jewels->IsPlayable()) {
        TreeBoard& board = jewels->board;
        for (TreeJewel* jewel : board.jewels) {
            for (TreeStone* stone : jewel->stones) {
                for (std::size_t i = 0; i < jewel->places.size() && !found; ++i) {
                    bool own = false;
                    for (const TreePlace& place : stone->places)
                        own = own || (place.x == jewel->places[i].x && place.y == jewel->places[i].y);
                    int gx = 0, gy = 0;
                    if (!own || !jewelstest::GrabPoint(board, *stone, gx, gy) || UnderTip(gx, gy))
                        continue;
                    const TreePlace at = TreeBoard::PlaceNow(*jewel, jewel->places[i]);
                    const int tx = at.x + stone->width / 2 + gx - stone->centreX;
                    const int ty = at.y + stone->height / 2 + gy - stone->centreY;
                    if (UnderTip(tx, ty))
                        continue;
                    out = Drag{stone->imageName, gx, gy, tx, ty};
                    found = true;
                }
            }
        }
    }
    if (made != nullptr)
        made->Destroy();
    return found;
}

TEST(JewelsWindowX, AStoneDraggedOntoItsPlaceStaysThere)
{
    if (!CanRun())
        GTEST_SKIP() << "no assembled program folder or no xdotool";
    Drag drag;
    ASSERT_TRUE(FindDrag(drag)) << "no stone of the shipped board can be dragged clear of the tip";

    GameOnScreen game([](UserProfile&) {}, {"KORVO_MINIGAME=9"}, "jewels_pictures");
    ASSERT_TRUE(game.Ready("MiniGame 9 started")) << game.Output();
    EXPECT_EQ(game.Count("MiniGame 9 placed"), 0u) << game.Output();

    auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    // Pressed, then carried over in ten steps, each its own pointer motion.
    std::string path = at(drag.fromX, drag.fromY) + " mousedown 1";
    constexpr int kSteps = 10;
    for (int step = 1; step <= kSteps; ++step)
        path += " mousemove --window " + game.Window() + " " + at(drag.fromX + (drag.toX - drag.fromX) * step / kSteps,
                         drag.fromY + (drag.toY - drag.fromY) * step / kSteps);
    path += " mouseup 1";
    ASSERT_TRUE(game.Mouse(path));
    ASSERT_TRUE(game.Program().WaitToSay("MiniGame 9 placed 1")) << drag.stone << "\n" << game.Output();
    EXPECT_FALSE(game.Program().Says("MiniGame 9 won")) << game.Output();

    EXPECT_TRUE(game.Quit()) << game.Output();
}

} // namespace

} // namespace jewelswindowxtest
