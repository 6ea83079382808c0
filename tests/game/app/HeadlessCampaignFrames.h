// The frames the real game draws headless at the still moments of the
// window's campaign route, for the window's grabs to be held against: the
// same program folder, the same first start and player name, the same clicks
// in the same order (the end-to-end runner's driver and player take them),
// the pointer parked at the same place; at each moment a range of frames
// over some seconds of the virtual clock, so that what the design keeps
// moving there (clouds, wings, a glow, a blinking caret) is known as moving.
#pragma once

#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"
#include "tests/support/PictureRange.h"

#include "game/ui/dialogs/GameMenuWidjet.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace campaignframes {

// Where both runs park the pointer before a still moment: over nothing any
// screen lights up under it.
constexpr int kAwayX = 1000, kAwayY = 20;

// The range of frames at each moment, by the moment's name.
using MomentRanges = std::map<std::string, testsupport::PictureRange>;

// What cannot agree between the two runs is left out of the comparison:
// - the pointer's own picture where both park it: the window draws the
//   game's pointer there, the headless host never does;
// - on the menu, the sparks about Mei's wings, which fly where the random
//   generator sends them (seeded from the clock in the real program), so no
//   span of headless frames covers them;
// - on the tally, its values (the time bonus and the totals it makes, which
//   depend on how long each run took over the level) and the board's clock.
// The board itself is not compared at all: its deal too comes from the
// clock-seeded generator, so the two runs play different boards.
inline void LeaveOutWhatCannotAgree(MomentRanges& ranges)
{
    for (auto& [moment, range] : ranges)
        range.LeaveOut(testsupport::Box{kAwayX - 48, 0, 1024 - (kAwayX - 48), kAwayY + 40});
    for (const char* menu : {"name-dialog", "menu", "menu-again"})
        ranges[menu].LeaveOut(testsupport::Box{60, 160, 400, 440});
    // The tally's box is 640 x 480 about the middle; its values stand in a
    // column from (450, 110), 160 wide ("ui/LevelComplete.txt").
    ranges["tally"].LeaveOut(testsupport::Box{192 + 450, 144 + 110, 160, 244});
    // The board's clock ("ui/board.txt").
    ranges["tally"].LeaveOut(testsupport::Box{720, 14, 180, 62});
}

class HeadlessCampaignFrames {
public:
    // The route's frames only: what the campaign run fails on is its own
    // concern (the faults are counted, not failed).
    explicit HeadlessCampaignFrames(const std::string& player) : mRun(player), mPlayer(mRun) { mRun.mFaultsFail = false; }

