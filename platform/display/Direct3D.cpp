#include "platform/display/Direct3D.h"

#include "platform/display/CardTime.h"
#include "platform/display/CopyBlend.h"
#include "platform/display/DXResults.h"
#include "platform/display/DirectDraw.h"
#include "platform/display/DirectDrawInternal.h"
#include "platform/display/SoftQuad.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace platform {

namespace {

constexpr uint32_t kLargestTexture = 4096;
// The stretched pictures of stretched copies (see StretchedCopy): the
// largest one, and how many pixels of them are kept for the next frames.
constexpr int kLargestScratchSide = 4096;
constexpr int64_t kLargestScratchArea = 2048 * 2048;
constexpr int64_t kKeptStretchedArea = 2 * kLargestScratchArea;
// The texels of scaled quads between pixels as the rasteriser samples them
// (see GatheredQuad): how many pixels of them are kept, and so the largest.
constexpr int64_t kKeptGatheredArea = 1024 * 1024;

std::mutex& ConfigLock()
{
    static std::mutex lock;
    return lock;
}

Direct3DConfig& ConfigSlot()
{
    static Direct3DConfig config;
    return config;
}

Direct3DConfig Config()
{
    std::lock_guard<std::mutex> guard(ConfigLock());
    return ConfigSlot();
}

bool Take(int Direct3DConfig::*counter)
{
    std::lock_guard<std::mutex> guard(ConfigLock());
    int& n = ConfigSlot().*counter;
    if (n == 0)
        return false;
    if (n > 0)
        --n;
    return true;
}

bool Offered(TextureFormat format, const Direct3DConfig& config)
{
    switch (format) {
    case TextureFormat::A8R8G8B8: return !config.noA8R8G8B8;
    case TextureFormat::A4R4G4B4: return !config.noA4R4G4B4;
    case TextureFormat::R5G6B5: return !config.noR5G6B5;
    }
    return false;
}

bool PowerOfTwo(uint32_t v)
{
    return v != 0 && (v & (v - 1)) == 0;
}

uint32_t Widen5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Widen6(uint32_t v) { return (v << 2) | (v >> 4); }

SDL_Color ToSdlColor(uint32_t argb)
{
    return SDL_Color{uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
}

Uint32 SdlFormatOf(FrameFormat format)
{
    switch (format) {
    case FrameFormat::X8R8G8B8: return SDL_PIXELFORMAT_RGB888;
    case FrameFormat::R5G6B5: return SDL_PIXELFORMAT_RGB565;
    case FrameFormat::X1R5G5B5: return SDL_PIXELFORMAT_RGB555;
    case FrameFormat::R8G8B8: return SDL_PIXELFORMAT_BGR24; // bytes B, G, R in memory
    }
    return SDL_PIXELFORMAT_UNKNOWN;
}

// Cuts a triangle to the rectangle [x0, x1) x [y0, y1) in SDL's coordinates,
// interpolating position, texture coordinates and colour, and appends what is
// left as a fan. The renderer then never clips: its own clipping of a
// stretched copy rounds the source edge and shifts the texels.
void AppendClipped(const SDL_Vertex tri[3], float x0, float y0, float x1, float y1, std::vector<SDL_Vertex>& out)
{
    auto lerp = [](const SDL_Vertex& a, const SDL_Vertex& b, float t) {
        SDL_Vertex v;
        v.position.x = a.position.x + t * (b.position.x - a.position.x);
        v.position.y = a.position.y + t * (b.position.y - a.position.y);
        v.tex_coord.x = a.tex_coord.x + t * (b.tex_coord.x - a.tex_coord.x);
        v.tex_coord.y = a.tex_coord.y + t * (b.tex_coord.y - a.tex_coord.y);
        auto mix = [t](uint8_t p, uint8_t q) { return uint8_t(std::lround(p + t * (float(q) - float(p)))); };
        v.color = SDL_Color{mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
                            mix(a.color.a, b.color.a)};
        return v;
    };
    auto within = [&](const SDL_Vertex& v) {
        return v.position.x >= x0 && v.position.x <= x1 && v.position.y >= y0 && v.position.y <= y1;
    };
    // Wholly inside: the passes below would keep the three corners as they
    // are, in their order.
    if (within(tri[0]) && within(tri[1]) && within(tri[2])) {
        out.insert(out.end(), tri, tri + 3);
        return;
    }
    std::vector<SDL_Vertex> poly(tri, tri + 3);
    std::vector<SDL_Vertex> next;
    for (int pass = 0; pass < 4 && poly.size() >= 3; ++pass) {
        auto value = [pass](const SDL_Vertex& v) { return (pass & 1) ? v.position.y : v.position.x; };
        const float bound = pass == 0 ? x0 : pass == 1 ? y0 : pass == 2 ? x1 : y1;
        const bool lower = pass < 2;
        auto inside = [&](const SDL_Vertex& v) { return lower ? value(v) >= bound : value(v) <= bound; };
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const SDL_Vertex& prev = poly[(i + poly.size() - 1) % poly.size()];
            const SDL_Vertex& cur = poly[i];
            bool pin = inside(prev);
            bool cin = inside(cur);
            if (pin != cin)
                next.push_back(lerp(prev, cur, (bound - value(prev)) / (value(cur) - value(prev))));
            if (cin)
                next.push_back(cur);
        }
        poly.swap(next);
    }
    for (size_t i = 1; i + 1 < poly.size(); ++i)
        out.insert(out.end(), {poly[0], poly[i], poly[i + 1]});
}

// A strip or fan of four vertices that is an axis-aligned rectangle with the
// texture laid straight on it (whole texels at whole pixels, one colour).
// The renderer copies such a quad texel for texel; its triangle rasteriser
// drifts by a texel across wide quads.
struct StraightQuad {
    SDL_Rect dst;
    SDL_Rect src;
    int flip = SDL_FLIP_NONE;
    SDL_Color color;
};

bool NearInt(float v, int& out)
{
    float r = std::round(v);
    if (std::fabs(v - r) > 1e-3f || std::fabs(r) > 1e7f)
        return false;
    out = int(r);
    return true;
}

enum class QuadCut { kNothingLeft, kCut, kStretchedAcross };

// Cuts a straight quad to a rectangle: a fill, and a copy of one texel per
// pixel, exactly (the copy loses the texels of the pixels cut off); a
// stretched copy only when the rectangle holds it whole, since a cut through
// it would not fall on whole texels.
QuadCut CutStraightQuad(StraightQuad& q, bool textured, const SDL_Rect& rect)
{
    SDL_Rect cut;
    if (!SDL_IntersectRect(&q.dst, &rect, &cut))
        return QuadCut::kNothingLeft;
    if (SDL_RectEquals(&cut, &q.dst))
        return QuadCut::kCut;
    if (textured) {
        if (q.src.w != q.dst.w || q.src.h != q.dst.h)
            return QuadCut::kStretchedAcross;
        int left = cut.x - q.dst.x, right = q.dst.x + q.dst.w - (cut.x + cut.w);
        int top = cut.y - q.dst.y, bottom = q.dst.y + q.dst.h - (cut.y + cut.h);
        q.src.x += (q.flip & SDL_FLIP_HORIZONTAL) ? right : left;
        q.src.y += (q.flip & SDL_FLIP_VERTICAL) ? bottom : top;
        q.src.w = cut.w;
        q.src.h = cut.h;
    }
    q.dst = cut;
    return QuadCut::kCut;
}

bool FindStraightQuad(const SDL_Vertex* v, uint32_t type, bool textured, int texW, int texH, const SDL_Rect& clip,
                      StraightQuad& q)
{
    // Corners in outline order.
    static const int kStrip[4] = {0, 1, 3, 2};
    static const int kFan[4] = {0, 1, 2, 3};
    const int* order = type == d3dpt::kTriangleStrip ? kStrip : kFan;
    const SDL_Vertex* c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = &v[order[i]];
    for (int i = 1; i < 4; ++i)
        if (std::memcmp(&c[i]->color, &c[0]->color, sizeof(SDL_Color)) != 0)
            return false;
    // Edges alternate between vertical and horizontal.
    bool firstVertical = c[0]->position.x == c[1]->position.x;
    for (int i = 0; i < 4; ++i) {
        const SDL_Vertex& a = *c[i];
        const SDL_Vertex& b = *c[(i + 1) % 4];
        bool vertical = ((i % 2) == 0) == firstVertical;
        if (vertical ? a.position.x != b.position.x : a.position.y != b.position.y)
            return false;
        if (textured && (vertical ? a.tex_coord.x != b.tex_coord.x : a.tex_coord.y != b.tex_coord.y))
            return false;
    }
    const SDL_Vertex* lo = c[0];
    const SDL_Vertex* hi = c[0];
    for (const SDL_Vertex* p : c) {
        if (p->position.x <= lo->position.x && p->position.y <= lo->position.y)
            lo = p;
        if (p->position.x >= hi->position.x && p->position.y >= hi->position.y)
            hi = p;
    }
    int x0, y0, x1, y1;
    if (!NearInt(lo->position.x, x0) || !NearInt(lo->position.y, y0) || !NearInt(hi->position.x, x1) ||
        !NearInt(hi->position.y, y1) || x1 <= x0 || y1 <= y0)
        return false;
    q.color = c[0]->color;
    q.dst = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    if (!textured)
        return true;
    int u0, v0, u1, v1;
    if (!NearInt(lo->tex_coord.x * float(texW), u0) || !NearInt(lo->tex_coord.y * float(texH), v0) ||
        !NearInt(hi->tex_coord.x * float(texW), u1) || !NearInt(hi->tex_coord.y * float(texH), v1))
        return false;
    if (u0 > u1) {
        std::swap(u0, u1);
        q.flip |= SDL_FLIP_HORIZONTAL;
    }
    if (v0 > v1) {
        std::swap(v0, v1);
        q.flip |= SDL_FLIP_VERTICAL;
    }
    if (u0 < 0 || v0 < 0 || u1 > texW || v1 > texH || u1 == u0 || v1 == v0)
        return false;
    q.src = SDL_Rect{u0, v0, u1 - u0, v1 - v0};
    // A cut by the clip must fall on whole texels: copies of one texel per
    // pixel are cut here, stretched copies in their second copy (see
    // StretchedCopy), unless their scratch picture would be too large; those
    // go to the rasteriser whole.
    if (CutStraightQuad(q, true, clip) != QuadCut::kStretchedAcross)
        return true;
    return q.dst.w <= kLargestScratchSide && q.dst.h <= kLargestScratchSide &&
           int64_t(q.dst.w) * q.dst.h <= kLargestScratchArea;
}

// The pixels a run of vertices may touch (the renderer lights a pixel by
// its centre, half a pixel in), with a pixel to spare.
SDL_Rect PixelBounds(const SDL_FPoint* points, size_t count, size_t stride)
{
    float x0 = points->x, y0 = points->y, x1 = x0, y1 = y0;
    for (size_t i = 1; i < count; ++i) {
        const SDL_FPoint& p = *reinterpret_cast<const SDL_FPoint*>(reinterpret_cast<const char*>(points) + i * stride);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    auto clamp = [](float v) { return int(std::clamp(v, -1.0e8f, 1.0e8f)); };
    const int left = clamp(std::floor(x0)) - 1, top = clamp(std::floor(y0)) - 1;
    return SDL_Rect{left, top, clamp(std::ceil(x1)) + 2 - left, clamp(std::ceil(y1)) + 2 - top};
}

// Whether two triangles of a list in turn cover an axis-aligned rectangle
// that is not the texture laid texel for pixel from a whole texel (at any
// position, mirrored or not). The software renderer takes such a pair for a
// copy of a rectangle, and a stretched copy its clip cuts has its source
// edge rounded; a copy of one texel per pixel it cuts exactly.
bool HoldsStretchedRectangle(const std::vector<SDL_Vertex>& list, int texW, int texH)
{
    // At most two values among six.
    auto twoValues = [](const float* v) {
        float other = v[0];
        for (int i = 1; i < 6; ++i) {
            if (v[i] == v[0] || v[i] == other)
                continue;
            if (other != v[0])
                return false;
            other = v[i];
        }
        return true;
    };
    auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-3f; };
    for (size_t t = 0; t + 6 <= list.size(); t += 3) {
        float xs[6], ys[6];
        for (int i = 0; i < 6; ++i) {
            xs[i] = list[t + size_t(i)].position.x;
            ys[i] = list[t + size_t(i)].position.y;
        }
        if (!twoValues(xs) || !twoValues(ys))
            continue;
        const SDL_Vertex& a = list[t];
        int whole;
        bool straight = NearInt(a.tex_coord.x * float(texW), whole) && NearInt(a.tex_coord.y * float(texH), whole);
        for (size_t i = t + 1; i < t + 6 && straight; ++i) {
            const SDL_Vertex& b = list[i];
            const float across = std::fabs(b.tex_coord.x - a.tex_coord.x) * float(texW);
            const float down = std::fabs(b.tex_coord.y - a.tex_coord.y) * float(texH);
            straight = near(across, std::fabs(b.position.x - a.position.x)) &&
                       near(down, std::fabs(b.position.y - a.position.y));
        }
        if (!straight)
            return true;
    }
    return false;
}

} // namespace

