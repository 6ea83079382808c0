// The splash logos in the real game, run headless on the 2D road: while a
// picture fades in or out only its box is drawn, and the frame the player
// gets must be the one a whole redraw gives, pixel for pixel: through the
// first logo's fade-in, its stay, its fade-out, the dark pause and the
// second logo's fade-in, then the quick fade-out of a click.
#include "tests/game/app/TwoDRoadFrames.h"

#include "game/screens/LogosScreen.h"

#include <gtest/gtest.h>

#include <functional>

// Apart from the helpers of the other test files built beside this one.
namespace logosframestest {

namespace {

struct Frames {
    int compared = 0;
    int stale = 0;
};

// Every step of the loop until `done`; each frame it presents is held
// against a whole redraw, which presents nothing when it equals the screen.
Frames FramesUntil(campaign::Campaign& run, const char* moment, const std::function<bool()>& done)
{
    Frames frames;
    for (int step = 0; step < 5000 && !done(); ++step) {
        const size_t presents = run.mEnv.mHost.PresentCount();
        run.Step();
        if (run.mEnv.mHost.PresentCount() == presents)
            continue;
        ++frames.compared;
        const size_t differ = run.DifferenceFromWholeRedraw().value_or(0);
        if (differ != 0 && frames.stale++ < 3)
            ADD_FAILURE() << moment << ": frame " << frames.compared << " differs from its whole redraw in " << differ
                          << " pixels";
    }
    EXPECT_TRUE(done()) << moment;
    return frames;
}

using LogosFrames = TwoDRoadFrames;

TEST_F(LogosFrames, TheFrameDrawnByTheLogoBoxIsTheWholeRedrawThroughEveryFade)
{
    bool seen = false;
    c.mOnLogos = [&seen](campaign::Campaign& run) {
        seen = true;
        ASSERT_FALSE(run.mApp->Is3DAccelerated()) << "the 2D road keeps the screen between frames";
        LogosScreen& logos = *run.mApp->Screen<ScreenRole::Logos>();
        ASSERT_GE(logos.mLogos.size(), 2u) << "the program folder has the studio's and the game's logos";
        const int every = run.mApp->mDrawEvery;
        run.mApp->mDrawEvery = 1;
        // The first logo's fade-in, stay, fade-out and dark pause, and the
        // second's fade-in.
        const Frames fades = FramesUntil(run, "the first logo and the second's fade-in", [&] {
            return logos.mIndex == 1 && logos.mState == LogosScreen::kShown;
        });
        EXPECT_EQ(fades.stale, 0);
        EXPECT_GE(fades.compared, 50) << "the frames saw the fades";
        // A click fades it out at once.
        run.ClickAt(GameApp::kScreenWidth / 2, GameApp::kScreenHeight / 2);
        ASSERT_EQ(logos.mState, LogosScreen::kFadingOut);
        const Frames click = FramesUntil(run, "the quick fade-out of a click",
                                         [&] { return logos.mState != LogosScreen::kFadingOut; });
        EXPECT_EQ(click.stale, 0);
        EXPECT_GE(click.compared, 8) << "the frames saw the fade-out";
        run.mApp->mDrawEvery = every;
    };
    ASSERT_NO_FATAL_FAILURE(c.Start());
    EXPECT_TRUE(seen);
}

} // namespace

} // namespace logosframestest
