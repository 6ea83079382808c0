// Software blits into a 1024 x 768 memory image, each beside the nearest
// pixman composite of the same size and beside a memcpy of the same bytes.
// Sources are sprite-like: opaque discs with soft rims on transparency.
#include "graphics/MemoryImage.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace Korvo;

namespace {

// Rows in the destinations are kTargetW pixels apart. The large source covers the target exactly,
// and the stretched sizes fit inside it.
constexpr int kTargetW = 1024, kTargetH = 768;

// Discs of the given radius on a grid, opaque inside, a 4-pixel soft rim,
// transparent between them.
std::vector<uint32_t> SpritePixels(int w, int h, int cell)
{
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    // A 64-pixel cell gets a radius of 28.8, which leaves a transparent margin around each disc.
    const double radius = cell * 0.45;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The half pixel measures from pixel centres: in a 64-pixel cell dx runs from -31.5 to
            // 31.5, so the disc is symmetric.
            const double dx = (x % cell) - cell / 2.0 + 0.5, dy = (y % cell) - cell / 2.0 + 0.5;
            const double r = std::sqrt(dx * dx + dy * dy);
            // The rim falls linearly over the outer 4 pixels: with radius 28.8, a distance of 26.8
            // gives 2 / 4 * 255, cut to 127.
            const uint32_t a = r < radius - 4 ? 255 : r < radius ? uint32_t((radius - r) / 4 * 255) : 0;
            // Colour varies from pixel to pixel and is not premultiplied; transparent pixels carry
            // colour too.
            const uint32_t rgb = (uint32_t(x * 7) & 0xFF) << 16 | (uint32_t(y * 5) & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
            px[size_t(y) * size_t(w) + size_t(x)] = (a << 24) | rgb;
        }
    }
    return px;
}

// Holds the same picture for the three contenders: MemoryImage objects, premultiplied pixman
// images and a plain array for memcpy. Any size but 1024 gives the 64 x 64 source.
struct Fixture {
    explicit Fixture(int srcSize)
        : srcW(srcSize == 1024 ? 1024 : 64), srcH(srcSize == 1024 ? 768 : 64), src(nullptr), dest(nullptr)
    {
        // The small source is a single disc, the large one a grid of 8 by 6.
        const std::vector<uint32_t> sp = SpritePixels(srcW, srcH, srcW == 64 ? 64 : 128);
        src.SetBits(sp.data(), srcW, srcH, true);
        const std::vector<uint32_t> bg(size_t(kTargetW) * kTargetH, 0xFF336699u);
        dest.SetBits(bg.data(), kTargetW, kTargetH, true);
        src.GetRLAlphaData();

        // pixman wants premultiplied colour.
        pmSrc.resize(sp.size());
        // Each channel is scaled by alpha with rounding: 200 at alpha 128 becomes (25600 + 127) /
        // 255 = 100. Fully transparent pixels become 0.
        for (size_t i = 0; i < sp.size(); ++i) {
            const uint32_t p = sp[i], a = p >> 24;
            uint32_t out = a << 24;
            for (int s = 0; s < 24; s += 8)
                out |= ((((p >> s) & 0xFF) * a + 127) / 255) << s;
            pmSrc[i] = out;
        }
        pmDest.assign(bg.begin(), bg.end());
        // pixman works directly in the vectors' memory, so pmSrc and pmDest must not be resized
        // once the images exist. Strides are in bytes, hence the 4.
        pSrc = pixman_image_create_bits(PIXMAN_a8r8g8b8, srcW, srcH, pmSrc.data(), srcW * 4);
        // The x8 format makes pixman treat the destination as opaque, whatever its top byte holds.
        pDest = pixman_image_create_bits(PIXMAN_x8r8g8b8, kTargetW, kTargetH, pmDest.data(), kTargetW * 4);
        // pixman colours have 16 bits a channel; repeating the byte widens 200 to 0xC8C8, 150 to
        // 0x9696 and 100 to 0x6464, the numbers Ours_Colourised passes.
        const pixman_color_t maskColor = {0xC8C8, 0x9696, 0x6464, 0xC8C8};
        pMask = pixman_image_create_solid_fill(&maskColor);
        copyDest.assign(bg.begin(), bg.end());
    }
    ~Fixture()
    {
        // The images are released here, before the member vectors they point into are destroyed.
        pixman_image_unref(pSrc);
        pixman_image_unref(pDest);
        pixman_image_unref(pMask);
    }

    int srcW, srcH;
    MemoryImage src, dest;
    std::vector<uint32_t> pmSrc, pmDest, copyDest;
    pixman_image_t* pSrc = nullptr;
    pixman_image_t* pDest = nullptr;
    pixman_image_t* pMask = nullptr;
};

