// The blend row kernels over partly transparent runs of every width from 0
// to 40 and every start within a vector: the vector body gives exactly what
// the kernel gives one pixel at a time (its per-pixel steps, or for the mask
// kernels a padded vector), and those give what the per-pixel blends they
// replace give.
#include "graphics/BlitKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace Korvo;

namespace {

// Native source values (colour premultiplied by (alpha + 1) / 256), mostly
// partly transparent, with some transparent and opaque pixels among them.
std::vector<uint32_t> NativeRun(size_t n, uint32_t seed)
{
    std::vector<uint32_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        uint32_t a = (seed >> 8) % 256;
        if (i % 11 == 5)
            a = 0;
        else if (i % 13 == 7)
            a = 255;
        uint32_t v = a << 24;
        for (int s = 0; s < 24; s += 8)
            v |= ((((seed >> (s / 2)) & 0xFF) * (a + 1)) >> 8) << s;
        out[i] = v;
    }
    return out;
}

// Straight-alpha pixels of the same kind.
std::vector<uint32_t> StraightRun(size_t n, uint32_t seed)
{
    std::vector<uint32_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        out[i] = seed ^ (seed << 13);
    }
    return out;
}

// Destination pixels: any colour, and any top byte (the surfaces' X byte).
std::vector<uint32_t> Destination(size_t n, uint32_t seed)
{
    std::vector<uint32_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 69069u + 1u;
        out[i] = seed;
    }
    return out;
}

// The per-pixel blends of the 32-bit surfaces.
uint32_t WhiteStep(uint32_t d, uint32_t s)
{
    const uint32_t a = s >> 24, iw = 256 - a;
    if (a == 0)
        return d;
    return s + ((((d & 0xFF00FFu) * iw) >> 8) & 0xFF00FFu) + ((((d & 0xFF00u) * iw) >> 8) & 0xFF00u);
}

uint32_t ColourStep(uint32_t d, uint32_t s, const uint32_t k[3], uint32_t ca)
{
    const uint32_t a = s >> 24;
    if (a == 0)
        return d;
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const uint32_t m = 0xFF0000u >> (8 * c);
        out += (a == 255 && ca == 255) ? (((s & m) * k[c]) >> 8) & m
                                       : ((((d & m) * (256 - a * ca / 255) + (s & m) * k[c])) >> 8) & m;
    }
    return out;
}

// The memory blend onto opaque pixels.
uint32_t OverOpaqueStep(uint32_t d, uint32_t s)
{
    const uint32_t sa = s >> 24, ia = 256 - sa;
    if (sa == 0)
        return d;
    const uint32_t rb = ((((d & 0xFF00FF) * ia) >> 8) + (((s & 0xFF00FF) * sa) >> 8)) & 0xFF00FF;
    const uint32_t g = (((d & 0xFF00) * ia + (s & 0xFF00) * sa) >> 8) & 0xFF00;
    return 0xFF000000u | rb | g;
}

using Kernel = std::function<void(uint32_t*, const uint32_t*, int)>;
using Step = std::function<uint32_t(uint32_t, uint32_t)>;

// Runs the kernel over n pixels from offset start of the buffers (so the
// run begins at every place within a vector), over the same n one pixel at
// a time, and through the step; the first difference as text.
std::string Compare(const Kernel& kernel, const Step& step, const std::vector<uint32_t>& src,
                    const std::vector<uint32_t>& dst, int start, int n)
{
    std::vector<uint32_t> whole = dst, single = dst, stepped = dst;
    kernel(whole.data() + start, src.data() + start, n);
    for (int i = start; i < start + n; ++i) {
        kernel(single.data() + i, src.data() + i, 1);
        stepped[size_t(i)] = step(dst[size_t(i)], src[size_t(i)]);
    }
    for (size_t i = 0; i < dst.size(); ++i) {
        if (whole[i] != single[i] || whole[i] != stepped[i]) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "start %d width %d pixel %zu: %08x in the run, %08x alone, %08x by the step (d %08x, s %08x)",
                          start, n, i, whole[i], single[i], stepped[i], dst[i], src[i]);
            return text;
        }
    }
    return "";
}

void CheckEveryWidthAndStart(const Kernel& kernel, const Step& step, bool native)
{
    for (int n = 0; n <= 40; ++n) {
        for (int start = 0; start < 8; ++start) {
            const size_t size = size_t(start + n + 8);
            const uint32_t seed = uint32_t(n * 8 + start);
            const std::vector<uint32_t> src = native ? NativeRun(size, seed) : StraightRun(size, seed);
            std::vector<uint32_t> dst = Destination(size, seed + 1000);
            if (!native)
                for (uint32_t& d : dst)
                    d |= 0xFF000000u;
            const std::string difference = Compare(kernel, step, src, dst, start, n);
            ASSERT_EQ(difference, "");
        }
    }
}

