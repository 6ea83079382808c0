// The one routine from which every span filler is made: a target format and
// a set of kind bits (textured, blend, Gouraud, colourise, smooth) pick the
// shading step at compile time, so no pixel loop tests a drawing flag.
// Internal to the rasterizer.
#pragma once

#include "graphics/VectorLanes.h"
#include "raster/TriScan.h"

#include <cstring>

#if defined(__GNUC__) || defined(__clang__)
#define KORVO_TRI_INLINE __attribute__((always_inline)) inline
#else
#define KORVO_TRI_INLINE inline
#endif

namespace Korvo::tri {

// 32-bit targets.
struct Argb8888 {
    using Pixel = uint32_t;
    static constexpr bool kKeepsAlpha = true;

    // The source laid over a pixel that keeps unpremultiplied colour with its
    // own alpha: the alpha is the union of the coverages and the colour their
    // weighted mean. p are the source terms, sa the source alpha.
    static void Composite(uint32_t& pixel, uint32_t sa, uint32_t pr, uint32_t pg, uint32_t pb)
    {
        const uint32_t old = pixel;
        const uint32_t da = old >> 24;
        const uint32_t divisor = 256 - (((256 - da) * (256 - sa)) >> 8);
        // Both coverages 0 (a clear pixel under a source of alpha 0): there is
        // no colour to average, so the pixel stays as it is.
        if (divisor == 0)
            return;
        auto mix = [&](int shift, uint32_t p) {
            return ((((Channel(old, shift) * da) >> 8) * (256 - sa) + 256 * p) / divisor) & 0xFF;
        };
        pixel = ((divisor - 1) & 0xFF) << 24 | mix(16, pr) << 16 | mix(8, pg) << 8 | mix(0, pb);
    }
};

struct Rgb888 {
    using Pixel = uint32_t;
    static constexpr bool kKeepsAlpha = false;

    // A weighted sum with no division; the top byte of the pixel takes no part.
    static void Composite(uint32_t& pixel, uint32_t sa, uint32_t pr, uint32_t pg, uint32_t pb)
    {
        const uint32_t old = pixel;
        const uint32_t keep = 255 - sa;
        auto mix = [&](int shift, uint32_t p) { return ((Channel(old, shift) * keep) >> 8) + p; };
        pixel = 0xFF000000 | Rgb(mix(16, pr), mix(8, pg), mix(0, pb));
    }
};

// 16-bit targets. Colours inside a filler are 0xAARRGGBB words; these pack
// them and mix them into a pixel.
struct Rgb565 {
    using Pixel = uint16_t;

    static uint32_t Pack(uint32_t c) { return ((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F); }
    // Every field times k / 32, k = (255 - alpha) / 8.
    static uint32_t Fade(uint32_t pixel, uint32_t alpha)
    {
        const uint32_t k = (255 - alpha) >> 3;
        return ((((pixel & 0xF81F) * k) >> 5) & 0xF81F) | ((((pixel & 0x07E0) * k) >> 5) & 0x07E0);
    }
    static uint32_t Weigh(uint32_t c, uint32_t alpha)
    {
        return ((Channel(c, 16) * alpha) >> 11) << 11 | ((Channel(c, 8) * alpha) >> 10) << 5 |
               (Channel(c, 0) * alpha) >> 11;
    }
    static uint16_t Finish(uint32_t pixel) { return uint16_t(pixel); }
};

struct Rgb555 {
    using Pixel = uint16_t;

    static uint32_t Pack(uint32_t c) { return ((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F); }
    static uint32_t Fade(uint32_t pixel, uint32_t alpha)
    {
        const uint32_t k = (255 - alpha) >> 3;
        return ((((pixel & 0x7C1F) * k) >> 5) & 0x7C1F) | ((((pixel & 0x03E0) * k) >> 5) & 0x03E0);
    }
    static uint32_t Weigh(uint32_t c, uint32_t alpha)
    {
        return ((Channel(c, 16) * alpha) >> 11) << 10 | ((Channel(c, 8) * alpha) >> 11) << 5 |
               (Channel(c, 0) * alpha) >> 11;
    }
    // The top bit is written as 0 by every write.
    static uint16_t Finish(uint32_t pixel) { return uint16_t(pixel & 0x7FFF); }
};

template <class Format>
constexpr bool kIs32Bit = sizeof(typename Format::Pixel) == 4;

// The integer part of an interpolated channel.
inline uint32_t IntPart(int32_t value) { return uint32_t(value) >> 16; }

// Per-pixel shading of the 32-bit families. Gouraud kinds with colourise have
// their vertex colours multiplied by the draw colour beforehand and shade as
// plain Gouraud kinds.
template <class Format, unsigned kKind>
struct Shade32 {
    static constexpr bool kTex = kKind & kTextured;
    static constexpr bool kBlended = kKind & kBlend;
    static constexpr bool kGour = kKind & kGouraud;
    static constexpr bool kColor = kKind & kColorize;
    static constexpr bool kSmoothed = kKind & kSmooth;
    static constexpr bool kModulated = kGour || kColor;

