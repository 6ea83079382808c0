/*
 * Advances a per-thread seed to give repeatable pseudo-random numbers.
 */
#include "platform/system/CRand.h"

namespace platform {

namespace {

thread_local uint32_t tSeed = 1;

} // namespace

int CRand()
{
    tSeed = tSeed * 214013u + 2531011u;
    // Seed 1 steps to 2745024, giving 41.
    return static_cast<int>((tSeed >> 16) & 0x7FFFu);
}

void CSRand(uint32_t seed)
{
    tSeed = seed;
}

} // namespace platform
