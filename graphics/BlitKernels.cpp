/*
 * Blends, adds, fills and resamples rows of pixels in integer arithmetic, keeping no state between
 * calls: the caller owns the buffers, and __restrict obliges it to pass ones that do not overlap.
 * Many kernels run a vector loop over whole groups and finish the row pixel by pixel, so a change
 * to the arithmetic of one loop has to be made in the other, or a pixel's colour would depend on
 * its place in the row. Resampling takes two passes: the Reduce and Enlarge rows leave unshifted
 * channel sums per cell, and AccumulateRow with FilteredBlendRow, or FilteredRow16 alone, weights
 * those rows vertically, shifts the sums down and blends them.
 */
#include "graphics/BlitKernels.h"

#include "graphics/PixelMath.h"
#include "graphics/VectorLanes.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(KORVO_NO_CLONES)
// Each kernel is compiled twice, for AVX2 and for the baseline processor, and the loader picks one
// at run time. A helper function gains from AVX2 only where it is inlined into the clone, which is
// why the helpers here are small and inline or macros.
#define KORVO_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define KORVO_KERNEL
#endif

#include <algorithm>
#include <cstring>

namespace Korvo::BlitKernels {

namespace {

#ifdef KORVO_VECTOR_LANES
// Eight pixels as 32 bytes (blue, green, red, alpha each). For products the
// bytes are widened to 16-bit lanes within each half of 16 bytes (the order
// the narrowing restores), so that channel x channel products fit. The
// vectors stay inside the kernels: no function takes or returns one.
typedef uint8_t U8x32 __attribute__((vector_size(32)));
typedef uint16_t U16x16 __attribute__((vector_size(32)));
typedef uint8_t U8x16 __attribute__((vector_size(16)));
// With 64-bit elements one element is one widened pixel (four 16-bit channels) or two packed
// 32-bit pixels, so a shuffle on this view moves whole pixels without splitting their channels.
typedef uint64_t U64x4 __attribute__((vector_size(32)));
typedef uint32_t U32x8 __attribute__((vector_size(32)));
typedef uint16_t U16x8 __attribute__((vector_size(16)));
typedef uint64_t U64x2 __attribute__((vector_size(16)));

// Copied with memcpy because a row may start at any pixel, so its address need not be a multiple
// of 32 as a direct vector access would require.
#define KORVO_LOAD8(var, p)                                                                                       \
    U8x32 var;                                                                                                     \
    std::memcpy(&var, (p), sizeof var)
// The value is finished in out_ before the copy begins, so v may itself be computed from the
// pixels at p.
#define KORVO_STORE8(p, v)                                                                                        \
    {                                                                                                              \
        const U8x32 out_ = (v);                                                                                    \
        std::memcpy((p), &out_, sizeof out_);                                                                      \
    }
// Bytes 0-7 and 16-23, or 8-15 and 24-31, zero-extended to 16 bits.
#define KORVO_WIDEN_LO(v)                                                                                         \
    ((U16x16)__builtin_shufflevector((v), U8x32{}, 0, 32, 1, 32, 2, 32, 3, 32, 4, 32, 5, 32, 6, 32, 7, 32, 16, 32, \
                                     17, 32, 18, 32, 19, 32, 20, 32, 21, 32, 22, 32, 23, 32))
// Index 32 names the first byte of the zero vector. Placed after each source byte it becomes the
// high byte of the little-endian 16-bit lane, so the byte 200 becomes the lane value 200.
#define KORVO_WIDEN_HI(v)                                                                                         \
    ((U16x16)__builtin_shufflevector((v), U8x32{}, 8, 32, 9, 32, 10, 32, 11, 32, 12, 32, 13, 32, 14, 32, 15, 32,   \
                                     24, 32, 25, 32, 26, 32, 27, 32, 28, 32, 29, 32, 30, 32, 31, 32))
// The inverse of the two widenings, keeping the low byte of every lane.
#define KORVO_NARROW(lo, hi)                                                                                      \
    __builtin_shufflevector((U8x32)(lo), (U8x32)(hi), 0, 2, 4, 6, 8, 10, 12, 14, 32, 34, 36, 38, 40, 42, 44, 46,   \
                            16, 18, 20, 22, 24, 26, 28, 30, 48, 50, 52, 54, 56, 58, 60, 62)
// Four pixels' bytes zero-extended to 16 bits, in order.
#define KORVO_WIDEN4(v)                                                                                           \
    ((U16x16)__builtin_shufflevector((v), U8x16{}, 0, 16, 1, 16, 2, 16, 3, 16, 4, 16, 5, 16, 6, 16, 7, 16, 8, 16,  \
                                     9, 16, 10, 16, 11, 16, 12, 16, 13, 16, 14, 16, 15, 16))
// The inverse, keeping the low byte of every lane.
#define KORVO_NARROW4(v) __builtin_convertvector((v), U8x16)
// Each pixel's alpha in its three colour lanes, 0 in its alpha lane.
#define KORVO_ALPHA_TO_COLOUR(v)                                                                                  \
    __builtin_shufflevector((v), U16x16{}, 3, 3, 3, 16, 7, 7, 7, 16, 11, 11, 11, 16, 15, 15, 15, 16)
// Each pixel's alpha in all four of its lanes.
#define KORVO_ALPHA_TO_ALL(v) __builtin_shufflevector((v), (v), 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15)
// Bytewise d + t saturated at 255: d + min(t, 255 - d).
#define KORVO_ADDS(d, t) ((d) + ((t) < (U8x32)~(d) ? (t) : (U8x32)~(d)))
#endif

inline uint32_t Min255(uint32_t v)
{
    return v < 255 ? v : 255;
}

// Adds three ready-scaled terms to the colour and keeps the destination's alpha byte. Each channel
// is clamped before it is shifted back into place: 200 + 100 gives 300 and is stored as 255, where
// an unclamped sum would carry into the next channel.
inline uint32_t AddChannels(uint32_t D, uint32_t tr, uint32_t tg, uint32_t tb)
{
    const uint32_t r = Min255(((D >> 16) & 0xFF) + tr);
    const uint32_t g = Min255(((D >> 8) & 0xFF) + tg);
    const uint32_t b = Min255((D & 0xFF) + tb);
    return (D & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

} // namespace

// The alpha bytes are ANDed together, so one pixel below 255 clears a bit that no later pixel can
// set again. The loop has no early exit, and a row of no pixels counts as opaque.
KORVO_KERNEL bool RowIsOpaque(const uint32_t* row, int n)
{
    uint32_t all = 0xFF000000u;
    for (int i = 0; i < n; ++i)
        all &= row[i];
    return (all & 0xFF000000u) == 0xFF000000u;
}

KORVO_KERNEL void AddWhite(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    int i = 0;
#ifdef KORVO_VECTOR_LANES
    // The mask clears the alpha byte of the addend (bytes 3, 7, ... 31), so the bytewise sum
    // leaves the destination's alpha alone, as AddChannels does for the remaining pixels.
    U8x32 colour;
    std::memset(&colour, 0xFF, sizeof colour);
    for (int k = 3; k < 32; k += 4)
        colour[k] = 0;
    for (; i + 8 <= n; i += 8) {
        KORVO_LOAD8(src, s + i);
        KORVO_LOAD8(dst, d + i);
        const U8x32 t = src & colour;
        KORVO_STORE8(d + i, KORVO_ADDS(dst, t));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t S = s[i];
        d[i] = AddChannels(d[i], (S >> 16) & 0xFF, (S >> 8) & 0xFF, S & 0xFF);
    }
}

// Adds the source scaled by its own alpha. The scale is alpha / 256, not alpha / 255, so an opaque
// pixel arrives slightly darker: 255 x 255 >> 8 is 254.
KORVO_KERNEL void AddWhiteAlpha(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    int i = 0;
#ifdef KORVO_VECTOR_LANES
    for (; i + 8 <= n; i += 8) {
        KORVO_LOAD8(src, s + i);
        KORVO_LOAD8(dst, d + i);
        const U16x16 lo = KORVO_WIDEN_LO(src), hi = KORVO_WIDEN_HI(src);
        // The largest product, 255 x 255 = 65025, still fits a 16-bit lane. The alpha lane is
        // multiplied by 0, so the destination's alpha gets nothing added.
        const U16x16 tlo = (lo * KORVO_ALPHA_TO_COLOUR(lo)) >> 8;
        const U16x16 thi = (hi * KORVO_ALPHA_TO_COLOUR(hi)) >> 8;
        const U8x32 t = KORVO_NARROW(tlo, thi);
        KORVO_STORE8(d + i, KORVO_ADDS(dst, t));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t S = s[i];
        const uint32_t sa = S >> 24;
        d[i] = AddChannels(d[i], (((S >> 16) & 0xFF) * sa) >> 8, (((S >> 8) & 0xFF) * sa) >> 8,
                           ((S & 0xFF) * sa) >> 8);
    }
}

// Adds the source with each channel scaled by its own factor, where 256 leaves the channel as it
// is (255 x 256 >> 8 = 255). The vector loop multiplies in 16 bits: from a factor of 258 on, a
// channel of 255 would wrap there but not in the loop for the last pixels.
KORVO_KERNEL void AddTinted(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t kr, uint32_t kg,
                            uint32_t kb)
{
    int i = 0;
#ifdef KORVO_VECTOR_LANES
    const uint16_t b = uint16_t(kb), g = uint16_t(kg), r = uint16_t(kr);
    // The factors stand in the memory order of a widened pixel: blue, green, red, then 0 for
    // alpha, repeated for the four pixels in each vector.
    const U16x16 k = {b, g, r, 0, b, g, r, 0, b, g, r, 0, b, g, r, 0};
    for (; i + 8 <= n; i += 8) {
        KORVO_LOAD8(src, s + i);
        KORVO_LOAD8(dst, d + i);
        const U16x16 tlo = (KORVO_WIDEN_LO(src) * k) >> 8;
        const U16x16 thi = (KORVO_WIDEN_HI(src) * k) >> 8;
        const U8x32 t = KORVO_NARROW(tlo, thi);
        KORVO_STORE8(d + i, KORVO_ADDS(dst, t));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t S = s[i];
        d[i] = AddChannels(d[i], (((S >> 16) & 0xFF) * kr) >> 8, (((S >> 8) & 0xFF) * kg) >> 8,
                           ((S & 0xFF) * kb) >> 8);
    }
}

// Scales by tint and by source alpha. These products take three factors and outgrow 16 bits, so
// the work is done in 32-bit words, one pixel per step and without hand-written vectors.
KORVO_KERNEL void AddTintedAlpha(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t kr,
                                 uint32_t kg, uint32_t kb)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t S = s[i];
        const uint32_t sa = S >> 24;
        // Red and green multiply by both factors and shift once, while blue is cut after each
        // factor and can come out one lower. With a channel of 255, a factor of 128 and alpha 255,
        // red gives 127, but blue gives 127 and then 126.
        d[i] = AddChannels(d[i], (((S >> 16) & 0xFF) * kr * sa) >> 16, (((S >> 8) & 0xFF) * kg * sa) >> 16,
                           ((((S & 0xFF) * kb) >> 8) * sa) >> 8);
    }
}

// Blends straight (not premultiplied) source colour over an opaque destination. The weights w and
// 256 - w share a total of 256, so a shift replaces the division; an opaque 255 over 0 therefore
// gives 255 x 255 >> 8 = 254.
KORVO_KERNEL void OverOpaqueWhite(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t S = s[i], D = d[i];
        const uint32_t w = S >> 24, iw = 256 - w;
        // Red and blue share one product: blue's part stays at or below 255 x 256 = 65280 and
        // can't reach red at bit 16. The fractions of red's two terms still add up before the last
        // mask, as green's do, while blue's are cut singly: 1 over 1 at w = 128 gives red 1, green
        // 1 and blue 0.
        const uint32_t rb = ((((D & 0xFF00FF) * iw) >> 8) + (((S & 0xFF00FF) * w) >> 8)) & 0xFF00FF;
        const uint32_t g = (((D & 0xFF00) * iw + (S & 0xFF00) * w) >> 8) & 0xFF00;
        const uint32_t out = 0xFF000000u | rb | g;
        // The result is computed for each pixel and then chosen, without a branch. At w = 0 the
        // colours would be unchanged anyway, but taking D also keeps its top byte, which out sets
        // to 255.
        d[i] = w == 0 ? D : out;
    }
}