Fixture& Get(int srcSize)
{
    // The first call builds both fixtures, whichever size it asks for. Benchmarks call this before
    // their timed loop, so setup is not measured. The fixtures are shared, and destinations keep
    // what earlier iterations and benchmarks drew.
    static Fixture big(1024), small(64);
    return srcSize == 1024 ? big : small;
}

void SetBytes(benchmark::State& state, int w, int h)
{
    // Counts 4 bytes for each destination pixel, 16384 an iteration at 64 x 64. Starting from
    // int64_t keeps the whole product in 64 bits.
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 4);
}

// --- Plain blits ------------------------------------------------------------

void Ours_Normal(benchmark::State& state)
{
    Fixture& f = Get(int(state.range(0)));
    for (auto _ : state)
        f.dest.Blit(&f.src, 0, 0, Rect(0, 0, f.srcW, f.srcH), Color::White, 0);
    SetBytes(state, f.srcW, f.srcH);
}

void Ours_Additive(benchmark::State& state)
{
    Fixture& f = Get(int(state.range(0)));
    // Differs from Ours_Normal only in the last argument, 1 instead of 0.
    for (auto _ : state)
        f.dest.Blit(&f.src, 0, 0, Rect(0, 0, f.srcW, f.srcH), Color::White, 1);
    SetBytes(state, f.srcW, f.srcH);
}

void Ours_Colourised(benchmark::State& state)
{
    Fixture& f = Get(int(state.range(0)));
    for (auto _ : state)
        f.dest.Blit(&f.src, 0, 0, Rect(0, 0, f.srcW, f.srcH), Color(200, 150, 100, 200), 0);
    SetBytes(state, f.srcW, f.srcH);
}

void Pixman_Over(benchmark::State& state)
{
    Fixture& f = Get(int(state.range(0)));
    // The null is the absent mask; the six zeros are the source, mask and destination offsets.
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, f.pSrc, nullptr, f.pDest, 0, 0, 0, 0, 0, 0, f.srcW, f.srcH);
    SetBytes(state, f.srcW, f.srcH);
}

void Pixman_Add(benchmark::State& state)
{
    Fixture& f = Get(int(state.range(0)));
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_ADD, f.pSrc, nullptr, f.pDest, 0, 0, 0, 0, 0, 0, f.srcW, f.srcH);
    SetBytes(state, f.srcW, f.srcH);
}

void Pixman_OverSolidMask(benchmark::State& state)
{
    // Component alpha is left off, so pixman applies the mask through its alpha alone, 200 of 255,
    // to each source channel alike.
    Fixture& f = Get(int(state.range(0)));
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, f.pSrc, f.pMask, f.pDest, 0, 0, 0, 0, 0, 0, f.srcW, f.srcH);
    SetBytes(state, f.srcW, f.srcH);
}

void Memcpy_Rows(benchmark::State& state)
{
    Fixture& f = Get(int(state.range(0)));
    const uint32_t* s = f.src.GetBits();
    for (auto _ : state) {
        // Copied row by row because the strides differ for the small source: 64 pixels are
        // written, then 960 skipped in the destination.
        for (int y = 0; y < f.srcH; ++y)
            std::memcpy(f.copyDest.data() + size_t(y) * kTargetW, s + size_t(y) * size_t(f.srcW), size_t(f.srcW) * 4);
        // Makes the compiler assume the memory is read, so the copies cannot be optimised away.
        benchmark::ClobberMemory();
    }
    SetBytes(state, f.srcW, f.srcH);
}

// --- Stretched blits --------------------------------------------------------
// The 1024 x 768 source is reduced to 800 x 600, the 64 x 64 one enlarged to
// 256 x 256.

Rect StretchDest(int srcSize)
{
    // The steps through the source are 1024 / 800 = 1.28 and 64 / 256 = 0.25 pixels for each
    // destination pixel.
    return srcSize == 1024 ? Rect(0, 0, 800, 600) : Rect(0, 0, 256, 256);
}

void Ours_StretchNearest(benchmark::State& state)
{
    Fixture& f = Get(int(state.range(0)));
    const Rect d = StretchDest(int(state.range(0)));
    for (auto _ : state)
        f.dest.StretchBlit(&f.src, d, Rect(0, 0, f.srcW, f.srcH), Rect(0, 0, kTargetW, kTargetH), Color::White, 0, true);
    // Throughput is counted over the destination's pixels, not the source's, so that stretches
    // compare with Memcpy_Stretch.
    SetBytes(state, d.mWidth, d.mHeight);
}

void Ours_StretchFiltered(benchmark::State& state)
{
    Fixture& f = Get(int(state.range(0)));
    const Rect d = StretchDest(int(state.range(0)));
    // The same call as in Ours_StretchNearest but for the final flag, false here.
    for (auto _ : state)
        f.dest.StretchBlit(&f.src, d, Rect(0, 0, f.srcW, f.srcH), Rect(0, 0, kTargetW, kTargetH), Color::White, 0, false);
    SetBytes(state, d.mWidth, d.mHeight);
}

