/*
 * Checks section profiling, the stopwatch, the nesting counter and debug printing against exact
 * texts and times. A profiler test begins, records sections by start and end calls while it moves
 * the virtual clock by hand, ends, and then compares the results text. The profiler's state lives
 * outside the fixture, so a test has to end what it begins, or the next one would start with a
 * running profiler.
 */
#include "core/Profiler.h"

#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"

#include <gtest/gtest.h>

#include <string>

using namespace Korvo;

namespace {

// The profiler and the stopwatch run on a virtual clock: the time-stamp
// counter is then the nanosecond counter and times come out exact.
class ProfilerTest : public testing::Test {
protected:
    // gtest builds a new fixture for each test, so no test depends on time spent in another.
    platform::VirtualClock mClock{0, 1000000000};

    void AdvanceMs(uint32_t ms) { mClock.AdvanceMs(ms); }
};

} // namespace

TEST_F(ProfilerTest, WithoutEventsTheResultsAreTheTotalTimeOnly)
{
    ProfilerBegin(false);
    EXPECT_TRUE(ProfilerIsActive());
    // 12,500,000 ns are 12.5 ms; the results give milliseconds with two decimals.
    mClock.AdvanceNs(12500000);
    ProfilerEnd();
    EXPECT_FALSE(ProfilerIsActive());
    EXPECT_EQ(ProfilerGetResults(), "Total Time: 12.50\n");
}

TEST_F(ProfilerTest, SectionsInNameOrderIgnoringCaseWithNestedStartsCountedOnce)
{
    ProfilerBegin(false);
    AdvanceMs(1);
    ProfilerStartSection("Beta"); // 1 ms
    AdvanceMs(2);
    ProfilerStartSection("BETA"); // nested, 3 ms
    AdvanceMs(1);
    ProfilerEndSection("beta");   // 4 ms
    AdvanceMs(1);
    ProfilerEndSection("Beta");   // 5 ms: one interval of 4 ms
    ProfilerStartSection("alpha");
    AdvanceMs(3);
    ProfilerEndSection("alpha");  // 8 ms
    ProfilerStartSection("alpha");
    AdvanceMs(1);
    ProfilerEndSection("alpha");  // 9 ms
    ProfilerEndSection("zeta");   // never started: ignored
    ProfilerStartSection("gamma"); // never ended
    AdvanceMs(1);
    ProfilerEnd();                // 10 ms

    // A nested start counts as a call but adds no time of its own: Beta has 2 calls, 4 of 10 ms
    // (40 percent), an average of 4 / 2 = 2.00 and a longest of 4.00. The name keeps its first
    // spelling. gamma, never ended, shows its call with no time.
    EXPECT_EQ(ProfilerGetResults(),
              "Total Time: 10.00\n"
              "alpha (2 calls, %40.00 time): 4.00 (2.00 avg, 3.00 longest)\n"
              "Beta (2 calls, %40.00 time): 4.00 (2.00 avg, 4.00 longest)\n"
              "gamma (1 calls, %0.00 time): 0.00 (0.00 avg, 0.00 longest)\n");

    // The results stay until the next begin, which clears them.
    EXPECT_EQ(ProfilerGetResults().substr(0, 18), "Total Time: 10.00\n");
    ProfilerBegin(false);
    AdvanceMs(2);
    ProfilerEnd();
    EXPECT_EQ(ProfilerGetResults(), "Total Time: 2.00\n");
}

TEST_F(ProfilerTest, NothingIsRecordedWhileQuietOrIdle)
{
    // A start before the begin is dropped. The quiet begin leaves the profiler inactive, yet the
    // total is still measured, so 3 ms appear without section lines.
    ProfilerStartSection("before");
    ProfilerBegin(true);
    EXPECT_FALSE(ProfilerIsActive());
    ProfilerStartSection("quiet");
    AdvanceMs(3);
    ProfilerEndSection("quiet");
    ProfilerEnd();
    EXPECT_EQ(ProfilerGetResults(), "Total Time: 3.00\n");
}

