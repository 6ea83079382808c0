#include "core/CRandom.h"

#include "platform/system/CRand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

using Korvo::RandomInRange;
using Korvo::RandomShuffle;

namespace {

// The generator's own sequence, computed here, so the tests fix which draws the
// helpers make and in what order.
struct RefRand {
    uint32_t s;
    int Next()
    {
        s = s * 214013u + 2531011u;
        return static_cast<int>((s >> 16) & 0x7FFF);
    }
};

} // namespace

TEST(RandomInRange, OneDrawPerCallByTheIntegerRule)
{
    const int bounds[][2] = {{0, 10}, {1, 3}, {-50, 50}, {-200, -400}, {600, 1100}, {7, 7}, {5, -5}};
    platform::CSRand(4242);
    RefRand ref{4242};
    for (int round = 0; round < 200; ++round) {
        for (const auto& b : bounds) {
            const int r = ref.Next();
            int want = b[0] + r * (b[1] - b[0]) / 32767;
            if (want == b[1])
                want = b[0];
            ASSERT_EQ(RandomInRange(b[0], b[1]), want) << b[0] << ".." << b[1] << " round " << round;
        }
    }
}

TEST(RandomInRange, TheSecondBoundMapsToTheFirst)
{
    // A seed whose first draw is 32767, the one draw that would reach the second bound.
    uint32_t seed = 0;
    for (;; ++seed) {
        RefRand ref{seed};
        if (ref.Next() == 32767)
            break;
    }
    const int bounds[][2] = {{1, 3}, {-50, 50}, {0, 10}, {-200, -400}};
    for (const auto& b : bounds) {
        platform::CSRand(seed);
        EXPECT_EQ(RandomInRange(b[0], b[1]), b[0]) << b[0] << ".." << b[1];
    }
    // Draw 0 gives the first bound as well; the ends of the int range do not overflow.
    platform::CSRand(seed);
    EXPECT_EQ(RandomInRange(INT32_MIN, INT32_MAX), INT32_MIN);
    platform::CSRand(seed);
    EXPECT_EQ(RandomInRange(INT32_MAX, INT32_MIN), INT32_MAX);
}

TEST(RandomInRange, CoversTheHalfOpenRangeOnly)
{
    platform::CSRand(99);
    std::vector<int> seen(4, 0);
    for (int i = 0; i < 2000; ++i) {
        const int v = RandomInRange(1, 5);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 4);
        ++seen[v - 1];
    }
    for (int n : seen)
        EXPECT_GT(n, 0);
}

TEST(RandomShuffle, SwapsEachPositionWithAnEarlierOneByTheCGenerator)
{
    for (int n : {0, 1, 2, 5, 52, 144}) {
        std::vector<int> v(n), want(n);
        std::iota(v.begin(), v.end(), 0);
        want = v;
        RefRand ref{777u + static_cast<uint32_t>(n)};
        for (int k = 1; k < n; ++k)
            std::swap(want[k], want[ref.Next() % (k + 1)]);

        platform::CSRand(777u + static_cast<uint32_t>(n));
        RandomShuffle(v.begin(), v.end());
        EXPECT_EQ(v, want) << "n = " << n;
        // The walk made exactly n - 1 draws: the next value is the reference's next.
        EXPECT_EQ(platform::CRand(), ref.Next()) << "n = " << n;
    }
}

TEST(RandomShuffle, PlacesBeyondOneDrawCombineTwoDrawsAndStayAPermutation)
{
    // One 15-bit draw names 32767 places at most; from k + 1 = 32768 on, each
    // step takes two draws, the first one as the high bits.
    const int n = 32770; // steps k = 32767, 32768, 32769 take two draws each
    std::vector<int> v(n), want(n);
    std::iota(v.begin(), v.end(), 0);
    want = v;
    RefRand ref{5};
    for (int k = 1; k < n; ++k) {
        uint64_t r = static_cast<uint64_t>(ref.Next());
        if (k + 1 > 32767)
            r = (r << 15) | static_cast<uint64_t>(ref.Next());
        std::swap(want[k], want[static_cast<std::size_t>(r % static_cast<uint64_t>(k + 1))]);
    }
    platform::CSRand(5);
    RandomShuffle(v.begin(), v.end());
    EXPECT_EQ(v, want);
    EXPECT_EQ(platform::CRand(), ref.Next());
    std::sort(v.begin(), v.end());
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(v[i], i);
}
