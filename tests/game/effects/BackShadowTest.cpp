// The darkening cover: its timing up to the maximum and back, and what it
// draws.
#include "game/effects/BackShadow.h"

#include "framework/app/KorvoAppBase.h"
#include "graphics/Graphics.h"
#include "tests/support/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts updates up to and including the one that sets done. The limit of 10000 turns a shadow
// that never gets there into a failed count instead of a hang.
int UpdatesUntilDone(BackShadow& shadow)
{
    int updates = 0;
    while (!shadow.done && updates < 10000) {
        shadow.Update();
        ++updates;
    }
    return updates;
}

TEST(BackShadow, DarkensToItsMaximumAndClearsAfterTheFadeOut)
{
    BackShadow shadow;
    EXPECT_EQ(UpdatesUntilDone(shadow), 40);
    EXPECT_EQ(shadow.alpha, 80.0f);
    shadow.Update(); // stays on the maximum
    EXPECT_EQ(shadow.alpha, 80.0f);

    // Starting the fade-out clears done, so the same counter can time the way back: 80 levels in
    // 80 updates, against 40 on the way up.
    shadow.StartFadeOut();
    EXPECT_FALSE(shadow.done);
    EXPECT_EQ(shadow.fadingOut, 1);
    EXPECT_EQ(UpdatesUntilDone(shadow), 80);
    EXPECT_EQ(shadow.alpha, 0.0f);
}

TEST(BackShadow, TheTransitionsStepsReachBlackIn85UpdatesAndClearIn85More)
{
    BackShadow shadow;
    shadow.maximum = 255.0f;
    shadow.step = 3.0f;
    EXPECT_EQ(UpdatesUntilDone(shadow), 85);
    shadow.StartFadeOut();
    // The step is set after StartFadeOut so that it replaces the slower fade-out pace; 255 / 3
    // gives 85 updates each way.
    shadow.step = -3.0f;
    EXPECT_EQ(UpdatesUntilDone(shadow), 85);
    EXPECT_EQ(shadow.alpha, 0.0f);
}

class SizedApp : public Korvo::KorvoAppBase {
public:
    SizedApp()
    {
        mWidth = 1024;
        mHeight = 768;
    }
};

TEST(BackShadow, DrawsBlackOverTheLogicalScreenAtItsTruncatedAlphaAndNothingAtZero)
{
    SizedApp app;
    gfxtest::RecordingImage image(1024, 768);
    BackShadow shadow;
    {
        Korvo::Graphics g(&image);
        shadow.Draw(g);
    }
    EXPECT_TRUE(image.mCalls.empty());

    // 127.9 is cut to 127, or 0x7f; rounding would give 0x80.
    shadow.alpha = 127.9f;
    {
        Korvo::Graphics g(&image);
        g.SetColor(Korvo::Color(10, 20, 30));
        shadow.Draw(g);
        // The drawing state the caller had is back.
        EXPECT_EQ(g.mColor, Korvo::Color(10, 20, 30));
    }
    ASSERT_EQ(image.mCalls.size(), 1u);
    EXPECT_EQ(image.mCalls[0], "FillRect(0,0,1024,768 #7f000000 m0)");
}

} // namespace
