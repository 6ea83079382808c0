// The game as a player meets it, in its own window on a private X server,
// driven by xdotool alone: a first start with no players (the name is typed),
// the main menu, Adventure, the opening comic (skipped), the stage map, Play,
// the first level played pair by pair to its tally (the pairs come from the
// board's debug output; a board without a pair is shuffled), the mini-game
// the stage puts before its next level skipped, the next level,
// and back to the menu through the in-game menu's quit question; then the
// level list and back, and the game ends in order.
//
// Each screen is told apart by what only it shows: its screen switch on the
// debug output, a middle band no other screen paints the same, the board's
// lacquer-red bottom frame, the tally's box over the board, and the menu's
// buttons standing where they stood at the start. Every grab is kept in
// campaign_pictures/ of the working folder.
//
// At each still moment (the name asked over the menu, the menu, the map, the
// tally once its lines are out, the menu again, the level list) the grab is
// held against the frames the same game draws headless at the same moment of
// the same route (HeadlessCampaignFrames.h): within a small tolerance of the
// range those frames span, so that what the design keeps moving may be at
// any phase. A grab that does not fit is kept with the headless frame and a
// difference picture in campaign_frames_pictures/, which the message names.
#include "tests/game/app/GameOnScreen.h"
#include "tests/game/app/HeadlessCampaignFrames.h"
#include "tests/support/PictureRange.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace campaignwindowxtest {

