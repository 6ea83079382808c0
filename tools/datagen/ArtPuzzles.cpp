/*
 * Paints eight garden and mountain scenes in code and lists each twice, at postcard size and as a
 * smaller preview. A scene function knows nothing but its canvas: it takes nearly all its measures
 * as fractions of the width and height, so one function serves both sizes. Later fills cover
 * earlier ones, so a scene starts with its backdrop, adds water or ground, then the objects, and
 * closes with the frame. Scattered details come from Dice with constant seeds, so that they fall
 * alike in picture and preview.
 */
#include "tools/datagen/ArtPuzzles.h"

#include "tools/datagen/ArtShapes.h"

#include <cmath>
#include <string>

namespace datagen {

namespace {

// The point (x, y) is the middle of the body, and size is a scale rather than a height: the cord
// starts 1.3 sizes above that point and the tassel ends 1.2 below. With size 50 that is 65 pixels
// up and 60 down, so leave that much room when placing one.
void Lantern(Canvas& c, float x, float y, float size)
{
    Glow(c, x, y, size * 1.9f, pal::kGoldLight, 0.5f);
    c.Fill(Capsule(x, y - size * 1.3f, x, y - size * 0.8f, size * 0.04f), pal::kInk);
    c.Fill(Ellipse(x, y, size * 0.55f, size * 0.72f), Radial(x - size * 0.15f, y - size * 0.2f, size, Hex(0xF2714E), pal::kRed),
           1.2f);
    // The ribs spread a little towards the bottom: with size 100 the outer ones start 25 from the
    // middle and end 30 from it.
    for (float dx : {-0.25f, 0.0f, 0.25f})
        c.Fill(Capsule(x + dx * size, y - size * 0.62f, x + dx * size * 1.2f, y + size * 0.62f, size * 0.02f),
               WithAlpha(pal::kRedDark, 0.5f));
    // The caps follow the body and the cord because they hide their ends: the body reaches 0.72 of
    // size from the middle, the caps begin at 0.68.
    c.Fill(RoundRect(x - size * 0.3f, y - size * 0.84f, size * 0.6f, size * 0.16f, 2), pal::kGold);
    c.Fill(RoundRect(x - size * 0.3f, y + size * 0.68f, size * 0.6f, size * 0.16f, 2), pal::kGold);
    c.Fill(Capsule(x, y + size * 0.84f, x, y + size * 1.2f, size * 0.05f), pal::kGold);
}

// A many-petalled flower: rings of petals around a golden heart.
void Flower(Canvas& c, float x, float y, float r, const Rgba& colour, uint32_t seed)
{
    Dice dice(seed);
    c.Shadow(Circle(x, y, r), r * 0.08f, r * 0.12f, r * 0.2f, 0.3f);
    // The rings run from the outside in, so the smaller, lighter ones lie on top. For r = 100 they
    // measure 100, 72 and 44, with 7, 6 and 5 petals.
    for (int ring = 0; ring < 3; ++ring) {
        const float rr = r * (1.0f - ring * 0.28f);
        const int petals = 7 - ring;
        // Each ring gets its own turn, so its petals do not line up with those beneath.
        const float turn = dice.Range(0, kPi);
        for (int i = 0; i < petals; ++i) {
            const float a = turn + i * 2 * kPi / petals;
            // Petal centres sit at 0.55 of the ring's radius and petals reach 0.42 further, so the
            // flower stays just inside r (0.97) and neighbouring petals overlap without gaps.
            const float px = x + std::cos(a) * rr * 0.55f, py = y + std::sin(a) * rr * 0.55f;
            c.Fill(Ellipse(px, py, rr * 0.42f, rr * 0.42f),
                   Radial(px, py, rr * 0.5f, Lighter(colour, 0.35f + ring * 0.15f), Darker(colour, 0.1f)), 1.2f);
        }
    }
    c.Fill(Circle(x, y, r * 0.16f), Radial(x, y, r * 0.16f, pal::kGoldLight, pal::kGold));
}

void Leaf(Canvas& c, float x, float y, float length, float angle)
{
    const float ex = x + std::cos(angle) * length, ey = y + std::sin(angle) * length;
    c.Fill(Ellipse((x + ex) / 2, (y + ey) / 2, length * 0.5f, length * 0.2f), Linear(x, y, pal::kJade, ex, ey, pal::kJadeDark),
           1.2f);
}

void Water(Canvas& c, float top)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    // The sheet runs 4 pixels past the left, right and bottom edges, which keeps its own border
    // out of the picture.
    c.Fill(RoundRect(-4, top, w + 8, h - top + 4, 0), Linear(0, top, Lighter(pal::kSkyDeep, 0.25f), 0, h, pal::kSkyDeep));
    Dice dice(41);
    for (int i = 0; i < 26; ++i) {
        // len is half a ripple: at a width of 1000 it is 30 to 80, which gives streaks 60 to 160
        // long.
        const float y = dice.Range(top + 4, h - 2), x = dice.Range(0, w), len = w * dice.Range(0.03f, 0.08f);
        // Ripples thicken towards the viewer, from 0.8 at the waterline; with the water starting
        // at 0.62 of the height they near 1.26 at the bottom.
        c.Fill(Capsule(x - len, y, x + len, y, 0.8f + (y - top) / h * 1.2f), WithAlpha(Hex(0xFFFFFF), 0.45f));
    }
}

// 1: the lotus pond at morning.
void Pond(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    Landscape(c, 5, w * 0.75f, h * 0.45f, pal::kSky);
    Water(c, h * 0.62f);
    for (int i = 0; i < 5; ++i) {
        const float x = w * (0.15f + i * 0.18f), y = h * (0.74f + (i % 2) * 0.1f);
        c.Fill(Ellipse(x, y, w * 0.06f, h * 0.025f), pal::kJade, 1.2f);
        Flower(c, x, y - h * 0.03f, w * 0.035f, Hex(0xF2A6BC), 10 + i);
    }
    Frame(c, w * 0.02f);
}

// 2: the lantern bridge at dusk.
void Lanterns(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    Landscape(c, 9, w * 0.2f, h * 0.5f, Mix(Hex(0xE9B98C), Hex(0x8B6BA8), 0.5f));
    Water(c, h * 0.7f);
    // The arched bridge.
    const Sdf arch = Subtract(Ellipse(w * 0.5f, h * 0.74f, w * 0.36f, h * 0.22f), Ellipse(w * 0.5f, h * 0.8f, w * 0.3f, h * 0.2f));
    // The cut at 0.74 of the height leaves the upper part of the arch. The water begins at 0.7, so
    // the bridge's feet stand in it.
    c.Fill(Intersect(arch, RoundRect(0, 0, w, h * 0.74f, 0)), Linear(0, h * 0.5f, pal::kRed, 0, h * 0.74f, pal::kRedDark), 1.2f);
    for (int i = 0; i < 5; ++i)
        Lantern(c, w * (0.2f + i * 0.15f), h * (0.2f + (i % 2) * 0.08f), w * 0.045f);
    Frame(c, w * 0.02f);
}

// 3: lotus flowers close up.
void Lotus(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Flood(Linear(0, 0, Lighter(pal::kSkyDeep, 0.3f), 0, h, pal::kSkyDeep));
    Dice dice(3);
    for (int i = 0; i < 9; ++i)
        c.Fill(Ellipse(dice.Range(0, w), dice.Range(h * 0.3f, h), w * 0.09f, h * 0.05f), Mix(pal::kJade, pal::kJadeLight, 0.4f), 1.5f);
    Flower(c, w * 0.32f, h * 0.48f, w * 0.16f, Hex(0xF2A6BC), 1);
    Flower(c, w * 0.7f, h * 0.62f, w * 0.12f, Hex(0xF7C6D2), 2);
    Flower(c, w * 0.78f, h * 0.24f, w * 0.07f, Hex(0xF2A6BC), 3);
    Frame(c, w * 0.02f);
}

// 4: the tea terraces.
void Terraces(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    Landscape(c, 12, w * 0.8f, h * 0.35f, pal::kSky);
    for (int i = 0; i < 6; ++i) {
        const float top = h * (0.42f + i * 0.1f);
        // The shades darken from row to row. The divisor must stay a float: with an integer 6 the
        // fraction would be 0 in every row.
        Hills(c, top, h * 0.02f, 0.5f * i, Mix(pal::kJadeLight, pal::kJade, i / 6.0f), Mix(pal::kJade, pal::kJadeDark, i / 6.0f));
        // A fresh Dice for each row, seeded 20 to 25, lets one row's bushes change without moving
        // those of the others.
        Dice dice(20 + i);
        for (int b = 0; b < 14; ++b)
            c.Fill(Circle(dice.Range(0, w), top + h * 0.03f, w * 0.012f), Darker(pal::kJade, 0.2f), 1.0f, 0.8f);
    }
    Frame(c, w * 0.02f);
}

// 5: red peonies.
void Peonies(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Flood(Linear(0, 0, pal::kIvory, w, h, pal::kIvoryShade));
    // Leaves go first, so the blossoms cover them where they meet.
    for (int i = 0; i < 8; ++i)
        Leaf(c, w * (0.1f + i * 0.11f), h * 0.8f, w * 0.15f, -kPi / 2 + (i % 3 - 1) * 0.6f);
    Flower(c, w * 0.27f, h * 0.45f, w * 0.15f, Hex(0xC8323C), 4);
    Flower(c, w * 0.62f, h * 0.35f, w * 0.12f, Hex(0xE9A3B8), 5);
    Flower(c, w * 0.78f, h * 0.68f, w * 0.1f, Hex(0xC8323C), 6);
    Frame(c, w * 0.02f);
}

// 6: the moon bridge over the river.
void Bridge(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    Landscape(c, 30, w * 0.3f, h * 0.42f, pal::kSky);
    Water(c, h * 0.64f);
    // The radius and the thickness both come from the height, which keeps the ring round whatever
    // the canvas's proportions.
    const Sdf ring = Ring(Circle(w * 0.5f, h * 0.66f, h * 0.28f), h * 0.03f);
    c.Fill(Intersect(ring, RoundRect(0, 0, w, h * 0.66f, 0)), Linear(0, h * 0.3f, pal::kIvory, 0, h * 0.66f, pal::kIvoryShade), 1.2f);
    // The lower half of the same ring, faint and softer, is the reflection. It repeats the ring's
    // numbers, so change both together or the halves no longer meet at 0.66 of the height.
    c.Fill(Intersect(Ring(Circle(w * 0.5f, h * 0.66f, h * 0.28f), h * 0.03f), RoundRect(0, h * 0.66f, w, h, 0)),
           WithAlpha(pal::kIvory, 0.35f), 2.0f);
    // A boat.
    c.Fill(Polygon({w * 0.12f, h * 0.82f, w * 0.3f, h * 0.82f, w * 0.27f, h * 0.87f, w * 0.15f, h * 0.87f}), Hex(0x7A5236), 1.2f);
    Lantern(c, w * 0.21f, h * 0.74f, w * 0.02f);
    Frame(c, w * 0.02f);
}

// 7: the mountain shrine.
void Shrine(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    Landscape(c, 44, w * 0.78f, h * 0.55f, Mix(pal::kSky, Hex(0xF2D0A0), 0.3f));
    const float x = w * 0.45f, base = h * 0.8f;
    for (int tier = 0; tier < 3; ++tier) {
        // The step of 0.17 equals the height of a roof's top above its tier's base, so each tier
        // stands right on the roof below: bases at 0.8, 0.63 and 0.46 of the height.
        const float y = base - tier * h * 0.17f, half = w * (0.16f - tier * 0.035f);
        c.Fill(RoundRect(x - half * 0.6f, y - h * 0.12f, half * 1.2f, h * 0.12f, 2), Linear(0, y - h * 0.12f, pal::kRed, 0, y, pal::kRedDark));
        c.Fill(Polygon({x - half, y - h * 0.11f, x + half, y - h * 0.11f, x + half * 0.7f, y - h * 0.17f, x - half * 0.7f, y - h * 0.17f}),
               Hex(0x3D3A6B), 1.2f);
    }
    // At 0.2 of the width from the middle the lanterns hang clear of the lowest roof, which
    // reaches 0.16.
    Lantern(c, x - w * 0.2f, base - h * 0.06f, w * 0.025f);
    Lantern(c, x + w * 0.2f, base - h * 0.06f, w * 0.025f);
    Frame(c, w * 0.02f);
}

// 8: a blossom branch against the evening sky.
void Blossom(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Flood(Linear(0, 0, Hex(0x8B6BA8), 0, h, Hex(0xF2C6A0)));
    Glow(c, w * 0.7f, h * 0.7f, h * 0.5f, pal::kGoldLight, 0.6f);
    c.Fill(Circle(w * 0.7f, h * 0.7f, h * 0.12f), Hex(0xFFF1D0));
    c.Fill(Capsule(0, h * 0.2f, w * 0.55f, h * 0.4f, h * 0.025f), Hex(0x4A2E1E), 1.2f);
    // Both twigs start within the thickness of the main bough, so no gap shows; moving the bough
    // means moving their starting points too.
    c.Fill(Capsule(w * 0.3f, h * 0.3f, w * 0.45f, h * 0.12f, h * 0.015f), Hex(0x4A2E1E), 1.2f);
    c.Fill(Capsule(w * 0.45f, h * 0.37f, w * 0.85f, h * 0.5f, h * 0.012f), Hex(0x4A2E1E), 1.2f);
    Dice dice(8);
    for (int i = 0; i < 22; ++i) {
        // One t sets both x and y, so the flowers follow the slope of the branches instead of
        // filling a box. At t = 0.5 the flower is at 0.45 of the width and 0.35 of the height,
        // where the bough runs at about 0.36, before the scatter of 0.06 either way.
        const float t = dice.Next();
        const float x = w * (0.05f + t * 0.8f), y = h * (0.22f + t * 0.26f) + dice.Range(-h * 0.06f, h * 0.06f);
        Flower(c, x, y, w * dice.Range(0.018f, 0.03f), Hex(0xF7C6D2), 100 + i);
    }
    Lantern(c, w * 0.2f, h * 0.62f, w * 0.04f);
    Frame(c, w * 0.02f);
}

} // namespace

std::vector<ImageSpec> PuzzleImages()
{
    struct Scene {
        const char* name;
        void (*draw)(Canvas&);
    };
    // The names become the file names, so renaming a scene here renames both of its pictures.
    const Scene scenes[] = {{"pond", Pond},       {"lanterns", Lanterns}, {"lotus", Lotus},   {"terraces", Terraces},
                            {"peonies", Peonies}, {"bridge", Bridge},     {"shrine", Shrine}, {"blossom", Blossom}};
    std::vector<ImageSpec> images;
    for (const Scene& scene : scenes) {
        const std::string path = std::string("images/puzzles/") + scene.name;
        images.push_back(ImageSpec{"", path + ".png", kPostcardWidth, kPostcardHeight, 1, scene.draw});
        // The preview is painted anew by the same function on a canvas a third as wide and high.
        // Sizes given in plain pixels, such as the corner radius of 2 on the lanterns' caps, do
        // not shrink with it.
        images.push_back(ImageSpec{"", path + "_prev.png", kPostcardWidth / 3, kPostcardHeight / 3, 1, scene.draw});
    }
    return images;
}

} // namespace datagen
