/*
 * Draws scenery and ornaments as distance shapes filled with gradients, from back to front, so
 * later fills cover earlier ones. Landscape builds a whole scene from Glow, Cloud, Mountains,
 * Hills and Pine, and Sparkle begins with a Glow. No state outlives a call: where things fall by
 * chance, a local Dice starts from the caller's seed. Cells draws nothing when called but returns
 * a function that does.
 */
#include "tools/datagen/ArtShapes.h"

#include <algorithm>
#include <cmath>

namespace datagen {

void Glow(Canvas& c, float cx, float cy, float r, const Rgba& colour, float strength)
{
    c.Fill(Circle(cx, cy, r), Radial(cx, cy, r, WithAlpha(colour, strength), WithAlpha(colour, 0)), 1.0f);
}

void Panel(Canvas& c, float x, float y, float w, float h, float radius, bool header, const Rgba& face)
{
    const Sdf outer = RoundRect(x, y, w, h, radius);
    c.Shadow(outer, 0, 3, 6, 0.35f);
    c.Fill(outer, Linear(0, y, pal::kGoldLight, 0, y + h, pal::kGold));
    const float b = std::max(3.0f, std::min(w, h) * 0.035f);
    // Taking b off the radius keeps the inner corner concentric with the outer one; the floor of 2
    // keeps it positive on panels with small corners.
    const Sdf inner = RoundRect(x + b, y + b, w - 2 * b, h - 2 * b, std::max(radius - b, 2.0f));
    c.Fill(inner, Linear(0, y, Lighter(face, 0.4f), 0, y + h, face));
    c.Fill(Ring(RoundRect(x + 2 * b, y + 2 * b, w - 4 * b, h - 4 * b, std::max(radius - 2 * b, 2.0f)), 0.6f),
           WithAlpha(pal::kGold, 0.6f));
    // A panel no taller than 120 gets no band even when one is asked for.
    if (header && h > 120) {
        const float hh = std::min(56.0f, h * 0.14f);
        // The band's square-cornered rectangle starts at the outer edge, hence b + hh; cutting it
        // with the face rounds its top corners and leaves the gold edge bare.
        c.Fill(Intersect(inner, RoundRect(x, y, w, b + hh, 0)),
               Linear(0, y, Lighter(pal::kRed, 0.15f), 0, y + b + hh, pal::kRedDark));
        c.Fill(Capsule(x + b, y + b + hh, x + w - b, y + b + hh, 1.2f), pal::kGold);
    }
}

// Cloud made of overlapping puffs.
void Cloud(Canvas& c, float cx, float cy, float size, float opacity)
{
    // The puffs are joined before filling so that opacity counts once; filled one by one,
    // translucent puffs would show their overlaps.
    Sdf shape = Ellipse(cx, cy + size * 0.15f, size * 1.1f, size * 0.35f);
    shape = Union(shape, Circle(cx - size * 0.45f, cy, size * 0.38f));
    shape = Union(shape, Circle(cx + size * 0.05f, cy - size * 0.18f, size * 0.5f));
    shape = Union(shape, Circle(cx + size * 0.55f, cy + size * 0.02f, size * 0.34f));
    c.Fill(shape, Linear(0, cy - size * 0.7f, Hex(0xFFFFFF), 0, cy + size * 0.5f, Hex(0xE4EEE9)), 2.0f, opacity);
}

void Hills(Canvas& c, float base, float amplitude, float phase, const Rgba& top, const Rgba& bottom)
{
    const float w = static_cast<float>(c.Width());
    std::vector<float> xy;
    for (int i = 0; i <= 32; ++i) {
        const float x = w * i / 32.0f;
        xy.push_back(x);
        // The weights 0.6 and 0.4 add up to 1, so the ridge stays within amplitude of base on
        // either side.
        xy.push_back(base - amplitude * (0.6f * std::sin(x / w * 5.1f + phase) + 0.4f * std::sin(x / w * 11.3f + 2 * phase)));
    }
    xy.push_back(w);
    xy.push_back(static_cast<float>(c.Height()) + 2);
    xy.push_back(0);
    xy.push_back(static_cast<float>(c.Height()) + 2);
    c.Fill(Polygon(xy), Linear(0, base - amplitude, top, 0, static_cast<float>(c.Height()), bottom), 1.5f);
}

void Mountains(Canvas& c, float base, float height, uint32_t seed, const Rgba& colour)
{
    Dice dice(seed);
    const float w = static_cast<float>(c.Width());
    std::vector<float> xy{-10, base};
    float x = -10;
    // Runs until past the right edge, so the ridge has no end in view. Steps are pixels, not a
    // share of the width: a narrower canvas gets fewer peaks, not slimmer ones.
    while (x < w + 10) {
        const float step = dice.Range(80, 170);
        xy.push_back(x + step / 2);
        // With height 200 the peaks rise 90 to 200 above base and the valleys 10 to 60, so a
        // valley never tops a peak beside it.
        xy.push_back(base - height * dice.Range(0.45f, 1.0f));
        x += step;
        xy.push_back(x);
        xy.push_back(base - height * dice.Range(0.05f, 0.3f));
    }
    xy.push_back(w + 10);
    xy.push_back(base + 2);
    c.Fill(Polygon(xy), Linear(0, base - height, Lighter(colour, 0.25f), 0, base, colour), 1.5f);
}

void Pine(Canvas& c, float x, float base, float h, const Rgba& colour)
{
    c.Fill(Capsule(x, base, x, base - h * 0.3f, h * 0.04f), Hex(0x5A3A28));
    // Three tiers, each higher and narrower than the last. For h = 100 they start 25, 50 and 75
    // above base with half widths 32, 25 and 18, and the top one ends at 117, so the tree stands
    // taller than h.
    for (int i = 0; i < 3; ++i) {
        const float y = base - h * (0.25f + 0.25f * i);
        const float hw = h * (0.32f - 0.07f * i);
        c.Fill(Polygon({x - hw, y, x + hw, y, x, y - h * 0.42f}), Linear(0, y - h * 0.42f, Lighter(colour, 0.2f), 0, y, colour), 1.5f);
    }
}

// The wide scenery most backgrounds share: sky, sun, mountains, hills.
void Landscape(Canvas& c, uint32_t seed, float sunX, float horizon, const Rgba& sky)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    // The flood covers the whole canvas, so a scene has to call Landscape before drawing anything
    // else.
    c.Flood(Linear(0, 0, Darker(sky, 0.05f), 0, horizon, Lighter(pal::kIvory, 0.2f)));
    Glow(c, sunX, horizon * 0.35f, horizon * 0.5f, pal::kGoldLight, 0.55f);
    c.Fill(Circle(sunX, horizon * 0.35f, horizon * 0.09f), Radial(sunX, horizon * 0.33f, horizon * 0.09f, Hex(0xFFF6DA), pal::kGoldLight));
    // Clouds and pines draw from this one sequence, so changing the number of clouds moves the
    // pines as well.
    Dice dice(seed);
    for (int i = 0; i < 5; ++i)
        Cloud(c, dice.Range(0, w), dice.Range(horizon * 0.12f, horizon * 0.55f), dice.Range(w * 0.05f, w * 0.09f), 0.85f);
    Mountains(c, horizon, horizon * 0.45f, seed, Mix(pal::kSkyDeep, sky, 0.45f));
    Mountains(c, horizon + h * 0.04f, horizon * 0.3f, seed + 7, Mix(pal::kJade, pal::kSkyDeep, 0.5f));
    Hills(c, horizon + h * 0.05f, h * 0.04f, 0.3f + seed, pal::kJadeLight, pal::kJade);
    Hills(c, horizon + h * 0.24f, h * 0.05f, 1.7f + seed, Mix(pal::kJade, pal::kJadeLight, 0.5f), pal::kJadeDark);
    for (int i = 0; i < 6; ++i)
        Pine(c, dice.Range(0, w), horizon + h * dice.Range(0.2f, 0.34f), h * dice.Range(0.08f, 0.14f), pal::kJadeDark);
}

