// The 3D layer's draws: textured quads for blits, transformed quads,
// textured triangles, and untextured lines, rectangles and polygons, all as
// transformed and lit vertices on the draw surface.
#include "graphics/display/D3DInterface.h"

#include "graphics/MemoryImage.h"
#include "platform/display/DXResults.h"
#include "platform/display/Direct3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Korvo {

using platform::D3DTLVertex;

namespace {

// Builds a vertex that is already in screen pixels: rhw is 1 and z is 0, so the device has nothing
// left to transform, and the depth test is switched off in BeginDraw.
D3DTLVertex MakeVertex(float x, float y, uint32_t color, float u, float v)
{
    D3DTLVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.z = 0.0f;
    vertex.rhw = 1.0f;
    vertex.diffuse = color;
    vertex.specular = 0;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

// Lets one clipping pass serve both positions and texture coordinates: 0 and 1 select x and y for
// ClipVerticesToRect, 3 and 4 select u and v for ClipVerticesToUnitSquare.
float Component(const D3DTLVertex& v, int index)
{
    switch (index) {
    case 0: return v.x;
    case 1: return v.y;
    case 2: return v.z;
    case 3: return v.u;
    case 4: return v.v;
    default: return 0.0f;
    }
}

// Blends two packed colours one byte at a time, so no channel carries into its neighbour. With
// bytes 255 and 0 and t = 0.25 the result is 255 - 63.75 = 191.25, stored as 191.
uint32_t LerpColor(uint32_t a, uint32_t b, float t)
{
    // Equal colours, the usual case for a quad of one tint, come back unchanged, with no rounding
    // through float.
    if (a == b)
        return a;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = int((a >> shift) & 0xFF);
        const int cb = int((b >> shift) & 0xFF);
        const int c = int(float(ca) + t * float(cb - ca)); // truncated toward zero
        out |= uint32_t(std::clamp(c, 0, 255)) << shift;
    }
    return out;
}

// Finds the point where the edge from prev to cur crosses the bound and interpolates position,
// texture coordinates and colour by the same t. With prev.x = 2, cur.x = 10 and bound 4, t is
// 0.25, so a u running from 0 to 1 becomes 0.25 there.
D3DTLVertex Intersect(const D3DTLVertex& prev, const D3DTLVertex& cur, int index, float bound)
{
    const float p = Component(prev, index);
    // The divisor is not zero, because ClipPass calls this only when one end is outside and the
    // other inside, which needs two different components.
    const float t = (bound - p) / (Component(cur, index) - p);
    D3DTLVertex v = prev; // z, rhw and specular are the previous vertex's
    v.x = prev.x + t * (cur.x - prev.x);
    v.y = prev.y + t * (cur.y - prev.y);
    v.u = prev.u + t * (cur.u - prev.u);
    v.v = prev.v + t * (cur.v - prev.v);
    v.diffuse = LerpColor(prev.diffuse, cur.diffuse, t);
    return v;
}

// One pass against one bound: lower keeps component >= bound, upper keeps
// component < bound.
void ClipPass(D3DVertexList& in, D3DVertexList& out, int index, float bound, bool lower)
{
    out.Clear();
    const int n = in.Count();
    if (n < 2)
        return;
    // A vertex exactly on an upper bound counts as outside, yet the shape keeps its edge: for x
    // from 0 to 10 and bound 10, the crossing of the edge that arrives there is computed at t = 1,
    // which is x = 10 again.
    auto outside = [&](const D3DTLVertex& v) {
        const float c = Component(v, index);
        return lower ? c < bound : c >= bound;
    };
    for (int i = 0; i < n; ++i) {
        // For i = 0 this wraps to the last vertex, so the closing edge of the polygon is clipped
        // too. Adding n keeps the index from going negative.
        const D3DTLVertex& prev = in[(i + n - 1) % n];
        const D3DTLVertex& cur = in[i];
        const bool prevOut = outside(prev);
        const bool curOut = outside(cur);
        if (prevOut && curOut)
            continue;
        // An edge coming in adds two points, the crossing and then its inner end. An edge going
        // out adds just the crossing, since its inner end was already added as the `cur` of an
        // earlier step or will be when the walk wraps round.
        if (prevOut) {
            out.Add(Intersect(prev, cur, index, bound));
            out.Add(cur);
        } else if (curOut) {
            out.Add(Intersect(prev, cur, index, bound));
        } else {
            out.Add(cur);
        }
    }
}

} // namespace

