// The particle emitters' random numbers. They follow the C library's 15-bit
// generator (the recurrence of platform::CRand) with a state of their own:
// every emitter reseeds it (see Emitter), so a scene plays out the same way
// each time, and the game's own generator, from which deals, shuffles and
// jewel places are drawn, is never touched by a particle effect.
#pragma once

#include <cstdint>

namespace effects {

class ParticleRandom {
public:
    static constexpr int kMax = 32767;

    void Seed(uint32_t seed) { mState = seed; }
    uint32_t State() const { return mState; }

    // 0 to 32767.
    int Next()
    {
        mState = mState * 214013u + 2531011u;
        return static_cast<int>((mState >> 16) & 0x7FFFu);
    }
    // a + Next() x (b - a) / 32767, in float.
    float Uniform(float a, float b) { return a + static_cast<float>(Next()) * (b - a) / static_cast<float>(kMax); }
    // The game's integer rule (Korvo::RandomInRange) on this generator: a
    // toward b in whole numbers, b itself given as a.
    int InRange(int a, int b);
    // truncate(Next() x n / 32767), the value n itself taken as 0: an index
    // below n for n > 0, and 0 for n <= 0.
    int Below(int n);

private:
    uint32_t mState = 1;
};

// The generator every emitter of the calling thread draws from (particle
// scenes run on the main thread).
ParticleRandom& ParticleRand();

} // namespace effects
