// The abstract drawing target and source: name, size, cel grid, animation
// description and the drawing interface the drawing context calls. Every
// coordinate handed to the drawing operations is in the image's own pixels,
// already translated and (unless a clip rectangle is passed) clipped.
#pragma once

#include "core/Matrix.h"
#include "graphics/AnimInfo.h"
#include "graphics/Color.h"
#include "graphics/Rect.h"

#include <string>

namespace Korvo {

// Draw modes of every image and display routine.
enum DrawMode {
    DRAWMODE_NORMAL = 0,
    DRAWMODE_ADDITIVE = 1,
};

class Image {
public:
    Image();
    // Size, cel grid and a deep copy of the animation description; the name
    // stays empty and mDrawn false.
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    virtual bool PolyFill3D(const Point* vertices, int numVertices, const Rect* clip, const Color& color,
                            int drawMode, int tx, int ty, bool convex);
    virtual void FillRect(const Rect& rect, const Color& color, int drawMode);
    virtual void DrawRect(const Rect& rect, const Color& color, int drawMode);
    virtual void ClearRect(const Rect& rect);
    virtual void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                          int drawMode);
    virtual void DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                            int drawMode);
    virtual void FillScanLines(const Span* spans, int count, const Color& color, int drawMode);
    virtual void FillScanLinesWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                           const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                           int coverHeight);
    virtual void Blit(Image* image, int x, int y, const Rect& srcRect, const Color& color, int drawMode);
    // Blits the pieces of one image in their order, in one colour and draw
    // mode: the pixels of as many Blit calls, which is what this form does;
    // an image that can draws them in one go (text, a piece a glyph).
    virtual void BlitPieces(Image* image, const BlitPiece* pieces, int count, const Color& color, int drawMode);
    virtual void BlitF(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                       const Color& color, int drawMode);
    virtual void BlitRotated(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                             const Color& color, int drawMode, double angle, float centerX, float centerY);
    virtual void StretchBlit(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                             const Color& color, int drawMode, bool fastStretch);
    virtual void BlitMatrix(Image* image, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                            const Color& color, int drawMode, const Rect& srcRect, bool blend);
    virtual void BlitTexturedTriangles(Image* image, const TriVertex (*triangles)[3], int numTriangles,
                                       const Rect& clipRect, const Color& color, int drawMode, float tx,
                                       float ty, bool blend);
    virtual void BlitMirrored(Image* image, int x, int y, const Rect& srcRect, const Color& color,
                              int drawMode);
    virtual void StretchBlitMirrored(Image* image, const Rect& destRect, const Rect& srcRect,
                                     const Rect& clipRect, const Color& color, int drawMode,
                                     bool fastStretch);

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetCelWidth() const;
    int GetCelHeight() const;
    // The rectangle of cel n, counted row by row.
    Rect GetCelRect(int cel) const;
    Rect GetCelRect(int col, int row) const;
    // Rows, columns and a deep copy of the other's animation description.
    void CopyAttributes(const Image* other);

    bool mDrawn = false;
    std::string mFileName;
    int mWidth = 0;
    int mHeight = 0;
    int mRows = 1;
    int mCols = 1;
    AnimInfo* mAnimInfo = nullptr;
};

} // namespace Korvo
