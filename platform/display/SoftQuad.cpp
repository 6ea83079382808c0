#include "platform/display/SoftQuad.h"

#include "platform/system/VectorLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// A texture coordinate on a whole texel (the texture's sides are powers of
// two, so the product is exact when it is whole).
bool WholeTexel(float coordinate, int side, int& out)
{
    const float t = coordinate * float(side);
    if (!(t >= 0.0f && t <= float(side)) || std::floor(t) != t)
        return false;
    out = int(t);
    return true;
}

// One run of pixels over texels in step, blended as the rasteriser blends:
// s * a / 255 + d * (255 - a) / 255 per channel, the top byte 0.
void BlendRun(uint32_t* target, const uint32_t* texels, int n)
{
    int k = 0;
#ifdef KORVO_VECTOR_LANES
    using Lanes::U16x8;
    // Four pixels at a time, each channel in a 16-bit lane: every product
    // fits, and so does Div255's sum.
    const U16x8 full = {255, 255, 255, 255, 255, 255, 255, 255};
    auto blend2 = [&](U16x8 s, U16x8 d) {
        const U16x8 a = Lanes::AlphaToAll(s);
        return Lanes::Div255(s * a) + Lanes::Div255(d * (full - a));
    };
    for (; k + 4 <= n; k += 4) {
        // Four clear texels leave the colours as they are, four opaque ones
        // replace them.
        const FourAlphas alphas = AlphasOfFour(texels + k);
        if (alphas == FourAlphas::kClear)
            continue;
        if (alphas == FourAlphas::kOpaque) {
            Lanes::U32x4 s;
            std::memcpy(&s, texels + k, sizeof s);
            s &= 0xFFFFFFu;
            std::memcpy(target + k, &s, sizeof s);
            continue;
        }
        Lanes::U8x16 s, d;
        std::memcpy(&s, texels + k, sizeof s);
        std::memcpy(&d, target + k, sizeof d);
        Lanes::U32x4 out = (Lanes::U32x4)Lanes::Narrow(blend2(Lanes::WidenLow(s), Lanes::WidenLow(d)),
                                                       blend2(Lanes::WidenHigh(s), Lanes::WidenHigh(d)));
        out &= 0xFFFFFFu;
        std::memcpy(target + k, &out, sizeof out);
    }
#endif
    for (; k < n; ++k) {
        const uint32_t s = texels[k];
        const uint32_t d = target[k];
        const uint32_t a = s >> 24;
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8)
            out |= (Div255(((s >> shift) & 0xFF) * a) + Div255(((d >> shift) & 0xFF) * (255 - a))) << shift;
        target[k] = out;
    }
}

} // namespace

bool FindSoftQuad(const SDL_Vertex v[4], int texW, int texH, SoftQuad& out)
{
    const SDL_Vertex& tl = v[0];
    const SDL_Vertex& bl = v[1];
    const SDL_Vertex& tr = v[2];
    const SDL_Vertex& br = v[3];
    if (tl.position.x != bl.position.x || tr.position.x != br.position.x || tl.position.y != tr.position.y ||
        bl.position.y != br.position.y)
        return false;
    if (tl.tex_coord.x != bl.tex_coord.x || tr.tex_coord.x != br.tex_coord.x || tl.tex_coord.y != tr.tex_coord.y ||
        bl.tex_coord.y != br.tex_coord.y)
        return false;
    for (int i = 1; i < 4; ++i)
        if (std::memcmp(&v[i].color, &v[0].color, sizeof(SDL_Color)) != 0)
            return false;
    constexpr float kFar = 1.0e7f;
    const float x0 = tl.position.x, y0 = tl.position.y, x1 = br.position.x, y1 = br.position.y;
    if (!(x0 > -kFar && y0 > -kFar && x1 < kFar && y1 < kFar && x1 > x0 && y1 > y0))
        return false;
    int u0, v0, u1, v1;
    if (!WholeTexel(tl.tex_coord.x, texW, u0) || !WholeTexel(tl.tex_coord.y, texH, v0) ||
        !WholeTexel(br.tex_coord.x, texW, u1) || !WholeTexel(br.tex_coord.y, texH, v1))
        return false;
    const int left = int(x0), top = int(y0), right = int(x1), bottom = int(y1);
    if (right <= left || bottom <= top || u1 <= u0 || v1 <= v0)
        return false;
    out.box = SDL_Rect{left, top, right - left, bottom - top};
    out.u = u0;
    out.v = v0;
    out.columns = u1 - u0;
    out.rows = v1 - v0;
    return true;
}

namespace {

// The nearest texel of pixel i of n over texels texels (see the header).
inline int Sampled(int i, int n, int texels)
{
    return int((int64_t(2 * i + 1) * (texels - 1)) / (2 * int64_t(n)));
}

// Where the second of a span's two copies starts: the box as wide as the
// texels shows the middle one twice; a pixel narrower, none; -1 otherwise.
inline int SecondCopy(int n, int texels)
{
    return n == texels ? (n + 1) / 2 : n == texels - 1 ? n : -1;
}

} // namespace

bool SoftQuad::Copies() const
{
    return SecondCopy(box.w, columns) >= 0 && SecondCopy(box.h, rows) >= 0;
}

int SoftQuad::TexelColumn(int i) const
{
    return u + Sampled(i, box.w, columns);
}

int SoftQuad::TexelRow(int j) const
{
    return v + Sampled(j, box.h, rows);
}

int SoftQuadCopies(const SoftQuad& q, SDL_Rect src[4], SDL_Rect dst[4])
{
    const int splitX = SecondCopy(q.box.w, q.columns);
    const int splitY = SecondCopy(q.box.h, q.rows);
    if (splitX < 0 || splitY < 0)
        return 0;
    const int widths[2] = {splitX, q.box.w - splitX};
    const int heights[2] = {splitY, q.box.h - splitY};
    int n = 0;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            if (widths[i] == 0 || heights[j] == 0)
                continue;
            // The second half starts one texel back: the middle texel twice.
            src[n] = SDL_Rect{q.u + (i ? splitX - 1 : 0), q.v + (j ? splitY - 1 : 0), widths[i], heights[j]};
            dst[n] = SDL_Rect{q.box.x + (i ? splitX : 0), q.box.y + (j ? splitY : 0), widths[i], heights[j]};
            ++n;
        }
    return n;
}

void BlendSoftTexels(const uint32_t* texels, size_t texPitch, uint32_t* target, size_t targetPitch, int w, int h)
{
    for (int row = 0; row < h; ++row)
        BlendRun(target + size_t(row) * targetPitch, texels + size_t(row) * texPitch, w);
}

void BlendSoftQuad(const SoftQuad& q, const SDL_Rect& part, const uint32_t* texels, size_t texPitch,
                   uint32_t* target, size_t targetPitch)
{
    const int splitX = SecondCopy(q.box.w, q.columns);
    const int first = part.x - q.box.x;      // the part's first column in the box
    const int last = first + part.w;          // and the one after its last
    const int before = std::clamp(splitX - first, 0, part.w); // columns of the first half
    for (int row = 0; row < part.h; ++row) {
        const int texRow = q.TexelRow(part.y - q.box.y + row);
        const uint32_t* from = texels + size_t(texRow) * texPitch + size_t(q.u);
        uint32_t* to = target + size_t(row) * targetPitch;
        if (before > 0)
            BlendRun(to, from + first, before);
        if (last > splitX) {
            const int start = std::max(first, splitX);
            BlendRun(to + (start - first), from + start - 1, last - start);
        }
    }
}

} // namespace platform