// ---- vertex list and clipper ----

D3DVertexList::D3DVertexList() : mVertices(mInline)
{
    static_assert(sizeof(D3DTLVertex) == 32, "inline room is for 32-byte vertices");
}

// The array belongs to the list only after it has outgrown mInline. Since mVertices may point into
// the object itself, a member-wise copy would point at another list's storage, which is why
// copying is deleted.
D3DVertexList::~D3DVertexList()
{
    if (mVertices != mInline)
        delete[] mVertices;
}

// Only grows, never shrinks, and moves the vertices to a new array, so pointers from Data() and
// references from operator[] are no longer valid after a call that grows the list.
void D3DVertexList::Reserve(int n)
{
    if (mCapacity >= n)
        return;
    auto* grown = new D3DTLVertex[size_t(n)];
    // Vertices are plain data and can be copied as bytes. Only the mCount vertices in use are
    // copied, and this must happen before the old array is deleted.
    std::memcpy(static_cast<void*>(grown), mVertices, size_t(mCount) * sizeof(D3DTLVertex));
    if (mVertices != mInline)
        delete[] mVertices;
    mVertices = grown;
    mCapacity = n;
}

void D3DVertexList::Add(const D3DTLVertex& vertex)
{
    // Doubling takes the room from 100 to 200, then 400, so adding many vertices one by one does
    // not copy the whole list each time.
    if (mCount == mCapacity)
        Reserve(mCapacity * 2);
    mVertices[mCount++] = vertex;
}

// Runs four passes that swap the two lists by turns. The number of passes must stay even, or the
// result would end up in `other` and be lost. With mX = 10, mWidth = 20 and shift -0.5, x is kept
// between 9.5 and 29.5.
void ClipVerticesToRect(D3DVertexList& list, const Rect& clip, float shift)
{
    D3DVertexList other;
    ClipPass(list, other, 0, float(clip.mX) + shift, true);
    ClipPass(other, list, 1, float(clip.mY) + shift, true);
    ClipPass(list, other, 0, float(clip.mX + clip.mWidth) + shift, false);
    ClipPass(other, list, 1, float(clip.mY + clip.mHeight) + shift, false);
}

// The same scheme on u (3) and v (4). Intersect moves x and y along with them, so cutting a
// triangle to the texture's range also cuts it on the screen to the part which that texture
// covers.
void ClipVerticesToUnitSquare(D3DVertexList& list)
{
    D3DVertexList other;
    ClipPass(list, other, 3, 0.0f, true);
    ClipPass(other, list, 4, 0.0f, true);
    ClipPass(list, other, 3, 1.0f, false);
    ClipPass(other, list, 4, 1.0f, false);
}

// ---- scene and states ----