// Blends over 16-bit pixels. The low 16 bits of each source word are a finished destination value
// already scaled by its alpha, which sits in the top byte; the destination is faded here and the
// two are added without clamping, so an unscaled source would carry between channels.
KORVO_KERNEL void OverWhite16(uint16_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t spreadMask)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t S = s[i], D = d[i];
        // Two copies of the pixel are masked so that neighbouring channels end up in different
        // halves with free bits between them. For 5-6-5 pixels a mask of 0x07E0F81F keeps green in
        // the upper half and red and blue in the lower one.
        const uint32_t spread = (D | (D << 16)) & spreadMask;
        // The weight is cut to steps of 1/32, so each product needs just five spare bits above its
        // channel: alpha 0 gives 32 and keeps the pixel whole, alpha 128 gives 16, alpha 255 gives
        // 0.
        const uint32_t kept = ((spread * ((256 - (S >> 24)) >> 3)) >> 5) & spreadMask;
        d[i] = uint16_t((S & 0xFFFFu) + ((kept | (kept >> 16)) & 0xFFFFu));
    }
}

// Blends with one factor k for the three colour channels and with the source alpha scaled by
// colorAlpha. For a channel of 200 over 100 with k = 128 and w = 128, the source gives 200 to 100
// to 50, the destination gives 50, and the pixel becomes 100.
KORVO_KERNEL void OverOpaqueGrey(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t k,
                                 uint32_t colorAlpha)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t S = s[i], D = d[i];
        const uint32_t w = PixelMath::Div255((S >> 24) * colorAlpha), iw = 256 - w;
        const uint32_t t = (((S & 0xFF00FF) * k) >> 8) & 0xFF00FF;
        const uint32_t rb = (((t * w) >> 8) + (((D & 0xFF00FF) * iw) >> 8)) & 0xFF00FF;
        // Green is multiplied in place, eight bits up. With w at most 255 and k at most 256 the
        // product reaches 65280 x 255 x 256 = 4261478400, which just fits 32 unsigned bits; a
        // larger range for either factor needs a check here.
        const uint32_t g = ((((S & 0xFF00) * w * k) >> 16) + (((D & 0xFF00) * iw) >> 8)) & 0xFF00;
        const uint32_t out = 0xFF000000u | rb | g;
        d[i] = w == 0 ? D : out;
    }
}

// As OverOpaqueGrey, but with a factor per channel. The factors may go up to 256: then the
// weighted sum of two channels of 255 stays at 255 x 65536, and no result reaches into its
// neighbour when the word is put together.
KORVO_KERNEL void OverOpaqueTinted(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t cr,
                                   uint32_t cg, uint32_t cb, uint32_t colorAlpha)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t S = s[i], D = d[i];
        const uint32_t w = PixelMath::Div255((S >> 24) * colorAlpha), iw = 256 - w;
        // The destination term is multiplied by 256 to bring it to the same 16 fraction bits as
        // the source term, so that red and green are cut once, after the sum. Blue cuts its two
        // terms separately and may come out one lower.
        const uint32_t red = (((S >> 16) & 0xFF) * w * cr + ((D >> 16) & 0xFF) * iw * 256) >> 16;
        const uint32_t green = (((S >> 8) & 0xFF) * w * cg + ((D >> 8) & 0xFF) * iw * 256) >> 16;
        const uint32_t blue = (((S & 0xFF) * w * cb) >> 16) + (((D & 0xFF) * iw) >> 8);
        const uint32_t out = 0xFF000000u | (red << 16) | (green << 8) | blue;
        d[i] = w == 0 ? D : out;
    }
}

