// Triangles per second of the software rasterizer, textured and untextured,
// for each target format.
#include "raster/TriRasterizer.h"

#include <benchmark/benchmark.h>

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
std::vector<TriVertex> MakeTriangles(int count)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> pos(-20.0f, float(kWidth) + 20.0f);
    std::uniform_real_distribution<float> posY(-20.0f, float(kHeight) + 20.0f);
    std::uniform_real_distribution<float> offset(-48.0f, 48.0f);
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

void Rasterize(benchmark::State& state, bool textured)
{
    InitTriangleFillers();
    const int format = kFormats[state.range(0)];
    const bool smooth = state.range(1) != 0;
    constexpr int kTriangles = 256;
    const std::vector<TriVertex> triangles = MakeTriangles(kTriangles);
    const std::vector<uint32_t> texels = MakeTexture();
    const TriTextureSource texture{texels.data(), 64, 64, true, false};
    const bool wide = format == kPixelFormat8888 || format == kPixelFormat888;
    std::vector<uint32_t> target(size_t(kWidth) * kHeight, 0x80404040);
    const uint32_t pitch = uint32_t(kWidth * (wide ? 4 : 2));
    const Rect clip(0, 0, kWidth, kHeight);

    for (auto _ : state) {
        for (int i = 0; i < kTriangles; ++i)
            RasterizeTrianglesFromSource(&triangles[size_t(i) * 3], 3, textured ? &texture : nullptr, Color::White, 0,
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

} // namespace

// range(0): target format 8888, 888, 565, 555; range(1): smooth.
BENCHMARK(BM_TexturedTriangles)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});
BENCHMARK(BM_UntexturedGouraudTriangles)->ArgsProduct({{0, 1, 2, 3}, {0}});

BENCHMARK_MAIN();