// Composites through a transform and filter set on the shared pSrc. The transform t maps
// destination pixels, counted from the corner of d, to source positions.
void PixmanTransformed(benchmark::State& state, pixman_filter_t filter, const pixman_transform_t& t, const Rect& d,
                       const pixman_fixed_t* params = nullptr, int paramCount = 0)
{
    Fixture& f = Get(int(state.range(0)));
    pixman_image_set_transform(f.pSrc, &t);
    pixman_image_set_filter(f.pSrc, filter, params, paramCount);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, f.pSrc, nullptr, f.pDest, 0, 0, 0, 0, d.mX, d.mY, d.mWidth, d.mHeight);
    // Put back outside the timed loop; without this the plain pixman benchmarks that use the same
    // image would run transformed.
    pixman_image_set_transform(f.pSrc, nullptr);
    pixman_image_set_filter(f.pSrc, PIXMAN_FILTER_NEAREST, nullptr, 0);
    SetBytes(state, d.mWidth, d.mHeight);
}

pixman_transform_t ScaleTransform(int srcSize)
{
    Fixture& f = Get(srcSize);
    const Rect d = StretchDest(srcSize);
    pixman_transform_t t;
    // Source over destination, because pixman looks up a source position for each destination
    // pixel. Values are 16.16 fixed point: 1.28 is stored as 83886.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(f.srcW) / d.mWidth),
                                pixman_double_to_fixed(double(f.srcH) / d.mHeight));
    return t;
}

void Pixman_StretchNearest(benchmark::State& state)
{
    PixmanTransformed(state, PIXMAN_FILTER_NEAREST, ScaleTransform(int(state.range(0))), StretchDest(int(state.range(0))));
}

void Pixman_StretchBilinear(benchmark::State& state)
{
    PixmanTransformed(state, PIXMAN_FILTER_BILINEAR, ScaleTransform(int(state.range(0))), StretchDest(int(state.range(0))));
}

// pixman's counterpart of area averaging: a separable convolution whose
// sampling kernel is a box one destination pixel wide. Reconstructing the
// source with a box too gives the exact coverage weights (up to three taps a
// direction at this scale, as ours); an impulse reconstruction samples fewer
// taps and is the cheaper of the two.
void PixmanBoxConvolution(benchmark::State& state, pixman_kernel_t reconstruct)
{
    const int size = int(state.range(0));
    const pixman_transform_t t = ScaleTransform(size);
    int count = 0;
    // The scales are read back from the matrix diagonal, so filter and transform agree. The two 4s
    // are subsample bits: 16 precomputed phases in each direction.
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &count, t.matrix[0][0], t.matrix[1][1], reconstruct, reconstruct, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 4, 4);
    PixmanTransformed(state, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, t, StretchDest(size), params, count);
    // The array is pixman's malloc and ours to free. The image has its own copy of the parameters,
    // and the filter has been reset by now.
    std::free(params);
}

void Pixman_StretchBoxBox(benchmark::State& state)
{
    PixmanBoxConvolution(state, PIXMAN_KERNEL_BOX);
}

void Pixman_StretchBoxImpulse(benchmark::State& state)
{
    PixmanBoxConvolution(state, PIXMAN_KERNEL_IMPULSE);
}

void Memcpy_Stretch(benchmark::State& state)
{
    Fixture& f = Get(int(state.range(0)));
    const Rect d = StretchDest(int(state.range(0)));
    // One row is filled before timing and copied to each destination row, so this measures little
    // but the writes: 1,920,000 bytes an iteration at 800 x 600.
    std::vector<uint32_t> row(size_t(d.mWidth), 0xFF00FF00u);
    for (auto _ : state) {
        for (int y = 0; y < d.mHeight; ++y)
            std::memcpy(f.copyDest.data() + size_t(y) * kTargetW, row.data(), size_t(d.mWidth) * 4);
        benchmark::ClobberMemory();
    }
    SetBytes(state, d.mWidth, d.mHeight);
}

// --- Rotated blits ------------------------------------------------------------
// Turned by 0.3 radians about the middle of the source, at a fractional
// position, bilinear.

constexpr double kAngle = 0.3;

// Gives the box the pixman and memcpy versions cover and the byte counts use. The position repeats
// the x and y of Ours_Rotated and Pixman_Rotated; change them together, or the versions no longer
// draw the same place.
FRect RotatedBox(int srcSize)
{
    Fixture& f = Get(srcSize);
    FRect box;
    // The small source sits at about 100 to leave room for the turn: its sides grow to 64 * (cos
    // 0.3 + sin 0.3), about 80 pixels, around a centre at 132.25.
    f.dest.GetRotatedBounds(srcSize == 1024 ? 0.25f : 100.25f, srcSize == 1024 ? 0.5f : 100.5f,
                            Rect(0, 0, f.srcW, f.srcH), Rect(0, 0, kTargetW, kTargetH), kAngle, box, f.srcW / 2.0f,
                            f.srcH / 2.0f);
    return box;
}