namespace {

// The colour channels of a 32-bit word, each (c x w + t) >> 8 in 16 bits,
// the alpha byte 0.
inline uint32_t MixChannels(uint32_t D, uint32_t w, uint32_t S, uint32_t kr, uint32_t kg, uint32_t kb)
{
    // The mask with 0xFFFF makes this form wrap as the 16-bit vector lanes do. It matters when
    // weight and factor together exceed 256: d and s of 255 with both at 256 sum to 130560, which
    // wraps to 65024 and gives 254 in both forms.
    auto mix = [w](uint32_t d, uint32_t s, uint32_t k) { return (((d * w + s * k) & 0xFFFFu) >> 8) & 0xFF; };
    return mix((D >> 16) & 0xFF, (S >> 16) & 0xFF, kr) << 16 | mix((D >> 8) & 0xFF, (S >> 8) & 0xFF, kg) << 8 |
           mix(D & 0xFF, S & 0xFF, kb);
}

#ifdef KORVO_VECTOR_LANES
// Eight 32-bit pixels blended two channels at a time in 16-bit lanes: blue
// and red (mask 0x00FF00FF) in one product, green (and nothing) in the
// other, each lane c x w [+ t x k] within 16 bits and shifted down by 8.
// The weight of each pixel in both 16-bit halves of its lane.
#define KORVO_BOTH_HALVES(w) ((U16x16)((w) | ((w) << 16)))

// White over: s + d x (256 - a) >> 8 per colour channel.
#define KORVO_NATIVE_WHITE8(D, S, a)                                                                              \
    ({                                                                                                             \
        const U16x16 w_ = KORVO_BOTH_HALVES(256 - (a));                                                            \
        const U32x8 rb_ = (U32x8)(((U16x16)((D) & 0x00FF00FFu) * w_) >> 8);                                        \
        const U32x8 g_ = (U32x8)(((U16x16)(((D) >> 8) & 0xFFu) * w_) >> 8);                                        \
        const U32x8 out_ = (S) + rb_ + (g_ << 8);                                                                  \
        (a) == 0 ? (D) : out_;                                                                                     \
    })

// Colour over: (d x w + s x k) >> 8 per colour channel, alpha 0, with
// w = 256 - a x ca / 255, or opaqueW for an opaque pixel.
#define KORVO_NATIVE_COLOUR8(D, S, a, kRB, kG, ca, opaqueW)                                                       \
    ({                                                                                                             \
        const U32x8 x_ = (a) * (ca);                                                                               \
        const U32x8 keep_ = (a) == 255 ? (opaqueW) : 256 - ((x_ + 1 + (x_ >> 8)) >> 8);                            \
        const U16x16 w_ = KORVO_BOTH_HALVES(keep_);                                                                \
        const U32x8 rb_ =                                                                                          \
            (U32x8)(((U16x16)((D) & 0x00FF00FFu) * w_ + (U16x16)((S) & 0x00FF00FFu) * (U16x16)(kRB)) >> 8);        \
        const U32x8 g_ = (U32x8)(((U16x16)(((D) >> 8) & 0xFFu) * w_ + (U16x16)(((S) >> 8) & 0xFFu) * (U16x16)(kG)) \
                                 >> 8);                                                                            \
        const U32x8 out_ = rb_ | (g_ << 8);                                                                        \
        (a) == 0 ? (D) : out_;                                                                                     \
    })
#endif

// The per-pixel forms, for the pixels the vectors leave.
inline uint32_t NativeWhite(uint32_t D, uint32_t S)
{
    // The source is premultiplied, so it is added whole. With no channel above the alpha a, the
    // sum can't pass 255: for a = 128 the destination keeps at most 255 x 128 >> 8 = 127, and 128
    // + 127 = 255. The top byte of the result is a.
    const uint32_t iw = 256 - (S >> 24);
    const uint32_t kept = ((((D >> 16) & 0xFF) * iw) >> 8) << 16 | ((((D >> 8) & 0xFF) * iw) >> 8) << 8 |
                          (((D & 0xFF) * iw) >> 8);
    // Below 0x1000000 the alpha byte is 0. Such a word leaves the pixel alone, whatever its colour
    // bits hold.
    return S < 0x1000000u ? D : S + kept;
}

inline uint32_t NativeColour(uint32_t D, uint32_t S, uint32_t opaqueKeep, uint32_t kr, uint32_t kg, uint32_t kb,
                             uint32_t colorAlpha)
{
    const uint32_t a = S >> 24;
    // An opaque source takes the keep weight worked out once per call. Other alphas are scaled by
    // the colour's alpha first: alpha 128 under a colour alpha of 255 gives 128 and keeps 256 -
    // 128 = 128 parts of the destination.
    const uint32_t w = a == 255 ? opaqueKeep : 256 - PixelMath::Div255(a * colorAlpha);
    return a == 0 ? D : MixChannels(D, w, S, kr, kg, kb);
}

// The last few pixels of a row are read and written in registers, whole
// words at a time (going through memory, pieces of a vector written one by
// one and read back whole stall the processor).

// The count < 8 bytes at p, the first in the lowest byte.
inline uint64_t FewBytes(const uint8_t* p, int count)
{
    // The three low bits of count choose a 4-, a 2- and a 1-byte read. For count = 7 they land at
    // bits 0, 32 and 48, so exactly seven bytes are read and the mask's end is not passed; the
    // unread top byte stays 0, a transparent pixel.
    uint64_t bytes = 0;
    int k = 0;
    if (count & 4) {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        bytes = v;
        k = 4;
    }
    if (count & 2) {
        uint16_t v;
        std::memcpy(&v, p + k, sizeof v);
        bytes |= uint64_t(v) << (8 * k);
        k += 2;
    }
    if (count & 1)
        bytes |= uint64_t(p[k]) << (8 * k);
    return bytes;
}

// Two pixels from p as one word, of which only the first `have` (if fewer
// than two) are read; the others are 0.
inline uint64_t LoadPair(const uint32_t* p, int have)
{
    // The row macros pass what is left for each pair, which can fall to 0 or below: with three
    // pixels left, have is 3, 1, -1 and -3, and the pairs read two, one, no and no pixels.
    if (have >= 2) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    return have == 1 ? uint64_t(*p) : 0;
}

// The counterpart of LoadPair and called with the same counts, so the padding pixels that were
// blended along are dropped instead of being written past the row. The low half of v is the first
// pixel.
inline void StorePair(uint32_t* p, uint64_t v, int have)
{
    if (have >= 2)
        std::memcpy(p, &v, sizeof v);
    else if (have == 1)
        *p = uint32_t(v);
}

// An opaque colour replaces opaque pixels: their weight is 0, not 1.
inline uint32_t OpaqueKeep(uint32_t colorAlpha)
{
    return colorAlpha == 255 ? 0 : 256 - colorAlpha;
}

// A white pixel of alpha a as a native value of a display with 8-bit
// channels is a x kWhiteBytes: (255 x (a + 1)) >> 8 is a.
constexpr uint32_t kWhiteBytes = 0x01010101u;

} // namespace

#ifdef KORVO_VECTOR_LANES
// The native values of eight words, or of eight palette indices.
#define KORVO_WORDS8(S, words) \
    U32x8 S;                   \
    std::memcpy(&S, (words), sizeof S)
// The eight entries are looked up one by one and then form a vector. The arguments are pasted in
// eight times, so they must not have side effects.
#define KORVO_INDEXED8(S, indices, table)                                                                         \
    const U32x8 S = {(table)[(indices)[0]], (table)[(indices)[1]], (table)[(indices)[2]], (table)[(indices)[3]],   \
                     (table)[(indices)[4]], (table)[(indices)[5]], (table)[(indices)[6]], (table)[(indices)[7]]}

// Runs blend8(D, S, a) over the whole groups of eight pixels from d[i] on,
// S read by load8(S, i) and a its alpha; i ends at the first pixel left.
#define KORVO_NATIVE_ROWS(d, i, n, load8, blend8)                                                                 \
    for (; (i) + 8 <= (n); (i) += 8) {                                                                             \
        load8;                                                                                                     \
        U32x8 D;                                                                                                   \
        std::memcpy(&D, (d) + (i), sizeof D);                                                                      \
        const U32x8 a = S >> 24;                                                                                   \
        const U32x8 out_ = blend8;                                                                                 \
        std::memcpy((d) + (i), &out_, sizeof out_);                                                                \
    }
#endif

KORVO_KERNEL void OverNativeWhite32(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    // The vector macro advances i itself and the loop after it carries on from there: with n = 13,
    // pixels 0 to 7 go as one group and 8 to 12 singly.
    int i = 0;
#ifdef KORVO_VECTOR_LANES
    KORVO_NATIVE_ROWS(d, i, n, KORVO_WORDS8(S, s + i), KORVO_NATIVE_WHITE8(D, S, a));
#endif
    for (; i < n; ++i)
        d[i] = NativeWhite(d[i], s[i]);
}

// Red and blue are scaled together: each product stays below 2^16, so the
// blue one never reaches red's byte, and each is the channel's own result.
inline uint32_t FillOverPixel(uint32_t d, uint32_t term, uint32_t keep)
{
    // The destination's top byte is masked away, so the result carries the one in term. The sums
    // are not clamped: term has to be scaled already by the share that keep leaves out. A term
    // channel of 128 with keep 128 over 255 gives 128 + 127 = 255, and a larger term would carry
    // into the next channel.
    return term + ((((d & 0xFF00FFu) * keep) >> 8) & 0xFF00FFu) + ((((d & 0xFF00u) * keep) >> 8) & 0xFF00u);
}

KORVO_KERNEL void Fill32(uint32_t* __restrict d, int n, uint32_t v)
{
    int i = 0;
#ifdef KORVO_VECTOR_LANES
    // Adding a single value to a zero vector copies it into each of the eight lanes; the other
    // kernels build their constants the same way.
    const U32x8 eight = U32x8{} + v;
    for (; i + 8 <= n; i += 8)
        std::memcpy(d + i, &eight, sizeof eight);
#endif
    for (; i < n; ++i)
        d[i] = v;
}