// ---- formats ----

DDPixelFormat PixelFormatOf(TextureFormat format)
{
    DDPixelFormat pf;
    pf.flags = kPixelFormatRgb;
    switch (format) {
    case TextureFormat::A8R8G8B8:
        pf.flags |= kPixelFormatAlphaPixels;
        pf.bitCount = 32;
        pf.alphaMask = 0xFF000000;
        pf.redMask = 0xFF0000;
        pf.greenMask = 0xFF00;
        pf.blueMask = 0xFF;
        break;
    case TextureFormat::A4R4G4B4:
        pf.flags |= kPixelFormatAlphaPixels;
        pf.bitCount = 16;
        pf.alphaMask = 0xF000;
        pf.redMask = 0x0F00;
        pf.greenMask = 0x00F0;
        pf.blueMask = 0x000F;
        break;
    case TextureFormat::R5G6B5:
        pf.bitCount = 16;
        pf.redMask = 0xF800;
        pf.greenMask = 0x07E0;
        pf.blueMask = 0x001F;
        break;
    }
    return pf;
}

bool TextureFormatFromPixelFormat(const DDPixelFormat& pf, TextureFormat& out)
{
    for (TextureFormat f : {TextureFormat::A8R8G8B8, TextureFormat::A4R4G4B4, TextureFormat::R5G6B5}) {
        DDPixelFormat known = PixelFormatOf(f);
        if (known.flags == pf.flags && known.bitCount == pf.bitCount && known.alphaMask == pf.alphaMask &&
            known.redMask == pf.redMask && known.greenMask == pf.greenMask && known.blueMask == pf.blueMask) {
            out = f;
            return true;
        }
    }
    return false;
}

int TextureBytesPerTexel(TextureFormat format)
{
    return format == TextureFormat::A8R8G8B8 ? 4 : 2;
}

uint32_t TexelToArgb(TextureFormat format, uint32_t t)
{
    switch (format) {
    case TextureFormat::A8R8G8B8: return t;
    case TextureFormat::A4R4G4B4:
        return ((t >> 12) & 0xF) * 0x11000000u | ((t >> 8) & 0xF) * 0x110000u | ((t >> 4) & 0xF) * 0x1100u |
               (t & 0xF) * 0x11u;
    case TextureFormat::R5G6B5:
        return 0xFF000000u | Widen5((t >> 11) & 0x1F) << 16 | Widen6((t >> 5) & 0x3F) << 8 | Widen5(t & 0x1F);
    }
    return 0;
}