    const TriTextureInfo* texture;
    const TriColorInfo* color;

    static void WriteOpaque(uint32_t& pixel, uint32_t r, uint32_t g, uint32_t b) { pixel = 0xFF000000 | Rgb(r, g, b); }

    void operator()(uint32_t& pixel, const int32_t* value) const
    {
        if constexpr (!kTex) {
            const uint32_t a = uint32_t(value[kA]);
            if (a > 0xF00000) {
                WriteOpaque(pixel, IntPart(value[kR]), IntPart(value[kG]), IntPart(value[kB]));
            } else if (a > 0x80000) {
                const uint32_t sa = a >> 16;
                if constexpr (Format::kKeepsAlpha)
                    Format::Composite(pixel, sa, (uint32_t(value[kR]) * sa) >> 24,
                                      ((uint32_t(value[kG]) >> 8) * sa) >> 16, (IntPart(value[kB]) * sa) >> 8);
                else
                    Format::Composite(pixel, sa, (IntPart(value[kR]) * sa) >> 8, (IntPart(value[kG]) * sa) >> 8,
                                      (IntPart(value[kB]) * sa) >> 8);
            }
            return;
        } else {
            const uint32_t texel = kSmoothed ? SampleSmooth(*texture, value[kU], value[kV])
                                             : FetchTexel(*texture, value[kU], value[kV]);
            if constexpr (!kBlended && !kModulated) {
                pixel = texel | 0xFF000000;
                return;
            } else {
                // The opacity m_a and channel factors of the mode, and the
                // source colour s.
                uint32_t ma = 255, mr = 255, mg = 255, mb = 255;
                if constexpr (kGour) {
                    ma = IntPart(value[kA]);
                    mr = IntPart(value[kR]);
                    mg = IntPart(value[kG]);
                    mb = IntPart(value[kB]);
                } else if constexpr (kColor) {
                    ma = uint32_t(color->alpha);
                    mr = uint32_t(color->red);
                    mg = uint32_t(color->green);
                    mb = uint32_t(color->blue);
                }
                uint32_t sr = Channel(texel, 16), sg = Channel(texel, 8), sb = Channel(texel, 0);
                if constexpr (kModulated) {
                    sr = (sr * mr) >> 8;
                    sg = (sg * mg) >> 8;
                    sb = (sb * mb) >> 8;
                }

                uint32_t sa;
                if constexpr (kBlended) {
                    const uint32_t ta = texel >> 24;
                    if (ta <= 8)
                        return;
                    sa = kModulated ? (ma * ta) >> 8 : ta;
                } else {
                    sa = (ma * 255) >> 8;
                }
                // Smooth sources are premultiplied already; the opacity of a
                // modulated mode is multiplied in.
                if constexpr (kSmoothed && kModulated) {
                    sr = (sr * ma) >> 8;
                    sg = (sg * ma) >> 8;
                    sb = (sb * ma) >> 8;
                }
                if (sa >= 240) {
                    WriteOpaque(pixel, sr, sg, sb);
                } else if constexpr (kSmoothed) {
                    Format::Composite(pixel, sa, sr, sg, sb);
                } else {
                    Format::Composite(pixel, sa, (sr * sa) >> 8, (sg * sa) >> 8, (sb * sa) >> 8);
                }
            }
        }
    }

    // The nearest-texel blends (plain or in the draw colour) into targets
    // without alpha, as the particles draw: a whole span at once, four
    // pixels at a time in 16-bit lanes, each pixel exactly what the step
    // above makes of it. value holds u and v at the first pixel and is left
    // past the last; step is their change per column.
    static constexpr bool kSpanKind = kTex && kBlended && !kGour && !kSmoothed && !Format::kKeepsAlpha;