namespace {

using namespace testsupport;

// Where "ui/main.txt" places the menu's six buttons (their centres).
constexpr int kButtonX = 572 + (440 - 220) / 2 + 110;
constexpr int ButtonY(int index) { return 226 + index * (64 + 9) + 32; }
constexpr Box ButtonFace(int index) { return Box{kButtonX - 96, ButtonY(index) - 22, 192, 44}; }
// The comic's Skip ("ui/comix.txt"), the map's Play and the map's and the
// list's Back ("ui/map.txt", "ui/SimpleUI.txt").
constexpr int kSkipX = 884 + 60, kSkipY = 718 + 24;
constexpr int kPlayX = 856 + 60, kPlayY = 690 + 24;
constexpr int kBackX = 48 + 60, kBackY = 690 + 24;
// The board's Shuffle ("ui/board.txt") and the OK of the box that says no
// pair is left (440 x 260 about the centre, "ui/OneParaLeft.txt").
constexpr int kShuffleX = 36 + 60, kShuffleY = 688 + 24;
constexpr int kNoPairOkX = 292 + 170 + 50, kNoPairOkY = 254 + 200 + 20;
// The Skip of the mini-game the stage puts before its next level, a
// hidden-object room: it stands below the room's names (RoomSkip in
// "ui/board.txt").
constexpr int kSkipGameX = 742 + 60, kSkipGameY = 720 + 24;
// The help's Close ("ui/Help.txt").
constexpr int kHelpCloseX = 732, kHelpCloseY = 580;
// The tally (640 x 480 about the centre, "ui/LevelComplete.txt") and its OK.
constexpr Box kTallyBox{192 + 40, 144 + 100, 560, 300};
constexpr int kTallyOkX = 192 + 380 + 60, kTallyOkY = 144 + 404 + 24;
// The in-game menu (340 x 440 about the centre) puts its five buttons in a
// column from 60 down, 20 apart: Help, Options, Quit, ...; Quit's centre.
constexpr int kMenuQuitX = 342 + 110 + 60, kMenuQuitY = 164 + 60 + 20 + 2 * (48 + 20) + 24;
// The middle of the in-game menu's box, where its buttons stand.
constexpr Box kMenuFace{342 + 60, 164 + 60, 220, 300};
// The quit question (440 x 300 about the centre, "ui/QuitGame.txt") and its
// "to the menu".
constexpr int kToMenuX = 292 + 30 + 90, kToMenuY = 234 + 170 + 20;
// The name dialog over the menu, and a band across the middle that every
// screen fills its own way.
constexpr Box kNameBox{322, 304, 380, 160};
constexpr Box kMiddle{0, 300, 1024, 160};

// The window's renderer may round a blend differently from the headless
// host's: a channel may lie this far outside the headless range...
constexpr int kCampaignFrameTolerance = 12;
// ...and this share of the compared pixels (per thousand) farther: the
// menu's drifting clouds leave 2 to 3 per thousand at edges the headless
// span did not reach; a screen drawn wrong (striped, tinted, shifted, a box
// missing) is off by far more.
constexpr int kCampaignFrameOutliersPerMille = 8;
// How long a reached screen may take to settle into the headless look.
constexpr std::chrono::seconds kCampaignFrameFitLimit{30};
constexpr const char* kCampaignFrameFolder = "campaign_frames_pictures";

// The screen switch the game reports when it has finished one.
std::string SwitchDone(int code) { return "Screen switch: code " + std::to_string(code) + " done"; }

int ColumnChanged(const Shot& a, const Shot& b)
{
    int most = 0;
    for (int i = 0; i < 6; ++i)
        most = std::max(most, ChangedPerMille(a, b, ButtonFace(i)));
    return most;
}

// The game of a first start: no player yet.
class FirstStart : public gamewindow::GameOnScreen {
public:
    FirstStart() : gamewindow::GameOnScreen(nullptr, {}, "campaign_pictures") {}
    bool Click(int x, int y) const
    {
        return Mouse(std::to_string(x) + " " + std::to_string(y) + " sleep 0.1 click 1");
    }
    bool PointerAway() const { return Mouse("1000 20"); }
    bool Said(const std::string& text) const { return Output().find(text) != std::string::npos; }
    // Closes the help the board has offered (it flies in first).
    bool CloseHelp() const
    {
        const size_t closed = Count("Board: help closed");
        return WaitUntil([&] {
            Click(kHelpCloseX, kHelpCloseY);
            return WaitUntil([&] { return Count("Board: help closed") > closed; }, std::chrono::seconds(5));
        });
    }
    // Grabs until two grabs in a row agree inside the box and the last one
    // looks as asked; kept under the name.
    Shot Settled(const std::string& name, const Box& box, const std::function<bool(const Shot&)>& looks) const
    {
        Shot previous, shot;
        WaitUntil([&] {
            shot = Grab();
            const bool settled = shot.width != 0 && previous.width != 0 &&
                                 ChangedPerMille(previous, shot, box) == 0 && looks(shot);
            previous = shot;
            return settled;
        });
        Keep(name, shot);
        return shot;
    }
    // The pointer parked where the headless run parks it, grabs until one
    // fits the headless frames of the moment; on failure the last grab, a
    // headless frame and their difference are kept, and the message says
    // where.
    ::testing::AssertionResult LooksAsHeadless(const std::string& moment, const PictureRange& range) const
    {
        if (range.Empty())
            return ::testing::AssertionFailure() << moment << ": no headless frame of that moment";
        Mouse(std::to_string(campaignframes::kAwayX) + " " + std::to_string(campaignframes::kAwayY));
        Shot grab;
        RangeFit fit;
        int grabs = 0;
        const auto start = std::chrono::steady_clock::now();
        const bool fits = WaitUntil(
            [&] {
                ++grabs;
                grab = Grab();
                fit = FitRange(range, grab, kCampaignFrameTolerance);
                return fit.Within(kCampaignFrameOutliersPerMille);
            },
            kCampaignFrameFitLimit);
        std::printf("Campaign frames: %s %s after %d grabs, %.1f s (%ld pixels outside the range, by %d at most)\n",
                    moment.c_str(), fits ? "fits" : "does not fit", grabs,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), fit.outliers,
                    fit.largest);
        if (fits)
            return ::testing::AssertionSuccess();
        const std::string kept = KeepComparison(kCampaignFrameFolder, moment, range, grab, kCampaignFrameTolerance);
        return ::testing::AssertionFailure()
               << moment << ": " << fit.outliers << " of " << fit.compared
               << " pixels lie outside the headless frames' range by more than " << kCampaignFrameTolerance
               << " (the largest by " << fit.largest << ", all within " << fit.bounds.width << " x "
               << fit.bounds.height << " at " << fit.bounds.x << "," << fit.bounds.y << "); pictures kept in "
               << kept;
    }
    // Grabs until the grab looks as asked; kept under the name.
    Shot Showing(const std::string& name, const std::function<bool(const Shot&)>& looks) const
    {
        const Shot shot = GrabWhen(looks);
        Keep(name, shot);
        return shot;
    }
};

