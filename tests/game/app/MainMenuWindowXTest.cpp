// The main menu in the game's own window on a private X server, for a player
// whose adventure is under way: the title hands over to the menu, Adventure
// asks whether to continue and Continue leads to the stage map, Back returns
// to the menu, Simple starts a new simple game in the level list, Back
// returns again, and Exit with its question confirmed ends the game. The
// grabs are kept in main_menu_pictures/ of the working folder.
#include "tests/game/app/GameOnScreen.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace mainmenuwindowxtest {

namespace {

using namespace testsupport;


// Where "ui/main.txt" has the game place the six buttons (220 x 64, 9
// apart, centred in a column 440 wide from 572, 226): their centres.
constexpr int kButtonX = 572 + (440 - 220) / 2 + 110;
constexpr int ButtonY(int index) { return 226 + index * (64 + 9) + 32; }
// The buttons' faces inside their rounded edges (the clouds drift behind
// the gaps between them).
constexpr Box ButtonFace(int index) { return Box{kButtonX - 96, ButtonY(index) - 22, 192, 44}; }
// The select-game pop-up (420 x 300 about the centre) inside its edges, and
// its Continue button; the quit question (420 x 240) and its OK.
constexpr Box kPopup{322, 254, 380, 260};
constexpr int kContinueX = 302 + 70 + 60, kContinueY = 234 + 226 + 24;
constexpr Box kQuestion{322, 284, 380, 200};
constexpr int kOkX = 302 + 80 + 55, kOkY = 264 + 178 + 20;
// The map's and the list's Back buttons.
constexpr int kBackX = 48 + 60, kBackY = 690 + 24;
// The most any button's face changed between the grabs, per thousand.
int ColumnChanged(const Shot& a, const Shot& b)
{
    int most = 0;
    for (int i = 0; i < 6; ++i)
        most = std::max(most, ChangedPerMille(a, b, ButtonFace(i)));
    return most;
}

// A band across the middle of the screen, which every screen fills its own way.
constexpr Box kMiddle{0, 300, 1024, 160};

// The game for a player whose adventure is under way, from the title on.
class GameOnScreen : public gamewindow::GameOnScreen {
public:
    GameOnScreen()
        : gamewindow::GameOnScreen(
              [](UserProfile& ann) {
                  ann.progress[UserProfile::kAdventure].levelPosition = 1;
                  ann.progress[UserProfile::kAdventure].gameStarted = true;
              },
              {}, "main_menu_pictures")
    {
    }
    // The title has handed over to the menu.
    bool Ready() { return gamewindow::GameOnScreen::Ready("Screen switch: code 13 done"); }
    // Grabs until two grabs in a row agree inside the box and the last one
    // looks as asked.
    Shot Settled(const Box& box, const std::function<bool(const Shot&)>& looks) const
    {
        Shot previous, shot;
        WaitUntil([&] {
            shot = Grab();
            const bool settled = shot.width != 0 && previous.width != 0 && ChangedPerMille(previous, shot, box) == 0 &&
                                 looks(shot);
            previous = shot;
            return settled;
        });
        return shot;
    }
    bool Click(int x, int y) const { return Mouse(std::to_string(x) + " " + std::to_string(y) + " click 1"); }
    // The pointer out of the way, over the top band.
    bool PointerAway() const { return Mouse("1000 20"); }
};

using gamewindow::CanRun;

TEST(MainMenuWindowX, WalksFromTheMenuToTheMapAndTheListAndBackThenExits)
{
    if (!CanRun())
        GTEST_SKIP() << "no assembled program folder or no xdotool";
    GameOnScreen game;
    ASSERT_TRUE(game.Ready()) << game.Program().Output();
    ASSERT_TRUE(game.PointerAway());
    // The menu: its buttons stand still while the clouds and wings move.
    const Shot menu = game.Settled(ButtonFace(0), [](const Shot&) { return true; });
    ASSERT_NE(menu.width, 0) << game.Program().Output();
    game.Keep("menu.ppm", menu);

    // Adventure: the game is under way, so the select-game pop-up asks.
    ASSERT_TRUE(game.Click(kButtonX, ButtonY(0)));
    const Shot popup = game.Settled(kPopup, [&](const Shot& shot) { return ChangedPerMille(menu, shot, kPopup) > 500; });
    game.Keep("select-game.ppm", popup);
    ASSERT_GT(ChangedPerMille(menu, popup, kPopup), 500) << game.Program().Output();
    ASSERT_TRUE(game.Click(kContinueX, kContinueY));
    ASSERT_TRUE(game.Program().WaitToSay("Screen switch: code 17 done")) << game.Program().Output();
    const Shot map = game.Settled(kMiddle, [&](const Shot& shot) { return ChangedPerMille(menu, shot, kMiddle) > 300; });
    game.Keep("map.ppm", map);
    EXPECT_GT(ChangedPerMille(menu, map, kMiddle), 300) << "the map is not on the screen";

    // Back to the menu.
    ASSERT_TRUE(game.Click(kBackX, kBackY));
    ASSERT_TRUE(game.Program().WaitToSay("Screen switch: code 16 done")) << game.Program().Output();

    // Simple: no simple game yet, so a new one opens the level list.
    ASSERT_TRUE(game.Click(kButtonX, ButtonY(1)));
    ASSERT_TRUE(game.Program().WaitToSay("Screen switch: code 18 done")) << game.Program().Output();
    const Shot list = game.Settled(kMiddle, [&](const Shot& shot) { return ChangedPerMille(menu, shot, kMiddle) > 300; });
    game.Keep("list.ppm", list);
    EXPECT_GT(ChangedPerMille(menu, list, kMiddle), 300) << "the level list is not on the screen";
    EXPECT_GT(ChangedPerMille(map, list, kMiddle), 300) << "the level list looks like the map";

    // Back again: the menu as it was, its buttons where they stood.
    ASSERT_TRUE(game.Click(kBackX, kBackY));
    ASSERT_TRUE(game.Program().WaitToSay("Screen switch: code 19 done")) << game.Program().Output();
    ASSERT_TRUE(game.PointerAway());
    const Shot again = game.Settled(ButtonFace(0), [&](const Shot& shot) { return ColumnChanged(menu, shot) < 5; });
    game.Keep("menu-again.ppm", again);
    EXPECT_LT(ColumnChanged(menu, again), 5) << game.Program().Output();

    // Exit asks first; OK ends the game in order.
    ASSERT_TRUE(game.Click(kButtonX, ButtonY(5)));
    const Shot question =
        game.Settled(kQuestion, [&](const Shot& shot) { return ChangedPerMille(again, shot, kQuestion) > 500; });
    game.Keep("quit-question.ppm", question);
    ASSERT_GT(ChangedPerMille(again, question, kQuestion), 500) << game.Program().Output();
    ASSERT_TRUE(game.Click(kOkX, kOkY));
    ASSERT_TRUE(game.Program().WaitToEnd()) << game.Program().Output();
    EXPECT_EQ(game.Program().ExitCode(), 0) << game.Program().Output();
}

} // namespace

} // namespace mainmenuwindowxtest