    // Inlined into the row walk: particles' spans are short, and the call
    // and the setup of the constants would weigh on each of them.
    KORVO_TRI_INLINE void Span(uint32_t* pixel, int32_t count, int32_t* value, const int32_t* step) const
        requires(kSpanKind)
    {
        // Locals, which no pixel store can alias, for the walk and the texture.
        int32_t u = value[kU], v = value[kV];
        const int32_t stepU = step[kU], stepV = step[kV];
        const TriTextureInfo tex = *texture;
        auto fetch = [&] {
            const uint32_t t = FetchTexel(tex, u, v);
            u = Add(u, stepU);
            v = Add(v, stepV);
            return t;
        };
#ifdef KORVO_VECTOR_LANES
        // Two pixels a vector: products of two channels fit 16 bits, and the
        // values end within 0 ... 255, so narrowing them back to bytes keeps
        // them as they are.
        using Lanes::U16x8;
        const uint16_t kr = uint16_t(color->red), kg = uint16_t(color->green), kb = uint16_t(color->blue);
        const U16x8 k = {kb, kg, kr, 0, kb, kg, kr, 0};
        const uint16_t ma = uint16_t(color->alpha);
        // Every lane is at most 255, so this sets the alpha lanes to 255.
        const U16x8 opaqueAlpha = {0, 0, 0, 255, 0, 0, 0, 255};
        auto blend2 = [&](U16x8 t, U16x8 d) {
            const U16x8 ta = Lanes::AlphaToAll(t);
            U16x8 source = t, sa = ta;
            if constexpr (kColor) {
                source = (t * k) >> 8;
                sa = (ta * ma) >> 8;
            }
            const U16x8 mixed = ((d * (255 - sa)) >> 8) + ((source * sa) >> 8);
            const U16x8 out = (sa > 239 ? source : mixed) | opaqueAlpha;
            return ta > 8 ? out : d;
        };
        for (; count >= 4; count -= 4, pixel += 4) {
            const uint32_t t0 = fetch(), t1 = fetch(), t2 = fetch(), t3 = fetch();
            // Texels of alpha 8 or less leave their pixels: four of them at once.
            if (((t0 | t1 | t2 | t3) >> 24) <= 8)
                continue;
            // Put together in registers (through memory, four stores read
            // back as one would stall).
            const Lanes::U8x16 t = (Lanes::U8x16)Lanes::U32x4{t0, t1, t2, t3};
            Lanes::U8x16 d;
            std::memcpy(&d, pixel, sizeof d);
            const Lanes::U8x16 out = Lanes::Narrow(blend2(Lanes::WidenLow(t), Lanes::WidenLow(d)),
                                                   blend2(Lanes::WidenHigh(t), Lanes::WidenHigh(d)));
            std::memcpy(pixel, &out, sizeof out);
        }
#endif
        value[kU] = u;
        value[kV] = v;
        for (; count > 0; --count, ++pixel) {
            (*this)(*pixel, value);
            value[kU] = Add(value[kU], stepU);
            value[kV] = Add(value[kV], stepV);
        }
    }
};

// Per-pixel shading of the 16-bit families.
template <class Format, unsigned kKind>
struct Shade16 {
    static constexpr bool kTex = kKind & kTextured;
    static constexpr bool kBlended = kKind & kBlend;
    static constexpr bool kGour = kKind & kGouraud;
    static constexpr bool kColor = kKind & kColorize;
    static constexpr bool kSmoothed = kKind & kSmooth;
    static constexpr bool kModulated = kGour || kColor;

    const TriTextureInfo* texture;
    const TriColorInfo* color;

    static void Blend(uint16_t& pixel, uint32_t c, uint32_t alpha)
    {
        pixel = Format::Finish(Format::Fade(pixel, alpha) + Format::Weigh(c, alpha));
    }
    // Blend of a colour that is weighted by alpha already.
    static void BlendWeighted(uint16_t& pixel, uint32_t m, uint32_t alpha)
    {
        pixel = Format::Finish(Format::Fade(pixel, alpha) + Format::Pack(m));
    }
    static uint32_t Modulate(uint32_t c, uint32_t kr, uint32_t kg, uint32_t kb)
    {
        return Rgb((Channel(c, 16) * kr) >> 8, (Channel(c, 8) * kg) >> 8, (Channel(c, 0) * kb) >> 8);
    }
    static uint32_t Scale(uint32_t m, uint32_t a)
    {
        return Rgb((Channel(m, 16) * a) >> 8, (Channel(m, 8) * a) >> 8, (Channel(m, 0) * a) >> 8);
    }