// ---- textures ----

// Where a device draws. Either SDL's software renderer straight into the
// target surface's memory, or a renderer of the host (the window's) into a
// picture of its own, kept in step with the memory: CPU writes are copied
// into the picture before the next draw, and draws are read back into the
// memory before the CPU next reads or writes it. The drawing itself is the
// same on both.
struct Direct3DDevice::Core : DDDeviceLink {
    SDL_Surface* surface = nullptr;   // over the target's memory (own renderer)
    SDL_Renderer* renderer = nullptr;
    bool ownRenderer = true;
    std::weak_ptr<const void> rendererAlive; // the host's renderer
    SDL_Texture* picture = nullptr;   // the host's renderer draws here
    // The target's memory (its pixels never move while a device is bound).
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    bool drawnSinceRead = false;      // the picture holds draws the memory lacks
    // Where, at most: boxes apart (a few; one box round them all past that).
    std::vector<SDL_Rect> drawn;
    SDL_Rect written{0, 0, 0, 0};     // memory written since the picture was updated
    std::mutex pendingLock;
    std::vector<SDL_Texture*> pending; // renderer copies of released textures
    std::vector<SDL_Texture*> made;    // renderer copies alive (main thread)
    // Stretched copies as stretched, most recently used last.
    struct Stretched {
        uint64_t serial = 0;  // of the texture's renderer copy
        uint64_t version = 0; // of its texels
        SDL_Rect src{0, 0, 0, 0};
        int width = 0;
        int height = 0;
        int flip = SDL_FLIP_NONE;
        SDL_ScaleMode scale = SDL_ScaleModeNearest;
        SDL_Texture* picture = nullptr;
    };
    std::vector<Stretched> stretched;
    // Scaled quads between pixels as sampled, most recently used last.
    struct Gathered {
        uint64_t serial = 0;  // of the texture's renderer copy
        uint64_t version = 0; // of its texels
        SoftQuad quad;        // its box's place apart
        std::vector<uint32_t> texels; // one a pixel of the box, ARGB
        SDL_Texture* picture = nullptr; // the same, made when first copied
    };
    std::vector<Gathered> gathered;
    // Pixels read back from the picture to be changed on the CPU, and the
    // picture they go back through (see EditPixels).
    std::vector<uint32_t> editRows;
    SDL_Texture* editPicture = nullptr;
    int editWidth = 0;
    int editHeight = 0;