bool D3DInterface::BeginDraw()
{
    if (!mDevice)
        return false;
    // The states below are set once per scene. Later draws in the same scene change only blend
    // mode, filter, texture and, for a while, the viewport.
    if (mSceneBegun)
        return true;
    // A failure here or in BeginScene leaves mSceneBegun false, so the caller's draw is dropped
    // and the next draw tries again from the start.
    if (mDevice->SetRenderTarget(mDrawSurface7, 0) != platform::D3D_OK) {
        gRenderTargetFailed = true;
        return false;
    }
    gRenderTargetFailed = false;
    if (RecordD3DRuntimeError(mDevice->BeginScene(), "BeginScene"))
        return false;
    // Applies a limit that was set before the scene opened, or even while there was no device, and
    // otherwise clears the scissor.
    SetDrawLimit(mLimited ? &mLimit : nullptr);
    using namespace platform;
    mDevice->SetRenderState(d3drs::kAlphaBlendEnable, 1);
    mDevice->SetRenderState(d3drs::kSrcBlend, d3dblend::kSrcAlpha);
    mDevice->SetRenderState(d3drs::kDestBlend, d3dblend::kInvSrcAlpha);
    // Vertices carry their final colour in `diffuse`, so the device must not compute lighting of
    // its own.
    mDevice->SetRenderState(d3drs::kLighting, 0);
    mDevice->SetTextureStageState(0, d3dtss::kMagFilter, kFilterPoint);
    mDevice->SetTextureStageState(0, d3dtss::kMinFilter, kFilterPoint);
    mDevice->SetTextureStageState(0, d3dtss::kMipFilter, kMipFilterNone);
    // Multiplies the texture's alpha by the vertex alpha, which is how the alpha of a draw's
    // colour fades a whole picture.
    mDevice->SetTextureStageState(0, d3dtss::kAlphaOp, kTextureOpModulate);
    // Clamping keeps linear filtering at a piece's edge from mixing in texels of the opposite
    // edge, which would show as lines where pieces meet.
    mDevice->SetTextureStageState(0, d3dtss::kAddressU, kTextureAddressClamp);
    mDevice->SetTextureStageState(0, d3dtss::kAddressV, kTextureAddressClamp);
    mDevice->SetRenderState(d3drs::kDitherEnable, 0);
    mDevice->SetRenderState(d3drs::kSpecularEnable, 0);
    mDevice->SetRenderState(d3drs::kZWriteEnable, 0);
    mDevice->SetRenderState(d3drs::kZEnable, 0);
    // Mirrored pictures turn their quads over and reverse the winding, so with culling on they
    // could vanish.
    mDevice->SetRenderState(d3drs::kCullMode, kCullNone);
    mSceneBegun = true;
    // Records the point filters set above, so this flag and the device agree at the start of each
    // scene.
    gLinearFilter = false;
    return true;
}

void D3DInterface::EndScene()
{
    // With no scene open nothing changes, so a limit set ahead of the first draw is still there
    // when BeginDraw runs.
    if (!mSceneBegun)
        return;
    // Cleared before the device is called, so that even a failing EndScene lets the next draw open
    // a new scene.
    mSceneBegun = false;
    SetDrawLimit(nullptr);
    if (mDevice)
        RecordD3DRuntimeError(mDevice->EndScene(), "EndScene");
}

// Keeps its own copy of the limit, so the caller's rectangle may go away. Without a device only
// the copy is kept, and BeginDraw passes it on later.
void D3DInterface::SetDrawLimit(const Rect* limit)
{
    mLimited = limit != nullptr;
    if (limit != nullptr)
        mLimit = *limit;
    if (!mDevice)
        return;
    if (!mLimited) {
        mDevice->SetScissor(nullptr);
        return;
    }
    // The scissor takes edges, not sizes: a limit at (10, 20) of 30 x 40 becomes 10, 20, 40, 60.
    const platform::DDRect scissor{mLimit.mX, mLimit.mY, mLimit.mX + mLimit.mWidth, mLimit.mY + mLimit.mHeight};
    mDevice->SetScissor(&scissor);
}

uint64_t D3DInterface::InexactDraws() const
{
    return mDevice ? mDevice->InexactDraws() : 0;
}

// Mode 1 adds the source, scaled by its alpha, to what is there; every other value blends
// normally. A source of 200 at half alpha over 100 gives 200 in mode 1 and 150 otherwise. The
// device must exist, which the Start methods ensure through BeginDraw.
void D3DInterface::SetBlendMode(int drawMode)
{
    using namespace platform;
    mDevice->SetRenderState(d3drs::kSrcBlend, d3dblend::kSrcAlpha);
    mDevice->SetRenderState(d3drs::kDestBlend, drawMode == 1 ? d3dblend::kOne : d3dblend::kInvSrcAlpha);
}