KORVO_KERNEL void FillOver32(uint32_t* __restrict d, int n, uint32_t term, uint32_t keep)
{
    int i = 0;
#ifdef KORVO_VECTOR_LANES
    const U32x8 rb = U32x8{} + 0xFF00FFu, g = U32x8{} + 0xFF00u;
    for (; i + 8 <= n; i += 8) {
        U32x8 D;
        std::memcpy(&D, d + i, sizeof D);
        // Each product is masked before the addition, as in FillOverPixel. Without that, the
        // fraction left by red would lie in green's bits and be added to them.
        const U32x8 out = term + ((((D & rb) * keep) >> 8) & rb) + ((((D & g) * keep) >> 8) & g);
        std::memcpy(d + i, &out, sizeof out);
    }
#endif
    for (; i < n; ++i)
        d[i] = FillOverPixel(d[i], term, keep);
}

// The factors scale a premultiplied source and colorAlpha sets what is kept of the destination. An
// opaque channel of 255 with a factor of 128 and colorAlpha 128 over 100 gives (100 x 128 + 255 x
// 128) >> 8 = 177. The top byte of a blended pixel becomes 0.
KORVO_KERNEL void OverNativeColour32(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t kr,
                                     uint32_t kg, uint32_t kb, uint32_t colorAlpha)
{
    int i = 0;
    const uint32_t opaqueKeep = OpaqueKeep(colorAlpha);
#ifdef KORVO_VECTOR_LANES
    const uint32_t ca = colorAlpha, opaqueW = opaqueKeep;
    // Seen as 16-bit lanes, each 32-bit lane holds blue in its low half and red in its high half,
    // so kRB carries kb and kr in the same halves. In kG the high half stays 0, beside the empty
    // half of the green product.
    const U32x8 kRB = U32x8{} + (kb | kr << 16), kG = U32x8{} + kg;
    KORVO_NATIVE_ROWS(d, i, n, KORVO_WORDS8(S, s + i), KORVO_NATIVE_COLOUR8(D, S, a, kRB, kG, ca, opaqueW));
#endif
    for (; i < n; ++i)
        d[i] = NativeColour(d[i], s[i], opaqueKeep, kr, kg, kb, colorAlpha);
}

namespace {

// The factors in f are in the order red, green, blue, matching shifts of 16, 8 and 0. Unlike
// NativeColour it has no special case for opaque pixels: at full weight, k = 255, one part in 256
// of the destination still enters the sum.
uint32_t NativeTint(uint32_t D, uint32_t S, const uint32_t (&f)[3], uint32_t colorAlpha)
{
    // The test for 0 comes after the scaling, so a faint source can vanish altogether: alpha 1
    // with colorAlpha 100 gives 100 / 255 = 0 and the pixel keeps its value, top byte included.
    const uint32_t k = (S >> 24) * colorAlpha / 255;
    if (k == 0)
        return D;
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        out |= ((((D >> shift) & 0xFFu) * (256 - k) + ((S >> shift) & 0xFFu) * f[c]) >> 8 & 0xFFu) << shift;
    }
    return out;
}

} // namespace

KORVO_KERNEL void OverNativeTint32(uint32_t* __restrict d, const uint32_t* __restrict s, int n,
                                   const uint32_t (&f)[3], uint32_t colorAlpha)
{
    int i = 0;
#ifdef KORVO_VECTOR_LANES
    const uint32_t fr = f[0], fg = f[1], fb = f[2];
    for (; i + 8 <= n; i += 8) {
        U32x8 D, S;
        std::memcpy(&D, d + i, sizeof D);
        std::memcpy(&S, s + i, sizeof S);
        // x / 255 is (x + 1 + (x >> 8)) >> 8 for every product of two bytes.
        const U32x8 x = (S >> 24) * colorAlpha;
        // The cut falls where the integer division has it: x = 254 gives 255 >> 8 = 0, x = 255
        // gives 256 >> 8 = 1, and the largest product, 65025, gives 65280 >> 8 = 255.
        const U32x8 k = (x + 1 + (x >> 8)) >> 8;
        const U32x8 w = 256 - k;
        const U32x8 r = ((((D >> 16) & 0xFFu) * w + ((S >> 16) & 0xFFu) * fr) >> 8) & 0xFFu;
        const U32x8 g = ((((D >> 8) & 0xFFu) * w + ((S >> 8) & 0xFFu) * fg) >> 8) & 0xFFu;
        const U32x8 b = (((D & 0xFFu) * w + (S & 0xFFu) * fb) >> 8) & 0xFFu;
        // A vector comparison yields a lane of ones where it holds and 0 elsewhere, so the next
        // line takes D whole where k is 0 and the blended pixel in the other lanes, with no
        // branch.
        const U32x8 keep = (U32x8)(k == 0);
        const U32x8 out = (D & keep) | ((r << 16 | g << 8 | b) & ~keep);
        std::memcpy(d + i, &out, sizeof out);
    }
#endif
    for (; i < n; ++i)
        d[i] = NativeTint(d[i], s[i], f, colorAlpha);
}

namespace {

// The additive rows of the 32-bit surfaces; with kKeepBlank a source word
// of 0 leaves its pixel whole (its top byte too), as the per-pixel stretch
// does, where otherwise the top byte is cleared. Inlined into each clone.
template <bool kKeepBlank>
__attribute__((always_inline)) inline void AddWhiteRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    int i = 0;
#ifdef KORVO_VECTOR_LANES
    for (; i + 8 <= n; i += 8) {
        U32x8 D, S;
        std::memcpy(&D, d + i, sizeof D);
        std::memcpy(&S, s + i, sizeof S);
        // A byte whose sum wrapped is below what it started from: it is 255.
        const U8x32 a = (U8x32)(D & 0xFFFFFFu), sum = a + (U8x32)(S & 0xFFFFFFu);
        // The comparison gives 0xFF for each wrapped byte and ORing that in makes it 255: 200 +
        // 100 wraps to 44, which is below 200. The top bytes were cleared in both operands, so
        // their sum is 0 and does not count as wrapped.
        U32x8 out = (U32x8)(sum | (U8x32)(sum < a));
        // The test looks at the whole source word. A word with an alpha but no colour is not
        // blank: it adds nothing, yet it clears the destination's top byte.
        if constexpr (kKeepBlank)
            out = S == 0u ? D : out;
        std::memcpy(d + i, &out, sizeof out);
    }
#endif
    for (; i < n; ++i) {
        if (kKeepBlank && s[i] == 0)
            continue;
        uint32_t v = 0;
        for (int c = 0; c < 3; ++c) {
            // The channel is added in place and limited by its own mask, without shifting: red
            // 0xC8 + 0x64 gives 0x12C0000, which is above 0xFF0000 and becomes 0xFF0000. The carry
            // goes into the free bits above and is gone after the limit.
            const uint32_t m = 0xFF0000u >> (8 * c);
            v |= std::min((d[i] & m) + (s[i] & m), m);
        }
        d[i] = v;
    }
}

template <bool kKeepBlank>
__attribute__((always_inline)) inline void AddTintRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n,
                                                      const uint32_t (&f)[3])
{
    int i = 0;
#ifdef KORVO_VECTOR_LANES
    const uint32_t k[3] = {f[0], f[1], f[2]};
    for (; i + 8 <= n; i += 8) {
        U32x8 D, S;
        std::memcpy(&D, d + i, sizeof D);
        std::memcpy(&S, s + i, sizeof S);
        U32x8 out = U32x8{};
        for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;
            // These sums use 32-bit lanes, so a factor may exceed 256 and brighten the source: a
            // channel of 100 with a factor of 512 adds 200, and over 30 it gives 230. The 16-bit
            // products in AddTinted have no such headroom.
            const U32x8 sum = ((D >> shift) & 0xFFu) + ((k[c] * ((S >> shift) & 0xFFu)) >> 8);
            const U32x8 over = (U32x8)(sum > 255u);
            // Where the sum passed 255 the lane's bits are replaced with 0xFF before the shift, so
            // no carry reaches the channel above.
            out |= ((sum & ~over) | (over & 0xFFu)) << shift;
        }
        if constexpr (kKeepBlank)
            out = S == 0u ? D : out;
        std::memcpy(d + i, &out, sizeof out);
    }
#endif
    for (; i < n; ++i) {
        if (kKeepBlank && s[i] == 0)
            continue;
        uint32_t v = 0;
        for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;
            // Dividing an unsigned value by 256 cuts exactly as the vector loop's shift by 8 does,
            // so the two agree on each pixel.
            const uint32_t sum = ((d[i] >> shift) & 0xFFu) + (f[c] * ((s[i] >> shift) & 0xFFu)) / 256;
            v |= std::min(sum, 255u) << shift;
        }
        d[i] = v;
    }
}

} // namespace

// Differs from AddWhite in the top byte of the destination, which is cleared here and kept there.
KORVO_KERNEL void AddWhite32(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    AddWhiteRow<false>(d, s, n);
}

KORVO_KERNEL void AddTint32(uint32_t* __restrict d, const uint32_t* __restrict s, int n, const uint32_t (&f)[3])
{
    AddTintRow<false>(d, s, n, f);
}

