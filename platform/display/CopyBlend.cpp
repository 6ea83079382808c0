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

} // namespace

void BlendCopy(const uint32_t* texels, size_t texPitch, uint32_t* target, size_t targetPitch, int w, int h)
{
    for (int row = 0; row < h; ++row)
        BlendRow(texels + size_t(row) * texPitch, target + size_t(row) * targetPitch, w);
}

} // namespace platform