TEST_F(ProfilerTest, ManyEventsAreAllCounted)
{
    // The 5000 rounds make 10,000 start and end events, and none may be lost.
    ProfilerBegin(false);
    for (int i = 0; i < 5000; ++i) {
        ProfilerStartSection("tick");
        AdvanceMs(1);
        ProfilerEndSection("tick");
    }
    ProfilerEnd();
    EXPECT_EQ(ProfilerGetResults(),
              "Total Time: 5000.00\n"
              "tick (5000 calls, %100.00 time): 5000.00 (1.00 avg, 1.00 longest)\n");
}

TEST_F(ProfilerTest, CpuClockOfTheNanosecondCounter)
{
    EXPECT_EQ(EstimateCpuClock(), 1000000000);
}

TEST_F(ProfilerTest, PerfTimerRunsUntilStoppedAndKeepsItsDuration)
{
    PerfTimer timer;
    EXPECT_EQ(timer.GetDuration(), 0.0);
    timer.Stop(); // not running: nothing
    EXPECT_EQ(timer.GetDuration(), 0.0);

    timer.Start();
    AdvanceMs(5);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 5.0);
    // 250,000 ns are 0.25 ms. A running timer is read against the current time, a stopped one
    // keeps its value.
    mClock.AdvanceNs(250000);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 5.25); // still running
    timer.Stop();
    AdvanceMs(100);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 5.25);
    timer.Stop();
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 5.25);

    timer.Start(); // a new measurement
    AdvanceMs(1);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 1.0);
}

// False goes one level deeper, true goes back one, and the new depth is returned. The depth is
// kept between calls, so the order of these lines matters; it ends at 0, which lets the test be
// repeated.
TEST(NestingCounter, NeverGoesBelowZero)
{
    EXPECT_EQ(UpdateNestingCounter(true), 0);
    EXPECT_EQ(UpdateNestingCounter(false), 1);
    EXPECT_EQ(UpdateNestingCounter(false), 2);
    EXPECT_EQ(UpdateNestingCounter(true), 1);
    EXPECT_EQ(UpdateNestingCounter(true), 0);
    EXPECT_EQ(UpdateNestingCounter(true), 0);
}

TEST(OutputDebugFormat, FormatsAndNarrowsToTheDebuggerOutput)
{
    platform::DebugOutputCapture capture;
    OutputDebugFormat(u"Application requests %4lu x %4lu [%2d:%2d]\n", 1024ul, 768ul, 4, 3);
    EXPECT_EQ(capture.Text(), "Application requests 1024 x  768 [ 4: 3]\n");

    capture.Clear();
    std::u16string longFormat(300, u'x');
    longFormat += u"%d";
    OutputDebugFormat(longFormat.c_str(), 7);
    EXPECT_EQ(capture.Text(), std::string(300, 'x') + "7");

    capture.Clear();
    OutputDebugFormat(u"\u00e9t\u00e9 %d\n", 1); // Latin-1 letters pass through
    EXPECT_EQ(capture.Text(), "\xe9t\xe9 1\n");
}

TEST_F(ProfilerTest, AQuietBeginLeavesARunningProfilerRecording)
{
    ProfilerBegin(false);
    AdvanceMs(1);
    // The first millisecond is dropped by the restart, so the section covers 2 of 2 ms.
    ProfilerBegin(true); // clears and restarts the total, still recording
    EXPECT_TRUE(ProfilerIsActive());
    ProfilerStartSection("s");
    AdvanceMs(2);
    ProfilerEndSection("s");
    ProfilerEnd();
    EXPECT_EQ(ProfilerGetResults(), "Total Time: 2.00\n"
                                    "s (1 calls, %100.00 time): 2.00 (2.00 avg, 2.00 longest)\n");
}