// A source word of 0 skips its pixel here, so the destination's top byte survives under blank
// texels; AddWhite32 would clear it.
KORVO_KERNEL void AddWhiteKeepBlank32(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    AddWhiteRow<true>(d, s, n);
}

KORVO_KERNEL void AddTintKeepBlank32(uint32_t* __restrict d, const uint32_t* __restrict s, int n,
                                     const uint32_t (&f)[3])
{
    AddTintRow<true>(d, s, n, f);
}

// Reads the source through a palette whose entries are premultiplied words with their alpha on
// top, as in OverNativeWhite32. No index is checked, so the table needs an entry for each value
// that occurs in the row, up to 256 in all.
KORVO_KERNEL void OverIndexedWhite32(uint32_t* __restrict d, const uint8_t* __restrict indices,
                                     const uint32_t* __restrict table, int n)
{
    int i = 0;
#ifdef KORVO_VECTOR_LANES
    KORVO_NATIVE_ROWS(d, i, n, KORVO_INDEXED8(S, indices + i, table), KORVO_NATIVE_WHITE8(D, S, a));
#endif
    for (; i < n; ++i)
        d[i] = NativeWhite(d[i], table[indices[i]]);
}

KORVO_KERNEL void OverIndexedColour32(uint32_t* __restrict d, const uint8_t* __restrict indices,
                                      const uint32_t* __restrict table, int n, uint32_t kr, uint32_t kg, uint32_t kb,
                                      uint32_t colorAlpha)
{
    int i = 0;
    const uint32_t opaqueKeep = OpaqueKeep(colorAlpha);
#ifdef KORVO_VECTOR_LANES
    const uint32_t ca = colorAlpha, opaqueW = opaqueKeep;
    const U32x8 kRB = U32x8{} + (kb | kr << 16), kG = U32x8{} + kg;
    // The palette is applied before the blend, so a transparent entry leaves the pixel as it was
    // and an opaque one takes the weight opaqueW, just as a direct source word would.
    KORVO_NATIVE_ROWS(d, i, n, KORVO_INDEXED8(S, indices + i, table),
                      KORVO_NATIVE_COLOUR8(D, S, a, kRB, kG, ca, opaqueW));
#endif
    for (; i < n; ++i)
        d[i] = NativeColour(d[i], table[indices[i]], opaqueKeep, kr, kg, kb, colorAlpha);
}

#ifdef KORVO_VECTOR_LANES
// Eight mask bytes (in a uint64_t) as 32-bit lanes.
#define KORVO_MASK8(a, bytes)                                                                                     \
    U32x8 a;                                                                                                       \
    {                                                                                                              \
        const U8x16 v_ = (U8x16)(U64x2{(bytes), 0});                                                               \
        const U16x8 w_ = (U16x8)__builtin_shufflevector(v_, U8x16{}, 0, 16, 1, 16, 2, 16, 3, 16, 4, 16, 5, 16, 6,  \
                                                        16, 7, 16);                                                \
        a = __builtin_convertvector(w_, U32x8);                                                                    \
    }

// Runs blend8(D, a) over the mask's pixels eight at a time, skipping eight
// transparent ones at once; the last few are padded with transparent pixels
// (which blend to what they were), since glyph rows are short and most of
// their pixels would otherwise go one by one.
#define KORVO_MASK_ROWS(d, mask, n, blend8)                                                                       \
    {                                                                                                              \
        int i_ = 0;                                                                                                \
        for (; i_ + 8 <= (n); i_ += 8) {                                                                           \
            uint64_t bytes_;                                                                                       \
            std::memcpy(&bytes_, (mask) + i_, sizeof bytes_);                                                      \
            if (bytes_ == 0)                                                                                       \
                continue;                                                                                          \
            U32x8 D;                                                                                               \
            std::memcpy(&D, (d) + i_, sizeof D);                                                                   \
            KORVO_MASK8(a, bytes_);                                                                                \
            const U32x8 out_ = blend8;                                                                             \
            std::memcpy((d) + i_, &out_, sizeof out_);                                                             \
        }                                                                                                          \
        if (i_ < (n)) {                                                                                            \
            const int c_ = (n) - i_;                                                                               \
            const uint64_t bytes_ = FewBytes((mask) + i_, c_);                                                     \
            if (bytes_ != 0) {                                                                                     \
                uint32_t* p_ = (d) + i_;                                                                           \
                const U64x4 q_ = {LoadPair(p_, c_), LoadPair(p_ + 2, c_ - 2), LoadPair(p_ + 4, c_ - 4),            \
                                  LoadPair(p_ + 6, c_ - 6)};                                                       \
                const U32x8 D = (U32x8)q_;                                                                         \
                KORVO_MASK8(a, bytes_);                                                                            \
                const U64x4 out_ = (U64x4)(blend8);                                                                \
                StorePair(p_, out_[0], c_);                                                                        \
                StorePair(p_ + 2, out_[1], c_ - 2);                                                                \
                StorePair(p_ + 4, out_[2], c_ - 4);                                                                \
                StorePair(p_ + 6, out_[3], c_ - 6);                                                                \
            }                                                                                                      \
        }                                                                                                          \
    }
#endif

KORVO_KERNEL void OverMaskWhite32(uint32_t* __restrict d, const uint8_t* __restrict mask, int n)
{
#ifdef KORVO_VECTOR_LANES
    // The mask byte serves both as alpha and as each colour byte. A byte of 255 keeps d x 1 >> 8 =
    // 0 of the destination and so replaces it with white. The macro handles the row's end itself,
    // hence no loop for leftover pixels follows.
    KORVO_MASK_ROWS(d, mask, n, KORVO_NATIVE_WHITE8(D, a * kWhiteBytes, a));
#else
    for (int i = 0; i < n; ++i)
        d[i] = NativeWhite(d[i], mask[i] * kWhiteBytes);
#endif
}

KORVO_KERNEL void OverMaskColour32(uint32_t* __restrict d, const uint8_t* __restrict mask, int n, uint32_t kr,
                                   uint32_t kg, uint32_t kb, uint32_t colorAlpha)
{
    const uint32_t opaqueKeep = OpaqueKeep(colorAlpha);
#ifdef KORVO_VECTOR_LANES
    const uint32_t ca = colorAlpha, opaqueW = opaqueKeep;
    const U32x8 kRB = U32x8{} + (kb | kr << 16), kG = U32x8{} + kg;
    // Here the colour comes from the factors alone, the mask giving just coverage. The pixels that
    // pad a short group have alpha 0, for which the blend returns D, so they can't disturb the
    // real ones.
    KORVO_MASK_ROWS(d, mask, n, KORVO_NATIVE_COLOUR8(D, a * kWhiteBytes, a, kRB, kG, ca, opaqueW));
#else
    for (int i = 0; i < n; ++i)
        d[i] = NativeColour(d[i], mask[i] * kWhiteBytes, opaqueKeep, kr, kg, kb, colorAlpha);
#endif
}

#ifdef KORVO_VECTOR_LANES
// KORVO_MASK_ROWS for rows followed by at least room more pixels and mask
// bytes that may be read (and the pixels written back as they are): the
// last few pixels of a row go as a whole group of eight when room allows,
// the bytes past the row read as transparent.
#define KORVO_MASK_ROWS_ROOM(d, mask, n, room, blend8)                                                            \
    {                                                                                                              \
        const int last_ = (n) & 7;                                                                                 \
        if (last_ == 0 || 8 - last_ > (room)) {                                                                    \
            KORVO_MASK_ROWS(d, mask, n, blend8);                                                                   \
        } else {                                                                                                   \
            const uint64_t keepLast_ = ~uint64_t(0) >> (64 - 8 * last_);                                          \
            for (int i_ = 0; i_ < (n); i_ += 8) {                                                                  \
                uint64_t bytes_;                                                                                   \
                std::memcpy(&bytes_, (mask) + i_, sizeof bytes_);                                                  \
                if (i_ + 8 > (n))                                                                                  \
                    bytes_ &= keepLast_;                                                                           \
                if (bytes_ == 0)                                                                                   \
                    continue;                                                                                      \
                U32x8 D;                                                                                           \
                std::memcpy(&D, (d) + i_, sizeof D);                                                               \
                KORVO_MASK8(a, bytes_);                                                                            \
                const U32x8 out_ = blend8;                                                                         \
                std::memcpy((d) + i_, &out_, sizeof out_);                                                         \
            }                                                                                                      \
        }                                                                                                          \
    }
#endif

