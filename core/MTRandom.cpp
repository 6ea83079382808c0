/*
 * Draws pseudo-random numbers from one global generator. Next hands out the state words one at a
 * time, mixing the bits of each, and calls Regenerate when all 624 are used up; the free functions
 * scale its result.
 */
#include "core/MTRandom.h"

namespace Korvo {

namespace {

constexpr int kShift = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;

} // namespace

constinit MTRandom gRandom(MTRandom::kDefaultSeed);

void MTRandom::Regenerate()
{
    for (int i = 0; i < kStateSize; ++i) {
        // The indices wrap: at i = 623 the next word is word 0, already renewed in this pass.
        const uint32_t y = (mState[i] & kUpperMask) | (mState[(i + 1) % kStateSize] & kLowerMask);
        mState[i] = mState[(i + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    }
    mIndex = 0;
}

int MTRandom::Next()
{
    if (mIndex >= kStateSize)
        Regenerate();
    uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return static_cast<int>(y & kLowerMask);
}

int Rand()
{
    return gRandom.Next();
}

int RandInt(int range)
{
    const int value = gRandom.Next();
    // A zero range would divide by zero; the draw is still taken so the
    // sequence stays in step.
    if (range == 0)
        return 0;
    // Next never returns a negative number, so a positive range gives 0 to range - 1: 10 % 4 = 2.
    return value % range;
}

float RandFloat(float range)
{
    const long double value = gRandom.Next();
    return static_cast<float>(static_cast<long double>(range) * value / 2147483647.0L);
}

void SeedRandom(uint32_t seed)
{
    gRandom.Seed(seed);
}

} // namespace Korvo