bool D3DInterface::StartTextured(MemoryImage* image, int drawMode, bool linear)
{
    // The order matters: BeginDraw confirms there is a device, and it resets blending and filter,
    // so both are chosen after it. Callers read image->mTexture only once this method has returned
    // true.
    if (!image || !BeginDraw() || !GetTextureData(image))
        return false;
    SetBlendMode(drawMode);
    SetLinearFilter(linear);
    return true;
}

// `count` is the number of vertices, not of triangles: a strip of two triangles passes 4. The
// result is negated because RecordD3DRuntimeError answers true for a failure.
bool D3DInterface::DrawVertices(uint32_t type, D3DTLVertex* vertices, int count, const char* callName)
{
    return !RecordD3DRuntimeError(
        mDevice->DrawPrimitive(type, platform::kFvfTLVertex, vertices, uint32_t(count), platform::kDrawPrimitiveWait),
        callName);
}

bool D3DInterface::SetPieceTexture(platform::D3DTexture* texture)
{
    return !RecordD3DRuntimeError(mDevice->SetTexture(0, texture), "SetTexture gTexture");
}

// Leaves the cutting to the device by narrowing the viewport for one draw. The vertices are
// already in screen coordinates, so a smaller viewport hides pixels without moving or scaling the
// picture.
void D3DInterface::DrawInViewport(const Rect& clip, D3DTLVertex* strip, int count, const char* callName)
{
    // Keeping the clip within the screen's viewport also makes the casts below valid, as a
    // negative clip origin would turn into a huge unsigned value.
    const Rect cut = clip.Intersection(Rect(mViewport.x, mViewport.y, mViewport.width, mViewport.height));
    if (cut.mWidth <= 0 || cut.mHeight <= 0)
        return;
    const platform::D3DViewport whole{uint32_t(mViewport.x), uint32_t(mViewport.y), uint32_t(mViewport.width),
                                      uint32_t(mViewport.height), mViewport.minZ, mViewport.maxZ};
    platform::D3DViewport inside = whole;
    inside.x = uint32_t(cut.mX);
    inside.y = uint32_t(cut.mY);
    inside.width = uint32_t(cut.mWidth);
    inside.height = uint32_t(cut.mHeight);
    if (RecordD3DRuntimeError(mDevice->SetViewport(inside), "SetViewport"))
        return;
    DrawVertices(platform::d3dpt::kTriangleStrip, strip, count, callName);
    // Restored whether or not the draw succeeded, since later draws count on the full viewport.
    RecordD3DRuntimeError(mDevice->SetViewport(whole), "SetViewport");
}

// Clipping can leave fewer than three vertices, which have no area and are not drawn. What remains
// is still in outline order, so a fan from its first vertex fills a convex shape.
void D3DInterface::ClipToRect(D3DVertexList& list, const Rect& clip, const char* callName, float shift)
{
    ClipVerticesToRect(list, clip, shift);
    if (list.Count() >= 3)
        DrawVertices(platform::d3dpt::kTriangleFan, list.Data(), list.Count(), callName);
}

// ---- textured draws ----

namespace {

// The source area cut to the image: a rectangle reaching outside it would
// ask for pieces that do not exist.
bool CutToImage(const MemoryImage* image, Rect& src)
{
    src = src.Intersection(Rect(0, 0, image->mWidth, image->mHeight));
    return src.mWidth > 0 && src.mHeight > 0;
}

} // namespace

