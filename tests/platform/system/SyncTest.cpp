#include "platform/system/Sync.h"

#include "platform/system/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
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