// Draws a white mask over a rectangle. pitch counts pixels and maskPitch counts bytes, since each
// is added to a pointer of its own type. room is a promise about each row, the last one included:
// that many further pixels and mask bytes may be read.
KORVO_KERNEL void OverMaskWhite32Rect(uint32_t* __restrict d, ptrdiff_t pitch, const uint8_t* __restrict mask,
                                      ptrdiff_t maskPitch, int n, int rows, int room)
{
    for (int row = 0; row < rows; ++row, d += pitch, mask += maskPitch) {
#ifdef KORVO_VECTOR_LANES
        // For n = 13 the last group has five pixels and needs three more, so a room of 3 or above
        // lets it go as a whole group. Those three pixels are written back unchanged, so no other
        // thread may be drawing there meanwhile.
        KORVO_MASK_ROWS_ROOM(d, mask, n, room, KORVO_NATIVE_WHITE8(D, a * kWhiteBytes, a));
#else
        (void)room;
        for (int i = 0; i < n; ++i)
            d[i] = NativeWhite(d[i], mask[i] * kWhiteBytes);
#endif
    }
}

// The coloured counterpart of OverMaskWhite32Rect, with the same units for the pitches and the
// same demand on room. A blended pixel ends with a top byte of 0, while one under an empty mask
// byte keeps its own.
KORVO_KERNEL void OverMaskColour32Rect(uint32_t* __restrict d, ptrdiff_t pitch, const uint8_t* __restrict mask,
                                       ptrdiff_t maskPitch, int n, int rows, int room, uint32_t kr, uint32_t kg,
                                       uint32_t kb, uint32_t colorAlpha)
{
    // The weight and the packed factors do not depend on the row, so they are prepared once for
    // the whole rectangle; glyph rows are short and would otherwise pay for them again and again.
    const uint32_t opaqueKeep = OpaqueKeep(colorAlpha);
#ifdef KORVO_VECTOR_LANES
    const uint32_t ca = colorAlpha, opaqueW = opaqueKeep;
    const U32x8 kRB = U32x8{} + (kb | kr << 16), kG = U32x8{} + kg;
#endif
    for (int row = 0; row < rows; ++row, d += pitch, mask += maskPitch) {
#ifdef KORVO_VECTOR_LANES
        KORVO_MASK_ROWS_ROOM(d, mask, n, room, KORVO_NATIVE_COLOUR8(D, a * kWhiteBytes, a, kRB, kG, ca, opaqueW));
#else
        (void)room;
        for (int i = 0; i < n; ++i)
            d[i] = NativeColour(d[i], mask[i] * kWhiteBytes, opaqueKeep, kr, kg, kb, colorAlpha);
#endif
    }
}

namespace {

// Blends a straight-alpha texel over an opaque pixel, cutting each product on its own. Equal
// colours can thus lose one step: 255 over 255 at e = 128 gives 127 + 127 = 254. The vector macro
// below cuts in the same places.
inline uint32_t StretchTexel(uint32_t B, uint32_t C)
{
    const uint32_t e = C >> 24, ie = 256 - e;
    const uint32_t red = ((((B >> 16) & 0xFF) * ie) >> 8) + ((((C >> 16) & 0xFF) * e) >> 8);
    const uint32_t green = ((((B >> 8) & 0xFF) * ie) >> 8) + ((((C >> 8) & 0xFF) * e) >> 8);
    const uint32_t blue = (((B & 0xFF) * ie) >> 8) + (((C & 0xFF) * e) >> 8);
    const uint32_t out = 0xFF000000u | (red << 16) | (green << 8) | blue;
    // A transparent texel returns B itself. In the other case the alpha is set to 255 without
    // looking at B's, which is right only for an opaque destination.
    return e == 0 ? B : out;
}

} // namespace

#ifdef KORVO_VECTOR_LANES
// Blends eight texels c8 over the eight opaque pixels at dp.
#define KORVO_STRETCH8(dp, c8)                                                                                    \
    {                                                                                                              \
        const U16x16 opaque = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};                           \
        KORVO_LOAD8(b8, dp);                                                                                       \
        const U16x16 clo = KORVO_WIDEN_LO(c8), chi = KORVO_WIDEN_HI(c8);                                           \
        const U16x16 blo = KORVO_WIDEN_LO(b8), bhi = KORVO_WIDEN_HI(b8);                                           \
        const U16x16 elo = KORVO_ALPHA_TO_ALL(clo), ehi = KORVO_ALPHA_TO_ALL(chi);                                 \
        U16x16 olo = (((blo * (256 - elo)) >> 8) + ((clo * elo) >> 8)) | opaque;                                  \
        U16x16 ohi = (((bhi * (256 - ehi)) >> 8) + ((chi * ehi) >> 8)) | opaque;                                  \
        olo = elo == 0 ? blo : olo;                                                                                \
        ohi = ehi == 0 ? bhi : ohi;                                                                                \
        KORVO_STORE8(dp, KORVO_NARROW(olo, ohi));                                                                  \
    }
#endif

// Takes texels already picked for each destination pixel; StretchPickOverOpaque does the picking
// itself. Both need an opaque destination, because the blend ignores its alpha.
KORVO_KERNEL void StretchOverOpaque(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    int i = 0;
#ifdef KORVO_VECTOR_LANES
    for (; i + 8 <= n; i += 8) {
        KORVO_LOAD8(c8, s + i);
        KORVO_STRETCH8(d + i, c8);
    }
#endif
    for (; i < n; ++i)
        d[i] = StretchTexel(d[i], s[i]);
}

// Stretches by column lookup: cols[i] is the source column for pixel i. Columns may repeat when
// the image grows or jump when it shrinks, but each must lie inside srcRow, as nothing here checks
// them.
KORVO_KERNEL void StretchPickOverOpaque(uint32_t* __restrict d, const uint32_t* __restrict srcRow,
                                        const int* __restrict cols, int n)
{
    int i = 0;
#ifdef KORVO_VECTOR_LANES
    for (; i + 8 <= n; i += 8) {
        uint32_t texels[8];
        uint32_t alphas = 0;
        for (int k = 0; k < 8; ++k) {
            texels[k] = srcRow[cols[i + k]];
            // Whole texels are ORed together and just the top byte is tested afterwards. A single
            // visible texel sends the group through the blend, which leaves the pixels under the
            // transparent ones as they were.
            alphas |= texels[k];
        }
        if ((alphas >> 24) == 0)
            continue; // eight transparent texels change nothing
        KORVO_LOAD8(c8, texels);
        KORVO_STRETCH8(d + i, c8);
    }
#endif
    for (; i < n; ++i)
        d[i] = StretchTexel(d[i], srcRow[cols[i]]);
}

// Makes each of cw cells a weighted sum of texels, stored as four unshifted values in the order
// blue, green, red, alpha. The cells are complete results and not added to what was there; adding
// rows together is left to AccumulateRow.
KORVO_KERNEL void ReduceRow(int32_t* __restrict cells, const uint32_t* __restrict texels,
                            const int32_t* __restrict tapJ, const int32_t* __restrict tapW, int cw, int taps)
{
    for (int c = 0; c < cw; ++c) {
        int32_t sum[4] = {0, 0, 0, 0};
        for (int k = 0; k < taps; ++k) {
            // The taps are stored tap by tap, not cell by cell: with cw = 3, tap 1 of cell 2 is
            // entry 1 x 3 + 2 = 5. A cell needing fewer taps has to carry weight 0 in the others,
            // and their indices must still be readable because the texel is fetched regardless.
            const uint32_t t = texels[tapJ[k * cw + c]];
            const int32_t w = tapW[k * cw + c];
            sum[0] += int32_t(t & 0xFF) * w;
            sum[1] += int32_t((t >> 8) & 0xFF) * w;
            sum[2] += int32_t((t >> 16) & 0xFF) * w;
            sum[3] += int32_t(t >> 24) * w;
        }
        for (int k = 0; k < 4; ++k)
            cells[4 * c + k] = sum[k];
    }
}

// Interpolates each cell between two texels of the row. Where left and right name the same texel,
// as they can at an edge, the weight has no effect and the cell is 257 times that texel.
KORVO_KERNEL void EnlargeRow(int32_t* __restrict cells, const uint32_t* __restrict row,
                             const int32_t* __restrict left, const int32_t* __restrict right,
                             const int32_t* __restrict weight, int cw)
{
    for (int n = 0; n < cw; ++n) {
        const uint32_t p = row[left[n]], q = row[right[n]];
        // The two weights total 257 because 255 x 257 = 65535 uses the 16-bit range in full. With
        // texels 0 and 255 and wa = 57, the cell is 255 x 200 = 51000.
        const int32_t wa = weight[n], wb = 257 - wa;
        cells[4 * n + 0] = int32_t(p & 0xFF) * wa + int32_t(q & 0xFF) * wb;
        cells[4 * n + 1] = int32_t((p >> 8) & 0xFF) * wa + int32_t((q >> 8) & 0xFF) * wb;
        cells[4 * n + 2] = int32_t((p >> 16) & 0xFF) * wa + int32_t((q >> 16) & 0xFF) * wb;
        cells[4 * n + 3] = int32_t(p >> 24) * wa + int32_t(q >> 24) * wb;
    }
}