TEST(BlitKernels, NativeWhiteOnEveryWidthAndStart)
{
    CheckEveryWidthAndStart(BlitKernels::OverNativeWhite32, WhiteStep, true);
}

TEST(BlitKernels, NativeColourOnEveryWidthAndStart)
{
    struct Tint {
        uint32_t r, g, b, a;
    };
    // Grey and coloured, opaque and translucent, and the extremes.
    for (const Tint& t : {Tint{128, 128, 128, 255}, Tint{255, 230, 120, 255}, Tint{200, 200, 200, 128},
                          Tint{30, 200, 90, 100}, Tint{255, 255, 255, 1}, Tint{0, 0, 0, 255}}) {
        SCOPED_TRACE(std::to_string(t.r) + "," + std::to_string(t.g) + "," + std::to_string(t.b) + "," +
                     std::to_string(t.a));
        const uint32_t k[3] = {t.r * t.a / 255, t.g * t.a / 255, t.b * t.a / 255};
        CheckEveryWidthAndStart(
            [&](uint32_t* d, const uint32_t* s, int n) { BlitKernels::OverNativeColour32(d, s, n, k[0], k[1], k[2], t.a); },
            [&](uint32_t d, uint32_t s) { return ColourStep(d, s, k, t.a); }, true);
    }
}

TEST(BlitKernels, OverOpaqueWhiteOnEveryWidthAndStart)
{
    CheckEveryWidthAndStart(BlitKernels::OverOpaqueWhite, OverOpaqueStep, false);
}

// The translucent fill, against the fill's own per-channel arithmetic, for
// colours of every kind at alphas from transparent to opaque.
// The nearest stretch's tint, pixel by pixel as the stretch of any surface
// form blends it, with 64-bit products under each channel's mask.
uint32_t TintStep(uint32_t d, uint32_t s, const uint32_t (&f)[3], uint32_t ca)
{
    const uint32_t k = (s >> 24) * ca / 255;
    if (k == 0)
        return d;
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const uint64_t m = 0xFF0000u >> (8 * c);
        out += uint32_t((((d & m) * (256 - k) + (s & m) * f[c]) >> 8) & m);
    }
    return out;
}

TEST(BlitKernels, TintOnEveryWidthAndStartAndEveryAlpha)
{
    struct Tint {
        uint32_t r, g, b, a;
    };
    for (const Tint& t : {Tint{255, 255, 255, 128}, Tint{255, 230, 120, 255}, Tint{30, 200, 90, 100},
                          Tint{255, 255, 255, 1}, Tint{0, 0, 0, 255}, Tint{200, 10, 255, 254}}) {
        SCOPED_TRACE(std::to_string(t.r) + "," + std::to_string(t.g) + "," + std::to_string(t.b) + "," +
                     std::to_string(t.a));
        const uint32_t f[3] = {t.r * t.a / 255, t.g * t.a / 255, t.b * t.a / 255};
        CheckEveryWidthAndStart([&](uint32_t* d, const uint32_t* s, int n) { BlitKernels::OverNativeTint32(d, s, n, f, t.a); },
                                [&](uint32_t d, uint32_t s) { return TintStep(d, s, f, t.a); }, true);
    }
    // Every texel alpha in every colour alpha: the weight a x A / 255 is
    // taken without a division in the run.
    std::vector<uint32_t> texels(256), under(256);
    for (uint32_t a = 0; a < 256; ++a) {
        texels[a] = a << 24 | (a * 7 / 8) << 16 | (a / 2) << 8 | a;
        under[a] = 0x00FFFFFFu - a * 0x010203u;
    }
    for (uint32_t ca = 0; ca < 256; ++ca) {
        const uint32_t f[3] = {ca, 128 * ca / 255, 0};
        std::vector<uint32_t> run = under;
        BlitKernels::OverNativeTint32(run.data(), texels.data(), 256, f, ca);
        for (uint32_t a = 0; a < 256; ++a)
            ASSERT_EQ(run[a], TintStep(under[a], texels[a], f, ca)) << "alpha " << a << " in colour alpha " << ca;
    }
}

// The additive blends, channel by channel with saturation.
uint32_t AddStep(uint32_t d, uint32_t s, const uint32_t (&f)[3], bool white)
{
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        const uint32_t add = white ? (s >> shift) & 0xFFu : (f[c] * ((s >> shift) & 0xFFu)) / 256;
        out |= std::min<uint32_t>(((d >> shift) & 0xFFu) + add, 255u) << shift;
    }
    return out;
}

