// The transition overlay: its timing to black and back, and what it draws in
// the overlay pass.
#include "game/ui/IceWidget.h"

#include "framework/app/KorvoAppBase.h"
#include "graphics/Graphics.h"
#include "tests/support/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the overlay update by update and checks when it calls its listener and what it paints. The
// listener reads the test's own update counter through a pointer and stamps each event with it, so
// one list of strings shows both the order and the timing. The painting test needs no listener and
// compares recorded calls instead.
class RecordingOverlayListener : public IceWidgetListener {
public:
    explicit RecordingOverlayListener(int* clock) : mClock(clock) {}
    void OnTransitionMidpoint() override { mEvents.push_back("midpoint@" + std::to_string(*mClock)); }
    void OnTransitionFinished() override { mEvents.push_back("finished@" + std::to_string(*mClock)); }
    int* mClock;
    std::vector<std::string> mEvents;
};

class SizedApp : public Korvo::KorvoAppBase {
public:
    SizedApp()
    {
        mWidth = 1024;
        mHeight = 768;
    }
};

TEST(IceWidget, DarkensIn85UpdatesThenBrightensIn85AndRunsAgainFromZero)
{
    int update = 0;
    RecordingOverlayListener listener(&update);
    IceWidget ice(&listener);
    EXPECT_FALSE(ice.IsRunning());
    ice.Update(); // idle: nothing
    EXPECT_TRUE(listener.mEvents.empty());
    for (int run = 0; run < 2; ++run) {
        listener.mEvents.clear();
        ice.Start();
        // The counter starts at 1 and rises after each Update, so a stamp is the number of the
        // update that made the call. The limit of 200 ends the loop if the overlay never finishes.
        for (update = 1; update <= 200 && ice.IsRunning(); ++update)
            ice.Update();
        EXPECT_EQ(listener.mEvents, (std::vector<std::string>{"midpoint@85", "finished@170"}));
        EXPECT_EQ(ice.mShadow.alpha, 0.0f);
    }
}

TEST(IceWidget, DrawsBlackOverTheScreenInTheOverlayPassUntilFinished)
{
    SizedApp app;
    IceWidget ice(nullptr);
    ice.Start();
    for (int i = 0; i < 10; ++i)
        ice.Update();
    gfxtest::RecordingImage image(1024, 768);
    {
        Korvo::Graphics g(&image);
        ice.DrawOverlayPriority(&g);
    }
    ASSERT_EQ(image.mCalls.size(), 1u);
    // Ten of the 85 darkening updates give an alpha of 255 * 10 / 85 = 30, which is 1e in hex.
    EXPECT_EQ(image.mCalls[0], "FillRect(0,0,1024,768 #1e000000 m0)");
    ice.mFinished = true;
    image.mCalls.clear();
    {
        Korvo::Graphics g(&image);
        ice.DrawOverlayPriority(&g);
    }
    EXPECT_TRUE(image.mCalls.empty());
}

} // namespace