    ~Core() override
    {
        if (!ownRenderer && rendererAlive.expired())
            return; // the renderer went, and everything it made with it
        DestroyPending();
        for (SDL_Texture* t : made)
            SDL_DestroyTexture(t);
        for (Stretched& kept : stretched)
            SDL_DestroyTexture(kept.picture);
        for (Gathered& kept : gathered)
            if (kept.picture)
                SDL_DestroyTexture(kept.picture);
        if (editPicture)
            SDL_DestroyTexture(editPicture);
        if (picture)
            SDL_DestroyTexture(picture);
        if (ownRenderer && renderer)
            SDL_DestroyRenderer(renderer);
        if (surface)
            SDL_FreeSurface(surface);
    }
    bool Usable() const { return renderer && (ownRenderer || !rendererAlive.expired()); }
    // Draws straight into the target's memory (no card's picture between).
    bool InMemory() const { return picture == nullptr; }
    // Before drawing: the target is the renderer's and holds the CPU's writes;
    // the viewport clips.
    bool Prepare(const D3DViewport& viewport)
    {
        if (!Usable())
            return false;
        if (picture) {
            if (SDL_GetRenderTarget(renderer) != picture && SDL_SetRenderTarget(renderer, picture) != 0)
                return false;
            // The record of the memory's state is kept under the surfaces'
            // lock, which every CPU access of the memory holds.
            std::lock_guard<std::mutex> guard(ddinternal::SurfaceLock());
            if (!SDL_RectEmpty(&written)) {
                const uint8_t* from = pixels + size_t(written.y) * size_t(pitch) +
                                      size_t(written.x) * size_t(SDL_BYTESPERPIXEL(format));
                CardWork upload;
                if (SDL_UpdateTexture(picture, &written, from, pitch) != 0)
                    return false;
                written = SDL_Rect{0, 0, 0, 0};
            }
            drawnSinceRead = true;
        }
        SDL_Rect clip{int(viewport.x), int(viewport.y), int(viewport.width), int(viewport.height)};
        SDL_RenderSetClipRect(renderer, &clip);
        return true;
    }
    // A stretched copy: stretched whole into a picture of its own without
    // blending, then the part wanted copied from there pixel for pixel with
    // the draw's blending and colour. A copy of one texel per pixel can be
    // cut anywhere exactly, so every part comes out as it does in the whole
    // copy; the renderer's own cut of a stretched copy rounds the source
    // edge and shifts the texels. The stretched picture is kept while its
    // texels stay as they are: a screen redrawn in areas copies from it
    // again in each area and each frame.
    int StretchedCopy(SDL_Texture* texture, uint64_t serial, uint64_t version, const StraightQuad& q,
                      SDL_BlendMode blend, const SDL_Rect& part, const SDL_Rect& clip)
    {
        SDL_ScaleMode scale = SDL_ScaleModeNearest;
        SDL_GetTextureScaleMode(texture, &scale);
        auto same = [&](const Stretched& k) {
            return k.serial == serial && k.version == version && SDL_RectEquals(&k.src, &q.src) &&
                   k.width == q.dst.w && k.height == q.dst.h && k.flip == q.flip && k.scale == scale;
        };
        auto found = std::find_if(stretched.begin(), stretched.end(), same);
        if (found != stretched.end()) {
            std::rotate(found, found + 1, stretched.end());
        } else {
            // Room for it among the kept ones, the least recently used going.
            int64_t area = int64_t(q.dst.w) * q.dst.h;
            for (const Stretched& k : stretched)
                area += int64_t(k.width) * k.height;
            while (!stretched.empty() && area > kKeptStretchedArea) {
                area -= int64_t(stretched.front().width) * stretched.front().height;
                SDL_DestroyTexture(stretched.front().picture);
                stretched.erase(stretched.begin());
            }
            Stretched made{serial, version, q.src, q.dst.w, q.dst.h, q.flip, scale, nullptr};
            made.picture =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, q.dst.w, q.dst.h);
            if (!made.picture)
                return -1;
            SDL_Texture* target = SDL_GetRenderTarget(renderer);
            int rc = SDL_SetRenderTarget(renderer, made.picture);
            if (rc == 0) {
                SDL_RenderSetClipRect(renderer, nullptr);
                SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
                SDL_SetTextureColorMod(texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(texture, 255);
                const SDL_Rect whole{0, 0, q.dst.w, q.dst.h};
                rc = SDL_RenderCopyEx(renderer, texture, &q.src, &whole, 0.0, nullptr, SDL_RendererFlip(q.flip));
                if (SDL_SetRenderTarget(renderer, target) != 0)
                    rc = -1;
            }
            SDL_RenderSetClipRect(renderer, &clip);
            if (rc != 0) {
                SDL_DestroyTexture(made.picture);
                return rc;
            }
            stretched.push_back(made);
        }
        SDL_Texture* picture = stretched.back().picture;
        if (SDL_SetTextureBlendMode(picture, blend) != 0)
            SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_ADD);
        SDL_SetTextureColorMod(picture, q.color.r, q.color.g, q.color.b);
        SDL_SetTextureAlphaMod(picture, q.color.a);
        const SDL_Rect from{part.x - q.dst.x, part.y - q.dst.y, part.w, part.h};
        return SDL_RenderCopy(renderer, picture, &from, &part);
    }
    // The texels a scaled quad between pixels shows, one to a pixel of its
    // box, as the rasteriser samples them (null when too large to keep):
    // gathered once while the texture's texels stay as they are, so that
    // every part of it, in any frame, is a texel-for-pixel blend or copy.
    template <typename TexelAt>
    Gathered* GatheredQuad(uint64_t serial, uint64_t version, const SoftQuad& q, TexelAt texelAt)
    {
        auto same = [&](const Gathered& k) {
            return k.serial == serial && k.version == version && k.quad.u == q.u && k.quad.v == q.v &&
                   k.quad.columns == q.columns && k.quad.rows == q.rows && k.quad.box.w == q.box.w &&
                   k.quad.box.h == q.box.h;
        };
        auto found = std::find_if(gathered.begin(), gathered.end(), same);
        if (found != gathered.end()) {
            std::rotate(found, found + 1, gathered.end());
            return &gathered.back();
        }
        int64_t area = int64_t(q.box.w) * q.box.h;
        if (area > kKeptGatheredArea)
            return nullptr;
        for (const Gathered& k : gathered)
            area += int64_t(k.quad.box.w) * k.quad.box.h;
        while (!gathered.empty() && area > kKeptGatheredArea) {
            area -= int64_t(gathered.front().quad.box.w) * gathered.front().quad.box.h;
            if (gathered.front().picture)
                SDL_DestroyTexture(gathered.front().picture);
            gathered.erase(gathered.begin());
        }
        Gathered made{serial, version, q, {}, nullptr};
        made.quad.box.x = made.quad.box.y = 0;
        made.texels.resize(size_t(q.box.w) * size_t(q.box.h));
        GatherSoftQuad(made.quad, made.quad.box, texelAt, made.texels.data());
        gathered.push_back(std::move(made));
        return &gathered.back();
    }
    // A part of a gathered quad copied pixel for pixel, blended as the
    // renderer blends mode with the colour.
    int GatheredCopy(Gathered& g, const SDL_Rect& box, const SDL_Rect& part, SDL_BlendMode mode, SDL_Color color)
    {
        if (!g.picture) {
            g.picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                          g.quad.box.w, g.quad.box.h);
            if (!g.picture || SDL_UpdateTexture(g.picture, nullptr, g.texels.data(), g.quad.box.w * 4) != 0)
                return -1;
        }
        SDL_SetTextureBlendMode(g.picture, mode);
        SDL_SetTextureColorMod(g.picture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(g.picture, color.a);
        const SDL_Rect from{part.x - box.x, part.y - box.y, part.w, part.h};
        return SDL_RenderCopy(renderer, g.picture, &from, &part);
    }
    // Lets edit change the target's pixels in box (32-bit pixels without
    // alpha, inside the target) in their place among the draws: after every
    // draw before it, before every draw after it. edit gets the box's first
    // pixel and the distance between rows in pixels. In the memory that is
    // the memory itself once the renderer has drawn what it holds; a picture
    // of the host's renderer is read back, changed and copied back.
    template <typename Edit>
    bool EditPixels(const SDL_Rect& box, Edit edit)
    {
        if (!picture) {
            if (SDL_RenderFlush(renderer) != 0)
                return false;
            edit(reinterpret_cast<uint32_t*>(pixels + size_t(box.y) * size_t(pitch) + size_t(box.x) * 4),
                 size_t(pitch) / 4);
            return true;
        }
        if (!editPicture || editWidth < box.w || editHeight < box.h) {
            const int w = std::max(box.w, editWidth), h = std::max(box.h, editHeight);
            SDL_Texture* grown = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
            if (!grown)
                return false;
            SDL_SetTextureBlendMode(grown, SDL_BLENDMODE_NONE);
            if (editPicture)
                SDL_DestroyTexture(editPicture);
            editPicture = grown;
            editWidth = w;
            editHeight = h;
        }
        editRows.resize(size_t(box.w) * size_t(box.h));
        if (SDL_RenderReadPixels(renderer, &box, SDL_PIXELFORMAT_RGB888, editRows.data(), box.w * 4) != 0)
            return false;
        edit(editRows.data(), size_t(box.w));
        const SDL_Rect from{0, 0, box.w, box.h};
        if (SDL_UpdateTexture(editPicture, &from, editRows.data(), box.w * 4) != 0)
            return false;
        return SDL_RenderCopy(renderer, editPicture, &from, &box) == 0;
    }
    // Hands the draws to the renderer (the end of a scene).
    void Submit()
    {
        CardWork work;
        if (Usable())
            SDL_RenderFlush(renderer);
    }
    void FlushDraws() override
    {
        if (!Usable())
            return;
        CardWork work;
        if (!picture) {
            SDL_RenderFlush(renderer);
            return;
        }
        // The renderer is the main thread's; elsewhere the memory stays as
        // the last read left it.
        Host* host = CurrentHost();
        if (!drawnSinceRead || (host && !host->IsMainThread()))
            return;
        if (SDL_GetRenderTarget(renderer) != picture && SDL_SetRenderTarget(renderer, picture) != 0)
            return;
        // Only what the draws may have changed: a frame redrawn in areas
        // reads back those areas.
        const SDL_Rect whole{0, 0, width, height};
        for (const SDL_Rect& area : drawn) {
            SDL_Rect box;
            if (!SDL_IntersectRect(&area, &whole, &box))
                continue;
            uint8_t* to = pixels + size_t(box.y) * size_t(pitch) + size_t(box.x) * size_t(SDL_BYTESPERPIXEL(format));
            if (SDL_RenderReadPixels(renderer, &box, format, to, pitch) != 0)
                return;
        }
        drawnSinceRead = false;
        drawn.clear();
    }
    // The draw about to be made changes no pixel outside the box.
    void Drawing(const SDL_Rect& box)
    {
        if (!picture || SDL_RectEmpty(&box))
            return;
        constexpr size_t kApart = 8;
        SDL_Rect grown = box;
        // Boxes that meet become one, until none does.
        for (size_t i = 0; i < drawn.size();) {
            if (SDL_HasIntersection(&drawn[i], &grown)) {
                SDL_UnionRect(&drawn[i], &grown, &grown);
                drawn.erase(drawn.begin() + long(i));
                i = 0;
            } else {
                ++i;
            }
        }
        drawn.push_back(grown);
        if (drawn.size() > kApart) {
            for (size_t i = 1; i < drawn.size(); ++i)
                SDL_UnionRect(&drawn[0], &drawn[i], &drawn[0]);
            drawn.resize(1);
        }
    }
    void MemoryWritten(int left, int top, int right, int bottom) override
    {
        if (!picture)
            return;
        SDL_Rect r{left, top, right - left, bottom - top};
        if (SDL_RectEmpty(&written))
            written = r;
        else
            SDL_UnionRect(&written, &r, &written);
    }
    void DestroyPending()
    {
        std::vector<SDL_Texture*> gone;
        {
            std::lock_guard<std::mutex> guard(pendingLock);
            gone.swap(pending);
        }
        for (SDL_Texture* t : gone) {
            made.erase(std::remove(made.begin(), made.end(), t), made.end());
            if (Usable())
                SDL_DestroyTexture(t);
        }
    }
};

struct D3DTexture::RendererCopy {
    std::weak_ptr<Direct3DDevice::Core> owner;
    SDL_Texture* texture = nullptr;
    uint64_t version = 0;
    uint64_t serial = 0; // tells renderer copies apart, one made after another
    bool opaque = false; // every texel's alpha is full

    // Hands the renderer copy to its device for release on its thread.
    void Drop()
    {
        if (auto core = owner.lock()) {
            std::lock_guard<std::mutex> guard(core->pendingLock);
            core->pending.push_back(texture);
        }
        owner.reset();
        texture = nullptr;
    }
};

D3DTexture::D3DTexture(TextureFormat format, int width, int height)
    : mFormat(format),
      mWidth(width),
      mHeight(height),
      mPitch(width * TextureBytesPerTexel(format)),
      mTexels(size_t(mPitch) * size_t(height), 0)
{
}