void Ours_Rotated(benchmark::State& state)
{
    const int size = int(state.range(0));
    Fixture& f = Get(size);
    const float x = size == 1024 ? 0.25f : 100.25f, y = size == 1024 ? 0.5f : 100.5f;
    for (auto _ : state)
        f.dest.BlitRotated(&f.src, x, y, Rect(0, 0, f.srcW, f.srcH), Rect(0, 0, kTargetW, kTargetH), Color::White, 0,
                           kAngle, f.srcW / 2.0f, f.srcH / 2.0f);
    // Needed only for the byte count, which includes the box corners that the turned source does
    // not reach.
    const FRect box = RotatedBox(size);
    SetBytes(state, int(box.mWidth), int(box.mHeight));
}

void Pixman_Rotated(benchmark::State& state)
{
    const int size = int(state.range(0));
    Fixture& f = Get(size);
    const float x = size == 1024 ? 0.25f : 100.25f, y = size == 1024 ? 0.5f : 100.5f;
    const FRect box = RotatedBox(size);
    // Destination to source: translate to the centre, turn back, translate out.
    pixman_transform_t t;
    const double cx = f.srcW / 2.0, cy = f.srcH / 2.0;
    // Composite coordinates start at 0 in the corner of the box, so box.mX and box.mY are added
    // back before the centre is taken off. For the small source, x = 132.25 in the target becomes
    // 0 here and 32, the source's middle, after the last step.
    pixman_transform_init_translate(&t, pixman_double_to_fixed(-(x + cx) + box.mX),
                                    pixman_double_to_fixed(-(y + cy) + box.mY));
    // Each call applies its step after those already in t, so the order of these calls matters.
    // The null declines the inverse matrix.
    pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(kAngle)), pixman_double_to_fixed(std::sin(kAngle)));
    pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(cx), pixman_double_to_fixed(cy));
    // pixman composites whole-pixel rectangles, so the box is cut to integers, as in the byte
    // counts of the other two.
    const Rect d(int(box.mX), int(box.mY), int(box.mWidth), int(box.mHeight));
    PixmanTransformed(state, PIXMAN_FILTER_BILINEAR, t, d);
}

void Memcpy_Rotated(benchmark::State& state)
{
    Fixture& f = Get(int(state.range(0)));
    const FRect box = RotatedBox(int(state.range(0)));
    const int w = int(box.mWidth), h = int(box.mHeight);
    std::vector<uint32_t> row(size_t(w), 0xFF00FF00u);
    for (auto _ : state) {
        // Nothing clips these copies: the box must lie within the target's size, or the rows would
        // run past copyDest.
        for (int y = 0; y < h; ++y)
            std::memcpy(f.copyDest.data() + size_t(y) * kTargetW, row.data(), size_t(w) * 4);
        benchmark::ClobberMemory();
    }
    SetBytes(state, w, h);
}

} // namespace

// Registers a function for both sources. The arguments arrive as state.range(0) and must be 1024
// or 64, the sizes that Get and StretchDest tell apart.
#define KORVO_BLIT_BENCH(fn) BENCHMARK(fn)->Arg(1024)->Arg(64)->Unit(benchmark::kMicrosecond)

// Benchmarks run in the order they are registered, so this order puts each blit beside its pixman
// and memcpy counterparts in the output.
KORVO_BLIT_BENCH(Ours_Normal);
KORVO_BLIT_BENCH(Pixman_Over);
KORVO_BLIT_BENCH(Memcpy_Rows);
KORVO_BLIT_BENCH(Ours_Additive);
KORVO_BLIT_BENCH(Pixman_Add);
KORVO_BLIT_BENCH(Ours_Colourised);
KORVO_BLIT_BENCH(Pixman_OverSolidMask);
KORVO_BLIT_BENCH(Ours_StretchNearest);
KORVO_BLIT_BENCH(Pixman_StretchNearest);
KORVO_BLIT_BENCH(Ours_StretchFiltered);
// The convolutions stand beside the reduction (the 1024 x 768 source) only.
BENCHMARK(Pixman_StretchBoxBox)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(Pixman_StretchBoxImpulse)->Arg(1024)->Unit(benchmark::kMicrosecond);
KORVO_BLIT_BENCH(Pixman_StretchBilinear);
KORVO_BLIT_BENCH(Memcpy_Stretch);
KORVO_BLIT_BENCH(Ours_Rotated);
KORVO_BLIT_BENCH(Pixman_Rotated);
KORVO_BLIT_BENCH(Memcpy_Rotated);

BENCHMARK_MAIN();