// A mahjong tile seen from the front, with a simple pip pattern.
void Tile(Canvas& c, float x, float y, float w, float h, int pattern, float opacity)
{
    const float r = w * 0.14f;
    const float depth = w * 0.08f;
    c.Shadow(RoundRect(x, y, w, h, r), depth * 0.6f, depth, 4, 0.3f * opacity);
    // Body and face are each smaller than the given box by depth and shifted apart by it, so
    // together they fill exactly w by h.
    c.Fill(RoundRect(x + depth, y + depth, w - depth, h - depth, r), Linear(0, y, pal::kJade, 0, y + h, pal::kJadeDark), 1.0f, opacity);
    c.Fill(RoundRect(x, y, w - depth, h - depth, r), Linear(x, y, Hex(0xFFFDF5), x + w, y + h, pal::kIvoryShade), 1.0f, opacity);
    // The middle of the face, not of the whole tile. A 70 by 92 tile has depth 5.6, so cx is x +
    // 32.2, and s is 9.1.
    const float cx = x + (w - depth) / 2, cy = y + (h - depth) / 2, s = std::min(w, h) * 0.13f;
    const Rgba colours[3] = {pal::kRed, pal::kJade, pal::kBlue};
    switch (pattern % 4) {
    case 0:
        c.Fill(Circle(cx, cy, s * 1.6f), Radial(cx, cy, s * 1.6f, Lighter(pal::kRed, 0.3f), pal::kRedDark), 1, opacity);
        c.Fill(Ring(Circle(cx, cy, s * 2.1f), s * 0.2f), pal::kJade, 1, opacity);
        break;
    case 1:
        for (int i = 0; i < 3; ++i)
            c.Fill(Circle(cx + (i - 1) * s * 1.6f, cy + (i - 1) * s * 2.0f, s * 0.75f), colours[i], 1, opacity);
        break;
    case 2:
        for (int i = 0; i < 3; ++i)
            c.Fill(Capsule(cx + (i - 1) * s * 1.3f, cy - s * 2.2f, cx + (i - 1) * s * 1.3f, cy + s * 2.2f, s * 0.38f), pal::kJade, 1, opacity);
        break;
    default:
        c.Fill(Star(cx, cy, s * 2.4f, s * 1.0f, 5), pal::kGold, 1, opacity);
        break;
    }
}

