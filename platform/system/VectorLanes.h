// Pixels in 16-bit lanes for the fast paths, written with the GCC and clang
// vector extensions, which each target lowers to its own instructions (SSE2 on
// x86-64) without an intrinsic header. Code that uses them keeps a plain form
// beside them for other compilers. The byte casts read lanes in memory order,
// which holds on little-endian targets only. They sit in the platform layer so
// that its own pixel loops and every layer above share them.
#pragma once

#include <cstdint>
#include <cstring>

namespace platform {

// How the alphas of four ARGB pixels stand: a blend skips four clear texels
// and copies four opaque ones, as it makes them, without mixing each.
enum class FourAlphas { kClear, kOpaque, kMixed };
inline FourAlphas AlphasOfFour(const uint32_t* texels)
{
    uint64_t lo, hi;
    std::memcpy(&lo, texels, 8);
    std::memcpy(&hi, texels + 2, 8);
    constexpr uint64_t kAlphas = 0xFF000000FF000000ull;
    if (((lo | hi) & kAlphas) == 0)
        return FourAlphas::kClear;
    if ((lo & hi & kAlphas) == kAlphas)
        return FourAlphas::kOpaque;
    return FourAlphas::kMixed;
}

// x / 255 for 0 <= x <= 255 * 255, truncated, without a division.
inline constexpr uint32_t Div255(uint32_t x)
{
    return (x + 1 + (x >> 8)) >> 8;
}

} // namespace platform

#if (defined(__GNUC__) || defined(__clang__)) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define KORVO_VECTOR_LANES 1
#endif

#ifdef KORVO_VECTOR_LANES

namespace platform::Lanes {

typedef uint8_t U8x16 __attribute__((vector_size(16)));
typedef uint16_t U16x8 __attribute__((vector_size(16)));
typedef uint32_t U32x4 __attribute__((vector_size(16)));

// The first eight bytes of v (two pixels), each in a 16-bit lane. The zero
// bytes are taken each from its own place: GCC turns a single zero byte used
// eight times into scalar code rather than one interleave.
inline U16x8 WidenLow(U8x16 v)
{
    return (U16x8)__builtin_shufflevector(v, U8x16{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}

// The last eight bytes of v, each in a 16-bit lane.
inline U16x8 WidenHigh(U8x16 v)
{
    return (U16x8)__builtin_shufflevector(v, U8x16{}, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
}

// The lanes of lo and then hi back in bytes; every lane must be within
// 0 ... 255.
inline U8x16 Narrow(U16x8 lo, U16x8 hi)
{
    return __builtin_shufflevector((U8x16)lo, (U8x16)hi, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
}

// x / 255 in each lane, as Div255: every lane within 0 ... 255 * 255, whose
// sum there still fits.
inline U16x8 Div255(U16x8 x)
{
    const U16x8 one = {1, 1, 1, 1, 1, 1, 1, 1};
    return (x + one + (x >> 8)) >> 8;
}

// Each pixel's alpha (its fourth lane) in all four of its lanes.
inline U16x8 AlphaToAll(U16x8 v) { return __builtin_shufflevector(v, v, 3, 3, 3, 3, 7, 7, 7, 7); }

// (w x a) >> 16 in each lane. Written lane by lane: GCC and clang make the
// loop one unsigned high-half multiply, where the same product in 32-bit
// lanes becomes a long run of GCC's 32-bit multiplies and shuffles.
inline U16x8 MulHigh(U16x8 w, U16x8 a)
{
    U16x8 r;
    for (int i = 0; i < 8; ++i)
        r[i] = uint16_t((uint32_t(w[i]) * a[i]) >> 16);
    return r;
}

} // namespace platform::Lanes

#endif
