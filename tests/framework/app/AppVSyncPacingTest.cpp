// The main loop's vsync-paced mode (the game's full screen) on a virtual
// clock. One update runs per present and stands for the refresh period's
// share of a fixed step, so the game keeps its 100 fixed steps a second only
// while the presents come at the refresh rate the display reported. Where the
// host's presents do not wait for a refresh, the display waits for it; where
// they come faster than the rate taken (a display that reports no rate, 0,
// is taken at 60 Hz), the loop finds the clock running fast and drops vsync
// pacing for the clock's own.

#include "tests/support/AppTestSupport.h"

#include "graphics/display/DDInterface.h"
#include "platform/display/DirectDrawTypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace KorvoTest {
namespace {

// A full-screen application with vsync-paced updates, as the game has in
// full screen, and one widget that changes on every update (a fade, say).
struct PacingFixture {
    explicit PacingFixture(const platform::HeadlessHostSettings& display) : env(display)
    {
        app.mChangeDirTo = env.mDir.Path();
        app.mIsWindowed = false;
        app.mVSyncUpdates = true;
        app.mWaitForVSync = true;
        app.mSoftVSyncWait = false;
        app.Init();
        widget.Resize(0, 0, 50, 50);
        widget.mDirtyEachUpdate = true;
        app.mWidgetManager->AddWidget(&widget);
        app.mLoaded = true;
        app.mRunning = true;
        app.RestartFrameTiming();
    }
    ~PacingFixture() { app.mWidgetManager->RemoveWidget(&widget); }

    AppEnvironment env;
    TestKorvoApp app;
    CountingWidget widget;
};

struct Rates {
    int stepsPerSecond = 0;
    int presentsPerSecond = 0;
};

// Fixed steps and presents per second of the clock over `seconds`, after
// `settle` milliseconds.
Rates Measure(PacingFixture& f, uint32_t settle, int seconds)
{
    RunLoopFor(f.env, f.app, settle);
    const int steps = f.widget.mUpdates;
    const size_t presents = f.env.mHost.PresentCount();
    RunLoopFor(f.env, f.app, uint32_t(seconds) * 1000);
    Rates rates;
    rates.stepsPerSecond = (f.widget.mUpdates - steps) / seconds;
    rates.presentsPerSecond = int(f.env.mHost.PresentCount() - presents) / seconds;
    return rates;
}

struct Display {
    int refreshRate;                  // the host's: what it reports, and where its presents wait
    bool presentsWait;
    std::optional<int> reportedRate;  // what the display reports instead, when set
};

std::string Describe(const Display& d)
{
    return "refresh " + std::to_string(d.refreshRate) + " Hz, presents " + (d.presentsWait ? "wait" : "do not wait") +
           (d.reportedRate ? ", reported as " + std::to_string(*d.reportedRate) + " Hz" : "");
}

std::unique_ptr<PacingFixture> MakeFixture(const Display& d)
{
    platform::HeadlessHostSettings settings = AppEnvironment::HostSettings();
    settings.refreshRate = d.refreshRate;
    settings.presentWaitsForRefresh = d.presentsWait;
    return std::make_unique<PacingFixture>(settings);
}

TEST(AppVSyncPacing, PresentsAtTheReportedRateKeepVsyncPacingAtTheFixedStepsPace)
{
    // The display's waits stand in for presents that do not wait; a rate of
    // 0 (not known) is taken as 60 Hz by the display and the loop alike.
    const Display displays[] = {{0, false, {}}, {60, false, {}}, {75, false, {}}, {60, true, {}}, {75, true, {}}};
    for (const Display& d : displays) {
        const std::unique_ptr<PacingFixture> f = MakeFixture(d);
        ASSERT_FALSE(f->app.mIsWindowed);
        const Rates rates = Measure(*f, 200, 3);
        EXPECT_NEAR(rates.stepsPerSecond, 100, 3) << Describe(d);
        // One present per refresh: vsync pacing kept.
        const int refresh = d.refreshRate > 0 ? d.refreshRate : 60;
        EXPECT_NEAR(rates.presentsPerSecond, refresh, 2) << Describe(d);
        EXPECT_FALSE(f->app.mVSyncBroken) << Describe(d);
    }
}

TEST(AppVSyncPacing, PresentsFasterThanTheRateTakenDropVsyncPacingForTheClocks)
{
    // The presents wait for a refresh of 100 or 120 Hz while the display
    // reports none (taken as 60 Hz): each update stands for 1.67 fixed steps,
    // and 100 or 120 of them a second would run the game 1.7 or 2 times too
    // fast. Within a few seconds the loop finds the clock running fast and
    // keeps the clock's pace instead.
    const Display displays[] = {{100, true, 0}, {120, true, 0}, {250, true, 0}};
    for (const Display& d : displays) {
        platform::DirectDrawConfig config;
        config.refreshRate = d.reportedRate;
        platform::ScopedDirectDrawConfig reported(config);
        const std::unique_ptr<PacingFixture> f = MakeFixture(d);
        ASSERT_EQ(f->app.mSyncRefreshRate, 60);
        const Rates rates = Measure(*f, 5000, 3);
        EXPECT_TRUE(f->app.mVSyncBroken) << Describe(d);
        EXPECT_NEAR(rates.stepsPerSecond, 100, 3) << Describe(d);
    }
}

} // namespace
} // namespace KorvoTest
