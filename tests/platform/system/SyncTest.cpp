#include "platform/system/Sync.h"

#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace platform;

namespace {

TEST(Event, AManualResetEventStaysSetUntilReset)
{
    Event e(true, false);
    EXPECT_FALSE(WaitFor(e, 0));
    e.Set();
    EXPECT_TRUE(WaitFor(e, 0));
    EXPECT_TRUE(WaitFor(e, 0));
    EXPECT_TRUE(e.IsSet());
    e.Reset();
    EXPECT_FALSE(WaitFor(e, 0));
    Event initially(true, true);
    EXPECT_TRUE(initially.IsSet());
}

TEST(Event, AnAutoResetEventWakesExactlyOneWaiter)
{
    Event e(false, false);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            EXPECT_TRUE(WaitFor(e, kWaitInfinite));
            ++woken;
        });
    e.Set();
    while (woken.load() < 1)
        std::this_thread::yield();
    // The one wake took the signal; the other waiter still waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(woken.load(), 1);
    EXPECT_FALSE(e.IsSet());
    e.Set();
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(woken.load(), 2);
    EXPECT_FALSE(e.IsSet());
}

TEST(WaitForAny, AnswersTheLowestSignalledIndexOfAnyNumberOfObjects)
{
    std::vector<std::unique_ptr<Event>> events;
    std::vector<Waitable*> set;
    for (int i = 0; i < 200; ++i) {
        events.push_back(std::make_unique<Event>(true, false));
        set.push_back(events.back().get());
    }
    EXPECT_EQ(WaitForAny(set.data(), set.size(), 0), kWaitTimedOut);
    events[150]->Set();
    events[70]->Set();
    EXPECT_EQ(WaitForAny(set.data(), set.size(), 0), 70);
    events[70]->Reset();
    EXPECT_EQ(WaitForAny(set.data(), set.size(), kWaitInfinite), 150);

    // Set from another thread while waiting.
    events[150]->Reset();
    std::thread setter([&] { events[199]->Set(); });
    EXPECT_EQ(WaitForAny(set.data(), set.size(), kWaitInfinite), 199);
    setter.join();

    EXPECT_EQ(WaitForAny(nullptr, 0, kWaitInfinite), kWaitTimedOut);
}

TEST(WaitForAny, ATimeOutOnTheVirtualClockEndsOnlyWhenTheClockPassesIt)
{
    VirtualClock clock;
    Event never(true, false);
    // Another thread moves the clock a millisecond at a time until the wait ends.
    std::atomic<bool> done{false};
    std::thread mover([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            clock.AdvanceMs(1);
        }
    });
    int64_t start = PerformanceCounter();
    Waitable* set[] = {&never};
    int result = WaitForAny(set, 1, 50);
    int64_t waited = PerformanceCounter() - start;
    done = true;
    mover.join();
    EXPECT_EQ(result, kWaitTimedOut);
    EXPECT_GE(waited, 50 * 1000000);
}

TEST(WaitableTimer, SignalsFirstWhenDueThenEachPeriodAndMissedPeriodsMerge)
{
    VirtualClock clock;
    WaitableTimer timer;
    EXPECT_FALSE(WaitFor(timer, 0)); // not started
    timer.Start(20, 20);
    EXPECT_FALSE(WaitFor(timer, 0));
    clock.AdvanceMs(19);
    EXPECT_FALSE(WaitFor(timer, 0));
    clock.AdvanceMs(1);
    EXPECT_TRUE(WaitFor(timer, 0));
    EXPECT_FALSE(WaitFor(timer, 0)); // the wait took the signal

    // Five periods pass unobserved: one signal, then the next is due at 120.
    clock.AdvanceMs(105); // 125
    EXPECT_TRUE(WaitFor(timer, 0));
    EXPECT_FALSE(WaitFor(timer, 0));
    clock.AdvanceMs(14); // 139
    EXPECT_FALSE(WaitFor(timer, 0));
    clock.AdvanceMs(1);
    EXPECT_TRUE(WaitFor(timer, 0));

    timer.Cancel();
    clock.AdvanceMs(100);
    EXPECT_FALSE(WaitFor(timer, 0));

    // Once only.
    timer.Start(5, 0);
    clock.AdvanceMs(50);
    EXPECT_TRUE(WaitFor(timer, 0));
    clock.AdvanceMs(50);
    EXPECT_FALSE(WaitFor(timer, 0));
}

