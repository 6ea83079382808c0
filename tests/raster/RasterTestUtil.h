// Small canvases, textures and vertex builders for the rasterizer tests.
#pragma once

#include "raster/TriRecords.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace RasterTest {

using Korvo::TriangleFiller;
using Korvo::TriColorInfo;
using Korvo::TriTextureInfo;
using Korvo::TriVertexFixed;

// A set-up vertex at (x, y) in pixels with texture position (u, v) in texels
// and the channels of a packed 0xAARRGGBB colour.
inline TriVertexFixed Fixed(double x, double y, uint32_t argb = 0, double u = 0, double v = 0)
{
    TriVertexFixed f{};
    f.x = int32_t(x * 65536);
    f.y = int32_t(y * 65536);
    f.a = int32_t((argb >> 24) & 0xFF) << 16;
    f.r = int32_t((argb >> 16) & 0xFF) << 16;
    f.g = int32_t((argb >> 8) & 0xFF) << 16;
    f.b = int32_t(argb & 0xFF) << 16;
    f.u = int32_t(u * 65536);
    f.v = int32_t(v * 65536);
    return f;
}

template <class Pixel>
struct Canvas {
    int width;
    int height;
    std::vector<Pixel> pixels;
    Korvo::TriPixelClip whole{};

    Canvas(int w, int h, Pixel fill = 0) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
    uint32_t Pitch() const { return uint32_t(width * sizeof(Pixel)); }
    Pixel& At(int x, int y) { return pixels[std::size_t(y) * width + x]; }
    Pixel At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    void* Data() { return pixels.data(); }
    // The whole canvas as a filler's clip.
    const Korvo::TriPixelClip* Whole()
    {
        whole = Korvo::TriPixelClip{0, 0, width, height};
        return &whole;
    }
    int CountNot(Pixel value) const
    {
        int n = 0;
        for (Pixel p : pixels)
            n += p != value;
        return n;
    }
};

using Canvas32 = Canvas<uint32_t>;
using Canvas16 = Canvas<uint16_t>;

struct Texture {
    std::vector<uint32_t> texels;
    TriTextureInfo info{};

    Texture(int width, int height, std::vector<uint32_t> bits) : texels(std::move(bits))
    {
        info.bits = texels.data();
        info.width = width;
        info.height = height;
        info.texelCount = uint32_t(width * height);
    }
};

inline TriColorInfo ColorInfo(uint32_t argb)
{
    return {int32_t(argb >> 24), int32_t((argb >> 16) & 0xFF), int32_t((argb >> 8) & 0xFF), int32_t(argb & 0xFF)};
}

// A 16.16 value.
constexpr int32_t F(double value) { return int32_t(value * 65536); }

// Draws a triangle with constant values (texel at its centre, draw colour,
// vertex colour fields) over an 8x8 canvas of the target pixel and returns
// pixel (1, 1).
template <class Pixel>
inline Pixel Shade(TriangleFiller filler, uint32_t texel, uint32_t color, int32_t a, int32_t r, int32_t g,
                   int32_t b, Pixel target)
{
    Texture tex(1, 1, {texel});
    const TriColorInfo colorInfo = ColorInfo(color);
    TriVertexFixed v[3] = {Fixed(0, 0), Fixed(8, 0), Fixed(0, 8)};
    for (TriVertexFixed& f : v) {
        f.a = a;
        f.r = r;
        f.g = g;
        f.b = b;
        f.u = f.v = 0x8000;
    }
    Canvas<Pixel> canvas(8, 8, target);
    filler(v, canvas.Data(), canvas.Pitch(), &tex.info, &colorInfo, canvas.Whole());
    return canvas.At(1, 1);
}

// FNV-1a over the bytes of a buffer.
template <class Pixel>
uint64_t Checksum(const std::vector<Pixel>& pixels)
{
    uint64_t hash = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(pixels.data());
    for (std::size_t i = 0; i < pixels.size() * sizeof(Pixel); ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace RasterTest
