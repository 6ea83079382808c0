/*
 * Scales raw random numbers to integer ranges, with a separate generator for each thread.
 */
#include "game/effects/ParticleRandom.h"

namespace effects {

int ParticleRandom::InRange(int a, int b)
{
    const int64_t span = static_cast<int64_t>(b) - a;
    const int64_t r = a + static_cast<int64_t>(Next()) * span / kMax;
    // The end b is left out: a result that lands on it becomes a.
    return r == b ? a : static_cast<int>(r);
}

int ParticleRandom::Below(int n)
{
    if (n <= 0) {
        // A number is drawn even here, so the sequence advances once a call whatever n is.
        Next();
        return 0;
    }
    const int r = static_cast<int>(static_cast<int64_t>(Next()) * n / kMax);
    return r >= n ? 0 : r;
}

ParticleRandom& ParticleRand()
{
    thread_local ParticleRandom generator;
    return generator;
}

} // namespace effects
