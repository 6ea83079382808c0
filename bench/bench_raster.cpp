// Triangles per second of the software rasterizer, textured and untextured,
// for each target format, plain and in a translucent tint (the particles'
// colourised blend, also at sparkle size); a rotated sprite drawn into a
// memory image through the matrix path (two textured triangles) beside the
// direct rotated blit; and the rotated blits' bilinear sample alone, in its
// per-channel form beside the one drawn with.
#include "core/Matrix.h"
#include "graphics/MemoryImage.h"
#include "graphics/RotateSampling.h"
#include "raster/TriRasterizer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace Korvo;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kFormats[4] = {kPixelFormat8888, kPixelFormat888, kPixelFormat565, kPixelFormat555};
const char* const kFormatNames[4] = {"8888", "888", "565", "555"};

// A fixed set of triangles about 48 pixels across scattered over the screen,
// some reaching past its edges.
std::vector<TriVertex> MakeTriangles(int count, float reach = 48.0f)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> pos(-20.0f, float(kWidth) + 20.0f);
    std::uniform_real_distribution<float> posY(-20.0f, float(kHeight) + 20.0f);
    std::uniform_real_distribution<float> offset(-reach, reach);
    std::uniform_real_distribution<float> uv(0.0f, 1.0f);
    std::uniform_int_distribution<uint32_t> color(0, 0xFFFFFFFFu);
    std::vector<TriVertex> v;
    for (int i = 0; i < count; ++i) {
        const float x = pos(rng), y = posY(rng);
        for (int k = 0; k < 3; ++k)
            v.push_back(TriVertex{x + offset(rng), y + offset(rng), uv(rng), uv(rng), color(rng) | 0xFF000000u});
    }
    return v;
}

std::vector<uint32_t> MakeTexture()
{
    std::vector<uint32_t> texels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            texels[y * 64 + x] = uint32_t((x * 4) << 16 | (y * 4) << 8 | ((x ^ y) & 63) * 4) | uint32_t(x * 4) << 24;
    return texels;
}