D3DTexture::~D3DTexture()
{
    if (mCopy)
        mCopy->Drop();
}

uint32_t D3DTexture::AddRef()
{
    return mRefs.fetch_add(1) + 1;
}

uint32_t D3DTexture::Release()
{
    uint32_t left = mRefs.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

int32_t D3DTexture::GetSurfaceDesc(DDSurfaceDesc* desc)
{
    if (!desc)
        return DDERR_INVALIDPARAMS;
    *desc = DDSurfaceDesc{};
    desc->flags = ddsd::kCaps | ddsd::kWidth | ddsd::kHeight | ddsd::kPitch | ddsd::kPixelFormat;
    desc->width = uint32_t(mWidth);
    desc->height = uint32_t(mHeight);
    desc->pitch = mPitch;
    desc->pixelFormat = PixelFormatOf(mFormat);
    desc->caps = ddcaps::kTexture;
    desc->caps2 = ddcaps::kD3DTextureManage;
    return DD_OK;
}

int32_t D3DTexture::Lock(DDSurfaceDesc* desc, uint32_t flags)
{
    if (!desc)
        return DDERR_INVALIDPARAMS;
    if (mLocked)
        return DDERR_SURFACEBUSY;
    GetSurfaceDesc(desc);
    desc->flags |= ddsd::kSurfacePointer;
    desc->surface = mTexels.data();
    mLocked = true;
    mWriting = (flags & ddlock::kReadOnly) == 0;
    return DD_OK;
}

int32_t D3DTexture::Unlock()
{
    if (!mLocked)
        return DDERR_NOTLOCKED;
    mLocked = false;
    if (mWriting)
        ++mVersion;
    mWriting = false;
    return DD_OK;
}

uint32_t D3DTexture::ArgbAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return 0;
    const uint8_t* p = mTexels.data() + size_t(y) * size_t(mPitch) + size_t(x) * TextureBytesPerTexel(mFormat);
    uint32_t t = mFormat == TextureFormat::A8R8G8B8
                     ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                     : uint32_t(p[0]) | uint32_t(p[1]) << 8;
    return TexelToArgb(mFormat, t);
}

int32_t CreateTextureSurface(DirectDraw* dd, const DDSurfaceDesc& desc, D3DTexture** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!dd)
        return DDERR_INVALIDOBJECT;
    const uint32_t needed = ddsd::kCaps | ddsd::kWidth | ddsd::kHeight | ddsd::kPixelFormat;
    if ((desc.flags & needed) != needed || !(desc.caps & ddcaps::kTexture))
        return DDERR_INVALIDPARAMS;
    Direct3DConfig config = Config();
    TextureFormat format;
    if (!TextureFormatFromPixelFormat(desc.pixelFormat, format) || !Offered(format, config))
        return DDERR_INVALIDPIXELFORMAT;
    if (!PowerOfTwo(desc.width) || !PowerOfTwo(desc.height) || desc.width > kLargestTexture ||
        desc.height > kLargestTexture)
        return DDERR_INVALIDPARAMS;
    if (Take(&Direct3DConfig::textureCreationFailures))
        return DDERR_OUTOFVIDEOMEMORY;
    try {
        *out = new D3DTexture(format, int(desc.width), int(desc.height));
    } catch (const std::bad_alloc&) {
        return DDERR_OUTOFMEMORY;
    }
    return DD_OK;
}

// ---- Direct3D ----

Direct3D::Direct3D(DirectDraw* dd) : mDD(dd)
{
    mDD->AddRef();
}

Direct3D::~Direct3D()
{
    mDD->Release();
}

uint32_t Direct3D::AddRef()
{
    return mRefs.fetch_add(1) + 1;
}

uint32_t Direct3D::Release()
{
    uint32_t left = mRefs.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

int32_t CreateDirect3D(DirectDraw* dd, void** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!dd || Config().noDirect3D)
        return E_NOINTERFACE;
    *out = new Direct3D(dd);
    return DD_OK;
}

int32_t Direct3D::CreateDevice(DDSurface* target, Direct3DDevice** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!target)
        return DDERR_INVALIDPARAMS;
    if (Config().failCreateDevice)
        return D3DERR_INVALID_DEVICE;
    auto* device = new Direct3DDevice();
    int32_t hr = device->Bind(target);
    if (hr != DD_OK) {
        device->Release();
        return hr;
    }
    *out = device;
    return DD_OK;
}

// ---- device ----

Direct3DDevice::Direct3DDevice() = default;

Direct3DDevice::~Direct3DDevice()
{
    if (mTexture)
        mTexture->Release();
    Unbind();
}

uint32_t Direct3DDevice::AddRef()
{
    return mRefs.fetch_add(1) + 1;
}

