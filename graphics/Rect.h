// Rectangle, point, span and vertex records of the drawing interfaces.
#pragma once

#include <cstdint>

namespace Korvo {

class Rect {
public:
    constexpr Rect() = default;
    constexpr Rect(int x, int y, int width, int height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

    // The overlap of the two rectangles. Rectangles that only touch give a
    // width or height of 0 at the touching edge; a negative width or height
    // gives (0, 0, 0, 0).
    Rect Intersection(const Rect& other) const;
    // The smallest rectangle holding both; an empty one (no width or no
    // height) adds nothing.
    Rect Bounding(const Rect& other) const;

    bool operator==(const Rect&) const = default;

    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
};

class FRect {
public:
    constexpr FRect() = default;
    constexpr FRect(double x, double y, double width, double height)
        : mX(x), mY(y), mWidth(width), mHeight(height)
    {
    }

    // As Rect::Intersection, in doubles.
    FRect Intersection(const FRect& other) const;

    bool operator==(const FRect&) const = default;

    double mX = 0;
    double mY = 0;
    double mWidth = 0;
    double mHeight = 0;
};

// A vertex of polygon fills.
struct Point {
    constexpr Point() = default;
    constexpr Point(int x, int y) : mX(x), mY(y) {}

    bool operator==(const Point&) const = default;

    int mX = 0;
    int mY = 0;
};

// One horizontal run of pixels on row mY, from mX to mX + mWidth - 1.
struct Span {
    int mY;
    int mX;
    int mWidth;
};

// One piece of a blit of many parts of one image (the glyphs of a text):
// the part mSrc of the image with its top-left corner at (mX, mY).
struct BlitPiece {
    int mX;
    int mY;
    Rect mSrc;
};

// A vertex of textured triangles; a triangle is three consecutive vertices.
struct TriVertex {
    float x;
    float y;
    float u;        // 0 ... 1 across the source image
    float v;
    uint32_t color; // packed 0xAARRGGBB; 0 = no colour of its own
};

static_assert(sizeof(Span) == 12, "Span is three ints");
static_assert(sizeof(TriVertex) == 20, "TriVertex is five 32-bit fields");

inline Rect Rect::Bounding(const Rect& other) const
{
    if (other.mWidth <= 0 || other.mHeight <= 0)
        return *this;
    if (mWidth <= 0 || mHeight <= 0)
        return other;
    const int left = mX < other.mX ? mX : other.mX;
    const int top = mY < other.mY ? mY : other.mY;
    const int right = mX + mWidth > other.mX + other.mWidth ? mX + mWidth : other.mX + other.mWidth;
    const int bottom = mY + mHeight > other.mY + other.mHeight ? mY + mHeight : other.mY + other.mHeight;
    return Rect(left, top, right - left, bottom - top);
}

inline Rect Rect::Intersection(const Rect& other) const
{
    // In 64 bits so that x + width cannot overflow.
    const int64_t left = mX > other.mX ? mX : other.mX;
    const int64_t rightA = int64_t(mX) + mWidth;
    const int64_t rightB = int64_t(other.mX) + other.mWidth;
    const int64_t width = (rightA < rightB ? rightA : rightB) - left;
    if (width < 0)
        return Rect();
    const int64_t top = mY > other.mY ? mY : other.mY;
    const int64_t bottomA = int64_t(mY) + mHeight;
    const int64_t bottomB = int64_t(other.mY) + other.mHeight;
    const int64_t height = (bottomA < bottomB ? bottomA : bottomB) - top;
    if (height < 0)
        return Rect();
    return Rect(int(left), int(top), int(width), int(height));
}

inline FRect FRect::Intersection(const FRect& other) const
{
    const double left = mX > other.mX ? mX : other.mX;
    const double rightA = mX + mWidth;
    const double rightB = other.mX + other.mWidth;
    const double width = (rightA < rightB ? rightA : rightB) - left;
    if (width < 0)
        return FRect();
    const double top = mY > other.mY ? mY : other.mY;
    const double bottomA = mY + mHeight;
    const double bottomB = other.mY + other.mHeight;
    const double height = (bottomA < bottomB ? bottomA : bottomB) - top;
    if (height < 0)
        return FRect();
    return FRect(left, top, width, height);
}

} // namespace Korvo
