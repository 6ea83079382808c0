// The dispatch of DDImage's drawing operations to the path that draws.
//
// The routines that write straight into the locked surface are in
// DDImageSurface.cpp (fills, lines, coverage, blits) and
// DDImageSurfaceXform.cpp (rotated, stretched and mirrored blits). On the 3D
// screen every draw goes to the display's Direct3D layer.
#include "graphics/display/DDImage.h"

#include "graphics/display/D3DInterface.h"

#include "graphics/TriangleRaster.h"
#include "graphics/display/DDImageSurfaceXform.h"
#include "graphics/display/DDInterface.h"
#include "platform/display/DDSurface.h"

#include <algorithm>
#include <cmath>

namespace Korvo {

using namespace platform;

namespace {

// std::isfinite rejects NaN as well as both infinities, so one bad coordinate of the four gives
// false. DispatchLine asks this first because its later steps truncate the ends to int, which is
// undefined for a value that is not finite.
bool AllFinite(double a, double b, double c, double d)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

} // namespace

// True for the image that holds the display's draw surface while the display is in 3D mode. The
// null test keeps an image without a surface from matching a display whose mDrawSurface is null
// too. Other images of a 3D display answer false here, and the mIs3D term of the memory tests then
// sends their fills and lines to the bits.
bool DDImage::Is3DScreen() const
{
    return mDisplay->mIs3D && mSurface != nullptr && mSurface == mDisplay->mDrawSurface;
}

uint64_t DDImage::InexactLimitedDraws() const
{
    return Is3DScreen() ? mDisplay->mD3DInterface->InexactDraws() : 0;
}

// Differs from MemoryTestB only for an image with both mHasTrans and mFirstPixelKey set. On a
// display that is not 3D, with no alpha and mMemoryOnly clear, such an image is filled on its
// surface because this test is false, while its lines are drawn on the bits because MemoryTestB is
// true.
bool DDImage::MemoryTestA() const
{
    return mMemoryOnly || mHasAlpha || (mHasTrans && !mFirstPixelKey) || mDisplay->mIs3D;
}

// Stricter about the surface than MemoryTestA: mHasTrans alone is enough to choose the bits,
// whatever mFirstPixelKey says. Lines and the filtered StretchBlit use this one.
bool DDImage::MemoryTestB() const
{
    return mMemoryOnly || mHasAlpha || mHasTrans || mDisplay->mIs3D;
}

// The same terms as MemoryTestA with one exception: on a 3D display the two cursor area images
// still take their blits on the surface, unless one of the other flags sends them to the bits.
bool DDImage::BlitsInMemory() const
{
    const bool cursorArea = this == mDisplay->mOldCursorAreaImage || this == mDisplay->mNewCursorAreaImage;
    return mMemoryOnly || mHasAlpha || (mHasTrans && !mFirstPixelKey) || (mDisplay->mIs3D && !cursorArea);
}

template <typename Draw>
void DDImage::DrawInMemory(Draw&& draw)
{
    // The MemoryImage routines reach the bits through MemoryImage::GetBits,
    // which cannot read a surface: read it back first.
    if (GetBits() == nullptr)
        return;
    // Remembered so that the code after the draw can tell whether the routine reported its own
    // change.
    const int before = mChangeCount;
    {
        // The previous value is put back rather than false, so a DrawInMemory nested inside
        // another leaves the flag set for the rest of the outer draw.
        const bool outer = mInMemoryDraw;
        mInMemoryDraw = true;
        draw();
        mInMemoryDraw = outer;
    }
    // An unmoved count means the routine drew without reporting it, so the change is reported
    // here. The qualified call goes past DDImage::BitsChanged, which would deal with the surface
    // itself.
    if (mChangeCount == before)
        MemoryImage::BitsChanged();
    // The surface is dealt with once, after the whole draw and with the flag restored, not at each
    // change the routine reports.
    SurfaceAfterBitsChanged();
}

// --- Dispatch ---------------------------------------------------------------

bool DDImage::PolyFill3D(const Point* vertices, int numVertices, const Rect* clip, const Color& color,
                         int drawMode, int tx, int ty, bool)
{
    // Only the 3D screen fills polygons itself (through Direct3D); everyone
    // else leaves the polygon to the software fill of Graphics.
    if (!Is3DScreen())
        return false;
    mDisplay->mD3DInterface->FillPoly(vertices, numVertices, clip, color, drawMode, tx, ty);
    return true;
}

void DDImage::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    if (Is3DScreen()) {
        mDisplay->mD3DInterface->FillRect(rect, color, drawMode);
        return;
    }
    // Done before the path is chosen and only off the 3D screen, since the Direct3D branch above
    // has already returned.
    CommitBits();
    if (MemoryTestA()) {
        DrawInMemory([&] { MemoryImage::FillRect(rect, color, drawMode); });
        return;
    }
    // Stays false for a mode that is neither normal nor additive and when the surface routine
    // could not draw. The other copies are then kept, because the surface holds nothing newer than
    // they do.
    bool drew = false;
    if (drawMode == DRAWMODE_NORMAL)
        drew = NormalFillRect(rect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        drew = AdditiveFillRect(rect, color);
    if (drew)
        DeleteNonSurfaceData();
}

namespace {

// Horizontal and vertical lines become fills of the truncated ends.
bool FillAxisLine(DDImage& image, double startX, double startY, double endX, double endY, const Color& color,
                  int drawMode)
{
    // The untruncated ends are compared, so a line from y 4.2 to y 4.7 is not horizontal even
    // though both truncate to 4. Both end pixels belong to the line, hence the + 1: from x 7.8 to
    // x 2.3 at y 4.0 the ends become 7 and 2, and the fill is at (2, 4), 6 wide and 1 high. A line
    // whose ends coincide is caught here as well and fills one pixel.
    if (startY == endY) {
        const int x1 = int(startX), x2 = int(endX);
        image.FillRect(Rect(std::min(x1, x2), int(startY), std::abs(x2 - x1) + 1, 1), color, drawMode);
        return true;
    }
    if (startX == endX) {
        const int y1 = int(startY), y2 = int(endY);
        image.FillRect(Rect(int(startX), std::min(y1, y2), 1, std::abs(y2 - y1) + 1), color, drawMode);
        return true;
    }
    return false;
}

} // namespace

// The surface routines arrive as pointers to virtual members, so calling them through this still
// reaches an override in a derived class. The memory routine runs before this returns, which is
// why the callers' lambdas may capture their arguments by reference.
template <typename MemoryDraw>
void DDImage::DispatchLine(double startX, double startY, double endX, double endY, const Color& color, int drawMode,
                           MemoryDraw&& memoryDraw, SurfaceLineFn normal, SurfaceLineFn additive)
{
    if (!AllFinite(startX, startY, endX, endY))
        return;
    if (Is3DScreen()) {
        mDisplay->mD3DInterface->DrawLine(startX, startY, endX, endY, color, drawMode);
        return;
    }
    // Tested before the axis-aligned shortcut, so horizontal and vertical lines on a memory image
    // are drawn by the memory line routine and not as fills. Flags that fail this test fail
    // MemoryTestA too, so the fill made below also heads for the surface.
    if (MemoryTestB()) {
        DrawInMemory(memoryDraw);
        return;
    }
    // FillRect does its own commit, dispatch and dropping of stale copies, so nothing remains to
    // be done here after it.
    if (FillAxisLine(*this, startX, startY, endX, endY, color, drawMode))
        return;
    CommitBits();
    bool drew = false;
    if (drawMode == DRAWMODE_NORMAL)
        drew = (this->*normal)(startX, startY, endX, endY, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        drew = (this->*additive)(startX, startY, endX, endY, color);
    if (drew)
        DeleteNonSurfaceData();
}

// The lambda names MemoryImage::DrawLine explicitly. An unqualified call would be virtual, come
// back to this method and recurse.
void DDImage::DrawLine(double startX, double startY, double endX, double endY, const Color& color, int drawMode)
{
    DispatchLine(
        startX, startY, endX, endY, color, drawMode,
        [&] { MemoryImage::DrawLine(startX, startY, endX, endY, color, drawMode); }, &DDImage::NormalDrawLine,
        &DDImage::AdditiveDrawLine);
}

void DDImage::DrawLineAA(double startX, double startY, double endX, double endY, const Color& color, int drawMode)
{
    DispatchLine(
        startX, startY, endX, endY, color, drawMode,
        [&] { MemoryImage::DrawLineAA(startX, startY, endX, endY, color, drawMode); }, &DDImage::NormalDrawLineAA,
        &DDImage::AdditiveDrawLineAA);
}

void DDImage::Blit(Image* image, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    // The source is used without a test, here and in the other blits, so the image must not be
    // null.
    image->mDrawn = true;
    CommitBits();
    if (Is3DScreen()) {
        DDImage* source = dynamic_cast<DDImage*>(image);
        // HardwareBlit hands neither colour nor mode to the surface blit, so it can stand in only
        // for a normal, untinted blit from a source that has a surface and no alpha. A source with
        // a transparent colour still qualifies, because HardwareBlit asks for colour keying.
        // Everything else is drawn as a texture.
        if (source != nullptr && source->mSurface != nullptr && drawMode == DRAWMODE_NORMAL &&
            color == Color(255, 255, 255, 255) && !source->mHasAlpha)
            HardwareBlit(source, x, y, srcRect);
        else if (MemoryImage* texture = dynamic_cast<MemoryImage*>(image))
            mDisplay->mD3DInterface->Blit(texture, float(x), float(y), srcRect, color, drawMode, false);
        return;
    }
    if (BlitsInMemory()) {
        PrepareSourceBits(image);
        DrawInMemory([&] {
            if (drawMode == DRAWMODE_NORMAL)
                MemoryImage::NormalBlit(image, x, y, srcRect, color);
            else if (drawMode == DRAWMODE_ADDITIVE)
                MemoryImage::AdditiveBlit(image, x, y, srcRect, color);
        });
        return;
    }
    bool drew = false;
    if (drawMode == DRAWMODE_NORMAL)
        drew = NormalBlit(image, x, y, srcRect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        drew = AdditiveBlit(image, x, y, srcRect, color);
    if (drew)
        DeleteNonSurfaceData();
}

void DDImage::BlitPieces(Image* image, const BlitPiece* pieces, int count, const Color& color, int drawMode)
{
    // Normal blits straight onto the surface go in one lock; everything
    // else piece by piece, as Blit draws it.
    if (count > 1 && drawMode == DRAWMODE_NORMAL && image != this) {
        CommitBits();
        // NormalBlitPieces comes last in the condition because it is the one test that draws. When
        // it answers false it has drawn nothing, so the fallback below draws each piece once and
        // not twice.
        if (!Is3DScreen() && !BlitsInMemory() && NormalBlitPieces(image, pieces, count, color)) {
            DeleteNonSurfaceData();
            return;
        }
    }
    MemoryImage::BlitPieces(image, pieces, count, color, drawMode);
}

void DDImage::HardwareBlit(DDImage* source, int x, int y, const Rect& srcRect)
{
    // DirectDraw refuses to blit to a locked surface, so a lock held by a caller is lifted for the
    // blit. mLockCount is left alone, which keeps the caller's later UnlockSurface balanced.
    if (mLockCount > 0 && mSurface != nullptr)
        mSurface->Unlock();
    DDBltFx fx;
    // Right and bottom edges are exclusive: x 10 with a width of 32 gives a right edge of 42.
    const DDRect dst{x, y, x + srcRect.mWidth, y + srcRect.mHeight};
    const DDRect src{srcRect.mX, srcRect.mY, srcRect.mX + srcRect.mWidth, srcRect.mY + srcRect.mHeight};
    DDSurface* target = GetSurface();
    DDSurface* from = source->GetSurface();
    if (target != nullptr && from != nullptr)
        target->Blt(&dst, from, &src, ddblt::kWait | (source->mHasTrans ? ddblt::kKeySource : 0), &fx);
    // Runs even when the blit was skipped for want of a surface, to match the unlock above. It
    // refills mLockedDesc, and the pixel address may have changed, so code holding a lock across
    // this call must read the address from mLockedDesc again.
    if (mLockCount > 0 && mSurface != nullptr)
        mSurface->Lock(&mLockedDesc, ddlock::kWait);
}

void DDImage::BlitF(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
                    int drawMode)
{
    image->mDrawn = true;
    if (Is3DScreen()) {
        // Direct3D: linear filtering, cut to the clip.
        if (MemoryImage* texture = dynamic_cast<MemoryImage*>(image))
            mDisplay->mD3DInterface->BlitF(texture, x, y, srcRect, clipRect, color, drawMode);
        return;
    }
    // Off the 3D screen this is a rotation by zero, which keeps fractional positions working
    // through the rotated path. It also makes this blit subject to mNoSoftwareDraw.
    BlitRotated(image, x, y, srcRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
}

void DDImage::BlitRotated(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                          const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    image->mDrawn = true;
    // Tested ahead of the 3D branch, so the flag stops rotated blits on every path.
    if (mNoSoftwareDraw)
        return;
    CommitBits();
    if (Is3DScreen()) {
        if (MemoryImage* texture = dynamic_cast<MemoryImage*>(image))
            mDisplay->mD3DInterface->BlitRotated(texture, x, y, clipRect, color, drawMode, angle, centerX, centerY,
                                                 srcRect);
        return;
    }
    if (MemoryTestA()) {
        // Checked before DrawInMemory is entered, since that makes the bits the master copy even
        // if its routine draws nothing.
        if (!SurfaceXform::SourceReadable(image))
            return;
        PrepareSourceBits(image);
        DrawInMemory([&] {
            MemoryImage::BlitRotated(image, x, y, srcRect, clipRect, color, drawMode, angle, centerX, centerY);
        });
        return;
    }
    SurfaceXform::BlitRotated(*this, image, x, y, srcRect, clipRect, color, drawMode, angle, centerX, centerY);
}

void DDImage::StretchBlit(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                          const Color& color, int drawMode, bool fastStretch)
{
    image->mDrawn = true;
    CommitBits();
    if (Is3DScreen()) {
        if (MemoryImage* texture = dynamic_cast<MemoryImage*>(image))
            mDisplay->mD3DInterface->StretchBlit(texture, destRect, srcRect, clipRect, color, drawMode, fastStretch,
                                                 false);
        return;
    }
    FRect from;
    Rect to;
    // The clip is cut to the image first, so the destination handed on lies inside it. The source
    // comes back in floats because cutting whole destination pixels off a stretched picture can
    // remove a fraction of a source pixel.
    if (!ClipStretchRects(srcRect, clipRect.Intersection(Rect(0, 0, mWidth, mHeight)), destRect, from, to))
        return;
    // Decided before the memory test, so FastStretch also receives images that would otherwise be
    // drawn on their bits.
    if (fastStretch) {
        SurfaceXform::FastStretch(*this, image, to, from, color, drawMode);
        return;
    }
    if (MemoryTestB()) {
        if (!SurfaceXform::SourceReadable(image))
            return;
        PrepareSourceBits(image);
        // The memory routine gets the original rectangles, not the clipped pair. Its fast flag is
        // always false because fast stretches have already left above.
        DrawInMemory(
            [&] { MemoryImage::StretchBlit(image, destRect, srcRect, clipRect, color, drawMode, false); });
        return;
    }
    SurfaceXform::FilteredStretch(*this, image, to, from, color, drawMode);
}

void DDImage::BlitMirrored(Image* image, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    image->mDrawn = true;
    CommitBits();
    if (Is3DScreen()) {
        if (MemoryImage* texture = dynamic_cast<MemoryImage*>(image))
            mDisplay->mD3DInterface->BlitMirrored(texture, float(x), float(y), srcRect, color, drawMode, false);
        return;
    }
    // There is no memory branch as in Blit: the mirror routines are called whatever the alpha and
    // transparency flags say.
    bool drew = false;
    if (drawMode == DRAWMODE_NORMAL)
        drew = NormalBlitMirror(image, x, y, srcRect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        drew = AdditiveBlitMirror(image, x, y, srcRect, color);
    if (drew)
        DeleteNonSurfaceData();
}

void DDImage::StretchBlitMirrored(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                                  const Color& color, int drawMode, bool fastStretch)
{
    image->mDrawn = true;
    CommitBits();
    if (Is3DScreen()) {
        if (MemoryImage* texture = dynamic_cast<MemoryImage*>(image))
            mDisplay->mD3DInterface->StretchBlit(texture, destRect, srcRect, clipRect, color, drawMode, fastStretch,
                                                 true);
        return;
    }
    // Nearest pixels whatever the fast setting: there is no filtered form.
    FRect from;
    Rect to;
    if (ClipStretchRectsMirrored(srcRect, clipRect.Intersection(Rect(0, 0, mWidth, mHeight)), destRect, from, to))
        SurfaceXform::NearestStretch(*this, image, to, from, color, drawMode, true);
    else
        SurfaceXform::SurfaceIsMaster(*this);
}

// On true the surface is still locked and the caller must call UnlockSurface; on false no lock is
// left behind. The pixel address and pitch are then in mLockedDesc.
bool DDImage::LockForRaster(int& pixelFormat)
{
    if (!LockSurface())
        return false;
    // Green tells the two 16-bit layouts apart: 0x7E0 has six bits set, 0x3E0 has five. 32-bit
    // surfaces are accepted by depth alone, and other depths, such as 8 or 24, leave the format at
    // 0 and are turned down.
    const DDPixelFormat& pf = mLockedDesc.pixelFormat;
    pixelFormat = 0;
    if (pf.bitCount == 32)
        pixelFormat = 0x888;
    else if (pf.bitCount == 16 && pf.greenMask == 0x7E0)
        pixelFormat = 0x565;
    else if (pf.bitCount == 16 && pf.greenMask == 0x3E0)
        pixelFormat = 0x555;
    if (pixelFormat == 0 || mLockedDesc.surface == nullptr) {
        // No rasterizer format for this layout: nothing is drawn.
        UnlockSurface();
        return false;
    }
    return true;
}

void DDImage::BlitMatrix(Image* image, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                         const Color& color, int drawMode, const Rect& srcRect, bool blend)
{
    image->mDrawn = true;
    if (Is3DScreen()) {
        if (MemoryImage* texture = dynamic_cast<MemoryImage*>(image))
            mDisplay->mD3DInterface->BlitMatrix(texture, &clipRect, color, drawMode, srcRect, matrix, blend, x, y,
                                                true);
        return;
    }
    // The read-back comes before the target is locked, so the source has bits by the time the
    // rasterizer reads it.
    PrepareSourceBits(image);
    int format = 0;
    if (!LockForRaster(format))
        return;
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    // The size test keeps the texture coordinates below from dividing by zero.
    if (source != nullptr && source->mWidth > 0 && source->mHeight > 0) {
        const float W = float(source->mWidth);
        const float H = float(source->mHeight);
        const float sx = float(srcRect.mX), sy = float(srcRect.mY);
        const float sw = float(srcRect.mWidth), sh = float(srcRect.mHeight);
        // Texture coordinates are fractions of the whole source: a source rectangle at x 16, 32
        // wide, in a picture 64 wide runs from 0.25 to 0.75.
        const float uL = sx / W, uR = (sx + sw) / W;
        const float vT = sy / H, vB = (sy + sh) / H;
        // The quad is centred on the origin, so the matrix turns and scales it about the middle of
        // the source rectangle, and x and y place that middle. The corners run top left, top
        // right, bottom left, bottom right, not around the outline.
        TriVertex v[4] = {
            {-sw / 2, -sh / 2, uL, vT, 0xFFFFFFFFu},
            {sw / 2, -sh / 2, uR, vT, 0xFFFFFFFFu},
            {-sw / 2, sh / 2, uL, vB, 0xFFFFFFFFu},
            {sw / 2, sh / 2, uR, vB, 0xFFFFFFFFu},
        };
        for (TriVertex& vertex : v) {
            // The third component of 1 lets a translation in the matrix take effect. With an
            // identity matrix, x 100 and a width of 32, the left and right edges land at 83.5 and
            // 115.5 after the half-pixel shift.
            const FVector3 p = matrix.TransformVector(vertex.x, vertex.y, 1.0f);
            vertex.x = p.x + x - 0.5f;
            vertex.y = p.y + y - 0.5f;
        }
        // The rasterizer is given a bare pixel address and pitch, without the size of the image,
        // so this intersection is what tells it where the image ends.
        const Rect clip = clipRect.Intersection(Rect(0, 0, mWidth, mHeight));
        // The last argument is the per-vertex colour switch that BlitTexturedTriangles works out;
        // it is off because all four corners are white.
        RasterizeTriangles(v, 4, source, color, drawMode, clip, mLockedDesc.surface, mLockedDesc.pitch, format, blend,
                           false);
    }
    UnlockSurface();
    DeleteNonSurfaceData();
}

void DDImage::BlitTexturedTriangles(Image* image, const TriVertex (*triangles)[3], int numTriangles,
                                    const Rect& clipRect, const Color& color, int drawMode, float tx, float ty,
                                    bool blend)
{
    image->mDrawn = true;
    if (Is3DScreen()) {
        if (MemoryImage* texture = dynamic_cast<MemoryImage*>(image))
            mDisplay->mD3DInterface->BlitTexturedTriangles(triangles, numTriangles, color, drawMode, texture, tx, ty,
                                                           blend);
        return;
    }
    PrepareSourceBits(image);
    int format = 0;
    if (!LockForRaster(format))
        return;
    MemoryImage* texture = dynamic_cast<MemoryImage*>(image);
    const Rect clip = clipRect.Intersection(Rect(0, 0, mWidth, mHeight));
    // All triangles are drawn under the one lock taken above. Each is copied first, because the
    // caller's array is const and the offset has to be added to its corners.
    for (int t = 0; t < numTriangles; ++t) {
        TriVertex v[3];
        bool gouraud = false;
        for (int k = 0; k < 3; ++k) {
            v[k] = triangles[t][k];
            v[k].x += tx;
            v[k].y += ty;
            // One corner with a non-zero colour turns on per-vertex colour for the whole triangle;
            // with colours 0, 0 and 0xFFFF0000 it is on. It is reset for each triangle, so
            // coloured and plain ones can be mixed in one call.
            gouraud = gouraud || v[k].color != 0;
        }
        RasterizeTriangles(v, 3, texture, color, drawMode, clip, mLockedDesc.surface, mLockedDesc.pitch, format, blend,
                           gouraud);
    }
    // The lock is released before the other copies are dropped, and both happen once for the whole
    // batch.
    UnlockSurface();
    DeleteNonSurfaceData();
}

} // namespace Korvo