uint32_t Direct3DDevice::Release()
{
    uint32_t left = mRefs.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

int32_t Direct3DDevice::Bind(DDSurface* target)
{
    // Only off-screen device surfaces are render targets: the pixels of a
    // flipping chain change places at every flip.
    if (!(target->Caps() & ddcaps::kDevice3D) || (target->Caps() & (ddcaps::kPrimarySurface | ddcaps::kFlip)))
        return DDERR_INVALIDCAPS;
    Uint32 sdlFormat = SdlFormatOf(target->Format());
    auto core = std::make_shared<Core>();
    core->pixels = target->mPixels.data();
    core->width = target->Width();
    core->height = target->Height();
    core->pitch = target->Pitch();
    core->format = sdlFormat;
    // The host's renderer where it offers one (on the main thread, for the
    // 32-bit format its pictures share); the software renderer otherwise.
    Host* host = CurrentHost();
    DeviceRendererRef shared;
    if (host && host->IsMainThread() && target->Format() == FrameFormat::X8R8G8B8 && !Config().memoryRenderer)
        shared = host->DeviceRenderer();
    if (shared.onProcessor)
        shared = DeviceRendererRef{};
    if (shared.renderer) {
        core->ownRenderer = false;
        core->renderer = shared.renderer;
        core->rendererAlive = shared.alive;
        SDL_Texture* previous = SDL_GetRenderTarget(shared.renderer);
        core->picture = SDL_CreateTexture(shared.renderer, sdlFormat, SDL_TEXTUREACCESS_TARGET, core->width,
                                          core->height);
        if (!core->picture)
            return D3DERR_INVALID_DEVICE;
        SDL_SetTextureBlendMode(core->picture, SDL_BLENDMODE_NONE);
        SDL_SetRenderTarget(shared.renderer, previous);
        // The picture starts as the memory is.
        core->written = SDL_Rect{0, 0, core->width, core->height};
    } else {
        core->surface = SDL_CreateRGBSurfaceWithFormatFrom(target->mPixels.data(), target->Width(),
                                                           target->Height(), SDL_BITSPERPIXEL(sdlFormat),
                                                           target->Pitch(), sdlFormat);
        if (!core->surface)
            return D3DERR_INVALID_DEVICE;
        core->renderer = SDL_CreateSoftwareRenderer(core->surface);
        if (!core->renderer)
            return D3DERR_INVALID_DEVICE;
    }
    Unbind();
    target->AddRef();
    target->SetDeviceLink(core);
    mTarget = target;
    mCore = std::move(core);
    mViewport = D3DViewport{0, 0, uint32_t(target->Width()), uint32_t(target->Height()), 0.0f, 1.0f};
    return DD_OK;
}

void Direct3DDevice::Unbind()
{
    if (!mTarget)
        return;
    mCore->FlushDraws();
    mTarget->SetDeviceLink(nullptr);
    mTarget->Release();
    mTarget = nullptr;
    mCore.reset();
}

int32_t Direct3DDevice::GetCaps(D3DDeviceDesc* desc)
{
    if (!desc)
        return DDERR_INVALIDPARAMS;
    Direct3DConfig config = Config();
    uint32_t maxW = kLargestTexture;
    uint32_t maxH = kLargestTexture;
    SDL_RendererInfo info;
    if (mCore && SDL_GetRendererInfo(mCore->renderer, &info) == 0) {
        if (info.max_texture_width > 0)
            maxW = std::min<uint32_t>(maxW, uint32_t(info.max_texture_width));
        if (info.max_texture_height > 0)
            maxH = std::min<uint32_t>(maxH, uint32_t(info.max_texture_height));
    }
    *desc = D3DDeviceDesc{};
    desc->minTextureWidth = config.minTextureWidth.value_or(1);
    desc->minTextureHeight = config.minTextureHeight.value_or(1);
    desc->maxTextureWidth = config.maxTextureWidth.value_or(maxW);
    desc->maxTextureHeight = config.maxTextureHeight.value_or(maxH);
    desc->maxTextureAspectRatio = config.maxTextureAspectRatio.value_or(0);
    desc->triTextureCaps = config.alphaPalette ? kTextureCapsAlphaPalette : 0;
    return DD_OK;
}

int32_t Direct3DDevice::EnumTextureFormats(TextureFormatCallback callback, void* context)
{
    if (!callback)
        return DDERR_INVALIDPARAMS;
    Direct3DConfig config = Config();
    for (TextureFormat f : {TextureFormat::A8R8G8B8, TextureFormat::A4R4G4B4, TextureFormat::R5G6B5}) {
        if (Offered(f, config) && !callback(PixelFormatOf(f), context))
            break;
    }
    return DD_OK;
}

int32_t Direct3DDevice::SetRenderTarget(DDSurface* target, uint32_t /*flags*/)
{
    if (!target)
        return DDERR_INVALIDPARAMS;
    if (Take(&Direct3DConfig::renderTargetFailures))
        return DDERR_INVALIDSURFACETYPE;
    if (target == mTarget)
        return DD_OK;
    return Bind(target);
}

int32_t Direct3DDevice::BeginScene()
{
    if (mInScene)
        return D3DERR_SCENE_IN_SCENE;
    mInScene = true;
    if (mCore)
        mCore->DestroyPending();
    return D3D_OK;
}

int32_t Direct3DDevice::EndScene()
{
    if (!mInScene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    mInScene = false;
    if (mCore) {
        mCore->Submit();
        mCore->DestroyPending();
    }
    return D3D_OK;
}

int32_t Direct3DDevice::SetViewport(const D3DViewport& viewport)
{
    // The renderer's clip rectangle follows it at every draw.
    mViewport = viewport;
    return D3D_OK;
}

int32_t Direct3DDevice::SetScissor(const DDRect* rect)
{
    mScissored = rect != nullptr;
    if (rect)
        mScissor = *rect;
    return D3D_OK;
}

int32_t Direct3DDevice::Clear(uint32_t flags, uint32_t color, float /*z*/, uint32_t /*stencil*/)
{
    if (!(flags & kClearTarget))
        return D3D_OK;
    if (!mCore->Prepare(mViewport))
        return DDERR_SURFACELOST;
    SDL_Color c = ToSdlColor(color);
    SDL_SetRenderDrawBlendMode(mCore->renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(mCore->renderer, c.r, c.g, c.b, c.a);
    SDL_Rect r{int(mViewport.x), int(mViewport.y), int(mViewport.width), int(mViewport.height)};
    mCore->Drawing(r);
    CardWork work;
    if (SDL_RenderFillRect(mCore->renderer, &r) != 0)
        return DDERR_GENERIC;
    return D3D_OK;
}

int32_t Direct3DDevice::SetRenderState(uint32_t state, uint32_t value)
{
    switch (state) {
    case d3drs::kAlphaBlendEnable: mAlphaBlend = value; break;
    case d3drs::kSrcBlend: mSrcBlend = value; break;
    case d3drs::kDestBlend: mDestBlend = value; break;
    default: break; // no lighting, dithering, depth or culling here
    }
    return D3D_OK;
}

int32_t Direct3DDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    if (stage != 0)
        return DDERR_INVALIDPARAMS;
    switch (type) {
    case d3dtss::kMagFilter: mMagFilter = value; break;
    case d3dtss::kMinFilter: mMinFilter = value; break;
    default: break; // modulate and clamp are what the renderer does
    }
    return D3D_OK;
}

int32_t Direct3DDevice::SetTexture(uint32_t stage, D3DTexture* texture)
{
    if (stage != 0)
        return DDERR_INVALIDPARAMS;
    if (Take(&Direct3DConfig::setTextureFailures))
        return DDERR_SURFACELOST;
    if (texture)
        texture->AddRef();
    if (mTexture)
        mTexture->Release();
    mTexture = texture;
    return D3D_OK;
}

int Direct3DDevice::BlendMode() const
{
    if (!mAlphaBlend || Config().brokenBlend)
        return SDL_BLENDMODE_NONE;
    if (mSrcBlend == d3dblend::kOne && mDestBlend == d3dblend::kZero)
        return SDL_BLENDMODE_NONE;
    if (mDestBlend == d3dblend::kOne) {
        if (mSrcBlend == d3dblend::kOne) {
            // A sum of both colours; where the renderer has no such mode the
            // added-by-alpha mode gives the same for opaque sources.
            return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                              SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
        }
        return SDL_BLENDMODE_ADD;
    }
    return SDL_BLENDMODE_BLEND;
}

int32_t Direct3DDevice::DrawPrimitive(uint32_t type, uint32_t fvf, const D3DTLVertex* vertices, uint32_t count,
                                      uint32_t /*flags*/)
{
    if (!vertices)
        return DDERR_INVALIDPARAMS;
    if (fvf != kFvfTLVertex)
        return D3DERR_INVALIDVERTEXTYPE;
    if (type != d3dpt::kLineStrip && type != d3dpt::kTriangleList && type != d3dpt::kTriangleStrip &&
        type != d3dpt::kTriangleFan)
        return D3DERR_INVALIDPRIMITIVETYPE;
    if (!mInScene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    if (Take(&Direct3DConfig::drawFailures))
        return DDERR_SURFACELOST;
    mCore->DestroyPending();
    if (!mCore->Prepare(mViewport))
        return DDERR_SURFACELOST;
    SDL_Renderer* renderer = mCore->renderer;
    SDL_BlendMode blend = SDL_BlendMode(BlendMode());
    SDL_Rect clipRect{int(mViewport.x), int(mViewport.y), int(mViewport.width), int(mViewport.height)};
    {
        SDL_Rect whole{0, 0, mTarget->Width(), mTarget->Height()};
        SDL_IntersectRect(&clipRect, &whole, &clipRect);
    }
    // The pixels the scissor leaves to the draw, when it cuts any off.
    SDL_Rect scissor = clipRect;
    bool scissored = false;
    if (mScissored) {
        const SDL_Rect limit{mScissor.left, mScissor.top, mScissor.right - mScissor.left,
                             mScissor.bottom - mScissor.top};
        if (!SDL_IntersectRect(&limit, &clipRect, &scissor))
            scissor = SDL_Rect{0, 0, 0, 0};
        scissored = !SDL_RectEquals(&scissor, &clipRect);
    }
    // A run of vertices: left out where the scissor leaves it no pixel, and
    // drawn under the scissor where it leaves some of them.
    mCore->Drawing(scissor);
    enum class Reach { kNone, kAll, kSome };
    auto reachOf = [&](const SDL_FPoint* points, size_t count, size_t stride) {
        if (!scissored)
            return Reach::kAll;
        const SDL_Rect box = PixelBounds(points, count, stride);
        SDL_Rect within;
        if (!SDL_IntersectRect(&box, &scissor, &within))
            return Reach::kNone;
        return SDL_RectEquals(&within, &box) ? Reach::kAll : Reach::kSome;
    };

    if (type == d3dpt::kLineStrip) {
        if (count < 2)
            return DDERR_INVALIDPARAMS;
        // SDL draws both end pixels of a line; a segment shorter than a
        // pixel (the half-pixel extension that makes sure of the end pixel)
        // adds nothing more.
        std::vector<SDL_FPoint> points;
        points.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            SDL_FPoint p{vertices[i].x + 0.5f, vertices[i].y + 0.5f};
            if (!points.empty() && std::fabs(p.x - points.back().x) < 1.0f &&
                std::fabs(p.y - points.back().y) < 1.0f)
                continue;
            points.push_back(p);
        }
        const Reach reach = reachOf(points.data(), points.size(), sizeof(SDL_FPoint));
        if (reach == Reach::kNone) {
            ++mDraws;
            return D3D_OK;
        }
        if (reach == Reach::kSome) {
            // The renderer cuts a line to its clip by moving the ends.
            ++mInexactDraws;
            SDL_RenderSetClipRect(renderer, &scissor);
        }
        SDL_Color c = ToSdlColor(vertices[0].diffuse);
        if (SDL_SetRenderDrawBlendMode(renderer, blend) != 0)
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_ADD);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        CardWork work;
        int rc = points.size() == 1 ? SDL_RenderDrawPointF(renderer, points[0].x, points[0].y)
                                    : SDL_RenderDrawLinesF(renderer, points.data(), int(points.size()));
        if (rc != 0)
            return DDERR_GENERIC;
        ++mDraws;
        return D3D_OK;
    }

    // Kept between draws: a frame has thousands of them.
    thread_local std::vector<SDL_Vertex> sdl;
    thread_local std::vector<int> indices;
    thread_local std::vector<SDL_Vertex> clipped;
    sdl.resize(count);
    indices.clear();
    clipped.clear();
    for (uint32_t i = 0; i < count; ++i) {
        sdl[i].position = SDL_FPoint{vertices[i].x + 0.5f, vertices[i].y + 0.5f};
        sdl[i].color = ToSdlColor(vertices[i].diffuse);
        sdl[i].tex_coord = SDL_FPoint{vertices[i].u, vertices[i].v};
    }
    if (type == d3dpt::kTriangleList) {
        for (uint32_t i = 0; i + 2 < count; i += 3)
            indices.insert(indices.end(), {int(i), int(i + 1), int(i + 2)});
    } else {
        for (uint32_t i = 0; i + 2 < count; ++i) {
            if (type == d3dpt::kTriangleStrip)
                indices.insert(indices.end(), {int(i), int(i + 1), int(i + 2)});
            else
                indices.insert(indices.end(), {0, int(i + 1), int(i + 2)});
        }
    }
    if (indices.empty())
        return D3D_OK;
    // Where the source counts by its alpha (blending, adding), vertices that
    // are all wholly transparent leave every pixel as it was; the renderer
    // would still visit each one.
    if (blend == SDL_BLENDMODE_BLEND || blend == SDL_BLENDMODE_ADD) {
        bool seen = false;
        for (uint32_t i = 0; i < count && !seen; ++i)
            seen = sdl[i].color.a != 0;
        if (!seen) {
            ++mDraws;
            return D3D_OK;
        }
    }
    SDL_Texture* texture = nullptr;
    if (mTexture) {
        auto& copy = mTexture->mCopy;
        if (copy && copy->owner.lock() != mCore)
            copy->Drop();
        if (!copy)
            copy = std::make_shared<D3DTexture::RendererCopy>();
        if (!copy->texture) {
            copy->texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                              mTexture->mWidth, mTexture->mHeight);
            if (!copy->texture)
                return DDERR_OUTOFVIDEOMEMORY;
            mCore->made.push_back(copy->texture);
            copy->owner = mCore;
            copy->version = 0;
            static uint64_t serials = 0; // main thread only
            copy->serial = ++serials;
        }
        if (copy->version != mTexture->mVersion) {
            // The upload, with its change of form, is what a card's driver does.
            CardWork upload;
            std::vector<uint32_t> argb(size_t(mTexture->mWidth) * size_t(mTexture->mHeight));
            uint32_t alphas = 0xFF000000u;
            for (int y = 0; y < mTexture->mHeight; ++y) {
                uint32_t* row = argb.data() + size_t(y) * size_t(mTexture->mWidth);
                if (mTexture->mFormat == TextureFormat::A8R8G8B8 && std::endian::native == std::endian::little) {
                    // Stored as the renderer takes them: a row is one copy.
                    std::memcpy(row, mTexture->mTexels.data() + size_t(y) * size_t(mTexture->mPitch),
                                size_t(mTexture->mWidth) * sizeof(uint32_t));
                    for (int x = 0; x < mTexture->mWidth; ++x)
                        alphas &= row[x];
                } else {
                    for (int x = 0; x < mTexture->mWidth; ++x) {
                        row[x] = mTexture->ArgbAt(x, y);
                        alphas &= row[x];
                    }
                }
            }
            if (SDL_UpdateTexture(copy->texture, nullptr, argb.data(), mTexture->mWidth * 4) != 0)
                return DDERR_GENERIC;
            copy->version = mTexture->mVersion;
            copy->opaque = alphas == 0xFF000000u;
        }
        texture = copy->texture;
        bool linear = mMagFilter == kFilterLinear || mMinFilter == kFilterLinear;
        SDL_SetTextureScaleMode(texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        if (SDL_SetTextureBlendMode(texture, blend) != 0)
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD);
    } else if (SDL_SetRenderDrawBlendMode(renderer, blend) != 0) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_ADD);
    }
    // The texture's own texels as the renderer takes them (A8R8G8B8 words),
    // for the blends made here: they are what its renderer copy holds.
    const bool argbTexels = mTexture && mTexture->mFormat == TextureFormat::A8R8G8B8 &&
                            std::endian::native == std::endian::little && mCore->format == SDL_PIXELFORMAT_RGB888;
    const size_t texPitch = mTexture ? size_t(mTexture->mPitch) / 4 : 0;
    auto texelAt = [&](int x, int y) {
        return reinterpret_cast<const uint32_t*>(mTexture->mTexels.data()) + size_t(y) * texPitch + size_t(x);
    };
    StraightQuad quad;
    if (count == 4 && type != d3dpt::kTriangleList &&
        FindStraightQuad(sdl.data(), type, texture != nullptr, mTexture ? mTexture->mWidth : 0,
                         mTexture ? mTexture->mHeight : 0, clipRect, quad)) {
        const bool stretched = texture && (quad.src.w != quad.dst.w || quad.src.h != quad.dst.h);
        // A stretched copy is cut in its second copy (StretchedCopy), to
        // the part of it left here.
        SDL_Rect part = quad.dst;
        const QuadCut byClip = CutStraightQuad(quad, texture != nullptr, clipRect);
        bool left = byClip != QuadCut::kNothingLeft;
        if (byClip == QuadCut::kStretchedAcross)
            SDL_IntersectRect(&quad.dst, &clipRect, &part);
        else
            part = quad.dst;
        if (left && scissored) {
            if (stretched)
                left = SDL_IntersectRect(&part, &scissor, &part);
            else
                left = CutStraightQuad(quad, texture != nullptr, scissor) == QuadCut::kCut;
        }
        int rc = 0;
        CardWork work;
        if (left && stretched) {
            rc = mCore->StretchedCopy(texture, mTexture->mCopy->serial, mTexture->mCopy->version, quad, blend, part,
                                      clipRect);
        } else if (left) {
            if (texture) {
                // An opaque picture blended at full alpha covers what is
                // under it: copied texel for texel without blending, which
                // the renderer does without reading and mixing every pixel.
                const bool copiedStraight = quad.color.a == 255 && mTexture->mCopy->opaque;
                if (blend == SDL_BLENDMODE_BLEND && copiedStraight)
                    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
                const bool white = quad.color.r == 255 && quad.color.g == 255 && quad.color.b == 255 &&
                                   quad.color.a == 255;
                if (blend == SDL_BLENDMODE_BLEND && !copiedStraight && quad.flip == SDL_FLIP_NONE && argbTexels &&
                    mCore->InMemory()) {
                    // A see-through (or faded) picture blended over the
                    // memory: the renderer's own blend, white or modulated
                    // by the colour, made here four pixels a step where the
                    // renderer takes them one by one. (A card's renderer
                    // blends on the card.)
                    const uint32_t* from = texelAt(quad.src.x, quad.src.y);
                    const uint32_t mod = uint32_t(quad.color.a) << 24 | uint32_t(quad.color.r) << 16 |
                                         uint32_t(quad.color.g) << 8 | quad.color.b;
                    rc = mCore->EditPixels(quad.dst, [&](uint32_t* pixels, size_t pitch) {
                        if (white)
                            BlendCopy(from, texPitch, pixels, pitch, quad.dst.w, quad.dst.h);
                        else
                            BlendCopyModulated(from, texPitch, pixels, pitch, quad.dst.w, quad.dst.h, mod);
                    }) ? 0 : -1;
                } else {
                    SDL_SetTextureColorMod(texture, quad.color.r, quad.color.g, quad.color.b);
                    SDL_SetTextureAlphaMod(texture, quad.color.a);
                    rc = SDL_RenderCopyEx(renderer, texture, &quad.src, &quad.dst, 0.0, nullptr,
                                          SDL_RendererFlip(quad.flip));
                    SDL_SetTextureColorMod(texture, 255, 255, 255);
                    SDL_SetTextureAlphaMod(texture, 255);
                }
            } else {
                // An opaque colour blended over the target is that colour:
                // filled without blending, which the renderer does a row at
                // a time instead of reading and mixing every pixel.
                if (blend == SDL_BLENDMODE_BLEND && quad.color.a == 255)
                    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer, quad.color.r, quad.color.g, quad.color.b, quad.color.a);
                rc = SDL_RenderFillRect(renderer, &quad.dst);
            }
        }
        if (rc != 0)
            return DDERR_GENERIC;
        ++mDraws;
        return D3D_OK;
    }

    const float x0 = float(mViewport.x);
    const float y0 = float(mViewport.y);
    const float x1 = float(std::min<int64_t>(int64_t(mViewport.x) + mViewport.width, mTarget->Width()));
    const float y1 = float(std::min<int64_t>(int64_t(mViewport.y) + mViewport.height, mTarget->Height()));
    SoftQuad soft;
    if (texture && count == 4 && type == d3dpt::kTriangleStrip && mCore->format == SDL_PIXELFORMAT_RGB888 &&
        FindSoftQuad(sdl.data(), mTexture->mWidth, mTexture->mHeight, soft)) {
        // The strip comes out as SoftQuad describes, cut by the viewport
        // and the scissor pixel by pixel: each pixel left keeps the texel
        // it has in the whole picture, as a clip that does not move the
        // triangles keeps it. (Triangles cut at the viewport's edge would be
        // sampled otherwise, differently at each step of a picture sliding
        // off the screen.)
        const SDL_Color c = sdl[0].color;
        const bool white = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
        const bool blended = blend == SDL_BLENDMODE_BLEND && white && !mTexture->mCopy->opaque;
        const bool copies = soft.Copies();
        const bool ownBlend = blended && (argbTexels || !copies);
        if (!blended || ownBlend) {
            SDL_Rect part;
            if (!SDL_IntersectRect(&soft.box, &scissor, &part)) {
                ++mDraws;
                return D3D_OK;
            }
            // A scaled quad too large to keep is left to the rasteriser.
            Core::Gathered* scaled = nullptr;
            if (!copies)
                scaled = mCore->GatheredQuad(mTexture->mCopy->serial, mTexture->mCopy->version, soft,
                                             [&](int x, int y) { return mTexture->ArgbAt(x, y); });
            if (copies || scaled) {
                CardWork work;
                int rc = 0;
                if (scaled && ownBlend) {
                    const uint32_t* from = scaled->texels.data() + size_t(part.y - soft.box.y) * size_t(soft.box.w) +
                                           size_t(part.x - soft.box.x);
                    rc = mCore->EditPixels(part, [&](uint32_t* pixels, size_t pitch) {
                        BlendSoftTexels(from, size_t(soft.box.w), pixels, pitch, part.w, part.h);
                    }) ? 0 : -1;
                } else if (scaled) {
                    // The renderer's copy blends these as the rasteriser does; an
                    // opaque picture blended at full alpha is copied.
                    SDL_BlendMode mode = blend;
                    if (blend == SDL_BLENDMODE_BLEND && white)
                        mode = SDL_BLENDMODE_NONE;
                    else if (SDL_GetTextureBlendMode(texture, &mode) != 0)
                        mode = blend;
                    rc = mCore->GatheredCopy(*scaled, soft.box, part, mode, c);
                } else if (ownBlend) {
                    rc = mCore->EditPixels(part, [&](uint32_t* pixels, size_t pitch) {
                        BlendSoftQuad(soft, part, texelAt(0, 0), texPitch, pixels, pitch);
                    }) ? 0 : -1;
                } else {
                    // Texel-for-pixel copies, blended by the renderer as the
                    // rasteriser blends; an opaque picture blended at full
                    // alpha is copied.
                    if (blend == SDL_BLENDMODE_BLEND && white)
                        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
                    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
                    SDL_SetTextureAlphaMod(texture, c.a);
                    SDL_Rect src[4], dst[4];
                    const int n = SoftQuadCopies(soft, src, dst);
                    for (int i = 0; i < n && rc == 0; ++i) {
                        StraightQuad piece;
                        piece.src = src[i];
                        piece.dst = dst[i];
                        if (CutStraightQuad(piece, true, part) == QuadCut::kCut)
                            rc = SDL_RenderCopy(renderer, texture, &piece.src, &piece.dst);
                    }
                    SDL_SetTextureColorMod(texture, 255, 255, 255);
                    SDL_SetTextureAlphaMod(texture, 255);
                }
                if (rc != 0)
                    return DDERR_GENERIC;
                ++mDraws;
                return D3D_OK;
            }
        }
    }

    {
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const SDL_Vertex tri[3] = {sdl[size_t(indices[i])], sdl[size_t(indices[i + 1])],
                                       sdl[size_t(indices[i + 2])]};
            AppendClipped(tri, x0, y0, x1, y1, clipped);
        }
    }
    const Reach reach =
        clipped.empty() ? Reach::kNone : reachOf(&clipped[0].position, clipped.size(), sizeof(SDL_Vertex));
    if (reach == Reach::kNone) {
        ++mDraws;
        return D3D_OK;
    }
    if (reach == Reach::kSome) {
        // The rasteriser tests each pixel against its clip without moving
        // the triangle; only the stretched rectangles it finds among
        // textured triangles become copies that its clip rounds.
        if (texture && HoldsStretchedRectangle(clipped, mTexture->mWidth, mTexture->mHeight))
            ++mInexactDraws;
        SDL_RenderSetClipRect(renderer, &scissor);
    }

    {
        CardWork work;
        if (SDL_RenderGeometry(renderer, texture, clipped.data(), int(clipped.size()), nullptr, 0) != 0)
            return DDERR_GENERIC;
    }
    ++mDraws;
    return D3D_OK;
}

// ---- configuration ----

ScopedDirect3DConfig::ScopedDirect3DConfig(const Direct3DConfig& config)
{
    std::lock_guard<std::mutex> guard(ConfigLock());
    mPrevious = ConfigSlot();
    ConfigSlot() = config;
}

ScopedDirect3DConfig::~ScopedDirect3DConfig()
{
    std::lock_guard<std::mutex> guard(ConfigLock());
    ConfigSlot() = mPrevious;
}

Direct3DConfig CurrentDirect3DConfig()
{
    return Config();
}

} // namespace platform