TEST(WaitableTimer, WakesAWorkerWaitingWithoutLimitAsTheClockMoves)
{
    // The sound worker's table: stop, rebuild, the 20 ms tick, a sound event.
    VirtualClock clock;
    Event stop(true, false), rebuild(true, false), sound(true, false);
    WaitableTimer tick;
    tick.Start(20, 20);
    std::atomic<int> ticks{0};
    std::atomic<int> sounds{0};
    std::thread worker([&] {
        Waitable* set[] = {&stop, &rebuild, &tick, &sound};
        for (;;) {
            int i = WaitForAny(set, 4, kWaitInfinite);
            if (i == 0)
                return;
            if (i == 2)
                ++ticks;
            if (i == 3) {
                sound.Reset();
                ++sounds;
            }
        }
    });
    for (int step = 1; step <= 5; ++step) {
        clock.AdvanceMs(20);
        while (ticks.load() < step)
            std::this_thread::yield();
    }
    sound.Set();
    while (sounds.load() < 1)
        std::this_thread::yield();
    stop.Set();
    worker.join();
    EXPECT_EQ(ticks.load(), 5);
}

TEST(WaitFor, ATimeOutOnTheMachinesClockEnds)
{
    Event never(false, false);
    int64_t start = PerformanceCounter();
    EXPECT_FALSE(WaitFor(never, 15));
    EXPECT_GE(PerformanceCounter() - start, 15 * 1000000);
}

// --- Paced workers ------------------------------------------------------------------------------

// Waits in real time, generously, for what another thread does.
bool WaitUntil(const std::function<bool()>& done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The settling limit for one test; the default again after it, however it
// ends.
class SettleLimitFor {
public:
    explicit SettleLimitFor(std::chrono::milliseconds limit) { SetSettleLimit(limit); }
    ~SettleLimitFor() { SetSettleLimit(std::chrono::seconds(10)); }
    SettleLimitFor(const SettleLimitFor&) = delete;
    SettleLimitFor& operator=(const SettleLimitFor&) = delete;
};

// A worker as the sound library's: a stop event, a 20 ms timer and an event
// of its own in one wait without limit; each step takes `stepMs` of real
// time (a loaded machine), takes mStepLock, runs the step's own part if it
// has one, and notes the virtual time it was woken at.
class SlowWorker {
public:
    explicit SlowWorker(int stepMs, std::function<void()> onNote = {}) : mStepMs(stepMs), mOnNote(std::move(onNote))
    {
        mTick.Start(20, 20);
        mThread = std::thread([this] { Run(); });
    }
    ~SlowWorker() { Stop(); }
    void Stop()
    {
        if (!mThread.joinable())
            return;
        mStop.Set();
        mThread.join();
    }
    std::vector<int64_t> Ticks()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mTicks;
    }
    std::vector<int64_t> Notes()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mNotes;
    }
    bool Left() const { return mLeft.load(); }

    Event mNote{false, false};
    Event mStop{true, false};
    std::mutex mStepLock; // taken in each step

private:
    void Run()
    {
        PacedWorker::Scope scope(mPacing);
        Waitable* set[] = {&mStop, &mTick, &mNote};
        for (;;) {
            const int i = WaitForAny(set, 3, kWaitInfinite);
            if (i == 0)
                break;
            const int64_t at = PerformanceCounter();
            std::this_thread::sleep_for(std::chrono::milliseconds(mStepMs));
            std::lock_guard<std::mutex> step(mStepLock);
            if (i == 2 && mOnNote)
                mOnNote();
            std::lock_guard<std::mutex> guard(mLock);
            (i == 1 ? mTicks : mNotes).push_back(at / 1000000);
        }
        // What the worker does on its way out is done before a move that
        // woke it for its stop returns.
        std::this_thread::sleep_for(std::chrono::milliseconds(mStepMs));
        mLeft = true;
    }

    int mStepMs;
    std::function<void()> mOnNote;
    WaitableTimer mTick;
    PacedWorker mPacing; // made before the thread starts
    std::mutex mLock;
    std::vector<int64_t> mTicks; // virtual milliseconds of each step
    std::vector<int64_t> mNotes;
    std::atomic<bool> mLeft{false};
    std::thread mThread;
};