    void operator()(uint16_t& pixel, const int32_t* value) const
    {
        if constexpr (!kTex) {
            const uint32_t a = uint32_t(value[kA]);
            const uint32_t c = Rgb(IntPart(value[kR]), IntPart(value[kG]), IntPart(value[kB]));
            if (a > 0xF00000)
                pixel = Format::Finish(Format::Pack(c));
            else if (a > 0x80000)
                Blend(pixel, c, a >> 16);
            return;
        } else {
            const uint32_t texel = kSmoothed ? SampleSmooth(*texture, value[kU], value[kV])
                                             : FetchTexel(*texture, value[kU], value[kV]);
            if constexpr (!kBlended && !kModulated) {
                pixel = Format::Finish(Format::Pack(texel));
                return;
            } else {
                // The modulating colour K.
                uint32_t ka = 255, kr = 255, kg = 255, kb = 255;
                if constexpr (kGour && kColor) {
                    ka = (uint32_t(color->alpha) * uint32_t(value[kA])) >> 24;
                    kr = (uint32_t(color->red) * uint32_t(value[kR])) >> 24;
                    kg = (uint32_t(color->green) * uint32_t(value[kG])) >> 24;
                    kb = (uint32_t(color->blue) * uint32_t(value[kB])) >> 24;
                } else if constexpr (kGour) {
                    ka = IntPart(value[kA]);
                    kr = IntPart(value[kR]);
                    kg = IntPart(value[kG]);
                    kb = IntPart(value[kB]);
                } else if constexpr (kColor) {
                    ka = uint32_t(color->alpha);
                    kr = uint32_t(color->red);
                    kg = uint32_t(color->green);
                    kb = uint32_t(color->blue);
                }

                uint32_t alpha;
                if constexpr (kBlended) {
                    const uint32_t ta = texel >> 24;
                    if (ta <= 8)
                        return;
                    alpha = kModulated ? (ka * ta) >> 8 : ta;
                } else {
                    alpha = (ka * 255) >> 8;
                }

                uint32_t c = texel;
                if constexpr (kModulated) {
                    c = Modulate(texel, kr, kg, kb);
                    if constexpr (kSmoothed)
                        c = Scale(c, ka);
                }
                if (alpha >= 240)
                    pixel = Format::Finish(Format::Pack(c));
                else if constexpr (kSmoothed)
                    BlendWeighted(pixel, c, alpha);
                else
                    Blend(pixel, c, alpha);
            }
        }
    }
};

// Every filler: copies the three records (the caller's stay unchanged), gives
// the copies the draw colour when a kind multiplies it into the vertex
// colours, and scans the triangle with the kind's shading step.
template <class Format, unsigned kKind>
void FillTriangle(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture,
                  const TriColorInfo* color, const TriPixelClip& clip)
{
    constexpr bool kTex = kKind & kTextured;
    constexpr bool kGour = kKind & kGouraud;
    constexpr bool kColor = kKind & kColorize;

    int32_t vertex[3][kFieldCount];
    for (int i = 0; i < 3; ++i) {
        const TriVertexFixed& v = vertices[i];
        const int32_t fields[kFieldCount] = {v.x, v.y, v.a, v.r, v.g, v.b, v.u, v.v};
        for (int f = 0; f < kFieldCount; ++f)
            vertex[i][f] = fields[f];
    }
    // The 32-bit families and the untextured 16-bit ones take the draw colour
    // in once per triangle; the textured 16-bit ones per pixel.
    if constexpr (kGour && kColor && (kIs32Bit<Format> || !kTex)) {
        const uint32_t channel[4] = {uint32_t(color->alpha), uint32_t(color->red), uint32_t(color->green),
                                     uint32_t(color->blue)};
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 4; ++c)
                vertex[i][kA + c] = int32_t((uint32_t(vertex[i][kA + c]) * channel[c]) >> 8);
    }

    constexpr int kLo = kGour ? kA : kU;
    constexpr int kHi = kTex ? kFieldCount : kU;
    using Shader = std::conditional_t<kIs32Bit<Format>, Shade32<Format, kKind>, Shade16<Format, kKind>>;
    ScanTriangle<typename Format::Pixel, kLo, kHi>(vertex, pixels, pitch, clip, Shader{texture, color});
}

} // namespace Korvo::tri

// Defines a named filler as one instance of the template; the filler files
// (which use namespace tri) list their table entries with it.
#define KORVO_FILLER(name, format, kind)                                                                   \
    void name(const TriVertexFixed* vertices, void* pixels, uint32_t pitch, const TriTextureInfo* texture, \
              const TriColorInfo* color, const TriPixelClip* clip)                                         \
    {                                                                                                      \
        FillTriangle<format, kind>(vertices, pixels, pitch, texture, color, *clip);                        \
    }