TEST(BlitKernels, AddsSaturateEachChannelOnEveryWidthAndStart)
{
    const uint32_t none[3] = {0, 0, 0};
    CheckEveryWidthAndStart(BlitKernels::AddWhite32, [&](uint32_t d, uint32_t s) { return AddStep(d, s, none, true); },
                            true);
    for (const std::array<uint32_t, 3>& tint : {std::array<uint32_t, 3>{255, 255, 255}, {255, 128, 0}, {1, 200, 77}}) {
        const uint32_t f[3] = {tint[0], tint[1], tint[2]};
        SCOPED_TRACE(std::to_string(f[0]) + "," + std::to_string(f[1]) + "," + std::to_string(f[2]));
        CheckEveryWidthAndStart([&](uint32_t* d, const uint32_t* s, int n) { BlitKernels::AddTint32(d, s, n, f); },
                                [&](uint32_t d, uint32_t s) { return AddStep(d, s, f, false); }, true);
    }
}

// The nearest stretch's additive blends leave a pixel under a blank source
// word whole, top byte included; any other pixel takes the saturated sum.
TEST(BlitKernels, AddsKeepingBlankSourcesOnEveryWidthAndStart)
{
    const uint32_t none[3] = {0, 0, 0};
    auto keeping = [](auto add) {
        return [add](uint32_t d, uint32_t s) { return s == 0 ? d : add(d, s); };
    };
    CheckEveryWidthAndStart(BlitKernels::AddWhiteKeepBlank32,
                            keeping([&](uint32_t d, uint32_t s) { return AddStep(d, s, none, true); }), true);
    for (const std::array<uint32_t, 3>& tint :
         {std::array<uint32_t, 3>{255, 255, 255}, {255, 128, 0}, {1, 200, 77}, {0, 0, 0}}) {
        const uint32_t f[3] = {tint[0], tint[1], tint[2]};
        SCOPED_TRACE(std::to_string(f[0]) + "," + std::to_string(f[1]) + "," + std::to_string(f[2]));
        CheckEveryWidthAndStart(
            [&](uint32_t* d, const uint32_t* s, int n) { BlitKernels::AddTintKeepBlank32(d, s, n, f); },
            keeping([&](uint32_t d, uint32_t s) { return AddStep(d, s, f, false); }), true);
    }
    // Every texel alpha and colour level under every tint level: words with
    // a colour of 0 but an alpha, and blank words, side by side.
    std::vector<uint32_t> texels(256), under(256);
    for (uint32_t v = 0; v < 256; ++v) {
        texels[v] = v % 3 == 0 ? 0 : (v << 24 | (v % 5 == 0 ? 0 : v * 0x010101u));
        under[v] = 0xA5000000u | (255 - v) << 16 | v << 8 | (v * 7) % 256;
    }
    for (uint32_t k = 0; k < 256; ++k) {
        const uint32_t f[3] = {k, 255 - k, k / 2};
        std::vector<uint32_t> run = under;
        BlitKernels::AddTintKeepBlank32(run.data(), texels.data(), 256, f);
        for (uint32_t v = 0; v < 256; ++v)
            ASSERT_EQ(run[v], texels[v] == 0 ? under[v] : AddStep(under[v], texels[v], f, false))
                << "texel " << v << " under tint " << k;
    }
}

// An opaque fill writes its word over the row it is given and nothing past
// either end, whatever the row's width and start against the eight-word steps.
TEST(BlitKernels, FillSetsEachWordOfItsRowAndNoOther)
{
    for (uint32_t word : {0x00000000u, 0x00FFFFFFu, 0x00102030u}) {
        SCOPED_TRACE(std::to_string(word));
        CheckEveryWidthAndStart([&](uint32_t* d, const uint32_t*, int n) { BlitKernels::Fill32(d, n, word); },
                                [&](uint32_t, uint32_t) { return word; }, true);
    }
}

