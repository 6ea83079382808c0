/*
 * Checks the timers' arithmetic and the state they share. Tests that measure time create a
 * VirtualClock before their timers and move it by hand, so the expected durations are exact
 * figures in seconds. The last test instead follows the count of living timers, which decides when
 * the timer resolution is requested and released.
 */
#include "core/Timer.h"

#include "platform/system/Clock.h"

#include <gtest/gtest.h>

TEST(Timer, LapsAddUpToTheElapsedTimeOfATimerStartedTogether)
{
    platform::VirtualClock clock(0, 123456789);
    Timer_t lapped;
    Timer_t whole;
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        platform::SleepMs(20);
        // SleepMs moves the virtual clock by exactly 20 ms, and Lap returns the time since the
        // previous lap.
        double lap = lapped->Lap();
        EXPECT_DOUBLE_EQ(lap, 0.02);
        sum += lap;
    }
    EXPECT_DOUBLE_EQ(whole->Elapsed(), 0.06);
    EXPECT_DOUBLE_EQ(sum, whole->Elapsed());
    // Elapsed keeps the start; Lap moves it.
    clock.AdvanceNs(500000);
    EXPECT_DOUBLE_EQ(whole->Elapsed(), 0.0605);
    EXPECT_DOUBLE_EQ(whole.GetTimer()->Elapsed(), 0.0605);
    EXPECT_DOUBLE_EQ(lapped->Elapsed(), 0.0005);
}

TEST(Timer, UsesThePerformanceCounterWhenItIsUsable)
{
    Timer_t timer;
    EXPECT_TRUE(TimerSharedState().usePerformanceCounter);
    // At this frequency one count is one nanosecond.
    EXPECT_EQ(TimerSharedState().frequency, 1000000000);
    EXPECT_NE(dynamic_cast<ExactTimer_t*>(timer.GetTimer()), nullptr);
    EXPECT_NE(dynamic_cast<ExactTimer_t*>(gTimer.GetTimer()), nullptr);
}

TEST(Timer, ExactTimerSeesFractionsOfAMillisecond)
{
    platform::VirtualClock clock;
    ExactTimer_t timer;
    timer.Start();
    clock.AdvanceNs(1500);
    EXPECT_DOUBLE_EQ(timer.Elapsed(), 1.5e-6);
}

TEST(SimpleTimer, MeasuresAcrossTheTickWrap)
{
    // The tick count starts 256 ms before its 32-bit wrap, so 512 ms later it reads 256. Modulo
    // 2^32, 256 - (2^32 - 256) is still 512.
    platform::VirtualClock clock(uint32_t(0x100000000ull - 256));
    SimpleTimer_t timer;
    timer.Start();
    clock.AdvanceMs(512);
    ASSERT_EQ(platform::TickCountMs(), 256u);
    EXPECT_DOUBLE_EQ(timer.Elapsed(), 0.512);
    // Elapsed left the start alone, so Lap sees the same 512 ms and only then moves it.
    EXPECT_DOUBLE_EQ(timer.Lap(), 0.512);
    clock.AdvanceMs(20);
    EXPECT_DOUBLE_EQ(timer.Lap(), 0.02);
    EXPECT_DOUBLE_EQ(timer.Elapsed(), 0.0);
}

TEST(Timer, HoldsTheTimerResolutionFromTheFirstToTheLastTimer)
{
    // gTimer is alive for the whole process; count from zero living timers
    // for the length of this test.
    TimerSharedState_t& shared = TimerSharedState();
    int living = shared.livingTimers;
    shared.livingTimers = 0;

    // The call counts are running totals, so only differences from this snapshot mean anything.
    platform::TimerPeriodCalls start = platform::GetTimerPeriodCalls();
    auto* first = new Timer_t;
    auto* second = new Timer_t;
    platform::TimerPeriodCalls made = platform::GetTimerPeriodCalls();
    EXPECT_EQ(made.begins - start.begins, 1);
    EXPECT_EQ(made.ends - start.ends, 0);

    delete first;
    EXPECT_EQ(platform::GetTimerPeriodCalls().ends - start.ends, 0);
    delete second;
    platform::TimerPeriodCalls done = platform::GetTimerPeriodCalls();
    EXPECT_EQ(done.begins - start.begins, 1);
    EXPECT_EQ(done.ends - start.ends, 1);
    EXPECT_EQ(shared.livingTimers, 0);

    // gTimer is still alive and must be counted again. The checks above are EXPECTs, which do not
    // leave the function on failure, so this line is still reached.
    shared.livingTimers = living;
}
