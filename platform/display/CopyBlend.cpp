#include "platform/display/CopyBlend.h"

#include "platform/system/VectorLanes.h"

#include <cstring>

namespace platform {

namespace {

uint32_t BlendPixel(uint32_t s, uint32_t d)
{
    const uint32_t a = s >> 24;
    if (a == 0)
        return d;
    if (a == 255)
        return s;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= ((((s >> shift) & 0xFF) * a >> 8) + (((d >> shift) & 0xFF) * (255 - a) >> 8)) << shift;
    return out;
}

void BlendRow(const uint32_t* texels, uint32_t* target, int n)
{
    int k = 0;
#ifdef KORVO_VECTOR_LANES
    using Lanes::U16x8;
    // Four pixels a step, each channel in a 16-bit lane: 255 * 255 fits.
    const U16x8 full = {255, 255, 255, 255, 255, 255, 255, 255};
    auto blend2 = [&](U16x8 s, U16x8 d) {
        const U16x8 a = Lanes::AlphaToAll(s);
        const U16x8 mixed = ((s * a) >> 8) + ((d * (full - a)) >> 8);
        // The two ends the renderer takes apart: kept, and replaced.
        const U16x8 keep = (U16x8)(a == 0);
        const U16x8 take = (U16x8)(a == full);
        return (mixed & ~(keep | take)) | (d & keep) | (s & take);
    };
    for (; k + 4 <= n; k += 4) {
        const FourAlphas alphas = AlphasOfFour(texels + k);
        if (alphas == FourAlphas::kClear)
            continue;
        if (alphas == FourAlphas::kOpaque) {
            std::memcpy(target + k, texels + k, 16);
            continue;
        }
        Lanes::U8x16 s, d;
        std::memcpy(&s, texels + k, sizeof s);
        std::memcpy(&d, target + k, sizeof d);
        const Lanes::U8x16 out = Lanes::Narrow(blend2(Lanes::WidenLow(s), Lanes::WidenLow(d)),
                                               blend2(Lanes::WidenHigh(s), Lanes::WidenHigh(d)));
        std::memcpy(target + k, &out, sizeof out);
    }
#endif
    for (; k < n; ++k)
        target[k] = BlendPixel(texels[k], target[k]);
}

// The modulated blend of one texel s over the pixel d.
uint32_t BlendModulatedPixel(uint32_t s, uint32_t d, uint32_t mod)
{
    const uint32_t a = Div255((s >> 24) * (mod >> 24));
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = Div255(((s >> shift) & 0xFF) * ((mod >> shift) & 0xFF));
        out |= (Div255(c * a) + Div255(((d >> shift) & 0xFF) * (255 - a))) << shift;
    }
    return out;
}

void BlendModulatedRow(const uint32_t* texels, uint32_t* target, int n, uint32_t mod)
{
    int k = 0;
#ifdef KORVO_VECTOR_LANES
    using Lanes::U16x8;
    // Four pixels a step, each channel in a 16-bit lane. The modulation's
    // alpha sits in the alpha lanes, so one product modulates all four
    // channels; what the alpha lanes blend to is cleared after.
    const U16x8 full = {255, 255, 255, 255, 255, 255, 255, 255};
    const U16x8 m = Lanes::WidenLow((Lanes::U8x16)(Lanes::U32x4{mod, mod, mod, mod}));
    auto blend2 = [&](U16x8 s, U16x8 d) {
        const U16x8 modulated = Lanes::Div255(s * m);
        const U16x8 a = Lanes::AlphaToAll(modulated);
        return Lanes::Div255(modulated * a) + Lanes::Div255(d * (full - a));
    };
    auto four = [&](const uint32_t* from, uint32_t* to) {
        Lanes::U32x4 out;
        std::memcpy(&out, to, sizeof out);
        if (AlphasOfFour(from) != FourAlphas::kClear) {
            Lanes::U8x16 s;
            std::memcpy(&s, from, sizeof s);
            const auto d = (Lanes::U8x16)out;
            out = (Lanes::U32x4)Lanes::Narrow(blend2(Lanes::WidenLow(s), Lanes::WidenLow(d)),
                                              blend2(Lanes::WidenHigh(s), Lanes::WidenHigh(d)));
        }
        out &= 0xFFFFFFu;
        std::memcpy(to, &out, sizeof out);
    };
    for (; k + 4 <= n; k += 4)
        four(texels + k, target + k);
    if (k < n) {
        // The last one to three pixels through the same step, in a copy
        // padded with clear texels: small pictures are mostly such ends.
        uint32_t from[4] = {}, to[4] = {};
        const size_t bytes = size_t(n - k) * 4;
        std::memcpy(from, texels + k, bytes);
        std::memcpy(to, target + k, bytes);
        four(from, to);
        std::memcpy(target + k, to, bytes);
        k = n;
    }
#endif
    for (; k < n; ++k)
        target[k] = BlendModulatedPixel(texels[k], target[k], mod);
}

// Runs blendRow(texels, target) over each of h rows of both.
template <typename BlendRowFn>
void EachRow(const uint32_t* texels, size_t texPitch, uint32_t* target, size_t targetPitch, int h, BlendRowFn blendRow)
{
    for (int row = 0; row < h; ++row)
        blendRow(texels + size_t(row) * texPitch, target + size_t(row) * targetPitch);
}

} // namespace

void BlendCopy(const uint32_t* texels, size_t texPitch, uint32_t* target, size_t targetPitch, int w, int h)
{
    EachRow(texels, texPitch, target, targetPitch, h,
            [w](const uint32_t* from, uint32_t* to) { BlendRow(from, to, w); });
}

void BlendCopyModulated(const uint32_t* texels, size_t texPitch, uint32_t* target, size_t targetPitch, int w, int h,
                        uint32_t mod)
{
    EachRow(texels, texPitch, target, targetPitch, h,
            [w, mod](const uint32_t* from, uint32_t* to) { BlendModulatedRow(from, to, w, mod); });
}

} // namespace platform
