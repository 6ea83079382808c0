/*
 * Supplies the default behaviour of a drawing target, on which derived images build. The primitive
 * operations do nothing here, while outlines, span lists and piece lists are broken down into
 * virtual FillRect or Blit calls, so a class that overrides just those two gets the composite
 * forms as well. The cel functions derive source rectangles from the image size and the row and
 * column counts. Each image owns its animation description, which is why copying duplicates it.
 */
#include "graphics/Image.h"

namespace Korvo {

Image::Image() = default;

Image::Image(const Image& other)
    : mWidth(other.mWidth), mHeight(other.mHeight), mRows(other.mRows), mCols(other.mCols),
      mAnimInfo(other.mAnimInfo != nullptr ? new AnimInfo(*other.mAnimInfo) : nullptr)
{
}

Image::~Image()
{
    delete mAnimInfo;
}

bool Image::PolyFill3D(const Point*, int, const Rect*, const Color&, int, int, int, bool)
{
    // Nothing was filled, and false tells the caller so.
    return false;
}

void Image::FillRect(const Rect&, const Color&, int) {}

void Image::DrawRect(const Rect& rect, const Color& color, int drawMode)
{
    // Covers (w + 1) x (h + 1) pixels; the sides leave out the corners the
    // top and bottom already drew.
    FillRect(Rect(rect.mX, rect.mY, rect.mWidth + 1, 1), color, drawMode);
    // For a rectangle at (10, 20) sized 4 x 3, the rows are y = 20 and y = 23, both covering x =
    // 10 to 14; the sides then fill y = 21 and 22. Touching a corner twice would show with
    // additive or translucent colours.
    FillRect(Rect(rect.mX, rect.mY + rect.mHeight, rect.mWidth + 1, 1), color, drawMode);
    FillRect(Rect(rect.mX, rect.mY + 1, 1, rect.mHeight - 1), color, drawMode);
    FillRect(Rect(rect.mX + rect.mWidth, rect.mY + 1, 1, rect.mHeight - 1), color, drawMode);
}

void Image::ClearRect(const Rect&) {}

void Image::DrawLine(double, double, double, double, const Color&, int) {}

void Image::DrawLineAA(double, double, double, double, const Color&, int) {}

void Image::FillScanLines(const Span* spans, int count, const Color& color, int drawMode)
{
    // Each span becomes a rectangle one pixel high; a count of zero or less draws nothing.
    for (int i = 0; i < count; ++i)
        FillRect(Rect(spans[i].mX, spans[i].mY, spans[i].mWidth, 1), color, drawMode);
}

void Image::FillScanLinesWithCoverage(const Span*, int, const Color&, int, const uint8_t*, int, int, int, int) {}

void Image::Blit(Image*, int, int, const Rect&, const Color&, int) {}

void Image::BlitPieces(Image* image, const BlitPiece* pieces, int count, const Color& color, int drawMode)
{
    for (int i = 0; i < count; ++i)
        Blit(image, pieces[i].mX, pieces[i].mY, pieces[i].mSrc, color, drawMode);
}

void Image::BlitF(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}

void Image::BlitRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double, float, float)
{
}

void Image::StretchBlit(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

void Image::BlitMatrix(Image*, float, float, const Matrix3&, const Rect&, const Color&, int, const Rect&, bool) {}

void Image::BlitTexturedTriangles(Image*, const TriVertex (*)[3], int, const Rect&, const Color&, int, float,
                                  float, bool)
{
}

void Image::BlitMirrored(Image*, int, int, const Rect&, const Color&, int) {}

void Image::StretchBlitMirrored(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

int Image::GetCelWidth() const
{
    // Integer division drops the remainder: 100 pixels in 3 columns give cels of 33, and the last
    // pixel column belongs to none.
    return mCols != 0 ? mWidth / mCols : 0;
}

int Image::GetCelHeight() const
{
    return mRows != 0 ? mHeight / mRows : 0;
}

Rect Image::GetCelRect(int cel) const
{
    // Zero columns count as one to avoid dividing by zero; the resulting rectangle then has no
    // width.
    const int cols = mCols != 0 ? mCols : 1;
    // With 4 columns, cel 6 is column 2, row 1. The index isn't checked against the grid.
    return GetCelRect(cel % cols, cel / cols);
}

Rect Image::GetCelRect(int col, int row) const
{
    const int w = GetCelWidth();
    const int h = GetCelHeight();
    return Rect(col * w, row * h, w, h);
}

// The size isn't taken over, so cel sizes afterwards follow from this image's own dimensions and
// the new grid.
void Image::CopyAttributes(const Image* other)
{
    mRows = other->mRows;
    mCols = other->mCols;
    delete mAnimInfo;
    mAnimInfo = other->mAnimInfo != nullptr ? new AnimInfo(*other->mAnimInfo) : nullptr;
}

} // namespace Korvo