TEST(BlitKernels, FillOverGivesEachChannelItsOwnBlend)
{
    for (uint32_t alpha : {0u, 1u, 64u, 127u, 128u, 200u, 254u}) {
        for (uint32_t colour : {0x000000u, 0xFFFFFFu, 0x102030u, 0xFF00FFu, 0x00FF00u, 0x7F80C1u}) {
            SCOPED_TRACE(std::to_string(alpha) + " " + std::to_string(colour));
            const uint32_t keep = 256 - alpha;
            uint32_t term = 0;
            for (int c = 0; c < 3; ++c) {
                const uint32_t m = 0xFF0000u >> (8 * c);
                term += (((((alpha * ((colour & m) >> (16 - 8 * c)) + 127) >> 8) + 1) * m) >> 8) & m;
            }
            const auto step = [&](uint32_t d, uint32_t) {
                uint32_t out = term;
                for (int c = 0; c < 3; ++c) {
                    const uint32_t m = 0xFF0000u >> (8 * c);
                    out += (((d & m) * keep) >> 8) & m;
                }
                return out;
            };
            CheckEveryWidthAndStart([&](uint32_t* d, const uint32_t*, int n) { BlitKernels::FillOver32(d, n, term, keep); },
                                    step, true);
        }
    }
}

// The alpha-mask kernels blend the white of each alpha, which is a in every
// byte of a native value, as the native kernels do.
TEST(BlitKernels, MaskKernelsBlendTheWhiteOfEachAlpha)
{
    const uint32_t k[3] = {255, 230 * 100 / 255, 120 * 100 / 255};
    for (int n = 0; n <= 40; ++n) {
        for (int start = 0; start < 8; ++start) {
            const size_t size = size_t(start + n + 8);
            std::vector<uint8_t> mask(size);
            std::vector<uint32_t> white(size);
            for (size_t i = 0; i < size; ++i) {
                mask[i] = uint8_t(i % 7 == 3 ? 0 : i % 9 == 4 ? 255 : (i * 97 + size_t(n)) % 256);
                white[i] = mask[i] * 0x01010101u;
            }
            const std::vector<uint32_t> dst = Destination(size, uint32_t(n * 8 + start));
            // The kernels are handed the mask bytes of the white values given.
            auto maskOf = [&](const uint32_t* s) { return mask.data() + (s - white.data()); };
            EXPECT_EQ(Compare([&](uint32_t* d, const uint32_t* s, int m) { BlitKernels::OverMaskWhite32(d, maskOf(s), m); },
                              WhiteStep, white, dst, start, n),
                      "");
            for (uint32_t ca : {255u, 100u})
                EXPECT_EQ(Compare(
                              [&](uint32_t* d, const uint32_t* s, int m) {
                                  BlitKernels::OverMaskColour32(d, maskOf(s), m, k[0], k[1], k[2], ca);
                              },
                              [&](uint32_t d, uint32_t s) { return ColourStep(d, s, k, ca); }, white, dst, start, n),
                          "");
        }
    }
}

// The glyph form of the mask kernels: a rectangle of rows at a pitch, each
// row followed by room pixels and mask bytes the kernel may read (the
// buffers end there, so that a read past the room shows under the address
// sanitizer). Every pixel of the rectangle is the per-pixel blend; every
// pixel outside it, within the room or the gaps between rows, stays what it
// was, though the mask bytes there are not transparent.
TEST(BlitKernels, MaskRectanglesBlendTheirRowsAndLeaveTheirRoom)
{
    constexpr int kRows = 3, kGap = 9;
    const uint32_t k[3] = {255, 230 * 100 / 255, 120 * 100 / 255};
    enum Form { White, Opaque, Translucent };
    for (int n = 0; n <= 40; ++n) {
        for (int room = 0; room <= 8; ++room) {
            const int pitch = n + room + kGap;
            const size_t size = size_t(pitch) * (kRows - 1) + size_t(n + room);
            std::vector<uint8_t> mask(size);
            for (size_t i = 0; i < size; ++i)
                mask[i] = uint8_t(i % 7 == 3 ? 0 : i % 9 == 4 ? 255 : (i * 97 + size_t(n)) % 256);
            const std::vector<uint32_t> dst = Destination(size, uint32_t(n * 9 + room));
            for (Form form : {White, Opaque, Translucent}) {
                const uint32_t ca = form == Translucent ? 100 : 255;
                std::vector<uint32_t> drawn = dst, expected = dst;
                if (form == White)
                    BlitKernels::OverMaskWhite32Rect(drawn.data(), pitch, mask.data(), pitch, n, kRows, room);
                else
                    BlitKernels::OverMaskColour32Rect(drawn.data(), pitch, mask.data(), pitch, n, kRows, room, k[0],
                                                      k[1], k[2], ca);
                for (int row = 0; row < kRows; ++row) {
                    for (int i = 0; i < n; ++i) {
                        const size_t at = size_t(row) * size_t(pitch) + size_t(i);
                        const uint32_t white = mask[at] * 0x01010101u;
                        expected[at] = form == White ? WhiteStep(dst[at], white) : ColourStep(dst[at], white, k, ca);
                    }
                }
                for (size_t i = 0; i < size; ++i) {
                    ASSERT_EQ(drawn[i], expected[i]) << "width " << n << ", room " << room << ", form " << form
                                                     << ", pixel " << i % size_t(pitch) << " of row " << i / size_t(pitch);
                }
            }
        }
    }
}

