// The framework's random numbers: the MT19937 Mersenne Twister, word for word
// the published reference generator, with the top bit of each output dropped.
// Demo playback re-seeds it with the recorded seed and relies on drawing the
// same numbers again.
#pragma once

#include <cstdint>

namespace Korvo {

class MTRandom {
public:
    static constexpr int kStateSize = 624;
    static constexpr uint32_t kDefaultSeed = 4357;

    // Seeded with 4357. Constant so that the global generator is ready before
    // any other static initialiser could draw from it.
    constexpr MTRandom() { Seed(kDefaultSeed); }
    constexpr explicit MTRandom(uint32_t seed) { Seed(seed); }

    // A seed of 0 counts as 4357.
    constexpr void Seed(uint32_t seed)
    {
        mState[0] = seed != 0 ? seed : kDefaultSeed;
        for (int i = 1; i < kStateSize; ++i) {
            const uint32_t prev = mState[i - 1];
            mState[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i);
        }
        mIndex = kStateSize;
    }

    // 0 ... 2,147,483,647.
    int Next();

private:
    void Regenerate();

    uint32_t mState[kStateSize] = {};
    int mIndex = kStateSize; // next word to temper; kStateSize = regenerate first
};

// The process-wide generator. No lock: it belongs to the main thread.
extern MTRandom gRandom;

// The next value of gRandom.
int Rand();
// The next value of gRandom modulo range (range above 0; 0 gives 0).
int RandInt(int range);
// range x the next value / 2,147,483,647: 0 ... range, both ends included.
float RandFloat(float range);
void SeedRandom(uint32_t seed);

} // namespace Korvo
