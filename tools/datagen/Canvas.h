// A small anti-aliased painter for the generated artwork: shapes are given as
// signed distance functions (negative inside), so edges come out smooth at any
// size, and paints are colours or functions of the position.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace datagen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0; // 0..1, straight alpha
};

Rgba Hex(uint32_t rgb, float alpha = 1.0f);
Rgba Mix(const Rgba& a, const Rgba& b, float t);
Rgba WithAlpha(Rgba c, float alpha);
Rgba Lighter(const Rgba& c, float t); // toward white
Rgba Darker(const Rgba& c, float t);  // toward black

// The one palette every picture draws from.
namespace pal {
inline const Rgba kJade = Hex(0x2E8B6E);
inline const Rgba kJadeDark = Hex(0x1B5443);
inline const Rgba kJadeLight = Hex(0x8FCFB4);
inline const Rgba kIvory = Hex(0xF7EFDD);
inline const Rgba kIvoryShade = Hex(0xE3D3B3);
inline const Rgba kRed = Hex(0xA8242C);
inline const Rgba kRedDark = Hex(0x6E1419);
inline const Rgba kGold = Hex(0xD9A93B);
inline const Rgba kGoldLight = Hex(0xF6D987);
inline const Rgba kInk = Hex(0x2B2220);
inline const Rgba kSky = Hex(0xBFE3DA);
inline const Rgba kSkyDeep = Hex(0x5FA59A);
inline const Rgba kBlue = Hex(0x4C8ED8);
inline const Rgba kYellow = Hex(0xF2C53A);
inline const Rgba kPurple = Hex(0x8B5BB8);
inline const Rgba kSkin = Hex(0xF4D2B6);
inline const Rgba kHair = Hex(0x3A2420);
} // namespace pal

// A distance function with the box outside which it is surely positive, so
// that painting visits only the pixels near the shape.
struct Sdf {
    std::function<float(float x, float y)> d;
    float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
    float operator()(float x, float y) const { return d(x, y); }
};
using Paint = std::function<Rgba(float x, float y)>;

Paint Solid(const Rgba& c);
// Linear gradient from (x0, y0) to (x1, y1).
Paint Linear(float x0, float y0, const Rgba& c0, float x1, float y1, const Rgba& c1);
// Radial gradient around (cx, cy): c0 at the centre, c1 at radius r.
Paint Radial(float cx, float cy, float r, const Rgba& c0, const Rgba& c1);

// Distance functions.
Sdf RoundRect(float x, float y, float w, float h, float radius);
Sdf Circle(float cx, float cy, float r);
Sdf Ellipse(float cx, float cy, float rx, float ry);
Sdf Capsule(float x0, float y0, float x1, float y1, float r); // a thick line with round ends
Sdf Polygon(std::vector<float> xy);                            // any simple polygon
Sdf Ring(Sdf shape, float halfWidth);                          // the outline band of a shape
Sdf Union(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
Sdf Intersect(Sdf a, Sdf b);
Sdf Star(float cx, float cy, float outer, float inner, int points, float turn = 0);

class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    // Paints the inside of the shape over what is there. `soft` widens the
    // edge for glows and shadows.
    void Fill(const Sdf& shape, const Paint& paint, float soft = 1.0f, float opacity = 1.0f);
    void Fill(const Sdf& shape, const Rgba& colour, float soft = 1.0f, float opacity = 1.0f)
    {
        Fill(shape, Solid(colour), soft, opacity);
    }
    // The whole canvas.
    void Flood(const Paint& paint);
    // Paints through an 8-bit coverage mask (a rendered glyph) whose top-left
    // corner lands at (x, y); the paint is looked up in canvas coordinates.
    void FillMask(const std::vector<uint8_t>& coverage, int maskWidth, int maskHeight, int x, int y, const Paint& paint,
                  float opacity = 1.0f);
    // A soft shadow of the shape, offset and blurred by `soft` pixels.
    void Shadow(const Sdf& shape, float dx, float dy, float soft, float opacity);
    // Copies another canvas over this one at (x, y), optionally mirrored.
    void Draw(const Canvas& other, int x, int y, bool mirror = false, float opacity = 1.0f);
    void Mirror();
    // Scales every pixel's alpha by the factor (0..1) at its centre.
    void MultiplyAlpha(const std::function<float(float x, float y)>& factor);
    // Replaces every pixel by what the function makes of it (and its place).
    void Recolour(const std::function<Rgba(int x, int y, const Rgba& c)>& change);

    // Restricts later drawing to a rectangle (for drawing into one cell).
    void SetClip(int x, int y, int w, int h);
    void ResetClip() { SetClip(0, 0, mWidth, mHeight); }

    const Rgba& At(int x, int y) const { return mPixels[static_cast<size_t>(y) * mWidth + x]; }
    // 0xAARRGGBB words, row after row.
    std::vector<uint32_t> ToArgb() const;

private:
    void Blend(int x, int y, const Rgba& c, float coverage);

    int mWidth;
    int mHeight;
    int mClipX0 = 0, mClipY0 = 0, mClipX1 = 0, mClipY1 = 0;
    std::vector<Rgba> mPixels;
};

} // namespace datagen
