// The C library's rand and srand as the game's formulas expect them: a 15-bit
// linear congruential generator (0 ... 32767). glibc's rand is never used; its
// range and sequence differ.
//
// The state is kept per thread, as the Windows C run-time keeps it: every
// thread starts from seed 1, and a thread that reseeds leaves the others'
// sequences alone.
#pragma once

#include <cstdint>

namespace platform {

constexpr int kCRandMax = 32767;

// s = s x 214013 + 2531011 (mod 2^32); gives (s >> 16) & 0x7FFF.
int CRand();
// s = seed.
void CSRand(uint32_t seed);

} // namespace platform