void D3DInterface::Blit(MemoryImage* image, float x, float y, const Rect& srcRect, const Color& color, int drawMode,
                        bool linear)
{
    if (!StartTextured(image, drawMode, linear))
        return;
    Rect src = srcRect;
    const float startX = x + float(src.mX - srcRect.mX);
    const float startY = y + float(src.mY - srcRect.mY);
    if (!CutToImage(image, src))
        return;
    auto* data = static_cast<TextureData*>(image->mTexture);
    // One colour goes to all four corners of each piece, so the tint is even over the whole
    // picture.
    const uint32_t c = color.ToInt();
    float Y = startY;
    // Walks the source area piece by piece. GetPiece cuts w and h to the piece holding (sx, sy),
    // and the loops advance by what it returned: with pieces 64 wide, a run of 30 pixels from 50
    // is drawn as 14 and then 16.
    for (int sy = src.mY; sy < src.mY + src.mHeight;) {
        float X = startX;
        int rowHeight = 0;
        for (int sx = src.mX; sx < src.mX + src.mWidth;) {
            int w = src.mX + src.mWidth - sx;
            int h = src.mY + src.mHeight - sy;
            float u0, v0, u1, v1;
            platform::D3DTexture* piece = data->GetPiece(sx, sy, w, h, u0, v0, u1, v1);
            // Without progress in w or h the loops would never end.
            if (w <= 0 || h <= 0)
                return;
            // Pixel centres lie on whole coordinates, so the half pixel puts the edges between
            // pixels and each texel on one pixel: w = 64 at X = 10 spans 9.5 to 73.5 and covers
            // pixels 10 to 73. The corner order, left pair then right pair, is the one a strip
            // needs.
            D3DTLVertex quad[4] = {
                MakeVertex(X - 0.5f, Y - 0.5f, c, u0, v0),
                MakeVertex(X - 0.5f, Y - 0.5f + float(h), c, u0, v1),
                MakeVertex(X - 0.5f + float(w), Y - 0.5f, c, u1, v0),
                MakeVertex(X - 0.5f + float(w), Y - 0.5f + float(h), c, u1, v1),
            };
            if (SetPieceTexture(piece))
                DrawVertices(platform::d3dpt::kTriangleStrip, quad, 4, "DrawPrimitive (Tri) 1");
            X += float(w);
            sx += w;
            rowHeight = h;
        }
        Y += float(rowHeight);
        sy += rowHeight;
    }
}

// The shared path of the transformed blits: each piece's corners are placed in the picture's own
// coordinates, put through the matrix, then moved by x and y. A null clipRect means no cut beyond
// the limit and the screen.
void D3DInterface::BlitMatrix(MemoryImage* image, const Rect* clipRect, const Color& color, int drawMode,
                              const Rect& srcRect, const Matrix3& matrix, bool linear, float x, float y,
                              bool centered)
{
    if (!StartTextured(image, drawMode, linear))
        return;
    Rect src = srcRect;
    if (!CutToImage(image, src))
        return;
    auto* data = static_cast<TextureData*>(image->mTexture);
    const uint32_t c = color.ToInt();
    // The origin comes from the requested area, not the cut one, so a centred picture turns about
    // the middle of srcRect even where part of it lies outside the image.
    const float originX = centered ? -float(srcRect.mWidth) / 2.0f : 0.0f;
    const float originY = centered ? -float(srcRect.mHeight) / 2.0f : 0.0f;
    // Centred draws use their coordinates as they are; the others are moved by the half pixel that
    // Blit also applies.
    const float o = centered ? 0.0f : 0.5f;
    for (int sy = src.mY; sy < src.mY + src.mHeight;) {
        int rowHeight = 0;
        for (int sx = src.mX; sx < src.mX + src.mWidth;) {
            int w = src.mX + src.mWidth - sx;
            int h = src.mY + src.mHeight - sy;
            float u0, v0, u1, v1;
            platform::D3DTexture* piece = data->GetPiece(sx, sy, w, h, u0, v0, u1, v1);
            if (w <= 0 || h <= 0)
                return;
            // Measured from srcRect, so a cut leaves the rest in its place: if srcRect starts at
            // -5, the first piece starts at image column 0 and lx is 5.
            const float lx = originX + float(sx - srcRect.mX);
            const float ly = originY + float(sy - srcRect.mY);
            auto corner = [&](float px, float py, float u, float v) {
                FVector2 p = matrix.TransformPoint(px, py);
                return MakeVertex(p.x + x - o, p.y + y - o, c, u, v);
            };
            // Top-left, bottom-left, top-right, bottom-right.
            D3DTLVertex quad[4] = {
                corner(lx, ly, u0, v0),
                corner(lx, ly + float(h), u0, v1),
                corner(lx + float(w), ly, u1, v0),
                corner(lx + float(w), ly + float(h), u1, v1),
            };
            // The quad lies half a pixel up and left of the pixels it covers
            // (o): it is inside when those pixels are. Judged, and cut, on its
            // own coordinates, a picture filling the clip from its corner was
            // cut half a pixel into each piece's outer edges, and a renderer
            // that rounds such edges to whole pixels left a seam of one row
            // or column between the pieces.
            bool inside = true;
            // `inside` can become false only in this block, so the branches below that use
            // *clipRect are reached only when it is not null. The edges count as inside: with o =
            // 0.5, a picture at 10 in a clip at 10 has both at 9.5 and is drawn uncut.
            if (clipRect) {
                const float left = float(clipRect->mX) - o;
                const float top = float(clipRect->mY) - o;
                const float right = float(clipRect->mX + clipRect->mWidth) - o;
                const float bottom = float(clipRect->mY + clipRect->mHeight) - o;
                for (const D3DTLVertex& v : quad)
                    inside = inside && v.x >= left && v.x <= right && v.y >= top && v.y <= bottom;
            }
            if (SetPieceTexture(piece)) {
                if (inside) {
                    DrawVertices(platform::d3dpt::kTriangleStrip, quad, 4, "DrawPrimitive (Tri) 3");
                } else if (o > 0.0f) {
                    // Cut by the device, to a viewport on the clip: at the
                    // same place as the cut below, and a straight picture
                    // exactly, texel for texel, where this cut would leave
                    // its edge between texels for the renderer to round.
                    DrawInViewport(*clipRect, quad, 4, "DrawPrimitive (Tri) 2");
                } else {
                    // A fan needs its corners in order round the outline, so the last two of the
                    // strip change places.
                    D3DVertexList list;
                    list.Add(quad[0]);
                    list.Add(quad[1]);
                    list.Add(quad[3]);
                    list.Add(quad[2]);
                    // Only centred draws come here, where o is 0, so the cut lies exactly on the
                    // clip's own edges.
                    ClipToRect(list, *clipRect, "DrawPrimitive (Tri) 2", -o);
                }
            }
            sx += w;
            rowHeight = h;
        }
        sy += rowHeight;
    }
}