void Sparkle(Canvas& c, float cx, float cy, float r, const Rgba& colour)
{
    Glow(c, cx, cy, r, colour, 0.7f);
    c.Fill(Star(cx, cy, r * 0.95f, r * 0.16f, 4), Radial(cx, cy, r, Hex(0xFFFFFF), WithAlpha(colour, 0.2f)), 1.0f);
    c.Fill(Circle(cx, cy, r * 0.15f), Hex(0xFFFFFF));
}

// A frame of the given width drawn around the edge of the canvas.
void Frame(Canvas& c, float border)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    // Only the border is painted and the middle keeps its picture, so a frame can go over a
    // finished scene.
    const Sdf frame = Subtract(RoundRect(0, 0, w, h, 0), RoundRect(border, border, w - 2 * border, h - 2 * border, border * 0.8f));
    c.Fill(frame, Linear(0, 0, pal::kJadeDark, w, h, Darker(pal::kJadeDark, 0.2f)));
    c.Fill(Ring(RoundRect(border, border, w - 2 * border, h - 2 * border, border * 0.8f), 3.0f), Linear(0, 0, pal::kGoldLight, 0, h, pal::kGold));
    c.Fill(Ring(RoundRect(border * 0.35f, border * 0.35f, w - border * 0.7f, h - border * 0.7f, border * 0.4f), 1.0f), WithAlpha(pal::kGold, 0.6f));
    for (const float x : {border * 0.5f, w - border * 0.5f})
        for (const float y : {border * 0.5f, h - border * 0.5f})
            c.Fill(Star(x, y, border * 0.45f, border * 0.18f, 4, kPi / 4), pal::kGold);
}

// Drawing into each cell of a strip, the cell's own canvas placed in turn.
std::function<void(Canvas&)> Cells(int cols, std::function<void(Canvas&, int)> cell)
{
    // Captures copies, because the returned function runs after cols and cell have gone out of
    // scope.
    return [=](Canvas& c) {
        // Whole pixels only: 100 wide in 3 cells gives 33 each, and the last column is left alone.
        // cols must not be zero.
        const int w = c.Width() / cols;
        for (int i = 0; i < cols; ++i) {
            Canvas one(w, c.Height());
            cell(one, i);
            c.Draw(one, i * w, 0);
        }
    };
}


} // namespace datagen
