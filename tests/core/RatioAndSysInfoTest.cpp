/*
 * Covers three small helpers: the reduced ratio, the Windows version answers and the reentrant
 * lock. The ratio cases go through a table with a new object for each row, and the lock is tried
 * both nested on one thread and contended by four.
 */
#include "core/CritSect.h"
#include "core/Ratio.h"
#include "core/SysInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

using namespace Korvo;

TEST(Ratio, StartsAsOneToOne)
{
    Ratio r;
    EXPECT_EQ(r.mNumerator, 1);
    EXPECT_EQ(r.mDenominator, 1);
}

TEST(Ratio, SetReducesByTheGreatestCommonDivisor)
{
    struct Case {
        int a, b, num, den;
    };
    // For -800 and 600 the remainders run -200, then 0, so the divisor is -200 and the result 4 :
    // -3. With one side 0 the other is the divisor, so 1280 : 0 becomes 1 : 0.
    const Case cases[] = {
        {1024, 768, 4, 3}, {800, 600, 4, 3},  {1280, 1024, 5, 4}, {1920, 1080, 16, 9},
        {1280, 0, 1, 0},   {0, 768, 0, 1},    {7, 13, 7, 13},     {5, 5, 1, 1},
        {-800, 600, 4, -3}, // signs follow the remainder loop
        {INT_MIN, -1, INT_MIN, 1}, // no overflow trap; 2^31 wraps
    };
    for (const Case& c : cases) {
        Ratio r;
        r.Set(c.a, c.b);
        EXPECT_EQ(r.mNumerator, c.num) << c.a << " : " << c.b;
        EXPECT_EQ(r.mDenominator, c.den) << c.a << " : " << c.b;
    }
}

TEST(Ratio, ZeroToZeroLeavesTheRatioAlone)
{
    Ratio r;
    r.Set(16, 10);
    // Here the common divisor would be 0, so nothing is divided and 8 : 5 from 16 : 10 stays.
    r.Set(0, 0);
    EXPECT_EQ(r.mNumerator, 8);
    EXPECT_EQ(r.mDenominator, 5);
}

TEST(SysInfo, AnswersForAnNtVersionSixSystem)
{
    for (int i = 0; i < 2; ++i) { // the second call gives the kept answer
        EXPECT_FALSE(IsWin9x());
        EXPECT_TRUE(IsWindowsVistaOrLater());
    }
}

TEST(CritSect, ReentersOnTheSameThread)
{
    CritSect cs;
    CritSectLock outer(cs);
    {
        CritSectLock inner(cs);
        CritSectLock innermost(cs);
    }
    SUCCEED();
}

TEST(CritSect, ExcludesOtherThreads)
{
    CritSect cs;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // The counter is a plain long, so only the lock keeps increments from being lost. The
            // inner lock is released first and must leave the section held.
            for (int i = 0; i < 20000; ++i) {
                CritSectLock lock(cs);
                CritSectLock again(cs);
                ++counter;
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(counter, 80000);
}