// The position goes into the matrix with its fraction, and linear filtering is on, so a picture
// can move smoothly between whole pixels.
void D3DInterface::BlitF(MemoryImage* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                         const Color& color, int drawMode)
{
    TransformMatrix m;
    m.Translate(x, y);
    BlitMatrix(image, &clipRect, color, drawMode, srcRect, m, true, 0.0f, 0.0f, false);
}

// Moves the picture left by its width and then flips it, so it lands on the same area as
// unmirrored. With a width of 32, the left edge goes 0, -32, 32 and ends at x + 32, while the
// right edge ends at x.
void D3DInterface::BlitMirrored(MemoryImage* image, float x, float y, const Rect& srcRect, const Color& color,
                                int drawMode, bool linear)
{
    TransformMatrix m;
    m.Translate(-float(srcRect.mWidth), 0.0f);
    m.Scale(-1.0f, 1.0f);
    m.Translate(x, y);
    BlitMatrix(image, nullptr, color, drawMode, srcRect, m, linear, 0.0f, 0.0f, false);
}

void D3DInterface::StretchBlit(MemoryImage* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                               const Color& color, int drawMode, bool fast, bool mirror)
{
    // Guards the divisions below against an empty source.
    if (srcRect.mWidth <= 0 || srcRect.mHeight <= 0)
        return;
    // A source 10 wide drawn 25 wide gives 2.5. When mirrored, the left edge goes 0, -10, 25, so
    // the picture still fills destRect but reversed.
    float sx = float(destRect.mWidth) / float(srcRect.mWidth);
    const float sy = float(destRect.mHeight) / float(srcRect.mHeight);
    TransformMatrix m;
    if (mirror) {
        m.Translate(-float(srcRect.mWidth), 0.0f);
        sx = -sx;
    }
    m.Scale(sx, sy);
    m.Translate(float(destRect.mX), float(destRect.mY));
    // `fast` picks point filtering; otherwise the stretched picture is filtered linearly.
    BlitMatrix(image, &clipRect, color, drawMode, srcRect, m, !fast, 0.0f, 0.0f, false);
}

