// The level's tally over the board in the real game, run headless on the
// road of the run (KORVO_TEST_ROAD): once it stands in place at full
// strength, the board under it is not drawn again while nothing on the
// board changes, and the tally redraws only where it animates (her wings,
// their sparkles, the bursts over its numbers). Every frame from the
// level's end to the tally gone must be the one a whole redraw gives,
// pixel for pixel: as the tally flies in and fades in, while it counts,
// and as it fades out and leaves.
#include "tests/game/app/TwoDRoadFrames.h"

#include "game/board/BoardConstants.h"
#include "game/board/BoardWidjet.h"
#include "game/ui/dialogs/LevelCompleteWidget.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace tallyframestest {

namespace {

class TallyFrames : public GameFrames {
protected:
    LevelCompleteWidget_t* Tally()
    {
        return dynamic_cast<LevelCompleteWidget_t*>(c.Dialog(BoardConstants::kLevelCompleteDialog));
    }

    // Frames, each compared with its whole redraw, until done() holds
    // (at most frames of them); false when it never did.
    bool ComparedUntil(const std::string& moment, const std::function<bool()>& done, int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            if (done())
                return true;
            EXPECT_EQ(c.StaleFrames(moment + ", frame " + std::to_string(frame), 1), 0);
        }
        return done();
    }
};

TEST_F(TallyFrames, TheTallyOverAStillBoardRedrawsOnlyWhatItAnimatesAsAWholeRedrawDrawsIt)
{
    ASSERT_NO_FATAL_FAILURE(player.FirstStartToTheFirstLevel());
    // The pointer rests over nothing that lights up under it.
    c.MoveTo(1000, 20);
    const int every = c.mApp->mDrawEvery;
    c.mApp->mDrawEvery = 1;

    // The developer's keys complete the level: its banner, the board's
    // count-down, then the tally flies in and fades in.
    c.PressKey(SDLK_BACKQUOTE);
    c.PressKey(SDLK_DELETE);
    ASSERT_TRUE(ComparedUntil("the level's end", [&] { return Tally() != nullptr; }, 3000));
    ASSERT_TRUE(ComparedUntil("the tally coming in", [&] { return Tally()->Fade() == 255.0f; }, 600));

    // It counts: the board stands still under it, and most frames are
    // drawn by the tally's own areas, never the board whole.
    int byAreas = 0;
    int frames = 0;
    for (; frames < 400 && !Tally()->Reveal().Shown(TallyReveal::kSteps - 1); ++frames) {
        c.NextFrame();
        const Korvo::WidgetManager& manager = *c.mApp->mWidgetManager;
        long long pixels = 0;
        for (const Korvo::Rect& area : manager.mDrawnAreas)
            pixels += static_cast<long long>(area.mWidth) * area.mHeight;
        if (!manager.mDrewWhole && pixels > 0 && pixels < 1024LL * 768 / 4)
            ++byAreas;
        const std::optional<size_t> differ = c.DifferenceFromWholeRedraw();
        EXPECT_EQ(differ.value_or(0), 0u) << "the tally counting, frame " << frames;
    }
    ASSERT_TRUE(Tally()->Reveal().Shown(TallyReveal::kSteps - 1)) << "the tally never showed its last number";
    EXPECT_FALSE(c.Board().Moving()) << "the board under the tally is drawn at every update";
    EXPECT_GT(byAreas, frames / 2) << "of " << frames << " frames while the tally counted";
    // Her wings beat on once every number shows.
    EXPECT_GT(FramesDrawnByAreas(60), 30);
    EXPECT_EQ(c.StaleFrames("the tally standing", 60), 0);

    // Ok fades it out and it leaves: the board under it drawn again.
    c.ClickButton([&] { return c.ShownPopup(BoardConstants::kLevelCompleteDialog); }, 0, "the tally's Ok");
    ASSERT_TRUE(ComparedUntil("the tally leaving", [&] { return Tally() == nullptr; }, 1000));
    EXPECT_EQ(c.StaleFrames("after the tally", 20), 0);
    c.mApp->mDrawEvery = every;
}

} // namespace

} // namespace tallyframestest
