#include "tools/datagen/CatalogArt.h"

#include "tools/datagen/ArtCharacters.h"
#include "tools/datagen/ArtShapes.h"

#include <cmath>

namespace datagen {

namespace {

// ---------------------------------------------------------------- scenery details

// A lily pad with its notch, seen from above at a slant.
void LilyPad(Canvas& c, float cx, float cy, float r, float turn)
{
    const Sdf pad = Subtract(Ellipse(cx, cy, r, r * 0.42f),
                             Polygon({cx, cy, cx + std::cos(turn) * r * 1.3f, cy + std::sin(turn) * r * 0.6f,
                                      cx + std::cos(turn + 0.35f) * r * 1.3f, cy + std::sin(turn + 0.35f) * r * 0.6f}));
    c.Shadow(pad, 2, 3, 4, 0.25f);
    c.Fill(pad, Linear(cx - r, cy - r, pal::kJadeLight, cx + r, cy + r, pal::kJade), 1.2f);
    c.Fill(Ring(pad, 0.7f), WithAlpha(pal::kJadeDark, 0.6f));
}

// A lotus flower of petals around a gold heart.
void Lotus(Canvas& c, float cx, float cy, float size)
{
    const Rgba petal = Hex(0xF4B6C2);
    for (int i = -2; i <= 2; ++i) {
        const float a = -kPi / 2 + i * 0.42f;
        const float px = cx + std::cos(a) * size * 0.45f, py = cy + std::sin(a) * size * 0.35f;
        c.Fill(Ellipse(px, py, size * 0.2f, size * 0.42f),
               Linear(0, py - size * 0.4f, Lighter(petal, 0.5f), 0, py + size * 0.4f, petal), 1.2f);
    }
    c.Fill(Ellipse(cx, cy, size * 0.3f, size * 0.12f), pal::kGold, 1.2f);
}

// Calm water from top to bottom with a few light streaks toward the sun.
void Water(Canvas& c, float top, float bottom, float sunX, const Rgba& near, uint32_t seed)
{
    const float w = static_cast<float>(c.Width());
    c.Fill(RoundRect(-10, top, w + 20, bottom - top + 10, 0), Linear(0, top, Lighter(pal::kSky, 0.2f), 0, bottom, near),
           1.0f);
    Dice dice(seed);
    for (int i = 0; i < 26; ++i) {
        const float y = dice.Range(top + 6, bottom);
        const float len = dice.Range(30, 120) * (0.5f + (y - top) / (bottom - top));
        const float x = sunX + dice.Range(-180, 180) * (0.3f + (y - top) / (bottom - top));
        c.Fill(Capsule(x - len / 2, y, x + len / 2, y, 1.2f), WithAlpha(Hex(0xFFFFFF), 0.35f), 1.5f);
    }
}

// A paper lantern hanging from (x, y) with its warm glow.
void Lantern(Canvas& c, float x, float y, float size)
{
    c.Fill(Capsule(x, y - size * 0.5f, x, y, 1.0f), pal::kInk);
    Glow(c, x, y + size * 0.55f, size * 1.6f, pal::kGoldLight, 0.45f);
    const Sdf body = Ellipse(x, y + size * 0.55f, size * 0.42f, size * 0.55f);
    c.Fill(body, Radial(x - size * 0.12f, y + size * 0.4f, size * 0.6f, Hex(0xFF8A5C), pal::kRed), 1.2f);
    for (int i = -1; i <= 1; ++i)
        c.Fill(Intersect(Ring(Ellipse(x, y + size * 0.55f, size * 0.42f * (0.35f + 0.3f * (i + 1)), size * 0.55f), 0.6f),
                         body),
               WithAlpha(pal::kRedDark, 0.5f));
    c.Fill(RoundRect(x - size * 0.22f, y, size * 0.44f, size * 0.1f, 1), pal::kGold);
    c.Fill(RoundRect(x - size * 0.22f, y + size * 1.05f, size * 0.44f, size * 0.1f, 1), pal::kGold);
}

// A curved tiled roof over the span from x0 to x1 with its eaves at y.
void Roof(Canvas& c, float x0, float x1, float y, float h, const Rgba& tiles)
{
    const float mid = (x0 + x1) / 2, over = (x1 - x0) * 0.12f;
    std::vector<float> xy{x0 - over, y - h * 0.25f};
    for (int i = 0; i <= 10; ++i) {
        const float t = i / 10.0f;
        xy.push_back(x0 - over * 0.4f + (mid - x0 + over * 0.4f) * t);
        xy.push_back(y - h * 0.2f - h * 0.8f * std::sqrt(t));
    }
    for (int i = 10; i >= 0; --i) {
        const float t = i / 10.0f;
        xy.push_back(x1 + over * 0.4f - (x1 + over * 0.4f - mid) * t);
        xy.push_back(y - h * 0.2f - h * 0.8f * std::sqrt(t));
    }
    xy.insert(xy.end(), {x1 + over, y - h * 0.25f, x1, y, x0, y});
    const Sdf roof = Polygon(xy);
    c.Shadow(roof, 3, 5, 6, 0.3f);
    c.Fill(roof, Linear(0, y - h, Lighter(tiles, 0.2f), 0, y, Darker(tiles, 0.25f)), 1.2f);
    for (float x = x0 + 10; x < x1 - 4; x += 14)
        c.Fill(Intersect(Capsule(x, y - h, x, y, 1.2f), roof), WithAlpha(Darker(tiles, 0.4f), 0.45f));
    c.Fill(Capsule(x0 - over, y - h * 0.25f, x1 + over, y - h * 0.25f, 2.0f), pal::kGold);
}

// A red pillar with a gold base.
void Pillar(Canvas& c, float x, float top, float bottom, float width)
{
    c.Fill(RoundRect(x - width / 2, top, width, bottom - top, 2),
           Linear(x - width / 2, 0, Lighter(pal::kRed, 0.2f), x + width / 2, 0, pal::kRedDark));
    c.Fill(RoundRect(x - width * 0.7f, bottom - width * 0.4f, width * 1.4f, width * 0.4f, 2), pal::kGold);
}

// Petals drifting over the whole scene, lit from the left.
void Petals(Canvas& c, uint32_t seed, int count)
{
    Dice dice(seed);
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    for (int i = 0; i < count; ++i) {
        const float x = dice.Range(0, w), y = dice.Range(0, h), s = dice.Range(3, 6);
        c.Fill(Ellipse(x, y, s, s * 0.55f), WithAlpha(Hex(0xF8C8D2), 0.8f), 1.2f);
    }
}

// A darker veil toward the edges, so the tiles in the middle read best.
void Vignette(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Fill(Subtract(RoundRect(-60, -60, w + 120, h + 120, 0), RoundRect(30, 30, w - 60, h - 60, 120)),
           WithAlpha(Hex(0x1A1420), 0.35f), 90.0f);
}

// ---------------------------------------------------------------- the backgrounds

// The lotus pond at morning: hills behind, water with pads and flowers, a
// small boat at the side.
void PondBack(Canvas& c)
{
    const float w = kBackWidth, h = kBackHeight;
    Landscape(c, 21, 180, 300, pal::kSky);
    Water(c, 390, h, 180, pal::kSkyDeep, 4);
    Dice dice(31);
    for (int i = 0; i < 22; ++i) {
        const float x = dice.Range(20, w - 20), y = dice.Range(420, h - 20);
        LilyPad(c, x, y, dice.Range(24, 46) * (0.6f + (y - 400) / 600), dice.Range(0, 2 * kPi));
        if (i % 4 == 0)
            Lotus(c, x + 6, y - 10, 30 * (0.6f + (y - 400) / 600));
    }
    // A boat with a lantern, at the right.
    const float bx = 860, by = 470;
    c.Shadow(Ellipse(bx, by + 12, 90, 12), 0, 4, 8, 0.3f);
    c.Fill(Polygon({bx - 100, by - 6, bx + 100, by - 14, bx + 70, by + 16, bx - 76, by + 18}),
           Linear(0, by - 14, Hex(0x8A5A3A), 0, by + 18, Hex(0x4E301E)), 1.2f);
    Lantern(c, bx + 60, by - 70, 26);
    c.Fill(Capsule(bx + 60, by - 70, bx + 60, by - 8, 2), Hex(0x5A3A28));
    Petals(c, 5, 40);
    Vignette(c);
}

// The lantern bridge at dusk: a plum sky, a red arched bridge with lanterns
// over the river, their light on the water.
void BridgeBack(Canvas& c)
{
    const float w = kBackWidth, h = kBackHeight;
    const Rgba dusk = Mix(Hex(0x6B4C7A), pal::kSky, 0.35f);
    Landscape(c, 44, 860, 320, dusk);
    // The sky darkens toward the top, plum to dusk blue.
    c.Fill(RoundRect(-10, -10, w + 20, 330, 0), Linear(0, 0, WithAlpha(Hex(0x3D3A6B), 0.55f), 0, 320, WithAlpha(dusk, 0)),
           1.0f);
    Water(c, 430, h, 860, Hex(0x3D5E7A), 9);
    // The bridge: an arch of lacquer with a gold rail.
    const float left = 120, right = 900, deck = 380, rise = 120;
    std::vector<float> top, under;
    for (int i = 0; i <= 24; ++i) {
        const float t = i / 24.0f, x = left + (right - left) * t;
        const float arch = std::sin(t * kPi);
        top.insert(top.end(), {x, deck - rise * arch});
        under.insert(under.begin(), {x, deck + 30 - rise * 0.8f * arch});
    }
    std::vector<float> body = top;
    body.insert(body.end(), under.begin(), under.end());
    c.Shadow(Polygon(body), 0, 8, 10, 0.35f);
    c.Fill(Polygon(body), Linear(0, deck - rise, Lighter(pal::kRed, 0.15f), 0, deck + 30, pal::kRedDark), 1.2f);
    for (std::size_t i = 0; i + 3 < top.size(); i += 2)
        c.Fill(Capsule(top[i], top[i + 1] - 26, top[i + 2], top[i + 3] - 26, 2.2f), pal::kGold);
    for (std::size_t i = 0; i < top.size(); i += 6) {
        c.Fill(Capsule(top[i], top[i + 1], top[i], top[i + 1] - 30, 3), pal::kRedDark);
        Lantern(c, top[i], top[i + 1] - 26, 22);
        // The lantern's light on the water below.
        Glow(c, top[i], 560 + (top[i + 1] - deck) * 0.2f, 40, pal::kGoldLight, 0.35f);
    }
    // Reeds at the near bank.
    Dice dice(12);
    for (int i = 0; i < 40; ++i) {
        const float x = dice.Range(0, w), base = h + 10, tall = dice.Range(60, 140);
        c.Fill(Capsule(x, base, x + dice.Range(-14, 14), base - tall, 2.2f), WithAlpha(pal::kJadeDark, 0.9f));
    }
    Vignette(c);
}

// The tea terraces: green rows stepping up the hills, morning mist, a small
// tea house with a red roof.
void TerracesBack(Canvas& c)
{
    const float w = kBackWidth;
    Landscape(c, 63, 820, 250, pal::kSky);
    for (int band = 0; band < 7; ++band) {
        const float base = 300 + band * 70.0f;
        const Rgba top = Mix(pal::kJadeLight, pal::kJade, band / 7.0f), bottom = Mix(pal::kJade, pal::kJadeDark, band / 7.0f);
        Hills(c, base, 18 + band * 3.0f, 0.4f * band + 1.1f, top, bottom);
        // The rows of tea bushes along the terrace's edge.
        for (float x = 10 + band * 9.0f; x < w; x += 26) {
            const float y = base - (18 + band * 3.0f) * (0.6f * std::sin(x / w * 5.1f + 0.4f * band + 1.1f) +
                                                          0.4f * std::sin(x / w * 11.3f + 2 * (0.4f * band + 1.1f)));
            c.Fill(Circle(x, y + 6, 9 + band), Radial(x - 3, y + 2, 12 + band, pal::kJadeLight, pal::kJadeDark), 1.2f);
        }
        // Mist lying on the lower terraces.
        if (band % 2 == 1)
            c.Fill(Ellipse(w * (0.2f + 0.25f * band / 2), base + 10, 260, 26), WithAlpha(Hex(0xFFFFFF), 0.28f), 24.0f);
    }
    // The tea house on the left.
    const float hx0 = 60, hx1 = 220, hy = 330;
    c.Fill(RoundRect(hx0 + 12, hy - 70, hx1 - hx0 - 24, 70, 2), Linear(0, hy - 70, pal::kIvory, 0, hy, pal::kIvoryShade));
    Pillar(c, hx0 + 16, hy - 70, hy, 10);
    Pillar(c, hx1 - 16, hy - 70, hy, 10);
    Roof(c, hx0, hx1, hy - 66, 56, pal::kRed);
    Lantern(c, hx1 - 40, hy - 60, 16);
    Petals(c, 17, 24);
    Vignette(c);
}

// The scholar's pavilion: a courtyard of ivory walls and red pillars under
// a green-tiled roof, a pine and stones by a small pool.
void PavilionBack(Canvas& c)
{
    const float w = kBackWidth, h = kBackHeight;
    Landscape(c, 88, 140, 230, Mix(pal::kSky, pal::kIvory, 0.3f));
    // The courtyard floor of paper-coloured flagstones.
    c.Fill(RoundRect(-10, 430, w + 20, h - 420, 0), Linear(0, 430, pal::kIvoryShade, 0, h, Darker(pal::kIvoryShade, 0.2f)),
           1.0f);
    for (float y = 450; y < h; y += 46)
        c.Fill(Capsule(-10, y, w + 10, y, 0.8f), WithAlpha(Darker(pal::kIvoryShade, 0.35f), 0.5f));
    for (int row = 0; row < 8; ++row)
        for (float x = (row % 2) * 40.0f; x < w; x += 80)
            c.Fill(Capsule(x, 450 + row * 46.0f, x, 496 + row * 46.0f, 0.8f), WithAlpha(Darker(pal::kIvoryShade, 0.35f), 0.4f));
    // The pavilion across the back.
    const float x0 = 180, x1 = 844, floor = 440;
    c.Fill(RoundRect(x0, floor - 170, x1 - x0, 170, 0), Linear(0, floor - 170, pal::kIvory, 0, floor, pal::kIvoryShade));
    for (float x = x0 + 60; x < x1 - 40; x += 120)
        c.Fill(RoundRect(x, floor - 130, 70, 90, 4), WithAlpha(Hex(0x6B4C3A), 0.35f));
    for (float x = x0 + 20; x <= x1 - 19; x += (x1 - x0 - 40) / 5)
        Pillar(c, x, floor - 176, floor, 16);
    Roof(c, x0 - 10, x1 + 10, floor - 170, 110, Mix(pal::kJade, pal::kJadeDark, 0.5f));
    c.Fill(RoundRect(x0 - 30, floor - 6, x1 - x0 + 60, 20, 3), Linear(0, floor - 6, Hex(0xCFC2A8), 0, floor + 14, Hex(0x9C8E74)));
    Lantern(c, x0 + 80, floor - 168, 20);
    Lantern(c, x1 - 80, floor - 168, 20);
    // A pine and scholar's stones by a small pool at the right.
    c.Fill(Ellipse(890, 640, 120, 40), Linear(0, 600, pal::kSky, 0, 680, pal::kSkyDeep), 1.5f);
    c.Fill(Polygon({820, 640, 840, 560, 870, 590, 880, 540, 910, 600, 900, 640}),
           Linear(820, 540, Hex(0xB9B3A6), 910, 640, Hex(0x6E6A62)), 1.5f);
    Pine(c, 960, 600, 260, pal::kJadeDark);
    Pine(c, 70, 620, 220, pal::kJadeDark);
    Petals(c, 23, 20);
    Vignette(c);
}

// The Great Tree at home: a lawn under a golden evening sky, the great
// trunk rising in the middle behind the tiles, its crown of blossom spread
// across the top with lanterns hung from its boughs.
void GreatTreeBack(Canvas& c)
{
    const float w = kBackWidth, h = kBackHeight;
    Landscape(c, 97, 760, 330, Mix(pal::kSky, pal::kGoldLight, 0.35f));
    Hills(c, 420, 24, 0.7f, pal::kJadeLight, pal::kJade);
    c.Fill(RoundRect(-10, 470, w + 20, h - 460, 0), Linear(0, 470, pal::kJade, 0, h, pal::kJadeDark), 1.0f);
    // The trunk and its roots, lit from the left.
    const float cx = w * 0.5f;
    const Sdf trunk = Polygon({cx - 70, 560, cx - 46, 360, cx - 60, 200, cx - 20, 140, cx + 24, 140, cx + 62, 210,
                               cx + 48, 360, cx + 76, 560, cx + 150, 600, cx - 160, 600});
    c.Shadow(trunk, 6, 6, 14, 0.35f);
    c.Fill(trunk, Linear(cx - 80, 0, Hex(0x8A6248), cx + 80, 0, Hex(0x4A3022)), 1.5f);
    for (const float dx : {-28.0f, 4.0f, 30.0f})
        c.Fill(Capsule(cx + dx, 540, cx + dx * 0.6f, 200, 2.0f), WithAlpha(Hex(0x3A2418), 0.45f));
    // Boughs reaching out to both sides.
    for (const float side : {-1.0f, 1.0f}) {
        c.Fill(Capsule(cx + side * 20, 220, cx + side * 300, 120, 14), Hex(0x5A3A28), 1.5f);
        c.Fill(Capsule(cx + side * 160, 170, cx + side * 420, 200, 9), Hex(0x5A3A28), 1.5f);
    }
    // The crown: clouds of blossom in pinks and ivory.
    Dice dice(101);
    for (int i = 0; i < 70; ++i) {
        const float x = dice.Range(60, w - 60), y = dice.Range(10, 210) + std::abs(x - cx) * 0.12f;
        const float r = dice.Range(28, 56);
        const Rgba bloom = Mix(Hex(0xF4B6C2), pal::kIvory, dice.Range(0, 0.6f));
        c.Fill(Circle(x, y, r), Radial(x - r * 0.3f, y - r * 0.3f, r * 1.2f, Lighter(bloom, 0.2f), Darker(bloom, 0.12f)),
               2.0f, 0.9f);
    }
    for (const float x : {cx - 330, cx - 150, cx + 170, cx + 340})
        Lantern(c, x, 250 + std::abs(x - cx) * 0.08f, 22);
    Petals(c, 41, 60);
    Vignette(c);
}

// ---------------------------------------------------------------- the jewels

// A cut gem of the given colour: a crown of facets over a pointed pavilion,
// lit from the upper left, with a glint.
void CutGem(Canvas& c, const Rgba& colour)
{
    const float s = kJewelSize, cx = s / 2;
    const float top = s * 0.2f, girdle = s * 0.42f, tip = s * 0.9f, half = s * 0.42f, table = s * 0.2f;
    const Sdf outline = Polygon({cx - table, top, cx + table, top, cx + half, girdle, cx, tip, cx - half, girdle});
    c.Shadow(outline, 1, 2, 3, 0.4f);
    c.Fill(outline, Darker(colour, 0.15f), 1.0f);
    // The crown's facets, lighter toward the light.
    c.Fill(Polygon({cx - table, top, cx + table, top, cx + table * 0.7f, girdle, cx - table * 0.7f, girdle}),
           Lighter(colour, 0.35f), 0.8f);
    c.Fill(Polygon({cx - table, top, cx - table * 0.7f, girdle, cx - half, girdle}), Lighter(colour, 0.5f), 0.8f);
    c.Fill(Polygon({cx + table, top, cx + half, girdle, cx + table * 0.7f, girdle}), colour, 0.8f);
    // The pavilion: light on the left half, shade on the right.
    c.Fill(Polygon({cx - half, girdle, cx, girdle, cx, tip}), Lighter(colour, 0.1f), 0.8f);
    c.Fill(Polygon({cx, girdle, cx + half, girdle, cx, tip}), Darker(colour, 0.35f), 0.8f);
    c.Fill(Ring(outline, 0.6f), WithAlpha(pal::kGoldLight, 0.9f));
    Sparkle(c, cx - table * 0.6f, top + s * 0.06f, s * 0.16f, Hex(0xFFFFFF));
}

// A round stone polished into a dome (jade, pearl).
void Cabochon(Canvas& c, const Rgba& colour, bool pearl)
{
    const float s = kJewelSize, cx = s / 2, cy = s / 2, r = s * 0.34f;
    if (!pearl) {
        c.Fill(Circle(cx, cy, r + 3), Linear(0, cy - r, pal::kGoldLight, 0, cy + r, pal::kGold), 1.0f);
        c.Shadow(Circle(cx, cy, r), 1, 2, 3, 0.4f);
    } else {
        Glow(c, cx, cy, s / 2, Lighter(colour, 0.4f), 0.6f);
        c.Shadow(Circle(cx, cy, r), 1, 2, 3, 0.3f);
    }
    c.Fill(Circle(cx, cy, r), Radial(cx - r * 0.35f, cy - r * 0.35f, r * 1.3f, Lighter(colour, 0.7f), Darker(colour, 0.2f)),
           1.0f);
    c.Fill(Ellipse(cx - r * 0.35f, cy - r * 0.4f, r * 0.3f, r * 0.18f), WithAlpha(Hex(0xFFFFFF), 0.85f), 1.5f);
}

} // namespace

std::vector<ImageSpec> CatalogImages()
{
    std::vector<ImageSpec> images;
    auto back = [&](const char* name, void (*draw)(Canvas&)) {
        images.push_back(ImageSpec{"", std::string("images/backs/") + name + ".png", kBackWidth, kBackHeight, 1, draw});
    };
    back("pond", PondBack);
    back("bridge", BridgeBack);
    back("terraces", TerracesBack);
    back("pavilion", PavilionBack);
    back("greattree", GreatTreeBack);
    auto jewel = [&](const char* name, std::function<void(Canvas&)> draw) {
        images.push_back(ImageSpec{"", std::string("images/jewels/") + name + ".png", kJewelSize, kJewelSize, 1, draw});
    };
    jewel("amber", [](Canvas& c) { CutGem(c, pal::kGold); });
    jewel("ruby", [](Canvas& c) { CutGem(c, pal::kRed); });
    jewel("jade", [](Canvas& c) { Cabochon(c, pal::kJade, false); });
    jewel("pearl", [](Canvas& c) { Cabochon(c, pal::kIvory, true); });
    return images;
}

} // namespace datagen