// Moves the pivot to the origin, turns by `angle` in radians, and moves it back, so the point
// (centerX, centerY), measured from the picture's top-left corner, stays at x + centerX, y +
// centerY at any angle.
void D3DInterface::BlitRotated(MemoryImage* image, float x, float y, const Rect& clipRect, const Color& color,
                               int drawMode, double angle, float centerX, float centerY, const Rect& srcRect)
{
    TransformMatrix m;
    m.Translate(-centerX, -centerY);
    m.RotateRad(float(angle));
    m.Translate(x + centerX, y + centerY);
    BlitMatrix(image, &clipRect, color, drawMode, srcRect, m, true, 0.0f, 0.0f, false);
}

void D3DInterface::BlitTexturedTriangles(const TriVertex (*triangles)[3], int count, const Color& color,
                                         int drawMode, MemoryImage* image, float x, float y, bool linear)
{
    if (count <= 0 || !triangles || !StartTextured(image, drawMode, linear))
        return;
    auto* data = static_cast<TextureData*>(image->mTexture);
    const uint32_t c = color.ToInt();
    auto vertexOf = [&](const TriVertex& t) {
        // A vertex colour of 0 means "use the draw's colour". The u and v of the input run from 0
        // to 1 over the image; mMaxU and mMaxV turn them into units of pieces, so 1.3 lies in the
        // second piece.
        return MakeVertex(x + t.x, y + t.y, t.color != 0 ? t.color : c, t.u * data->mMaxU, t.v * data->mMaxV);
    };
    // Up to 1 both ways the image fits in the first piece, so the triangles need no cutting and
    // can share one texture setting.
    if (data->mMaxU <= 1.0f && data->mMaxV <= 1.0f) {
        if (!SetPieceTexture(data->mPieces[0].texture))
            return;
        D3DTLVertex batch[300];
        // Sends at most 100 triangles, 300 vertices, per call from the fixed array: 250 triangles
        // go out as 100, 100 and 50.
        for (int first = 0; first < count; first += 100) {
            const int n = std::min(100, count - first);
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < 3; ++k)
                    batch[i * 3 + k] = vertexOf(triangles[first + i][k]);
            DrawVertices(platform::d3dpt::kTriangleList, batch, n * 3, "DrawPrimitive (TriList)");
        }
        return;
    }
    for (int t = 0; t < count; ++t) {
        D3DTLVertex v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = vertexOf(triangles[t][k]);
        // The range of u and v tells which pieces the triangle can touch, so the others are
        // skipped.
        float umin = data->mMaxU, vmin = data->mMaxV, umax = 0.0f, vmax = 0.0f;
        for (const D3DTLVertex& p : v) {
            umin = std::min(umin, p.u);
            vmin = std::min(vmin, p.v);
            umax = std::max(umax, p.u);
            vmax = std::max(vmax, p.v);
        }
        const int col0 = std::max(0, int(std::floor(umin)));
        const int row0 = std::max(0, int(std::floor(vmin)));
        // Rounding up and subtracting 1 leaves out a piece that is merely touched at its edge: u
        // from 0.5 to 2.0 needs columns 0 and 1, not 2. The limits keep the index within mPieces.
        const int col1 = std::min(data->mPiecesAcross - 1, int(std::ceil(umax)) - 1);
        const int row1 = std::min(data->mPiecesDown - 1, int(std::ceil(vmax)) - 1);
        for (int row = row0; row <= row1; ++row) {
            for (int col = col0; col <= col1; ++col) {
                const TextureData::Piece& piece = data->mPieces[size_t(row) * data->mPiecesAcross + col];
                // Pieces in the last column may be narrower than mPieceWidth, so their u is
                // stretched to fill 0 to 1. With mPieceWidth 64, a last piece 32 wide in column 2
                // and u = 2.5, this gives (2.5 - 2) * 2 = 1.
                const float scaleU =
                    col == data->mPiecesAcross - 1 ? float(data->mPieceWidth) / float(piece.width) : 1.0f;
                const float scaleV =
                    row == data->mPiecesDown - 1 ? float(data->mPieceHeight) / float(piece.height) : 1.0f;
                D3DVertexList list;
                // Works on copies, because the same three vertices are mapped again for the next
                // piece.
                for (D3DTLVertex p : v) {
                    p.u = (p.u - float(col)) * scaleU;
                    p.v = (p.v - float(row)) * scaleV;
                    list.Add(p);
                }
                ClipVerticesToUnitSquare(list);
                if (list.Count() >= 3 && SetPieceTexture(piece.texture))
                    DrawVertices(platform::d3dpt::kTriangleFan, list.Data(), list.Count(), "DrawPrimitive (Tri) 4");
            }
        }
    }
}

