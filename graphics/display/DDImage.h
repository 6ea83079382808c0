// The memory image of the DirectDraw display. Its pixels may live in the
// 32-bit bits (or the palette form) of every MemoryImage, on a surface of the
// display's pixel format, or as a texture of the 3D layer. Whichever copy was
// drawn into last is the master; the others are dropped and rebuilt from it
// on demand. For every drawing operation the image decides which path draws:
// Direct3D (on the 3D screen), a hardware blit, the MemoryImage routines or
// the routines that draw straight onto the locked surface.
//
// MemoryImage's memory-management operations are not virtual, so the ones
// redefined here take effect when called on a DDImage (as the display and the
// dispatch below do), not through a MemoryImage pointer.
#pragma once

#include "graphics/MemoryImage.h"
#include "platform/display/DirectDrawTypes.h"

#include <cstdint>

namespace platform {
class DDSurface;
}

namespace Korvo {

class DDInterface;

class DDImage : public MemoryImage {
public:
    // An image of the display's application, joining the display's image set.
    explicit DDImage(DDInterface* display);
    DDImage(const DDImage&) = delete;
    DDImage& operator=(const DDImage&) = delete;
    ~DDImage() override;

    // Drawing, dispatched to the path that draws.
    bool PolyFill3D(const Point* vertices, int numVertices, const Rect* clip, const Color& color, int drawMode,
                    int tx, int ty, bool convex) override;
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                  int drawMode) override;
    void DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                    int drawMode) override;
    void FillScanLinesWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                   const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                   int coverHeight) override;
    void Blit(Image* image, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void BlitPieces(Image* image, const BlitPiece* pieces, int count, const Color& color, int drawMode) override;
    void BlitF(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
               int drawMode) override;
    void BlitRotated(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                     const Color& color, int drawMode, double angle, float centerX, float centerY) override;
    void StretchBlit(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                     const Color& color, int drawMode, bool fastStretch) override;
    void BlitMatrix(Image* image, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                    const Color& color, int drawMode, const Rect& srcRect, bool blend) override;
    void BlitTexturedTriangles(Image* image, const TriVertex (*triangles)[3], int numTriangles,
                               const Rect& clipRect, const Color& color, int drawMode, float tx, float ty,
                               bool blend) override;
    void BlitMirrored(Image* image, int x, int y, const Rect& srcRect, const Color& color,
                      int drawMode) override;
    void StretchBlitMirrored(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                             const Color& color, int drawMode, bool fastStretch) override;

    // MemoryImage operations that also look after the surface.
    void PurgeBits() override;
    void DeleteExtraBuffers() override;
    void ReInit() override;
    void BitsChanged() override;
    void CommitBits() override;
    void DeleteNativeData() override;
    // Frees the bits and takes the new size; the alpha flags stay.
    void Create(int width, int height) override;
    // The bits, read back from the surface when only the surface holds the
    // pixels; null when the surface cannot be read.
    uint32_t* GetBits() override;
    bool Palletize() override;

    // Makes the surface from the bits when there is none; true when a
    // surface exists afterwards.
    bool GenerateSurface();
    platform::DDSurface* GetSurface();
    // Drops the surface, keeping its pixels in bits.
    void DeleteSurface();
    void DeleteNonSurfaceData();

    virtual void SetVideoMemory(bool videoMemory);
    virtual void SetSurfaceColorKey();
    // The routines that draw straight onto the locked surface. Each returns
    // true when it drew (the surface is then the master copy).
    virtual bool NormalFillRect(const Rect& rect, const Color& color);
    virtual bool AdditiveFillRect(const Rect& rect, const Color& color);
    virtual bool NormalBlit(Image* image, int x, int y, const Rect& srcRect, const Color& color);
    // The normal blits of many pieces of one picture under one lock, as
    // NormalBlit each; false, drawing nothing, where they go one by one.
    bool NormalBlitPieces(Image* image, const BlitPiece* pieces, int count, const Color& color);
    virtual bool AdditiveBlit(Image* image, int x, int y, const Rect& srcRect, const Color& color);
    virtual bool NormalDrawLine(double startX, double startY, double endX, double endY, const Color& color);
    virtual bool AdditiveDrawLine(double startX, double startY, double endX, double endY, const Color& color);
    virtual bool NormalDrawLineAA(double startX, double startY, double endX, double endY, const Color& color);
    virtual bool AdditiveDrawLineAA(double startX, double startY, double endX, double endY, const Color& color);
    virtual bool NormalBlitMirror(Image* image, int x, int y, const Rect& srcRect, const Color& color);
    virtual bool AdditiveBlitMirror(Image* image, int x, int y, const Rect& srcRect, const Color& color);
    // Counted: only the first lock locks the surface, only the last unlock
    // unlocks it.
    virtual bool LockSurface();
    virtual bool UnlockSurface();
    // Adopts a surface made elsewhere (the screen, the cursor areas).
    virtual void SetSurface(platform::DDSurface* surface);

    // As MemoryImage::ClipStretchRects for a blit mirrored left to right:
    // the source's left edge belongs to the destination's right edge.
    static bool ClipStretchRectsMirrored(const Rect& srcRect, const Rect& clipRect, const Rect& destRect,
                                         FRect& srcOut, Rect& destOut);

    // Surface value of an ARGB colour and back, in the locked format.
    uint32_t ToSurfaceColor(uint32_t argb) const;
    uint32_t FromSurfaceColor(uint32_t value) const;

    DDInterface* mDisplay;
    platform::DDSurface* mSurface = nullptr;
    bool mOutsideSurface = false;
    bool mNoSoftwareDraw = false;
    bool mVideoMemory = false;
    bool mFirstPixelKey = false;
    bool mSurfaceWanted = false;
    bool mMemoryOnly = false;
    // Set while a memory routine draws on this image's bits on behalf of a
    // surface routine: its own GetBits and BitsChanged calls then see a plain
    // memory image and leave the surface alone.
    bool mInMemoryDraw = false;
    int mLockCount = 0;
    platform::DDSurfaceDesc mLockedDesc;

    // On the 3D screen, the draws so far whose pixels inside a limit
    // (Graphics::LimitTo) might differ from a whole redraw's; whoever redraws
    // areas redraws the frame whole when this grows. 0 elsewhere.
    uint64_t InexactLimitedDraws() const;

private:
    bool Is3DScreen() const;
    // Memory tests of the dispatch.
    bool MemoryTestA() const;
    bool MemoryTestB() const;
    // Whether the blits draw on the bits rather than on the surface.
    bool BlitsInMemory() const;
    // Releases the surface without reading it.
    void ReleaseSurface();
    // What BitsChanged does to the surface once the bits are the master.
    void SurfaceAfterBitsChanged();
    // Runs a MemoryImage routine on the bits and makes them the master copy.
    template <typename Draw>
    void DrawInMemory(Draw&& draw);
    // Plain and anti-aliased lines share their dispatch: the memory routine,
    // a fill for axis-aligned lines, else the surface routine of the mode.
    using SurfaceLineFn = bool (DDImage::*)(double, double, double, double, const Color&);
    template <typename MemoryDraw>
    void DispatchLine(double startX, double startY, double endX, double endY, const Color& color, int drawMode,
                      MemoryDraw&& memoryDraw, SurfaceLineFn normal, SurfaceLineFn additive);
    // Converts the rectangle between the bits and the locked surface.
    void WriteOrReadLocked(const Rect& rect, bool write);
    void HardwareBlit(DDImage* source, int x, int y, const Rect& srcRect);
    bool LockForRaster(int& pixelFormat);
};

// The source pixels of a DDImage that lives only on its surface, read back so
// that the memory routines can read them.
void PrepareSourceBits(Image* image);

} // namespace Korvo
