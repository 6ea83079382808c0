#include "platform/system/CRand.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using platform::CRand;
using platform::CSRand;

namespace {

std::vector<int> Draw(int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(CRand());
    return v;
}

// Runs on a thread of its own, so the state is the one every thread starts with.
std::vector<int> DrawOnFreshThread(int n)
{
    std::vector<int> v;
    std::thread th([&] { v = Draw(n); });
    th.join();
    return v;
}

} // namespace

TEST(CRand, StartsFromSeedOne)
{
    EXPECT_EQ(DrawOnFreshThread(5), (std::vector<int>{41, 18467, 6334, 26500, 19169}));
}

TEST(CRand, SrandSetsTheState)
{
    CSRand(1);
    EXPECT_EQ(Draw(5), (std::vector<int>{41, 18467, 6334, 26500, 19169}));
    CSRand(0);
    EXPECT_EQ(Draw(5), (std::vector<int>{38, 7719, 21238, 2437, 8855}));
    // 548485 is the seed the particle emitters use; the value follows from
    // s = s * 214013 + 2531011.
    CSRand(548485);
    const uint32_t s = 548485u * 214013u + 2531011u;
    EXPECT_EQ(CRand(), static_cast<int>((s >> 16) & 0x7FFF));
}

TEST(CRand, StaysWithinFifteenBits)
{
    CSRand(0xDEADBEEF);
    int highest = 0;
    for (int i = 0; i < 100000; ++i) {
        const int v = CRand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, platform::kCRandMax);
        highest = std::max(highest, v);
    }
    EXPECT_GT(highest, 32000);
}

TEST(CRand, EachThreadKeepsItsOwnState)
{
    CSRand(0);
    const int first = CRand();

    std::vector<int> worker;
    std::thread th([&] {
        CSRand(12345);
        worker = Draw(3);
    });
    th.join();

    // The worker's reseed did not touch this thread's sequence.
    EXPECT_EQ(first, 38);
    EXPECT_EQ(CRand(), 7719);

    CSRand(12345);
    EXPECT_EQ(Draw(3), worker);
}
