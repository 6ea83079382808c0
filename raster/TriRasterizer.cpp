#include "raster/TriRasterizer.h"

#include "raster/TriClip.h"
#include "raster/TriFillers.h"
#include "graphics/MemoryImage.h"
#include "graphics/TriangleRaster.h"

#include <bit>
#include <cmath>

namespace Korvo {

TriangleFiller gTriangleFillers[128];

namespace {

// The fillers of one target format: untextured without and with Gouraud,
// and the textured ones by blend, Gouraud, colourise and smooth bits.
struct FillerFamily {
    TriangleFiller gouraud;
    TriangleFiller gouraudColorized;
    TriangleFiller textured[16];
};

const FillerFamily kFamilies[4] = {
    {FillTri8888_G,
     FillTri8888_GC,
     {FillTri32_T, FillTri32_TS, FillTri8888_TC, FillTri8888_TCS, FillTri8888_TG, FillTri8888_TGS, FillTri8888_TGC,
      FillTri8888_TGCS, FillTri8888_TB, FillTri8888_TBS, FillTri8888_TBC, FillTri8888_TBCS, FillTri8888_TBG,
      FillTri8888_TBGS, FillTri8888_TBGC, FillTri8888_TBGCS}},
    {FillTri888_G,
     FillTri888_GC,
     {FillTri32_T, FillTri32_TS, FillTri888_TC, FillTri888_TCS, FillTri888_TG, FillTri888_TGS, FillTri888_TGC,
      FillTri888_TGCS, FillTri888_TB, FillTri888_TBS, FillTri888_TBC, FillTri888_TBCS, FillTri888_TBG,
      FillTri888_TBGS, FillTri888_TBGC, FillTri888_TBGCS}},
    {FillTri565_G,
     FillTri565_GC,
     {FillTri565_T, FillTri565_TS, FillTri565_TC, FillTri565_TCS, FillTri565_TG, FillTri565_TGS, FillTri565_TGC,
      FillTri565_TGCS, FillTri565_TB, FillTri565_TBS, FillTri565_TBC, FillTri565_TBCS, FillTri565_TBG,
      FillTri565_TBGS, FillTri565_TBGC, FillTri565_TBGCS}},
    {FillTri555_G,
     FillTri555_GC,
     {FillTri555_T, FillTri555_TS, FillTri555_TC, FillTri555_TCS, FillTri555_TG, FillTri555_TGS, FillTri555_TGC,
      FillTri555_TGCS, FillTri555_TB, FillTri555_TBS, FillTri555_TBC, FillTri555_TBCS, FillTri555_TBG,
      FillTri555_TBGS, FillTri555_TBGC, FillTri555_TBGCS}},
};

// The entry images call: commits the texture's bits and draws from them.
void RasterizeMemoryImageTriangles(const TriVertex* vertices, int count, MemoryImage* texture, const Color& color,
                                   int drawMode, const Rect& clip, void* pixels, int pitch, int format, bool smooth,
                                   bool gouraud)
{
    if (count < 3)
        return;
    TriTextureSource source{};
    if (texture) {
        texture->CommitBits();
        source = {texture->GetBits(), texture->GetWidth(), texture->GetHeight(), texture->mHasAlpha,
                  texture->mHasTrans};
    }
    RasterizeTrianglesFromSource(vertices, count, texture ? &source : nullptr, color, drawMode, clip, pixels,
                                 static_cast<uint32_t>(pitch), format, smooth, gouraud);
}

// Graphics sits below this library, so images reach the driver through the
// hook it declares.
void InstallMemoryImageAdapter()
{
    SetTriangleRasterizer(&RasterizeMemoryImageTriangles);
}

int FormatNumber(int format)
{
    switch (format) {
    case kPixelFormat888:
        return 1;
    case kPixelFormat565:
        return 2;
    case kPixelFormat555:
        return 3;
    default:
        return 0;
    }
}

// Truncates toward zero, saturating at the int32 range; NaN gives 0.
int32_t ToFixed(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= -2147483648.0)
        return INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    return int32_t(value);
}

float Clamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

// The bounds triangles are cut to before they are set up in 16.16 fixed
// point: wide enough for any target drawn into, narrow enough that no
// position or difference of two overflows. They never depend on the clip,
// so neither does any pixel a triangle covers.
constexpr float kGuardMin = -8192.0f;
constexpr float kGuardMax = 16383.0f;

bool HasFiniteTexturePosition(const TriVertex* v) { return std::isfinite(v->u) && std::isfinite(v->v); }

} // namespace

void InitTriangleFillers()
{
    for (int format = 0; format < 4; ++format) {
        const FillerFamily& family = kFamilies[format];
        for (int offset = 0; offset < 32; ++offset) {
            TriangleFiller filler;
            if (offset & 16)
                filler = family.textured[offset & 15];
            else if (offset & 4)
                filler = (offset & 2) ? family.gouraudColorized : family.gouraud;
            else
                filler = FillTriNone;
            gTriangleFillers[format * 32 + offset] = filler;
        }
    }
    InstallMemoryImageAdapter();
}

