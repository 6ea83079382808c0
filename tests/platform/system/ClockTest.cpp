/*
 * Checks the platform time functions for exact values under a VirtualClock, then for bounds and
 * differences on the real clock. The tests never pass the clock along: constructing a VirtualClock
 * is enough for free functions such as TickCountMs and SleepMs to use it, so it must come first in
 * each virtual test.
 */
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;

TEST(VirtualClock, TickWrapsAt32BitsAndUnsignedDifferencesStayRight)
{
    VirtualClock clock(0xFFFFFFFFu - 9);
    uint32_t before = TickCountMs();
    EXPECT_EQ(before, 0xFFFFFFF6u);
    clock.AdvanceMs(15);
    uint32_t after = TickCountMs();
    EXPECT_EQ(after, 5u);
    // Subtraction modulo 2^32 undoes the wrap: 5 - 0xFFFFFFF6 = 15.
    EXPECT_EQ(uint32_t(after - before), 15u);
    EXPECT_GT(int32_t(after - before), 0);
}

TEST(VirtualClock, TickCountsWholeMillisecondsOfTheCounter)
{
    VirtualClock clock(1000, 5);
    EXPECT_EQ(PerformanceCounter(), 5);
    EXPECT_EQ(PerformanceFrequency(), 1000000000);
    // The counter reaches 1000004 here, yet the tick stays at 1000: it follows the time elapsed
    // since construction, not the counter's starting offset of 5.
    clock.AdvanceNs(999999);
    EXPECT_EQ(TickCountMs(), 1000u);
    clock.AdvanceNs(1);
    EXPECT_EQ(TickCountMs(), 1001u);
    EXPECT_EQ(PerformanceCounter(), 1000005);
}

TEST(VirtualClock, MovesOnlyThroughSleepAndTheTest)
{
    VirtualClock clock(0);
    int64_t start = PerformanceCounter();
    EXPECT_EQ(PerformanceCounter(), start);
    SleepMs(0);
    EXPECT_EQ(PerformanceCounter(), start);
    SleepMs(20);
    EXPECT_EQ(PerformanceCounter() - start, 20000000);
    EXPECT_EQ(TickCountMs(), 20u);

    // A sleep on another thread moves the same clock.
    std::thread other([] { SleepMs(10); });
    other.join();
    EXPECT_EQ(TickCountMs(), 30u);
}

TEST(VirtualClock, TimeStampCounterIsTheNanosecondCounterWithAKnownRate)
{
    VirtualClock clock(0, 777);
    EXPECT_EQ(TimeStampCounter(), 777u);
    EXPECT_EQ(TimeStampRate(), 1000000000);
    clock.AdvanceMs(3);
    EXPECT_EQ(TimeStampCounter(), 3000777u);
}

TEST(VirtualClock, FixesTheLocalTime)
{
    VirtualClock clock;
    std::tm fixed{};
    // std::tm counts years from 1900 and months from 0, so 124 is 2024 and 2 is March.
    fixed.tm_year = 124;
    fixed.tm_mon = 2;
    fixed.tm_mday = 5;
    fixed.tm_hour = 7;
    clock.SetLocalTime(fixed);
    std::tm t = LocalTime();
    EXPECT_EQ(t.tm_year, 124);
    EXPECT_EQ(t.tm_mon, 2);
    EXPECT_EQ(t.tm_mday, 5);
    EXPECT_EQ(t.tm_hour, 7);
}

TEST(Clock, RealTickIsTheCounterInMilliseconds)
{
    int64_t before = PerformanceCounter();
    uint32_t tick = TickCountMs();
    int64_t after = PerformanceCounter();
    EXPECT_LE(before, after);
    // The tick is the counter in whole milliseconds, cut to 32 bits.
    uint32_t low = uint32_t(uint64_t(before / 1000000));
    uint32_t high = uint32_t(uint64_t(after / 1000000));
    // Signed differences keep the order right across a wrap: low 0xFFFFFFFF and tick 0 give 1,
    // where a plain comparison would fail.
    EXPECT_GE(int32_t(tick - low), 0);
    EXPECT_LE(int32_t(tick - high), 0);
}

TEST(Clock, TimerPeriodRequestsAreAcceptedAndCounted)
{
    TimerPeriodCalls before = GetTimerPeriodCalls();
    EXPECT_EQ(BeginTimerPeriod(1), 0u);
    EXPECT_EQ(BeginTimerPeriod(1), 0u);
    EXPECT_EQ(EndTimerPeriod(1), 0u);
    TimerPeriodCalls after = GetTimerPeriodCalls();
    // Only the growth is compared, so earlier calls in the same process don't matter.
    EXPECT_EQ(after.begins - before.begins, 2);
    EXPECT_EQ(after.ends - before.ends, 1);
}