TEST(PacedWorker, DoesEachTimerStepAtTheVirtualTimeItWasDueHoweverSlowlyItRuns)
{
    VirtualClock clock;
    SlowWorker worker(15);
    // The clock races on a millisecond at a time, never waiting on purpose.
    for (int ms = 1; ms <= 200; ++ms) {
        clock.AdvanceMs(1);
        // Each step due is done by the time the move returns.
        ASSERT_EQ(worker.Ticks().size(), size_t(ms / 20)) << "at " << ms << " ms";
    }
    const std::vector<int64_t> expected{20, 40, 60, 80, 100, 120, 140, 160, 180, 200};
    EXPECT_EQ(worker.Ticks(), expected);
}

TEST(PacedWorker, HandlesWhatAClockListenerSignalsBeforeTheMoveReturns)
{
    // A listener sets the worker's event as the headless mixer sets a
    // position notification when its cursor passes it.
    VirtualClock clock;
    SlowWorker worker(30);
    std::atomic<int64_t> noteAtMs{55};
    const int listener = AddVirtualTimeListener([&] {
        if (PerformanceCounter() / 1000000 >= noteAtMs.load()) {
            noteAtMs = INT64_MAX;
            worker.mNote.Set();
        }
    });
    for (int i = 0; i < 10; ++i) {
        clock.AdvanceMs(10);
        if (i == 5) {
            EXPECT_EQ(worker.Notes().size(), 1u) << "the move that set it returned first";
        }
    }
    RemoveVirtualTimeListener(listener);
    EXPECT_EQ(worker.Notes(), std::vector<int64_t>{60});
    EXPECT_EQ(worker.Ticks().size(), 5u);
}

TEST(PacedWorker, WhatItWasWokenForBetweenMovesIsDoneAtTheTimeBeforeTheNext)
{
    // The game's thread asks the worker for something (a sound started, the
    // worker's table to rebuild), then moves the clock on at once.
    VirtualClock clock;
    SlowWorker worker(20);
    for (int i = 0; i < 5; ++i) {
        clock.AdvanceMs(7);
        worker.mNote.Set();
    }
    clock.AdvanceMs(7);
    EXPECT_EQ(worker.Notes(), (std::vector<int64_t>{7, 14, 21, 28, 35}));
}

TEST(PacedWorker, OneThatDoesNotWaitAgainIsGivenUpAfterTheLimitAndToldOnce)
{
    VirtualClock clock;
    SettleLimitFor limit(std::chrono::milliseconds(100));
    SlowWorker worker(0);
    const int givenUp = SettlesGivenUp();
    DebugOutputCapture told;
    {
        // The mover holds what the worker's step needs.
        std::unique_lock<std::mutex> hold(worker.mStepLock);
        clock.AdvanceMs(20);
        EXPECT_EQ(SettlesGivenUp(), givenUp + 1);
        // Not waited for again while it is stuck.
        clock.AdvanceMs(20);
        EXPECT_EQ(SettlesGivenUp(), givenUp + 1);
    }
    // Let go, it does its step and the one due meanwhile, and waits again.
    ASSERT_TRUE(WaitUntil([&] { return worker.Ticks().size() == 2; }));
    // From its next wait on it is paced again.
    clock.AdvanceMs(20);
    EXPECT_EQ(worker.Ticks().size(), 3u);
    // Stuck once more: given up again, but told only once.
    {
        std::unique_lock<std::mutex> hold(worker.mStepLock);
        clock.AdvanceMs(20);
        EXPECT_EQ(SettlesGivenUp(), givenUp + 2);
    }
    const std::string text = told.Text();
    const std::string line = "a paced worker did not wait again";
    ASSERT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << text;
}

