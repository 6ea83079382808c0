// The main loop on a virtual clock: the fixed step, catch-up, the cap on
// updates between draws, draw pacing, safe deletion, the loading thread and
// shut-down.

#include "tests/support/AppTestSupport.h"

#include "graphics/display/DDInterface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace KorvoTest {
namespace {

// An initialised application with one counting widget, the loading already
// seen complete (unless a test wants otherwise).
struct LoopFixture {
    // Passing false leaves mLoaded unset, the state the loop is in before it has seen loading
    // complete, which the update cap and draw spacing tests need. Frame timing restarts last, so
    // the time spent on setting up is not owed as updates.
    explicit LoopFixture(bool loaded = true)
    {
        app.mChangeDirTo = env.mDir.Path();
        app.Init();
        widget.Resize(0, 0, 50, 50);
        app.mWidgetManager->AddWidget(&widget);
        app.mLoaded = loaded;
        app.mRunning = true;
        app.RestartFrameTiming();
    }
    // The members go in reverse order, widget before app, so the widget is taken out of the
    // manager here while both still exist.
    ~LoopFixture() { app.mWidgetManager->RemoveWidget(&widget); }

    void RunFor(uint32_t ms) { RunLoopFor(env, app, ms); }

    // Must stay ahead of app: it is then built first and destroyed last, and the constructor takes
    // the application's folder from it.
    AppEnvironment env;
    TestKorvoApp app;
    CountingWidget widget;
};

TEST(AppLoop, UpdatesFollowTheMultiplier)
{
    struct Case {
        double multiplier;
        int expectedPerSecond;
    };
    // A multiplier of 1.0 means 100 updates a second, one for each 10 ms, and the rate scales in
    // proportion: 1.5 gives 150.
    const Case cases[] = {{1.0, 100}, {2.0, 200}, {0.5, 50}, {1.5, 150}};
    for (const Case& c : cases) {
        LoopFixture f;
        f.app.mUpdateMultiplier = c.multiplier;
        f.RunFor(100); // settle
        int before = f.widget.mUpdates;
        f.RunFor(2000);
        int perSecond = (f.widget.mUpdates - before) / 2;
        EXPECT_NEAR(perSecond, c.expectedPerSecond, 2) << "multiplier " << c.multiplier;
    }
}

TEST(AppLoop, MultiplierZeroStopsUpdatesAndDrawsButNotMessages)
{
    LoopFixture f;
    f.app.mUpdateMultiplier = 0;
    int draws = f.app.mDrawCount;
    // Posted before the loop runs, so the key can only show as down if the steps below still
    // handle messages while updates stand still.
    platform::PostAppMessage(f.app.mHWnd, platform::wm::kKeyDown, 'A', 0);
    for (int i = 0; i < 50; ++i) {
        f.env.mClock.AdvanceMs(10);
        f.app.UpdateAppStep();
    }
    EXPECT_EQ(f.widget.mUpdates, 0);
    EXPECT_EQ(f.app.mDrawCount, draws);
    EXPECT_TRUE(f.app.mWidgetManager->IsKeyDown('A'));
}

TEST(AppLoop, AStallIsCaughtUpByAtMost200Milliseconds)
{
    LoopFixture f;
    f.RunFor(100);
    int before = f.widget.mUpdates;
    f.env.mClock.AdvanceMs(5000); // the window was dragged, say
    // Run until the loop sleeps again: then the debt is paid.
    int sleeps = f.app.mSleepCount;
    // Bounds the loop at 10000 steps, so that an application which never sleeps cannot hang the
    // test.
    int guard = 0;
    while (f.app.mSleepCount == sleeps && ++guard < 10000)
        f.app.UpdateAppStep();
    int caughtUp = f.widget.mUpdates - before;
    // 200 ms at 100 updates a second is 20, give or take one; the full 5000 ms would have been
    // 500.
    EXPECT_GE(caughtUp, 19);
    EXPECT_LE(caughtUp, 21);
}

TEST(AppLoop, UpdatesBetweenDrawsAreCappedOnceLoadingIsSeen)
{
    struct Case {
        double multiplier;
        bool loaded;
        int maxRun;
    };
    // Once loaded, the cap is ten updates for each unit of the multiplier, so 2.5 allows 25.
    // Before that only the 200 ms limit on catching up holds, which is 20 updates at 1.0.
    const Case cases[] = {{1.0, true, 10}, {2.5, true, 25}, {1.0, false, 20}};
    for (const Case& c : cases) {
        LoopFixture f(c.loaded);
        // Keeps a draw wanted after each update, so a long run without one comes from the loop and
        // not from a widget with nothing to show.
        f.widget.mDirtyEachUpdate = true;
        f.app.mUpdateMultiplier = c.multiplier;
        f.RunFor(50);
        f.env.mClock.AdvanceMs(1000);
        // The longest run of updates without a draw in between.
        int longest = 0;
        int run = 0;
        int draws = f.app.mDrawCount;
        int updates = f.widget.mUpdates;
        int sleeps = f.app.mSleepCount;
        for (int i = 0; i < 2000 && f.app.mSleepCount == sleeps; ++i) {
            f.app.UpdateAppStep();
            // Draws are looked at before updates, so the updates of a step that did both count
            // towards the new run.
            if (f.app.mDrawCount != draws) {
                draws = f.app.mDrawCount;
                run = 0;
            }
            if (f.widget.mUpdates != updates) {
                // Adds the difference and not one, as a single step may make several updates.
                run += f.widget.mUpdates - updates;
                updates = f.widget.mUpdates;
                longest = std::max(longest, run);
            }
        }
        EXPECT_LE(longest, c.maxRun) << c.multiplier << " loaded " << c.loaded;
        if (!c.loaded) {
            // Before loading completes the whole debt runs in one go.
            EXPECT_GE(longest, 19);
        }
    }
}

TEST(AppLoop, AnIdleApplicationSleepsAndStillPresentsOnceASecond)
{
    LoopFixture f;
    f.RunFor(200);
    size_t presents = f.env.mHost.PresentCount();
    int sleeps = f.app.mSleepCount;
    f.RunFor(3000);
    size_t idlePresents = f.env.mHost.PresentCount() - presents;
    // Three seconds with nothing dirty should give about three presents, with one either way
    // allowed for where the second falls.
    EXPECT_GE(idlePresents, 2u);
    EXPECT_LE(idlePresents, 4u);
    EXPECT_GE(f.app.mSleepCount - sleeps, 250);

    f.widget.mDirtyEachUpdate = true;
    presents = f.env.mHost.PresentCount();
    f.RunFor(1000);
    EXPECT_GE(f.env.mHost.PresentCount() - presents, 50u);
}

TEST(AppLoop, DrawsAreSpacedWhileTheLoadingThreadRuns)
{
    LoopFixture f(false);
    f.widget.mDirtyEachUpdate = true;
    std::atomic<bool> release{false};
    // The body spins until release is set, so loading lasts through the whole timed run. It holds
    // release by reference, so the thread has to be waited for before this test returns.
    f.app.mLoadingBody = [&] {
        while (!release)
            std::this_thread::yield();
    };
    // Time moves only through the main thread here.
    f.app.StartLoadingThread();
    uint32_t start = platform::TickCountMs();
    int draws = f.app.mDrawCount;
    f.RunFor(1000);
    int drawsWhileLoading = f.app.mDrawCount - draws;
    release = true;
    f.app.WaitForLoadingThread();
    uint32_t elapsed = platform::TickCountMs() - start;
    EXPECT_GE(drawsWhileLoading, 1);
    // Draws at least 50 ms apart: 1000 ms allows 20, plus one for a draw at the very start. The
    // elapsed time is read from the clock, since the run and the wait may take more than was asked
    // for.
    EXPECT_LE(drawsWhileLoading, int(elapsed / 50) + 1);

    f.RunFor(100);
    EXPECT_TRUE(f.app.mLoaded);
    EXPECT_EQ(f.app.mCompletions, 1);
    EXPECT_DOUBLE_EQ(f.app.GetLoadingThreadProgress(), 1.0);
}

TEST(AppLoop, SafeDeletedWidgetsWaitForTheirStepToEnd)
{
    LoopFixture f;
    struct Probe : Widget {
        explicit Probe(bool* deleted) : mDeleted(deleted) {}
        ~Probe() override { *mDeleted = true; }
        bool* mDeleted;
    };
    bool outerDeleted = false;
    bool innerDeleted = false;
    auto* outer = new Probe(&outerDeleted);
    auto* inner = new Probe(&innerDeleted);

    // Dropped at the outer depth, then a modal wait spins nested steps and
    // drops another inside.
    f.app.mUpdateAppDepth = 1;
    // A widget is deleted by a step running at the depth it was dropped at, not by a deeper one.
    // Starting from depth 1 the step runs at 2 and takes only the inner widget; starting from 0 it
    // runs at 1 and takes the outer.
    f.app.SafeDeleteWidget(outer);
    f.app.mUpdateAppDepth = 2;
    f.app.SafeDeleteWidget(inner);
    f.app.mUpdateAppDepth = 1;
    f.app.mUpdateAppState = 1;
    f.env.mClock.AdvanceMs(20);
    f.app.UpdateAppStep(); // depth 2 inside: the inner one goes
    EXPECT_TRUE(innerDeleted);
    EXPECT_FALSE(outerDeleted);
    f.app.mUpdateAppDepth = 0;
    f.app.mUpdateAppState = 1;
    f.env.mClock.AdvanceMs(20);
    f.app.UpdateAppStep();
    EXPECT_TRUE(outerDeleted);
}

TEST(AppLoop, LoadingProgress)
{
    AppEnvironment env;
    TestKorvoApp app;
    EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), 0.0);
    app.mLoadingThreadStarted = true;
    struct Case {
        int done, total;
        double expected;
    };
    // More tasks done than announced, 5 of 4, is held at 1.0, and a total of zero gives 0.0
    // instead of a division by zero.
    for (const Case& c : {Case{3, 4, 0.75}, Case{5, 4, 1.0}, Case{2, 0, 0.0}}) {
        app.mCompletedLoadingThreadTasks = c.done;
        app.mNumLoadingThreadTasks = c.total;
        EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), c.expected);
    }
    // The counts still stand at 2 of 0, which gave 0.0 above, so completion takes precedence over
    // them.
    app.mLoaded = true;
    EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), 1.0);
    // No thread was started here, so the flag is put back before the application is destroyed.
    app.mLoadingThreadStarted = false;
}