void Rasterize(benchmark::State& state, bool textured, const Color& colour = Color::White, float reach = 48.0f)
{
    InitTriangleFillers();
    const int format = kFormats[state.range(0)];
    const bool smooth = state.range(1) != 0;
    constexpr int kTriangles = 256;
    const std::vector<TriVertex> triangles = MakeTriangles(kTriangles, reach);
    const std::vector<uint32_t> texels = MakeTexture();
    const TriTextureSource texture{texels.data(), 64, 64, true, false};
    const bool wide = format == kPixelFormat8888 || format == kPixelFormat888;
    std::vector<uint32_t> target(size_t(kWidth) * kHeight, 0x80404040);
    const uint32_t pitch = uint32_t(kWidth * (wide ? 4 : 2));
    const Rect clip(0, 0, kWidth, kHeight);

    for (auto _ : state) {
        for (int i = 0; i < kTriangles; ++i)
            RasterizeTrianglesFromSource(&triangles[size_t(i) * 3], 3, textured ? &texture : nullptr, colour, 0,
                                         clip, target.data(), pitch, format, smooth, !textured);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(kFormatNames[state.range(0)]);
    state.counters["triangles"] =
        benchmark::Counter(double(state.iterations()) * kTriangles, benchmark::Counter::kIsRate);
}

void BM_TexturedTriangles(benchmark::State& state) { Rasterize(state, true); }
void BM_UntexturedGouraudTriangles(benchmark::State& state) { Rasterize(state, false); }
// In a translucent tint, as the board's particles draw (the colourised blend).
void BM_TintedTexturedTriangles(benchmark::State& state) { Rasterize(state, true, Color(255, 200, 120, 200)); }
// The same about 12 pixels across, the size of most of the board's sparkles:
// short spans, where each row's setup counts.
void BM_SmallTintedTexturedTriangles(benchmark::State& state)
{
    Rasterize(state, true, Color(255, 200, 120, 200), 12.0f);
}

// --- Rotated sprite ------------------------------------------------------------
// A 256 x 256 sprite (an opaque disc with a soft rim on transparency) turned
// by 0.3 radians about its middle, at a fractional position near the middle
// of a 1024 x 768 target. Both paths filter bilinearly; the matrix path can
// also sample the nearest texel.

constexpr int kSprite = 256;
constexpr double kSpriteAngle = 0.3;
constexpr float kSpriteX = 384.25f, kSpriteY = 256.5f; // top-left before turning

struct SpriteScene {
    SpriteScene()
    {
        std::vector<uint32_t> px(size_t(kSprite) * kSprite);
        const double radius = kSprite * 0.45;
        for (int y = 0; y < kSprite; ++y) {
            for (int x = 0; x < kSprite; ++x) {
                const double dx = x - kSprite / 2.0 + 0.5, dy = y - kSprite / 2.0 + 0.5;
                const double r = std::sqrt(dx * dx + dy * dy);
                const uint32_t a = r < radius - 4 ? 255 : r < radius ? uint32_t((radius - r) / 4 * 255) : 0;
                const uint32_t rgb =
                    (uint32_t(x * 7) & 0xFF) << 16 | (uint32_t(y * 5) & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
                px[size_t(y) * kSprite + size_t(x)] = (a << 24) | rgb;
            }
        }
        sprite.SetBits(px.data(), kSprite, kSprite, true);
        const std::vector<uint32_t> bg(size_t(kWidth) * kHeight, 0xFF336699u);
        target.SetBits(bg.data(), kWidth, kHeight, true);
        rotation.RotateRad(float(kSpriteAngle));
    }

    MemoryImage sprite{nullptr}, target{nullptr};
    TransformMatrix rotation;
};

SpriteScene& Scene()
{
    static SpriteScene scene;
    return scene;
}

void Sprite_BlitMatrix(benchmark::State& state)
{
    InitTriangleFillers();
    SpriteScene& s = Scene();
    const bool smooth = state.range(0) != 0;
    // The matrix path places the sprite's middle at (x, y).
    const float x = kSpriteX + kSprite / 2.0f, y = kSpriteY + kSprite / 2.0f;
    for (auto _ : state)
        s.target.BlitMatrix(&s.sprite, x, y, s.rotation, Rect(0, 0, kWidth, kHeight), Color::White, 0,
                            Rect(0, 0, kSprite, kSprite), smooth);
    state.SetLabel(smooth ? "bilinear" : "nearest");
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void Sprite_BlitRotated(benchmark::State& state)
{
    SpriteScene& s = Scene();
    for (auto _ : state)
        s.target.BlitRotated(&s.sprite, kSpriteX, kSpriteY, Rect(0, 0, kSprite, kSprite), Rect(0, 0, kWidth, kHeight),
                             Color::White, 0, kSpriteAngle, kSprite / 2.0f, kSprite / 2.0f);
    state.SetLabel("bilinear");
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The rotated blits' bilinear sample alone, per-channel form (0) against
// the form the blits use (1), over the turned sprite's positions: a row of
// 256 samples walked at 0.3 radians, 256 rows.
void Sampler_Bilinear(benchmark::State& state)
{
    SpriteScene& s = Scene();
    const uint32_t* bits = s.sprite.GetBits();
    const int32_t dU = int32_t(std::cos(kSpriteAngle) * 65536), dV = int32_t(std::sin(kSpriteAngle) * 65536);
    const bool lanes = state.range(0) != 0;
    for (auto _ : state) {
        uint32_t total = 0;
        for (int row = 0; row < kSprite; ++row) {
            int64_t u = 0x8000 + int64_t(row) * 0x2000, v = int64_t(row) * 0xD000;
            for (int n = 0; n < kSprite; ++n, u += dU, v += dV) {
                const uint32_t x = uint32_t(u >> 16) % (kSprite - 1), y = uint32_t(v >> 16) % (kSprite - 1);
                const size_t at = size_t(y) * kSprite + x;
                uint32_t w[4];
                RotateSampling::BilinearWeights(u, v, w);
                const uint32_t p[4] = {bits[at], bits[at + 1], bits[at + kSprite], bits[at + kSprite + 1]};
                const RotateSampling::Sample smp = lanes ? RotateSampling::Bilinear<true>(bits, at, kSprite, u, v, 200)
                                                         : RotateSampling::BilinearOf<true>(p, w, 200);
                total += smp.t + smp.s[0] + smp.s[1] + smp.s[2];
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetLabel(lanes ? "as drawn" : "per channel");
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprite * kSprite);
}

} // namespace

// range(0): target format 8888, 888, 565, 555; range(1): smooth.
BENCHMARK(BM_TexturedTriangles)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});
BENCHMARK(BM_UntexturedGouraudTriangles)->ArgsProduct({{0, 1, 2, 3}, {0}});
BENCHMARK(BM_TintedTexturedTriangles)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});
BENCHMARK(BM_SmallTintedTexturedTriangles)->ArgsProduct({{0, 1, 2, 3}, {0}});
// range(0): the matrix path's smooth flag.
BENCHMARK(Sprite_BlitMatrix)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sprite_BlitRotated)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sampler_Bilinear)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
