// The stage map and the simple mode's level list in the game's own window,
// opened through the developer's start screen (KORVO_START_SCREEN) on a
// private X server, for a player whose saved progress is written first: the
// map scrolls while its arrow is held and by a drag, and the list shows its
// layout previews and turns its pages. The grabs are kept in
// map_list_pictures/ of the working folder.
#include "tests/game/app/GameOnScreen.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace mapandlistwindowxtest {

namespace {

using namespace testsupport;

using gamewindow::CanRun;
using gamewindow::kWidth;

size_t Colours(const Shot& shot, const Box& box)
{
    std::set<uint32_t> seen;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            seen.insert(shot.At(x, y) & 0xF0F0F0);
    return seen.size();
}

// The game with a player whose adventure stands on the first stage and who
// has unlocked the first eight levels of the simple list, opened on a screen.
class GameOnScreen : public gamewindow::GameOnScreen {
public:
    explicit GameOnScreen(const std::string& startScreen)
        : gamewindow::GameOnScreen(
              [](UserProfile& ann) {
                  ann.progress[UserProfile::kAdventure].levelPosition = 1;
                  ann.progress[UserProfile::kAdventure].gameStarted = true;
                  for (int level = 0; level < 8; ++level)
                      ann.progress[UserProfile::kSimple].levelRecords.push_back(
                          LevelRecord{level, 4000 + 100 * level, 1000 * level, false});
              },
              {"KORVO_START_SCREEN=" + startScreen}, "map_list_pictures")
    {
    }
    // Shown once the switch's overlay has faded out again.
    bool Ready() { return gamewindow::GameOnScreen::Ready("Start-up: developer start screen"); }
};

// A band of the map's landscape across the road and the hills, inside the
// frame: what scrolls.
constexpr Box kBand{130, 540, 760, 80};
// The frame's right edge, which never scrolls. Not the left one: the
// heroine is drawn over the frame, and as the view moves right she walks
// off the map's left side across it.
constexpr Box kFrameEdge{1008, 100, 16, 560};

// How far the landscape moved left from `before` to `after`, in pixels (0 to
// 600): the shift under which the band of `after` matches `before` best.
// Clouds drift over the map, so the best match is looked for rather than an
// exact one.
int Shift(const Shot& before, const Shot& after)
{
    int best = 0;
    double bestDiff = 1e18;
    for (int s = 0; s <= 600; s += 2) {
        double diff = 0;
        long n = 0;
        for (int y = kBand.y; y < kBand.y + kBand.height; y += 2)
            for (int x = kBand.x; x < kBand.x + kBand.width; x += 2) {
                if (x + s >= kWidth - 40)
                    continue;
                const uint32_t p = before.At(x + s, y), q = after.At(x, y);
                for (int shift = 0; shift < 24; shift += 8)
                    diff += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
                ++n;
            }
        if (n > 2000 && diff / double(n) < bestDiff) {
            bestDiff = diff / double(n);
            best = s;
        }
    }
    return best;
}

TEST(MapAndListWindowX, TheMapScrollsWhileItsArrowIsHeldAndByADrag)
{
    if (!CanRun())
        GTEST_SKIP() << "no assembled program folder or no xdotool";
    GameOnScreen game("map");
    ASSERT_TRUE(game.Ready()) << game.Output();
    // The overlay has faded out once the frame's edge stays as it is.
    Shot previous = game.GrabWhen([](const Shot&) { return true; });
    const Shot left = game.GrabWhen([&](const Shot& shot) {
        const bool settled = ChangedPerMille(previous, shot, kFrameEdge) == 0 && Colours(shot, kBand) > 20;
        previous = shot;
        return settled;
    });
    ASSERT_NE(left.width, 0) << game.Output();
    game.Keep("map-left.ppm", left);

    // Dragging the pointer 64 pixels right moves the view by an eighth of
    // the map (two backgrounds: a screen's width per half screen dragged):
    // the landscape goes 128 pixels left. The drag comes first, from the
    // map's start: after the held arrow the view may already stand at the
    // map's end on a slow machine, where a drag moves nothing.
    ASSERT_TRUE(game.Mouse("500 300 mousedown 1"));
    ASSERT_TRUE(game.Mouse("532 300"));
    ASSERT_TRUE(game.Mouse("564 300 mouseup 1"));
    const Shot dragged = game.GrabWhen([&](const Shot& shot) { return std::abs(Shift(left, shot) - 128) <= 4; });
    game.Keep("map-dragged.ppm", dragged);
    ASSERT_NEAR(Shift(left, dragged), 128, 4) << game.Output();

    // Held, the right arrow (924, 460, 64 x 64 in "ui/map.txt") moves the
    // view right (the landscape left) in steps of 0.03 of the map (31
    // pixels); the frame stays.
    ASSERT_TRUE(game.Mouse("956 492 mousedown 1"));
    const Shot moving = game.GrabWhen([&](const Shot& shot) { return Shift(dragged, shot) >= 60; });
    ASSERT_TRUE(game.Mouse("956 492 mouseup 1"));
    game.Keep("map-moving.ppm", moving);
    ASSERT_GE(Shift(dragged, moving), 60) << game.Output();
    // Released, the glide ends on the last step.
    previous = moving;
    const Shot moved = game.GrabWhen([&](const Shot& shot) {
        const bool still = Shift(previous, shot) == 0;
        previous = shot;
        return still;
    });
    game.Keep("map-moved.ppm", moved);
    EXPECT_GE(Shift(dragged, moved), 60);
    EXPECT_EQ(ChangedPerMille(left, moved, kFrameEdge), 0);
}

// Card 5 of the list, and the inset of card 1's preview.
constexpr Box kCard5{377, 330, 270, 200};
constexpr Box kPreview1{62 + 31, 110 + 54, 207, 125};

TEST(MapAndListWindowX, TheListShowsPreviewsAndTurnsItsPages)
{
    if (!CanRun())
        GTEST_SKIP() << "no assembled program folder or no xdotool";
    GameOnScreen game("list");
    ASSERT_TRUE(game.Ready()) << game.Output();
    // The pointer out of the way, on the frame.
    ASSERT_TRUE(game.Mouse("1012 300"));
    // Page 1: eight unlocked levels, previews of their layouts; taken once
    // the overlay has faded out (two grabs alike).
    Shot previous = game.GrabWhen([](const Shot&) { return true; });
    const Shot page1 = game.GrabWhen([&](const Shot& shot) {
        const bool settled = Colours(shot, kPreview1) > 12 && ChangedPerMille(previous, shot, kCard5) == 0 &&
                             ChangedPerMille(previous, shot, kPreview1) == 0;
        previous = shot;
        return settled;
    });
    ASSERT_NE(page1.width, 0) << game.Output();
    game.Keep("list-page1.ppm", page1);
    EXPECT_GT(Colours(page1, kPreview1), 12u) << "the layout's tiles in the preview";

    // Page 2 holds levels 7 to 10: its fifth card (past the list) is hidden.
    ASSERT_TRUE(game.Mouse("902 64 click 1"));
    const Shot page2 = game.GrabWhen([&](const Shot& shot) { return ChangedPerMille(page1, shot, kCard5) > 300; });
    game.Keep("list-page2.ppm", page2);
    EXPECT_GT(ChangedPerMille(page1, page2, kCard5), 300) << game.Output();

    // And back: page 1 as it was.
    ASSERT_TRUE(game.Mouse("122 64 click 1"));
    ASSERT_TRUE(game.Mouse("1012 300"));
    const Shot again = game.GrabWhen([&](const Shot& shot) { return ChangedPerMille(page1, shot, kCard5) < 5; });
    game.Keep("list-again.ppm", again);
    EXPECT_LT(ChangedPerMille(page1, again, kCard5), 5) << game.Output();
}

} // namespace

} // namespace mapandlistwindowxtest