TEST(AppShutdown, FromAnotherThreadItHappensOnTheMainThreadsNextPass)
{
    LoopFixture f;
    std::thread other([&] { f.app.Shutdown(); });
    // After the join the call has returned, yet it has only left a request: the shut-down itself
    // waits for the main thread's step.
    other.join();
    EXPECT_FALSE(f.app.mShutdown);
    EXPECT_TRUE(f.app.mYieldMainThread);
    f.app.mUpdateAppState = 1;
    f.app.UpdateAppStep();
    EXPECT_TRUE(f.app.mShutdown);
    EXPECT_FALSE(f.app.UpdateAppStep()); // any loop spinning steps ends
    // A second shut-down changes nothing.
    f.app.Shutdown();
    EXPECT_TRUE(f.app.mShutdown);
}

TEST(AppShutdown, StartRunsUntilTheWindowIsClosedAndWritesTheSettings)
{
    AppEnvironment env;
    TestKorvoApp app;
    app.mChangeDirTo = env.mDir.Path();
    app.mRegKey = "Studio\\KorvoTest";
    app.mAutoStartLoadingThread = false;
    app.Init();
    // Queued before Start, whose loop then finds it and ends; without it Start would not return.
    platform::PostAppMessage(app.mHWnd, platform::wm::kClose, 0, 0);
    app.Start();
    EXPECT_TRUE(app.mShutdown);
    EXPECT_TRUE(app.mManualShutdown);
    EXPECT_FALSE(platform::IsAppWindowVisible(app.mHWnd));
    // Starts at 1, so a read that left it untouched could not pass for the stored 0.
    int inProgress = 1;
    EXPECT_TRUE(app.RegistryReadInteger("InProgress", &inProgress));
    EXPECT_EQ(inProgress, 0);
}