// ---- untextured draws ----

bool D3DInterface::StartUntextured(int drawMode)
{
    if (!BeginDraw())
        return false;
    SetBlendMode(drawMode);
    // The last blit's texture stays bound until it is replaced, and would otherwise colour the
    // shape. A failure here cancels the draw.
    return !RecordD3DRuntimeError(mDevice->SetTexture(0, nullptr), "SetTexture NULL");
}

void D3DInterface::DrawLine(double x0, double y0, double x1, double y1, const Color& color, int drawMode)
{
    if (!StartUntextured(drawMode))
        return;
    const uint32_t c = color.ToInt();
    // The strip runs on for half a pixel right and down past the end point: a line to (10, 5) has
    // a last short segment to (10.5, 5.5).
    D3DTLVertex line[3] = {
        MakeVertex(float(x0), float(y0), c, 0, 0),
        MakeVertex(float(x1), float(y1), c, 0, 0),
        MakeVertex(float(x1 + 0.5), float(y1 + 0.5), c, 0, 0),
    };
    DrawVertices(platform::d3dpt::kLineStrip, line, 3, "DrawPrimitive (Line)");
}

// The half pixel makes the fill cover exactly the pixels of the rectangle: mX = 10 with a width of
// 5 spans 9.5 to 14.5, which is pixels 10 to 14.
void D3DInterface::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    if (!StartUntextured(drawMode))
        return;
    const uint32_t c = color.ToInt();
    const float x = float(rect.mX), y = float(rect.mY), w = float(rect.mWidth), h = float(rect.mHeight);
    D3DTLVertex quad[4] = {
        MakeVertex(x - 0.5f, y - 0.5f, c, 0, 0),
        MakeVertex(x - 0.5f, y + h - 0.5f, c, 0, 0),
        MakeVertex(x + w - 0.5f, y - 0.5f, c, 0, 0),
        MakeVertex(x + w - 0.5f, y + h - 0.5f, c, 0, 0),
    };
    DrawVertices(platform::d3dpt::kTriangleStrip, quad, 4, "DrawPrimitive (Rect)");
}

// Fills the polygon as a fan from its first point, so the points must go round the outline in
// order and the shape must be one such a fan covers, as any convex one is. They are moved by (tx,
// ty) before the cut, so clipRect is in screen coordinates.
void D3DInterface::FillPoly(const Point* points, int count, const Rect* clipRect, const Color& color, int drawMode,
                            int tx, int ty)
{
    // Bad input is rejected first, so it does not open a scene.
    if (count < 3 || !points || !StartUntextured(drawMode))
        return;
    const uint32_t c = color.ToInt();
    D3DVertexList list;
    for (int i = 0; i < count; ++i)
        list.Add(MakeVertex(float(tx + points[i].mX), float(ty + points[i].mY), c, 0, 0));
    // Points are used without the half pixel, so the cut is made with no shift either.
    if (clipRect)
        ClipToRect(list, *clipRect, "DrawPrimitive (FillPoly)");
    else
        DrawVertices(platform::d3dpt::kTriangleFan, list.Data(), list.Count(), "DrawPrimitive (FillPoly)");
}

} // namespace Korvo