// count is the number of channel values, four per cell, not the number of cells. The rows are
// added to what acc holds, so the caller has to clear it before the first row of a new output
// line.
KORVO_KERNEL void AccumulateRow(int32_t* __restrict acc, const int32_t* __restrict from, int count, int32_t w)
{
    for (int k = 0; k < count; ++k)
        acc[k] += from[k] * w;
}

namespace {

// Brings a sum weighted in both directions back to a byte. Full weights of 257 across and 256 down
// give 255 x 257 x 256 = 16776960, and >> 16 makes that 255. The clamp catches sums outside the
// range, as signed weights can produce negative ones.
inline uint32_t Sum16(int32_t sum)
{
    const int32_t v = sum >> 16;
    return uint32_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

} // namespace

// Blends a finished row of sums over pixels that may be translucent. The colours are mixed by the
// source alpha alone; the destination's alpha enters only the new alpha value.
KORVO_KERNEL void FilteredBlendRow(uint32_t* __restrict d, const int32_t* __restrict cells, int n)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t D = d[i];
        const uint32_t a = Sum16(cells[4 * i + 3]);
        const uint32_t ia = 256 - a, da = D >> 24;
        const uint32_t red = ((a * Sum16(cells[4 * i + 2])) >> 8) + ((((D >> 16) & 0xFF) * ia) >> 8);
        const uint32_t green = ((a * Sum16(cells[4 * i + 1])) >> 8) + ((((D >> 8) & 0xFF) * ia) >> 8);
        const uint32_t blue = ((a * Sum16(cells[4 * i])) >> 8) + (((D & 0xFF) * ia) >> 8);
        // The source covers a share of what the destination leaves open: over da = 0 the result is
        // a, and over da = 255 it stays 255, so an opaque picture remains opaque.
        const uint32_t alpha = da + PixelMath::Div255((255 - da) * a);
        const uint32_t out = (alpha << 24) | (red << 16) | (green << 8) | blue;
        d[i] = a == 0 ? D : out;
    }
}

// The 16-bit form of ReduceRow. Each cell reads blocks x 4 consecutive texels from first[c], and
// the unneeded ones carry weight 0. They are read all the same, so the texel row must extend that
// far. The weights of a cell may total 257 at most, since 255 x 257 = 65535 is the largest sum
// that fits.
KORVO_KERNEL void ReduceRow16(uint16_t* __restrict out, const uint32_t* __restrict texels,
                              const int32_t* __restrict first, const uint16_t* __restrict weights, int cells,
                              int blocks)
{
    // A block has 16 weights: one for each of four texels, repeated for the four channels so that
    // it lines up with a widened vector. A cell of two blocks thus covers 8 texels and 32 weights.
    const size_t perCell = 16 * static_cast<size_t>(blocks);
#ifdef KORVO_VECTOR_LANES
    // Each cell multiplies four consecutive texels at a time, widened to 16
    // bits a channel, by its weights; the four products of four cells are
    // then summed across. No partial sum exceeds the cell's total, so none
    // leaves its 16 bits.
#define KORVO_TEXELS4(t, p)                                                                                       \
    U16x16 t;                                                                                                      \
    {                                                                                                              \
        U8x16 bytes_;                                                                                              \
        std::memcpy(&bytes_, (p), sizeof bytes_);                                                                  \
        t = KORVO_WIDEN4(bytes_);                                                                                  \
    }
    // Cells are made four at a time with no loop for leftovers. For cells = 6, first and weights
    // are read for eight cells and eight are written, so the arrays must be padded to a multiple
    // of four, with start columns that may be read.
    for (int c = 0; c < cells; c += 4) {
        U16x16 p[4];
        if (blocks == 1) {
            // The common case (a cell of at most four columns), unrolled.
            KORVO_TEXELS4(t0, texels + first[c]);
            KORVO_TEXELS4(t1, texels + first[c + 1]);
            KORVO_TEXELS4(t2, texels + first[c + 2]);
            KORVO_TEXELS4(t3, texels + first[c + 3]);
            U16x16 w0, w1, w2, w3;
            // The offsets 0, 16, 32 and 48 are the weights of four neighbouring cells, which are
            // this close together only because each cell has a single block here.
            std::memcpy(&w0, weights + 16 * static_cast<size_t>(c), sizeof w0);
            std::memcpy(&w1, weights + 16 * static_cast<size_t>(c) + 16, sizeof w1);
            std::memcpy(&w2, weights + 16 * static_cast<size_t>(c) + 32, sizeof w2);
            std::memcpy(&w3, weights + 16 * static_cast<size_t>(c) + 48, sizeof w3);
            p[0] = t0 * w0;
            p[1] = t1 * w1;
            p[2] = t2 * w2;
            p[3] = t3 * w3;
        } else {
            for (int q = 0; q < 4; ++q) {
                const uint32_t* from = texels + first[c + q];
                const uint16_t* w = weights + perCell * static_cast<size_t>(c + q);
                U16x16 sum = {};
                for (int b = 0; b < blocks; ++b) {
                    KORVO_TEXELS4(t, from + 4 * b);
                    U16x16 wb;
                    std::memcpy(&wb, w + 16 * b, sizeof wb);
                    // The lanes wrap silently, so the weight limit applies to the whole cell and
                    // not to each block: every block adds to the same 16-bit sums.
                    sum += t * wb;
                }
                p[q] = sum;
            }
        }
        // Each 64-bit element is now one weighted texel with its four channels, and p[q] holds the
        // four texels of cell c + q.
        const U64x4 p0 = (U64x4)p[0], p1 = (U64x4)p[1], p2 = (U64x4)p[2], p3 = (U64x4)p[3];
        // Adds neighbouring texels: s01 holds texels 0 + 1 of the first cell, 0 + 1 of the second,
        // then 2 + 3 of the first and 2 + 3 of the second.
        const U16x16 s01 = (U16x16)__builtin_shufflevector(p0, p1, 0, 4, 2, 6) +
                           (U16x16)__builtin_shufflevector(p0, p1, 1, 5, 3, 7);
        const U16x16 s23 = (U16x16)__builtin_shufflevector(p2, p3, 0, 4, 2, 6) +
                           (U16x16)__builtin_shufflevector(p2, p3, 1, 5, 3, 7);
        const U64x4 a = (U64x4)s01, b = (U64x4)s23;
        // Joins the 0 + 1 halves of the four cells with their 2 + 3 halves. Element q of the
        // result is the full sum of cell c + q, so the store below writes the cells in order.
        const U16x16 sum = (U16x16)__builtin_shufflevector(a, b, 0, 1, 4, 5) +
                           (U16x16)__builtin_shufflevector(a, b, 2, 3, 6, 7);
        std::memcpy(out + 4 * static_cast<size_t>(c), &sum, sizeof sum);
    }
#undef KORVO_TEXELS4
#else
    for (int c = 0; c < cells; ++c) {
        const uint32_t* from = texels + first[c];
        const uint16_t* w = weights + perCell * static_cast<size_t>(c);
        uint32_t acc[4] = {0, 0, 0, 0};
        // Each texel's weight is stored four times over, so w[4 * m], the first copy, serves the
        // four channels.
        for (size_t m = 0; m < 4 * static_cast<size_t>(blocks); ++m)
            for (int ch = 0; ch < 4; ++ch)
                acc[ch] += ((from[m] >> (8 * ch)) & 0xFF) * w[4 * m];
        for (int ch = 0; ch < 4; ++ch)
            out[4 * c + ch] = uint16_t(acc[ch]);
    }
#endif
}

// The 16-bit form of EnlargeRow, with each cell's weight stored four times, once per channel. The
// vector loop rounds the cell count up to a multiple of four, so left, right, weight and out need
// padding to match, and the padded columns must be valid.
KORVO_KERNEL void EnlargeRow16(uint16_t* __restrict out, const uint32_t* __restrict row,
                               const int32_t* __restrict left, const int32_t* __restrict right,
                               const uint16_t* __restrict weight, int cells)
{
#ifdef KORVO_VECTOR_LANES
    for (int n = 0; n < cells; n += 4) {
        const uint32_t p[4] = {row[left[n]], row[left[n + 1]], row[left[n + 2]], row[left[n + 3]]};
        const uint32_t q[4] = {row[right[n]], row[right[n + 1]], row[right[n + 2]], row[right[n + 3]]};
        U8x16 p8, q8;
        std::memcpy(&p8, p, sizeof p8);
        std::memcpy(&q8, q, sizeof q8);
        U16x16 w;
        std::memcpy(&w, weight + 4 * static_cast<size_t>(n), sizeof w);
        // This can't wrap for weights from 0 to 257: the two products together are at most 255 x
        // 257 = 65535, whichever way the weight is divided.
        const U16x16 cell =
            KORVO_WIDEN4(p8) * w + KORVO_WIDEN4(q8) * (257 - w);
        std::memcpy(out + 4 * static_cast<size_t>(n), &cell, sizeof cell);
    }
#else
    for (int n = 0; n < cells; ++n) {
        const uint32_t p = row[left[n]], q = row[right[n]];
        // Narrower texel values are widened to 32 bits here, but the stored sum is the same 16-bit
        // value, so the vertical pass can't tell which loop produced it.
        const uint32_t wa = weight[4 * n], wb = 257 - wa;
        for (int ch = 0; ch < 4; ++ch)
            out[4 * n + ch] = uint16_t(((p >> (8 * ch)) & 0xFF) * wa + ((q >> (8 * ch)) & 0xFF) * wb);
    }
#endif
}