void RasterizeTrianglesFromSource(const TriVertex* vertices, int count, const TriTextureSource* texture,
                                  const Color& color, int /*drawMode*/, const Rect& clip, void* pixels, uint32_t pitch,
                                  int format, bool smooth, bool gouraud)
{
    const TriPixelClip pixelClip{clip.mX, clip.mY, int32_t(int64_t(clip.mX) + clip.mWidth),
                                 int32_t(int64_t(clip.mY) + clip.mHeight)};
    if (count < 3 || pixelClip.right <= pixelClip.left || pixelClip.bottom <= pixelClip.top)
        return;

    const TriColorInfo colorInfo{color.mAlpha, color.mRed, color.mGreen, color.mBlue};
    const bool colorize = color != Color::White;
    const bool textured = texture != nullptr;
    const bool blend = textured && (texture->hasAlpha || texture->hasTrans || smooth);

    const int index = FormatNumber(format) * 32 + textured * 16 + blend * 8 + gouraud * 4 + colorize * 2 + smooth;
    const TriangleFiller filler = gTriangleFillers[index];
    if (filler == nullptr)
        return;

    TriTextureInfo textureInfo{};
    double width = 0, height = 0;
    if (textured) {
        const int w = texture->width > 0 ? texture->width : 0;
        const int h = texture->height > 0 ? texture->height : 0;
        textureInfo.bits = texture->bits;
        textureInfo.widthShift = w > 0 ? 16 - (std::bit_width(uint32_t(w)) - 1) : 16;
        textureInfo.maxU = int32_t(uint32_t(w - 1) << 16);
        textureInfo.maxV = int32_t(uint32_t(h - 1) << 16);
        textureInfo.width = w;
        // Without texels every read falls outside and gives 0.
        textureInfo.texelCount = texture->bits != nullptr ? uint32_t(w) * uint32_t(h) : 0;
        textureInfo.height = h;
        width = w;
        height = h;
    }

    // A triangle that cannot reach the clip is left at once.
    const float clipLeft = float(pixelClip.left), clipRight = float(pixelClip.right);
    const float clipTop = float(pixelClip.top), clipBottom = float(pixelClip.bottom);
    auto missesClip = [&](const TriVertex* const triangle[3]) {
        auto all = [&](auto outside) {
            return outside(*triangle[0]) && outside(*triangle[1]) && outside(*triangle[2]);
        };
        return all([&](const TriVertex& p) { return p.x < clipLeft; }) ||
               all([&](const TriVertex& p) { return p.x > clipRight; }) ||
               all([&](const TriVertex& p) { return p.y < clipTop; }) ||
               all([&](const TriVertex& p) { return p.y > clipBottom; });
    };

    const TriVertex* polygon[64];
    TriVertexFixed fixed[64];
    for (int k = 0; k + 2 < count; ++k) {
        const TriVertex* v = vertices + k;
        const TriVertex* const triangle[3] = {&v[0], (k & 1) ? &v[2] : &v[1], (k & 1) ? &v[1] : &v[2]};
        if (textured && !(HasFiniteTexturePosition(triangle[0]) && HasFiniteTexturePosition(triangle[1]) &&
                          HasFiniteTexturePosition(triangle[2])))
            continue;
        if (missesClip(triangle))
            continue;
        // Cut only to the guard bounds, which are the same for every clip.
        const int n = ClipTriangleToRect(triangle, polygon, kGuardMin, kGuardMax, kGuardMin, kGuardMax);
        if (n < 3)
            continue;

        for (int i = 0; i < n; ++i) {
            const TriVertex& p = *polygon[i];
            TriVertexFixed& f = fixed[i];
            f = TriVertexFixed{};
            // New corners equal their bound only up to rounding, and far
            // outside vertices can leave them well off it; held to the
            // guard bounds, every position fits the fixed-point range.
            f.x = ToFixed(double(Clamp(p.x, kGuardMin, kGuardMax)) * 65536.0);
            f.y = ToFixed(double(Clamp(p.y, kGuardMin, kGuardMax)) * 65536.0);
            if (textured) {
                f.u = ToFixed(width * p.u * 65536.0);
                f.v = ToFixed(height * p.v * 65536.0);
            }
            if (gouraud) {
                f.a = int32_t((p.color >> 24) & 0xFF) << 16;
                f.r = int32_t((p.color >> 16) & 0xFF) << 16;
                f.g = int32_t((p.color >> 8) & 0xFF) << 16;
                f.b = int32_t(p.color & 0xFF) << 16;
            }
        }

        // A fan from the polygon's first vertex.
        TriVertexFixed slots[3] = {fixed[0], fixed[1], fixed[2]};
        filler(slots, pixels, pitch, &textureInfo, &colorInfo, &pixelClip);
        for (int j = 3; j < n; ++j) {
            slots[1] = fixed[j - 1];
            slots[2] = fixed[j];
            filler(slots, pixels, pitch, &textureInfo, &colorInfo, &pixelClip);
        }
    }
}

} // namespace Korvo