TEST(PacedWorker, OneThatMovesTheClockItselfIsNotWaitedForMeanwhile)
{
    // The worker's step sleeps on the clock (as a sound's buffer restore
    // retries) while the test's thread moves it too: neither waits for the
    // other, nothing is given up.
    VirtualClock clock;
    SettleLimitFor limit(std::chrono::seconds(60));
    SlowWorker worker(1, [] { SleepMs(5); });
    const int givenUp = SettlesGivenUp();
    for (size_t i = 1; i <= 20; ++i) {
        worker.mNote.Set();
        clock.AdvanceMs(3);
        // While it moves the clock it is not waited for: its step may end
        // after the move returns.
        ASSERT_TRUE(WaitUntil([&] { return worker.Notes().size() == i; })) << worker.Notes().size();
    }
    EXPECT_EQ(SettlesGivenUp(), givenUp);
    // Its own moves and the test's made the time.
    EXPECT_EQ(PerformanceCounter(), (20 * 3 + 20 * 5) * int64_t(1000000));
}

TEST(PacedWorker, AMoveThatWokeItToStopReturnsOnceItHasLeft)
{
    // As the sound library stops its worker: the stop event, then a sleep.
    VirtualClock clock;
    SlowWorker worker(30);
    const int givenUp = SettlesGivenUp();
    worker.mStop.Set();
    SleepMs(150);
    EXPECT_TRUE(worker.Left());
    worker.Stop();
    // Gone, it is waited for no more.
    clock.AdvanceMs(20);
    EXPECT_EQ(SettlesGivenUp(), givenUp);
}

TEST(PacedWorker, AMoveWaitingForItEndsWhenTheClockIsTakenAway)
{
    SettleLimitFor limit(std::chrono::seconds(60));
    auto clock = std::make_unique<VirtualClock>();
    SlowWorker worker(0);
    const int givenUp = SettlesGivenUp();
    std::atomic<bool> moved{false};
    std::unique_lock<std::mutex> hold(worker.mStepLock);
    // Another thread moves the clock: the worker's tick comes due, and its
    // step waits for what this thread holds.
    std::thread mover([&] {
        SleepMs(20);
        moved = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return PerformanceCounter() >= 20 * 1000000; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    clock.reset();
    // On the machine's clock the move waits for no worker any more.
    const bool returned = WaitUntil([&] { return moved.load(); });
    hold.unlock();
    mover.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(SettlesGivenUp(), givenUp);
}

TEST(PacedWorker, AnEventSetAndResetBeforeItWokeIsNotWaitedFor)
{
    VirtualClock clock;
    SettleLimitFor limit(std::chrono::seconds(60));
    SlowWorker worker(0);
    const int givenUp = SettlesGivenUp();
    for (int i = 0; i < 200; ++i) {
        worker.mNote.Set();
        worker.mNote.Reset();
        clock.AdvanceMs(1);
    }
    EXPECT_EQ(SettlesGivenUp(), givenUp);
    EXPECT_EQ(worker.Ticks().size(), 10u);
}

TEST(PacedWorker, OnTheMachinesClockNothingWaitsForIt)
{
    SettleLimitFor limit(std::chrono::milliseconds(100));
    SlowWorker worker(0);
    const int givenUp = SettlesGivenUp();
    {
        std::unique_lock<std::mutex> hold(worker.mStepLock);
        worker.mNote.Set(); // woken, its step waits for the lock
        SettleWaits();      // returns at once: nothing to give up
        EXPECT_EQ(SettlesGivenUp(), givenUp);
    }
    ASSERT_TRUE(WaitUntil([&] { return worker.Notes().size() == 1; }));
}

TEST(Waitable, AnInjectedFailureMarksTheNextObjectsMadeAsFailed)
{
    InjectWaitableCreateFailure(2);
    Event first(true, false);
    WaitableTimer second;
    Event third(true, false);
    EXPECT_FALSE(first.Valid());
    EXPECT_FALSE(second.Valid());
    EXPECT_TRUE(third.Valid());
    InjectWaitableCreateFailure(0);
}

} // namespace