using gamewindow::CanRun;
using gamewindow::kHeight;

// The board's bottom frame is there, its lacquer red under the buttons.
bool BoardFrameShows(const Shot& shot)
{
    const uint32_t frame = shot.At(6, kHeight - 20);
    return int((frame >> 16) & 0xFF) > int(frame & 0xFF) + 40;
}

TEST(CampaignWindowX, FromAFirstStartThroughALevelToItsTallyAndBackToTheMenu)
{
    if (!CanRun())
        GTEST_SKIP() << "no assembled program folder or no xdotool";
    FirstStart game;
    // The title, while the game loads.
    ASSERT_TRUE(game.Program().WaitToSay("Start-up: title shown")) << game.Output();
    const Shot title = game.Showing("title.ppm", [](const Shot&) { return true; });
    ASSERT_NE(title.width, 0) << game.Output();
    // The same route headless, while the window's game loads (it waits on
    // the name then): the frames of each still moment.
    campaignframes::MomentRanges headless;
    const auto headlessStart = std::chrono::steady_clock::now();
    {
        campaignframes::HeadlessCampaignFrames run("tessa");
        ASSERT_NO_FATAL_FAILURE(run.Play(headless));
    }
    campaignframes::LeaveOutWhatCannotAgree(headless);
    std::printf("Campaign frames: the headless route took %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - headlessStart).count());
    // With no player the menu asks a name at once.
    ASSERT_TRUE(game.Ready("Players: name field ready")) << game.Output();
    const Shot asked = game.Settled("name-dialog.ppm", kNameBox, [](const Shot&) { return true; });
    ASSERT_NE(asked.width, 0) << game.Output();
    EXPECT_TRUE(game.LooksAsHeadless("name-dialog", headless["name-dialog"]));
    ASSERT_TRUE(game.Keys("t e s s a Return"));
    ASSERT_TRUE(game.Program().WaitToSay("Players: tessa created")) << game.Output();

    // The menu, its buttons standing still while the clouds and wings move.
    ASSERT_TRUE(game.PointerAway());
    const Shot menu = game.Settled("menu.ppm", ButtonFace(0),
                                   [&](const Shot& shot) { return ChangedPerMille(asked, shot, kNameBox) > 200; });
    ASSERT_GT(ChangedPerMille(asked, menu, kNameBox), 200) << "the name dialog is still up";
    EXPECT_TRUE(game.LooksAsHeadless("menu", headless["menu"]));

    // Adventure with no game under way: the opening comic, then Skip.
    ASSERT_TRUE(game.Click(kButtonX, ButtonY(0)));
    ASSERT_TRUE(game.Program().WaitToSay(SwitchDone(27))) << game.Output();
    const Shot comic = game.Showing(
        "comic.ppm", [&](const Shot& shot) { return ChangedPerMille(menu, shot, kMiddle) > 300; });
    EXPECT_GT(ChangedPerMille(menu, comic, kMiddle), 300) << "the comic is not on the screen";
    ASSERT_TRUE(game.Click(kSkipX, kSkipY));
    ASSERT_TRUE(game.Program().WaitToSay(SwitchDone(28))) << game.Output();

    // The map; Play opens the board on the first level.
    const Shot map = game.Showing("map.ppm", [&](const Shot& shot) {
        return ChangedPerMille(menu, shot, kMiddle) > 300 && ChangedPerMille(comic, shot, kMiddle) > 300;
    });
    EXPECT_GT(ChangedPerMille(comic, map, kMiddle), 300) << "the map is not on the screen";
    EXPECT_TRUE(game.LooksAsHeadless("map", headless["map"]));
    ASSERT_TRUE(game.Click(kPlayX, kPlayY));
    ASSERT_TRUE(game.Program().WaitToSay(SwitchDone(15))) << game.Output();
    // The stage's story comes before its first level; SkipDialog ends it.
    ASSERT_TRUE(game.SkipStory()) << game.Output();
    ASSERT_TRUE(game.Program().WaitToSay("Board: score 0, pairs")) << game.Output();
    // A new player first meets the help's page of the level's game type.
    ASSERT_TRUE(game.Program().WaitToSay("Board: help page 0 offered")) << game.Output();
    ASSERT_TRUE(game.CloseHelp()) << game.Output();
    const Shot board = game.Showing("board.ppm", BoardFrameShows);
    ASSERT_TRUE(BoardFrameShows(board)) << "no board frame: " << std::hex << board.At(6, kHeight - 20);

    // The level, pair by pair, to its tally.
    const std::string tally = "Board: tally open";
    int moves = 0;
    while (!game.Said(tally)) {
        ASSERT_LT(++moves, 400) << "the level never ended:\n" << game.Output();
        const gamewindow::BoardLine line = gamewindow::LastBoardLine(game.Output());
        ASSERT_TRUE(line.found) << game.Output();
        if (line.pairs > 0) {
            ASSERT_TRUE(game.Click(line.x1, line.y1));
            ASSERT_TRUE(game.Click(line.x2, line.y2));
        } else {
            // No pair left: the box that says so, then Shuffle.
            ASSERT_TRUE(game.Click(kNoPairOkX, kNoPairOkY));
            ASSERT_TRUE(game.Click(kShuffleX, kShuffleY));
        }
        // The board tells its next state, or the level is over. Clicks that
        // changed nothing (a tip over the tile, the pointer a frame early,
        // the no-pair box that flew in over a shuffle) are tried again, the
        // box's OK first.
        if (!WaitUntil([&] { return gamewindow::LastBoardLine(game.Output()).count > line.count || game.Said(tally); },
                       std::chrono::seconds(10))) {
            ASSERT_TRUE(game.Click(kNoPairOkX, kNoPairOkY));
        }
        if (moves == 6)
            game.Keep("board-in-play.ppm", game.Grab());
    }
    EXPECT_GT(gamewindow::LastBoardLine(game.Output()).score, 0) << game.Output();
    const Shot tallyShot = game.Settled("tally.ppm", kTallyBox, [&](const Shot& shot) {
        return ChangedPerMille(board, shot, kTallyBox) > 500;
    });
    EXPECT_GT(ChangedPerMille(board, tallyShot, kTallyBox), 500) << "the tally is not on the screen";
    EXPECT_TRUE(game.LooksAsHeadless("tally", headless["tally"]));

    // OK: the next level of the stage opens on the board, after the
    // mini-game the stage may put before it (Skip passes it).
    const size_t levelsStarted = game.Count("Board: score 0, pairs");
    ASSERT_TRUE(WaitUntil([&] {
        if (game.Said("MiniGame "))
            game.Click(kSkipGameX, kSkipGameY);
        else
            game.Click(kTallyOkX, kTallyOkY);
        return WaitUntil([&] { return game.Count("Board: score 0, pairs") > levelsStarted; },
                         std::chrono::seconds(5));
    })) << game.Output();
    const Shot next = game.Showing("next-level.ppm", BoardFrameShows);
    EXPECT_TRUE(BoardFrameShows(next));
    // The next level may bring the help's page of something new (its bonus
    // tiles); it is closed like the first.
    if (WaitUntil([&] { return game.Count("Board: help page") > game.Count("Board: help closed"); },
                  std::chrono::seconds(10))) {
        ASSERT_TRUE(game.CloseHelp()) << game.Output();
    }

    // Escape, Quit, and "to the menu": the menu as it was. An Escape that
    // came while the help was still flying out went to the help, not the
    // board: it is pressed again until the in-game menu shows (an Escape
    // over an open menu closes it, and the next one opens it again).
    ASSERT_TRUE(WaitUntil([&] {
        const Shot before = game.Grab();
        if (!game.Keys("Escape") || !WaitUntil(
                                        [&] {
                                            const Shot shot = game.Grab();
                                            return shot.width != 0 && before.width != 0 &&
                                                   ChangedPerMille(before, shot, kMenuFace) > 300;
                                        },
                                        std::chrono::seconds(5)))
            return false;
        game.Click(kMenuQuitX, kMenuQuitY);
        game.Click(kToMenuX, kToMenuY);
        return WaitUntil([&] { return game.Said(SwitchDone(8)); }, std::chrono::seconds(5));
    })) << game.Output();
    ASSERT_TRUE(game.PointerAway());
    const Shot again = game.Settled("menu-again.ppm", ButtonFace(0),
                                    [&](const Shot& shot) { return ColumnChanged(menu, shot) < 5; });
    EXPECT_LT(ColumnChanged(menu, again), 5) << game.Output();
    EXPECT_TRUE(game.LooksAsHeadless("menu-again", headless["menu-again"]));

    // Levels: a new simple game opens the level list; Back returns.
    ASSERT_TRUE(game.Click(kButtonX, ButtonY(1)));
    ASSERT_TRUE(game.Program().WaitToSay(SwitchDone(18))) << game.Output();
    const Shot list = game.Showing("list.ppm", [&](const Shot& shot) {
        return ChangedPerMille(again, shot, kMiddle) > 300 && ChangedPerMille(map, shot, kMiddle) > 300;
    });
    EXPECT_GT(ChangedPerMille(map, list, kMiddle), 300) << "the level list looks like the map";
    EXPECT_TRUE(game.LooksAsHeadless("list", headless["list"]));
    ASSERT_TRUE(game.Click(kBackX, kBackY));
    ASSERT_TRUE(game.Program().WaitToSay(SwitchDone(19))) << game.Output();

    // The game's footprint through the level, as a figure for the bench
    // (tools/footprint.sh reads this line; the goal is not asserted here).
    const long peak = game.Program().PeakMemoryKiB();
    RecordProperty("peak_memory_kib", std::to_string(peak));
    std::printf("Campaign: the game's peak memory through a level: %.1f MB\n", double(peak) / 1024.0);

    EXPECT_TRUE(game.Quit()) << game.Output();
}

// A mini-game in the window, as the board hosts it between levels: the
// scholar's study of the first stage's hidden-object game, opened by the
// developer's switch over the title.
TEST(CampaignWindowX, AHiddenObjectRoomShowsOverTheTitle)
{
    if (!CanRun())
        GTEST_SKIP() << "no assembled program folder or no xdotool";
    gamewindow::GameOnScreen game([](UserProfile&) {}, {"KORVO_MINIGAME=11"}, "campaign_pictures");
    ASSERT_TRUE(game.Ready("MiniGame 11 started")) << game.Output();
    Shot previous;
    const Shot room = game.GrabWhen([&](const Shot& shot) {
        const bool settled = previous.width != 0 && ChangedPerMille(previous, shot, kMiddle) < 20;
        previous = shot;
        return settled;
    });
    game.Keep("minigame.ppm", room);
    ASSERT_NE(room.width, 0) << game.Output();
    // The room fills the middle with more than one colour.
    int changed = 0;
    for (int x = 0; x + 8 < 1024; x += 8)
        changed += room.At(x, 380) != room.At(x + 8, 380) ? 1 : 0;
    EXPECT_GT(changed, 20) << game.Output();
    EXPECT_TRUE(game.Quit()) << game.Output();
}

} // namespace

} // namespace campaignwindowxtest
