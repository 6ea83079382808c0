/*
 * Paints anti-aliased pictures into a grid of floating-point pixels. Shapes are closures giving a
 * signed distance plus a bounding box, and paints are closures giving a colour for a position;
 * both nest freely, since each closure holds copies of its inputs. Canvas samples them at pixel
 * centres, turns distance into coverage and composites through Blend, within the current clip
 * rectangle. Whole-picture edits (Mirror, MultiplyAlpha, Recolour) ignore that clip. ToArgb comes
 * last, packing the floats into 8-bit words.
 */
#include "tools/datagen/Canvas.h"

namespace datagen {

namespace {

float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

Rgba Hex(uint32_t rgb, float alpha)
{
    // Bits above the low 24 are ignored; opacity comes only from the alpha argument. 0x2E8B6E
    // gives r = 46/255, about 0.18.
    return Rgba{((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

Rgba Mix(const Rgba& a, const Rgba& b, float t)
{
    // The gradients rely on this clamp: beyond their ends t leaves 0..1, and the end colour simply
    // continues.
    t = Clamp01(t);
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba WithAlpha(Rgba c, float alpha)
{
    c.a = alpha;
    return c;
}

Rgba Lighter(const Rgba& c, float t)
{
    // White takes c's own alpha, so the mix changes the colour but not the opacity.
    return Mix(c, Rgba{1, 1, 1, c.a}, t);
}

Rgba Darker(const Rgba& c, float t)
{
    return Mix(c, Rgba{0, 0, 0, c.a}, t);
}

Paint Solid(const Rgba& c)
{
    return [c](float, float) { return c; };
}

Paint Linear(float x0, float y0, const Rgba& c0, float x1, float y1, const Rgba& c1)
{
    const float dx = x1 - x0, dy = y1 - y0;
    // The floor keeps the division finite when both ends coincide; dx and dy are then 0, so the
    // paint is c0 everywhere.
    const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
    // Projects the point onto the gradient's axis. From (0, 0) to (100, 0), any point with x = 25
    // gives t = 0.25, whatever its y.
    return [=](float x, float y) { return Mix(c0, c1, ((x - x0) * dx + (y - y0) * dy) / len2); };
}

Paint Radial(float cx, float cy, float r, const Rgba& c0, const Rgba& c1)
{
    return [=](float x, float y) { return Mix(c0, c1, std::hypot(x - cx, y - cy) / std::max(r, 1e-3f)); };
}

Sdf RoundRect(float x, float y, float w, float h, float radius)
{
    const float hw = w / 2, hh = h / 2, cx = x + hw, cy = y + hh;
    // A radius above half the shorter side would turn the inner rectangle inside out, so it stops
    // there and yields a pill.
    radius = std::min({radius, hw, hh});
    return Sdf{[=](float px, float py) {
                   // Distances are taken to the rectangle shrunk by the radius, then the radius is
                   // subtracted. For a 20x10 box with radius 2, a point (11, 7) from the centre
                   // gives q = (3, 4) and 5 - 2 = 3 outside; the centre gives q = (-8, -3) and -3
                   // - 2 = -5.
                   const float qx = std::abs(px - cx) - (hw - radius);
                   const float qy = std::abs(py - cy) - (hh - radius);
                   const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
                   return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - radius;
               },
               x, y, x + w, y + h};
}

Sdf Circle(float cx, float cy, float r)
{
    return Sdf{[=](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, cx - r, cy - r, cx + r, cy + r};
}

Sdf Ellipse(float cx, float cy, float rx, float ry)
{
    // Scaled circle distance: exact enough for soft edges of moderate ellipses.
    const float k = std::min(rx, ry);
    // The zero line is exact but the scale is not: with rx = 10 and ry = 5, a point 2 beyond the
    // long end gives (1.2 - 1) * 5 = 1, so soft edges spread wider along the long axis. Both radii
    // must be non-zero.
    return Sdf{[=](float x, float y) {
                   const float nx = (x - cx) / rx, ny = (y - cy) / ry;
                   return (std::sqrt(nx * nx + ny * ny) - 1.0f) * k;
               },
               cx - rx, cy - ry, cx + rx, cy + ry};
}

Sdf Capsule(float x0, float y0, float x1, float y1, float r)
{
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
    return Sdf{[=](float x, float y) {
                   // Clamping t to the segment makes the nearest point an end point past either
                   // end, which gives the round caps. A zero-length segment becomes a circle.
                   const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0f, 1.0f);
                   return std::hypot(x - (x0 + dx * t), y - (y0 + dy * t)) - r;
               },
               std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r};
}

Sdf Polygon(std::vector<float> xy)
{
    Sdf s;
    // The box starts inverted, so the first point sets all four sides; with no points it stays
    // inverted and Fill visits no pixel.
    s.x0 = s.y0 = 1e9f;
    s.x1 = s.y1 = -1e9f;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        s.x0 = std::min(s.x0, xy[i]);
        s.x1 = std::max(s.x1, xy[i]);
        s.y0 = std::min(s.y0, xy[i + 1]);
        s.y1 = std::max(s.y1, xy[i + 1]);
    }
    s.d = [xy = std::move(xy)](float px, float py) {
        const size_t n = xy.size() / 2;
        float best = 1e9f;
        bool inside = false;
        // j trails i and starts at the last point, so the closing edge is included without
        // repeating the first point in the list.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float ax = xy[2 * j], ay = xy[2 * j + 1], bx = xy[2 * i], by = xy[2 * i + 1];
            const float ex = bx - ax, ey = by - ay;
            const float t = std::clamp(((px - ax) * ex + (py - ay) * ey) / std::max(ex * ex + ey * ey, 1e-6f), 0.0f, 1.0f);
            best = std::min(best, std::hypot(px - (ax + ex * t), py - (ay + ey * t)));
            // Even-odd test: each edge crossed by a ray toward +x flips the state. The first
            // condition also rules out horizontal edges, so ey is not zero in the division.
            if ((ay > py) != (by > py) && px < ax + (py - ay) * ex / ey)
                inside = !inside;
        }
        return inside ? -best : best;
    };
    return s;
}

Sdf Ring(Sdf shape, float halfWidth)
{
    // The absolute value folds the inside outward. With halfWidth 2, a point 3 inside the outline
    // gives 1 (outside the band) and one 1 inside gives -1, so the band is 4 wide.
    return Sdf{[=](float x, float y) { return std::abs(shape(x, y)) - halfWidth; }, shape.x0 - halfWidth,
               shape.y0 - halfWidth, shape.x1 + halfWidth, shape.y1 + halfWidth};
}

Sdf Union(Sdf a, Sdf b)
{
    return Sdf{[=](float x, float y) { return std::min(a(x, y), b(x, y)); }, std::min(a.x0, b.x0),
               std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Sdf Subtract(Sdf a, Sdf b)
{
    // Cutting can only shrink a, so a's box still holds.
    return Sdf{[=](float x, float y) { return std::max(a(x, y), -b(x, y)); }, a.x0, a.y0, a.x1, a.y1};
}

Sdf Intersect(Sdf a, Sdf b)
{
    // Boxes that do not overlap give an inverted box, for which Fill's loops run zero times.
    return Sdf{[=](float x, float y) { return std::max(a(x, y), b(x, y)); }, std::max(a.x0, b.x0),
               std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Sdf Star(float cx, float cy, float outer, float inner, int points, float turn)
{
    std::vector<float> xy;
    for (int i = 0; i < points * 2; ++i) {
        const float r = i % 2 == 0 ? outer : inner;
        // The quarter turn back puts the first outer point straight up, as y grows downward. Five
        // points make ten corners, 36 degrees apart, alternating outer and inner.
        const float a = turn - 1.5707963f + 3.14159265f * i / points;
        xy.push_back(cx + r * std::cos(a));
        xy.push_back(cy + r * std::sin(a));
    }
    return Polygon(std::move(xy));
}

Canvas::Canvas(int width, int height)
    : mWidth(width), mHeight(height), mClipX1(width), mClipY1(height),
      mPixels(static_cast<size_t>(width) * height)
{
}

void Canvas::SetClip(int x, int y, int w, int h)
{
    // Both corners are clamped separately: on a canvas 100 wide, x = -10 and w = 30 leave columns
    // 0 to 19. The new rectangle replaces the old one rather than intersecting it.
    mClipX0 = std::clamp(x, 0, mWidth);
    mClipY0 = std::clamp(y, 0, mHeight);
    mClipX1 = std::clamp(x + w, 0, mWidth);
    mClipY1 = std::clamp(y + h, 0, mHeight);
}

void Canvas::Blend(int x, int y, const Rgba& c, float coverage)
{
    const float sa = Clamp01(c.a * coverage);
    if (sa <= 0)
        return;
    // There is no bounds check here; callers must pass only pixels inside the clip, which SetClip
    // keeps within the canvas.
    Rgba& d = mPixels[static_cast<size_t>(y) * mWidth + x];
    const float oa = sa + d.a * (1 - sa);
    if (oa <= 0)
        return;
    // Colours are stored unmultiplied, so they are weighted by alpha and divided by the result.
    // Alpha 0.5 over 0.5 gives oa = 0.75, and the new colour counts for two thirds.
    d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
    d.a = oa;
}

void Canvas::Fill(const Sdf& shape, const Paint& paint, float soft, float opacity)
{
    soft = std::max(soft, 0.5f);
    // The box grows by the soft edge plus a pixel, and the limits -1 and 1e6 keep shapes with huge
    // boxes within int range before the cast.
    const int bx0 = std::max(mClipX0, static_cast<int>(std::floor(std::max(shape.x0 - soft - 1, -1.0f))));
    const int by0 = std::max(mClipY0, static_cast<int>(std::floor(std::max(shape.y0 - soft - 1, -1.0f))));
    const int bx1 = std::min(mClipX1, static_cast<int>(std::ceil(std::min(shape.x1 + soft + 1, 1e6f))));
    const int by1 = std::min(mClipY1, static_cast<int>(std::ceil(std::min(shape.y1 + soft + 1, 1e6f))));
    for (int y = by0; y < by1; ++y) {
        for (int x = bx0; x < bx1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float d = shape(px, py);
            if (d >= soft / 2)
                continue;
            // Coverage falls linearly across a band `soft` wide centred on the outline: with soft
            // = 1 it is 1 at d = -0.5, 0.5 on the outline and 0 at d = 0.5.
            const float coverage = Clamp01(0.5f - d / soft) * opacity;
            Blend(x, y, paint(px, py), coverage);
        }
    }
}

void Canvas::FillMask(const std::vector<uint8_t>& coverage, int maskWidth, int maskHeight, int x, int y,
                      const Paint& paint, float opacity)
{
    for (int my = 0; my < maskHeight; ++my) {
        const int ty = y + my;
        if (ty < mClipY0 || ty >= mClipY1)
            continue;
        for (int mx = 0; mx < maskWidth; ++mx) {
            const int tx = x + mx;
            if (tx < mClipX0 || tx >= mClipX1)
                continue;
            const uint8_t a = coverage[static_cast<size_t>(my) * maskWidth + mx];
            if (a != 0)
                Blend(tx, ty, paint(tx + 0.5f, ty + 0.5f), a / 255.0f * opacity);
        }
    }
}

void Canvas::Flood(const Paint& paint)
{
    for (int y = mClipY0; y < mClipY1; ++y)
        for (int x = mClipX0; x < mClipX1; ++x)
            Blend(x, y, paint(x + 0.5f, y + 0.5f), 1.0f);
}

void Canvas::Shadow(const Sdf& shape, float dx, float dy, float soft, float opacity)
{
    // Adding soft / 2 moves the whole fade inside the outline: coverage is 0 at the shifted edge
    // and full at a depth of `soft`. The captures by reference are fine because Fill finishes
    // before this returns.
    Sdf moved{[&](float x, float y) { return shape(x - dx, y - dy) + soft / 2; }, shape.x0 + dx, shape.y0 + dy,
              shape.x1 + dx, shape.y1 + dy};
    Fill(moved, Hex(0x1A1410, 1.0f), soft, opacity);
}

void Canvas::Draw(const Canvas& other, int x, int y, bool mirror, float opacity)
{
    for (int sy = 0; sy < other.mHeight; ++sy) {
        const int ty = y + sy;
        if (ty < mClipY0 || ty >= mClipY1)
            continue;
        for (int sx = 0; sx < other.mWidth; ++sx) {
            const int tx = x + sx;
            if (tx < mClipX0 || tx >= mClipX1)
                continue;
            // Mirroring reverses only the source column, so the picture still lands at (x, y); in
            // a 58-wide source, sx = 0 reads column 57.
            Blend(tx, ty, other.At(mirror ? other.mWidth - 1 - sx : sx, sy), opacity);
        }
    }
}

void Canvas::Mirror()
{
    for (int y = 0; y < mHeight; ++y)
        std::reverse(mPixels.begin() + static_cast<std::ptrdiff_t>(y) * mWidth,
                     mPixels.begin() + static_cast<std::ptrdiff_t>(y + 1) * mWidth);
}

void Canvas::MultiplyAlpha(const std::function<float(float x, float y)>& factor)
{
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            mPixels[static_cast<size_t>(y) * mWidth + x].a *= Clamp01(factor(x + 0.5f, y + 0.5f));
}

void Canvas::Recolour(const std::function<Rgba(int x, int y, const Rgba& c)>& change)
{
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x) {
            Rgba& p = mPixels[static_cast<size_t>(y) * mWidth + x];
            // The result is stored unclamped; ToArgb limits it to 0..1 later.
            p = change(x, y, p);
        }
}

std::vector<uint32_t> Canvas::ToArgb() const
{
    std::vector<uint32_t> out(mPixels.size());
    for (size_t i = 0; i < mPixels.size(); ++i) {
        const Rgba& p = mPixels[i];
        // Clamping before rounding keeps a channel from spilling into its neighbour's bits; 0.5
        // becomes 128.
        auto byte = [](float v) { return static_cast<uint32_t>(std::lround(Clamp01(v) * 255.0f)); };
        const uint32_t a = byte(p.a);
        // A pixel whose alpha rounds to 0 becomes a plain zero word, dropping its unseen colour.
        out[i] = a == 0 ? 0u : (a << 24 | byte(p.r) << 16 | byte(p.g) << 8 | byte(p.b));
    }
    return out;
}

} // namespace datagen