// A table of native values whose alphas are only the ends of the range and
// its middle (0, 1, 127, 254, 255), in turn, under colours of many values.
std::vector<uint32_t> EdgeAlphaTable()
{
    static const uint32_t alphas[] = {0, 1, 127, 254, 255};
    std::vector<uint32_t> out(256);
    for (uint32_t i = 0; i < 256; ++i) {
        const uint32_t a = alphas[i % 5], c = (i * 53 + 17) & 0xFF;
        out[i] = a << 24 | ((c * (a + 1)) >> 8) << 16 | (((255 - c) * (a + 1)) >> 8) << 8 | (((c ^ 0x5A) * (a + 1)) >> 8);
    }
    return out;
}

// The palette kernels blend the native value of each index's entry, on
// every width and start, white and in colours opaque and translucent.
TEST(BlitKernels, IndexedKernelsBlendTheirTablesEntries)
{
    struct Table {
        const char* name;
        std::vector<uint32_t> entries;
    };
    const Table tables[] = {{"mixed", NativeRun(256, 99)}, {"edge alphas", EdgeAlphaTable()}};
    struct Tint {
        uint32_t k[3];
        uint32_t a;
    };
    const Tint tints[] = {{{200, 60, 255}, 180}, {{255, 230, 120}, 255}, {{128, 128, 128}, 255}, {{1, 1, 1}, 1},
                          {{0, 0, 0}, 254}};
    for (const Table& t : tables) {
        const std::vector<uint32_t>& table = t.entries;
        for (int n = 0; n <= 40; ++n) {
            for (int start = 0; start < 8; ++start) {
                SCOPED_TRACE(std::string(t.name) + " width " + std::to_string(n) + " start " + std::to_string(start));
                const size_t size = size_t(start + n + 8);
                std::vector<uint8_t> indices(size);
                std::vector<uint32_t> words(size);
                for (size_t i = 0; i < size; ++i) {
                    indices[i] = uint8_t((i * 37 + size_t(n) * 11) % 256);
                    words[i] = table[indices[i]];
                }
                const std::vector<uint32_t> dst = Destination(size, uint32_t(n * 8 + start));
                auto indicesOf = [&](const uint32_t* s) { return indices.data() + (s - words.data()); };
                EXPECT_EQ(Compare([&](uint32_t* d, const uint32_t* s, int m) {
                                      BlitKernels::OverIndexedWhite32(d, indicesOf(s), table.data(), m);
                                  },
                                  WhiteStep, words, dst, start, n),
                          "");
                for (const Tint& c : tints)
                    EXPECT_EQ(Compare(
                                  [&](uint32_t* d, const uint32_t* s, int m) {
                                      BlitKernels::OverIndexedColour32(d, indicesOf(s), table.data(), m, c.k[0],
                                                                       c.k[1], c.k[2], c.a);
                                  },
                                  [&](uint32_t d, uint32_t s) { return ColourStep(d, s, c.k, c.a); }, words, dst,
                                  start, n),
                              "")
                        << "colour alpha " << c.a;
            }
        }
    }
}

// Every alpha against every destination channel value, for the roundings at
// the ends of the range.
TEST(BlitKernels, NativeBlendsOverEveryAlphaAndChannel)
{
    std::vector<uint32_t> src, dst;
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t c = 0; c < 256; c += 15) {
            const uint32_t p = (c * (a + 1)) >> 8;
            src.push_back(a << 24 | p << 16 | ((255 * (a + 1)) >> 8) << 8 | p / 2);
            dst.push_back(c << 24 | (255 - c) << 16 | c << 8 | (c * 7 & 0xFF));
        }
    const int n = int(src.size());
    EXPECT_EQ(Compare(BlitKernels::OverNativeWhite32, WhiteStep, src, dst, 0, n), "");
    const uint32_t k[3] = {255, 230, 120};
    EXPECT_EQ(Compare([&](uint32_t* d, const uint32_t* s, int m) { BlitKernels::OverNativeColour32(d, s, m, 255, 230, 120, 255); },
                      [&](uint32_t d, uint32_t s) { return ColourStep(d, s, k, 255); }, src, dst, 0, n),
              "");
}

} // namespace