#ifdef KORVO_VECTOR_LANES
// The vertical sums of four cells at cell i of the rows, as four finished
// pixels (blue, green, red, alpha, 0 ... 255 each) in v. Each sum is split as
// 256 x high byte + low byte, so that both partial sums stay within 16 bits:
// (256 A + B) >> 16 = (A + (B >> 8)) >> 8.
#define KORVO_VERTICAL4(v, i)                                                                                     \
    U16x16 v;                                                                                                      \
    {                                                                                                              \
        U16x16 A = {}, B = {};                                                                                     \
        for (int k = 0; k < taps; ++k) {                                                                           \
            U16x16 cell;                                                                                           \
            std::memcpy(&cell, rows[k] + 4 * static_cast<size_t>(i), sizeof cell);                                 \
            const uint16_t w = weights[k];                                                                         \
            A += (cell >> 8) * w;                                                                                  \
            B += (cell & 0xFF) * w;                                                                                \
        }                                                                                                          \
        v = (A + (B >> 8)) >> 8;                                                                                   \
    }
// Blends the four pixels v over the four at dp. Wholly transparent groups
// are left alone and wholly opaque ones do not depend on the destination.
#define KORVO_FILTERED_BLEND4(dp, v)                                                                              \
    {                                                                                                              \
        const U16x16 alphaLane = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};                                 \
        const U64x4 alphas = (U64x4)(v) >> 48;                                                                     \
        const U64x4 swapped = __builtin_shufflevector(alphas, alphas, 2, 3, 0, 1);                                 \
        const U64x4 all = alphas & swapped, any = alphas | swapped;                                                \
        if ((any[0] | any[1]) != 0) {                                                                              \
            U16x16 blended;                                                                                        \
            if ((all[0] & all[1]) == 255) {                                                                        \
                blended = alphaLane != 0 ? 255 : ((v) * 255) >> 8;                                                 \
            } else {                                                                                               \
                U8x16 d8;                                                                                          \
                std::memcpy(&d8, (dp), sizeof d8);                                                                 \
                const U16x16 dd = KORVO_WIDEN4(d8);                                                                \
                const U16x16 a = KORVO_ALPHA_TO_ALL(v);                                                            \
                const U16x16 da = KORVO_ALPHA_TO_ALL(dd);                                                          \
                const U16x16 colour = ((a * (v)) >> 8) + ((dd * (256 - a)) >> 8);                                  \
                const U16x16 x = (255 - da) * a;                                                                   \
                const U16x16 alpha = da + ((x + 1 + (x >> 8)) >> 8);                                               \
                blended = alphaLane != 0 ? alpha : colour;                                                         \
                blended = a == 0 ? dd : blended;                                                                   \
            }                                                                                                      \
            const U8x16 out = KORVO_NARROW4(blended);                                                              \
            std::memcpy((dp), &out, sizeof out);                                                                   \
        }                                                                                                          \
    }
#endif

// Sums taps rows of 16-bit cells vertically and blends the pixels over d. The weights may total
// 256 at most: then the high-byte sum reaches 255 x 256 = 65280, the low bytes add up to 255, and
// 65535 still fits a lane. A total of 257 could wrap.
KORVO_KERNEL void FilteredRow16(uint32_t* __restrict d, const uint16_t* const* __restrict rows,
                                const uint16_t* __restrict weights, int taps, int n)
{
#ifdef KORVO_VECTOR_LANES
    int i = 0;
    // Enlargements and reductions to a third or more sum two or three rows:
    // those loops are unrolled.
    if (taps == 2) {
        const uint16_t* __restrict r0 = rows[0];
        const uint16_t* __restrict r1 = rows[1];
        const uint16_t w0 = weights[0], w1 = weights[1];
        for (; i + 4 <= n; i += 4) {
            U16x16 c0, c1;
            std::memcpy(&c0, r0 + 4 * static_cast<size_t>(i), sizeof c0);
            std::memcpy(&c1, r1 + 4 * static_cast<size_t>(i), sizeof c1);
            // The high bytes of the cells are summed here and the low bytes in B, as in
            // KORVO_VERTICAL4. A cell of 65535 at a full weight of 256 gives A = B = 65280, and
            // (65280 + 255) >> 8 is 255.
            const U16x16 A = (c0 >> 8) * w0 + (c1 >> 8) * w1;
            const U16x16 B = (c0 & 0xFF) * w0 + (c1 & 0xFF) * w1;
            const U16x16 v = (A + (B >> 8)) >> 8;
            // The shortcut for an opaque group yields what the full blend would: at alpha 255 the
            // destination's share is d x 1 >> 8 = 0, and v x 255 >> 8 is what remains.
            KORVO_FILTERED_BLEND4(d + i, v);
        }
    } else if (taps == 3) {
        const uint16_t* __restrict r0 = rows[0];
        const uint16_t* __restrict r1 = rows[1];
        const uint16_t* __restrict r2 = rows[2];
        const uint16_t w0 = weights[0], w1 = weights[1], w2 = weights[2];
        for (; i + 4 <= n; i += 4) {
            U16x16 c0, c1, c2;
            std::memcpy(&c0, r0 + 4 * static_cast<size_t>(i), sizeof c0);
            std::memcpy(&c1, r1 + 4 * static_cast<size_t>(i), sizeof c1);
            std::memcpy(&c2, r2 + 4 * static_cast<size_t>(i), sizeof c2);
            // The three weights share the same limit of 256 in total, so the partial sums stay in
            // their lanes in whatever order the rows are added.
            const U16x16 A = (c0 >> 8) * w0 + (c1 >> 8) * w1 + (c2 >> 8) * w2;
            const U16x16 B = (c0 & 0xFF) * w0 + (c1 & 0xFF) * w1 + (c2 & 0xFF) * w2;
            const U16x16 v = (A + (B >> 8)) >> 8;
            KORVO_FILTERED_BLEND4(d + i, v);
        }
    }
    // Serves the other tap counts. After one of the unrolled loops fewer than four pixels are
    // left, so this loop is passed over and the tail follows directly.
    for (; i + 4 <= n; i += 4) {
        KORVO_VERTICAL4(v, i);
        KORVO_FILTERED_BLEND4(d + i, v);
    }
    if (i < n) {
        // The tail is blended in a buffer of four pixels and only the real ones are copied back,
        // so nothing past the end of d is read or written.
        uint32_t tail[4] = {0, 0, 0, 0};
        const size_t left = sizeof(uint32_t) * static_cast<size_t>(n - i);
        std::memcpy(tail, d + i, left);
        // Four cells are still read from each row. With n = 6 the tail starts at 4 and reads cells
        // 4 to 7, so the rows must be padded to a multiple of four cells; what the padding holds
        // does not reach the picture.
        KORVO_VERTICAL4(v, i);
        KORVO_FILTERED_BLEND4(tail, v);
        std::memcpy(d + i, tail, left);
    }
#else
    for (int i = 0; i < n; ++i) {
        uint32_t sum[4] = {0, 0, 0, 0};
        for (int k = 0; k < taps; ++k)
            for (int ch = 0; ch < 4; ++ch)
                sum[ch] += uint32_t(rows[k][4 * i + ch]) * weights[k];
        const uint32_t D = d[i];
        const uint32_t a = sum[3] >> 16;
        const uint32_t ia = 256 - a, da = D >> 24;
        const uint32_t red = ((a * (sum[2] >> 16)) >> 8) + ((((D >> 16) & 0xFF) * ia) >> 8);
        const uint32_t green = ((a * (sum[1] >> 16)) >> 8) + ((((D >> 8) & 0xFF) * ia) >> 8);
        const uint32_t blue = ((a * (sum[0] >> 16)) >> 8) + (((D & 0xFF) * ia) >> 8);
        const uint32_t alpha = da + PixelMath::Div255((255 - da) * a);
        // With a = 0 the pixel is not written at all, matching the vector blend, which returns the
        // destination for transparent pixels.
        if (a != 0)
            d[i] = (alpha << 24) | (red << 16) | (green << 8) | blue;
    }
#endif
}

} // namespace Korvo::BlitKernels
