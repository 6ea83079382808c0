// The game's own random draws. They use the C library's 15-bit generator
// (platform::CRand), not the framework's Mersenne Twister, so that everything
// seeded through CSRand — the particle emitters reseed it — draws the same
// numbers the game's data were tuned with.
#pragma once

#include "platform/system/CRand.h"

#include <cstdint>
#include <iterator>
#include <utility>

namespace Korvo {

// a + CRand() x (b - a) / 32767 in whole numbers, the division truncating
// toward zero, so the draw moves from a toward b whichever is larger. The one
// draw that would land on b itself gives a instead, so b is never returned
// unless a == b. The product is taken in 64 bits: any two ints are safe.
inline int RandomInRange(int a, int b)
{
    const int64_t span = static_cast<int64_t>(b) - a;
    const int64_t r = a + static_cast<int64_t>(platform::CRand()) * span / platform::kCRandMax;
    return r == b ? a : static_cast<int>(r);
}

// A draw from 0 to bound - 1 made of as many 15-bit CRand values as the bound
// needs: a single draw (CRand() mod bound) while bound <= 32767; beyond that
// each further draw is shifted in below the ones before.
inline uint64_t CRandBelow(uint64_t bound)
{
    constexpr uint64_t kMax = static_cast<uint64_t>(platform::kCRandMax);
    uint64_t reach = kMax;
    uint64_t r = static_cast<uint64_t>(platform::CRand()) & kMax;
    while (reach < bound && reach != ~uint64_t{0}) {
        reach = (reach << 15) | kMax;
        r = (r << 15) | (static_cast<uint64_t>(platform::CRand()) & kMax);
    }
    return r % bound;
}

// The standard random shuffle over the C library's generator: for every
// position k from 1 to n - 1, exchange element k with element
// CRand() mod (k + 1). Game lists (tiles, jewels, puzzle pieces) are far
// shorter than 32767; longer ranges draw more bits through CRandBelow.
template <class RandomIt>
void RandomShuffle(RandomIt first, RandomIt last)
{
    using Diff = typename std::iterator_traits<RandomIt>::difference_type;
    const Diff n = last - first;
    for (Diff k = 1; k < n; ++k) {
        const Diff j = static_cast<Diff>(CRandBelow(static_cast<uint64_t>(k) + 1));
        using std::swap;
        swap(first[k], first[j]);
    }
}

} // namespace Korvo