// Its loading touches nothing of the object, which is being taken apart
// while it runs.
std::atomic<bool> gSlowLoadStarted{false};
std::atomic<bool> gSlowLoadFinished{false};
class SlowLoadingApp : public TestKorvoApp {
public:
    void LoadingThreadProc() override
    {
        gSlowLoadStarted = true;
        // Keeps the thread busy for a while, so that a destructor which did not wait would most
        // likely be done before the flag is set.
        for (int i = 0; i < 200; ++i)
            std::this_thread::yield();
        gSlowLoadFinished = true;
    }
};

TEST(AppShutdown, DeletingTheApplicationWaitsForTheLoadingThread)
{
    AppEnvironment env;
    gSlowLoadStarted = false;
    gSlowLoadFinished = false;
    {
        SlowLoadingApp app;
        app.mChangeDirTo = env.mDir.Path();
        app.Init();
        app.StartLoadingThread();
        // The scope may only be left once the override has been entered: a thread starting later
        // could make its virtual call on an object whose derived part is already gone.
        while (!gSlowLoadStarted)
            std::this_thread::yield();
    }
    EXPECT_TRUE(gSlowLoadFinished);
    EXPECT_EQ(gKorvoAppBase, nullptr);
}

} // namespace
} // namespace KorvoTest