    // The route, as the window test takes it; each moment's range is kept
    // under its name.
    void Play(MomentRanges& ranges)
    {
        campaign::Campaign& c = mRun;
        ASSERT_NO_FATAL_FAILURE(c.Start());
        c.mApp->mDrawEvery = kDrawEveryOnTheWay;
        // The name asked over the menu, once its box has flown in.
        ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(GameServices::kUserNameDialogId) != nullptr; }, 10000))
            << "a first start asks for a name";
        ASSERT_NO_FATAL_FAILURE(Collect("name-dialog", ranges["name-dialog"]));
        ASSERT_NO_FATAL_FAILURE(mPlayer.NameFirstPlayer());
        ASSERT_NO_FATAL_FAILURE(Collect("menu", ranges["menu"]));

        // Adventure, the comic skipped, the map.
        ASSERT_NO_FATAL_FAILURE(mPlayer.BeginAdventure());
        ASSERT_NO_FATAL_FAILURE(Collect("map", ranges["map"]));

        // Play: the story skipped and the help closed on the way, the level
        // cleared pair by pair, the tally once its lines are all out.
        mPlayer.ClickOnScreen("map", MapWidget_t::kPlay, "Play");
        ASSERT_TRUE(mPlayer.WaitForScreen("board"));
        ASSERT_NO_FATAL_FAILURE(mPlayer.WaitForPlay());
        Layout_t* layout = mPlayer.Board().CurrentLayout();
        for (int moves = 0; !layout->IsCleared(); ++moves) {
            ASSERT_LT(moves, layout->GetItemCount() * 8 + 80) << "the first level does not clear";
            ASSERT_NO_FATAL_FAILURE(mPlayer.TakeOnePair());
        }
        ASSERT_TRUE(c.RunUntil(
            [&] {
                mPlayer.DismissTip();
                return c.ShownPopup(BoardConstants::kLevelCompleteDialog) != nullptr;
            },
            120000))
            << "no tally";
        ASSERT_NO_FATAL_FAILURE(Collect("tally", ranges["tally"]));

        // Ok; the stage's mini-game before the next level skipped, as the
        // window's player skips it; the next level.
        c.ClickButton([&] { return c.ShownPopup(BoardConstants::kLevelCompleteDialog); }, 0, "the tally's Ok");
        ASSERT_TRUE(c.RunUntil(
            [&] {
                BoardWidjet_t& board = mPlayer.Board();
                if (board.GetBoardState() == BoardWidjet_t::kMiniGame)
                    if (Korvo::Widget* skip = campaign::ButtonById(&board, BoardConstants::kSkipGame))
                        c.Click(skip);
                mPlayer.DismissTip();
                return c.Dialog(BoardConstants::kLevelCompleteDialog) == nullptr &&
                       board.GetBoardState() == BoardWidjet_t::kPlay && board.Dialogs().PauseCount() == 0;
            },
            60000))
            << "the next level never came into play";

        // Escape, Quit, "to the menu".
        c.PressKey(SDLK_ESCAPE);
        c.ClickButton([&] { return c.ShownPopup(BoardConstants::kMenuDialog); }, GameMenuWidjet_t::kQuit, "Quit");
        c.ClickButton([&] { return c.ShownPopup(GameMenuWidjet_t::kQuitDialogId); },
                      GameMenuWidjet_t::kQuitToMainMenu, "to the menu");
        ASSERT_TRUE(mPlayer.WaitForScreen("menu"));
        ASSERT_NO_FATAL_FAILURE(Collect("menu-again", ranges["menu-again"]));

        // Levels: the level list.
        mPlayer.ClickOnScreen("menu", MainScreen::kSimple, "Levels");
        ASSERT_TRUE(mPlayer.WaitForScreen("list"));
        ASSERT_NO_FATAL_FAILURE(Collect("list", ranges["list"]));
    }

private:
    // The pointer parked; the screen left to settle (pop-ups fly in, the
    // tally reveals its lines one by one, a map glides to its place); then a
    // frame every kSampleMs for kSpanMs. Only those frames are drawn: the
    // ones between go by undrawn, as the runner lets them go.
    void Collect(const std::string& moment, testsupport::PictureRange& range)
    {
        campaign::Campaign& c = mRun;
        c.MoveTo(kAwayX, kAwayY);
        c.RunFor(kSettleMs);
        for (uint32_t at = 0; at <= kSpanMs; at += kSampleMs) {
            c.mApp->mDrawEvery = 1;
            c.NextFrame();
            c.mApp->mDrawEvery = kDrawEveryOnTheWay;
            ASSERT_TRUE(range.Add(testsupport::ShotOfFrame(c.mEnv.mHost.LastFrame())))
                << moment << ": a frame of another size";
            c.RunFor(kSampleMs);
        }
        std::printf("Campaign frames: %s, %d headless frames, %d per mille of them moving\n", moment.c_str(),
                    range.Frames(), range.MovingPerMille(8));
    }

    static constexpr uint32_t kSettleMs = 2000;
    static constexpr uint32_t kSpanMs = 4000;
    static constexpr uint32_t kSampleMs = 200;
    // Nobody looks at the frames between the moments: one in this many is
    // drawn (the widgets stay dirty for it).
    static constexpr int kDrawEveryOnTheWay = 30;

    campaign::Campaign mRun;
    campaign::CampaignPlayer mPlayer;
};

} // namespace campaignframes
