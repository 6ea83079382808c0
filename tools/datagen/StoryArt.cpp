#include "tools/datagen/StoryArt.h"

#include "tools/datagen/ArtCharacters.h"
#include "tools/datagen/ArtShapes.h"

#include <cmath>

namespace datagen {

namespace {

// The Great Tree: a broad trunk, branches forking upward, and blossom
// clouds when it blooms.
void GreatTree(Canvas& c, float x, float base, float height, bool blooming, uint32_t seed)
{
    const float trunk = height * 0.09f;
    c.Shadow(Ellipse(x, base, trunk * 3.2f, trunk * 0.5f), 0, 2, 10, 0.35f);
    c.Fill(Polygon({x - trunk * 1.6f, base, x - trunk * 0.6f, base - height * 0.45f, x + trunk * 0.6f,
                    base - height * 0.45f, x + trunk * 1.6f, base}),
           Linear(x - trunk, 0, Hex(0x7A5236), x + trunk, 0, Hex(0x4A2E1E)), 1.2f);
    Dice dice(seed);
    // Branches: forks from the top of the trunk, thinner as they go.
    struct Twig {
        float x, y, angle, length, width;
    };
    std::vector<Twig> twigs = {{x, base - height * 0.44f, -kPi / 2, height * 0.3f, trunk * 0.7f}};
    std::vector<std::pair<float, float>> tips;
    for (std::size_t i = 0; i < twigs.size() && i < 60; ++i) {
        const Twig t = twigs[i];
        const float ex = t.x + std::cos(t.angle) * t.length, ey = t.y + std::sin(t.angle) * t.length;
        c.Fill(Capsule(t.x, t.y, ex, ey, t.width), Hex(0x5A3A28), 1.1f);
        if (t.width < trunk * 0.18f) {
            tips.emplace_back(ex, ey);
            continue;
        }
        for (float turn : {-0.45f, 0.5f})
            twigs.push_back({ex, ey, t.angle + turn + dice.Range(-0.15f, 0.15f), t.length * dice.Range(0.62f, 0.78f),
                             t.width * 0.62f});
    }
    if (!blooming) {
        // Bare: a few dry leaves on the ground.
        for (int i = 0; i < 14; ++i)
            c.Fill(Ellipse(x + dice.Range(-height * 0.4f, height * 0.4f), base + dice.Range(-4, 10), 5, 2.5f),
                   Hex(0xB08A4A), 1.0f, 0.8f);
        return;
    }
    for (const auto& [tx, ty] : tips) {
        const float r = height * dice.Range(0.05f, 0.08f);
        c.Fill(Circle(tx, ty, r), Radial(tx - r * 0.3f, ty - r * 0.3f, r, Hex(0xFBE3EA), Hex(0xE9A3B8)), 2.0f, 0.92f);
    }
    for (int i = 0; i < 60; ++i) {
        const auto& [tx, ty] = tips[static_cast<std::size_t>(dice.Next() * tips.size()) % tips.size()];
        c.Fill(Circle(tx + dice.Range(-20, 20), ty + dice.Range(-20, 20), dice.Range(2, 4)), Hex(0xFFF4F6), 1.0f, 0.9f);
    }
}

void PaperLantern(Canvas& c, float x, float y, float size)
{
    Glow(c, x, y, size * 1.8f, pal::kGoldLight, 0.5f);
    c.Fill(Ellipse(x, y, size * 0.55f, size * 0.7f), Radial(x - size * 0.15f, y - size * 0.2f, size, Hex(0xF2714E), pal::kRed),
           1.2f);
    c.Fill(RoundRect(x - size * 0.3f, y - size * 0.82f, size * 0.6f, size * 0.16f, 2), pal::kGold);
    c.Fill(RoundRect(x - size * 0.3f, y + size * 0.66f, size * 0.6f, size * 0.16f, 2), pal::kGold);
}

// Mei with her small wings, at (x, top), height tall.
void Mei(Canvas& c, float x, float top, float height, float pose, bool wingsUp)
{
    const float u = height / 10.0f;
    for (bool left : {true, false})
        Wing(c, x, top + u * 3.2f, u * 3.0f, wingsUp ? 1.3f : 0.6f, left, pal::kJadeLight, 0.8f);
    Girl(c, x, top, height, pal::kJade, pose);
}

// The river road: a winding band of water into the distance.
void River(Canvas& c, float horizon, float nearX, float farX)
{
    const float h = static_cast<float>(c.Height());
    std::vector<float> left, right;
    for (int i = 0; i <= 20; ++i) {
        const float t = i / 20.0f, y = horizon + (h - horizon) * t * t;
        const float centre = farX + (nearX - farX) * t + std::sin(t * 7.0f) * 40.0f * t;
        const float half = 6 + 90 * t * t;
        left.insert(left.end(), {centre - half, y});
        right.insert(right.begin(), {centre + half, y});
    }
    left.insert(left.end(), right.begin(), right.end());
    c.Fill(Polygon(left), Linear(0, horizon, Lighter(pal::kSkyDeep, 0.35f), 0, h, pal::kSkyDeep), 1.2f);
    Dice dice(17);
    for (int i = 0; i < 24; ++i) {
        const float t = dice.Range(0.2f, 1.0f), y = horizon + (h - horizon) * t * t;
        const float centre = farX + (nearX - farX) * t + std::sin(t * 7.0f) * 40.0f * t;
        c.Fill(Capsule(centre - 20 * t, y, centre + 20 * t, y, 1.2f), WithAlpha(Hex(0xFFFFFF), 0.5f));
    }
}

// Panel 1: the garden at dawn, the Great Tree bare, Mei looking up at it.
void Comix1(Canvas& c)
{
    const float w = kComixWidth, h = kComixHeight;
    Landscape(c, 61, 90, 170, pal::kSky);
    GreatTree(c, 230, 290, 200, false, 5);
    c.Fill(RoundRect(-10, 288, w + 20, 60, 0), Linear(0, 288, pal::kJadeLight, 0, h, pal::kJade));
    Mei(c, 380, 200, 100, 1.0f, false);
    // Two worried bees.
    for (const auto& [bx, by] : {std::pair{110.0f, 120.0f}, std::pair{150.0f, 96.0f}}) {
        c.Fill(Ellipse(bx, by, 7, 5), pal::kYellow, 1.0f);
        c.Fill(Capsule(bx - 2, by - 5, bx - 2, by + 5, 1.2f), pal::kInk);
        c.Fill(Ellipse(bx - 2, by - 7, 5, 3), WithAlpha(Hex(0xFFFFFF), 0.7f));
    }
    Frame(c, 10);
}

// Panel 2: night; the amulet under the tree, its six stones torn away by
// the storm wind.
void Comix2(Canvas& c)
{
    const float w = kComixWidth, h = kComixHeight;
    c.Flood(Linear(0, 0, Hex(0x2A2648), 0, h, Hex(0x5B4A78)));
    Dice dice(23);
    for (int i = 0; i < 40; ++i)
        c.Fill(Circle(dice.Range(0, w), dice.Range(0, h * 0.5f), dice.Range(0.6f, 1.4f)), Hex(0xFFF6DA), 1.0f, 0.8f);
    Mountains(c, 230, 90, 9, Hex(0x3D3A6B));
    c.Fill(RoundRect(-10, 250, w + 20, 100, 0), Linear(0, 250, Hex(0x35524A), 0, h, Hex(0x1E322C)));
    GreatTree(c, 120, 270, 190, false, 8);
    // Wind curls.
    for (int i = 0; i < 5; ++i) {
        const float y = 60 + i * 35;
        c.Fill(Ring(Ellipse(260 + i * 30, y, 60, 14), 1.6f), WithAlpha(Hex(0xD8E4F0), 0.45f));
    }
    // The amulet: a gold ring with six empty sockets.
    const float ax = 150, ay = 200;
    c.Fill(Ring(Circle(ax, ay, 26), 5), pal::kGold, 1.2f);
    const Rgba stones[6] = {pal::kRed, pal::kJade, pal::kBlue, pal::kYellow, pal::kPurple, pal::kIvory};
    for (int i = 0; i < 6; ++i) {
        const float a = i * kPi / 3;
        c.Fill(Circle(ax + std::cos(a) * 26, ay + std::sin(a) * 26, 5), Hex(0x2A2648), 1.0f);
        // Each stone flies off to the right with a trail.
        const float sx = 250 + i * 36, sy = 70 + (i % 3) * 60 + i * 6;
        c.Fill(Capsule(sx - 40, sy + 10, sx, sy, 3), WithAlpha(stones[i], 0.35f), 3.0f);
        Glow(c, sx, sy, 16, stones[i], 0.6f);
        c.Fill(Circle(sx, sy, 6), Radial(sx - 2, sy - 2, 6, Lighter(stones[i], 0.5f), stones[i]), 1.0f);
    }
    Frame(c, 10);
}

// Panel 3: the garden gate at evening, Mei with her lantern and bag, the
// river road leading away.
void Comix3(Canvas& c)
{
    Landscape(c, 77, 380, 150, Mix(Hex(0xE9B98C), pal::kSky, 0.4f));
    River(c, 150, 300, 250);
    // The gate: two lacquer pillars and two beams.
    for (float px : {70.0f, 200.0f})
        c.Fill(RoundRect(px - 8, 90, 16, 220, 3), Linear(px - 8, 0, pal::kRed, px + 8, 0, pal::kRedDark));
    c.Fill(Polygon({40, 96, 230, 96, 244, 80, 26, 80}), pal::kRedDark, 1.2f);
    c.Fill(RoundRect(50, 118, 170, 10, 2), pal::kRed);
    PaperLantern(c, 135, 150, 16);
    Mei(c, 330, 190, 110, 0.3f, false);
    // Her lantern and her bag.
    PaperLantern(c, 300, 262, 10);
    c.Fill(Ellipse(366, 262, 14, 12), Hex(0x8A5A3A), 1.2f);
    Frame(c, 10);
}

// Panel 4: sunrise over the river road, Mei flying along it toward the
// lotus pond.
void Comix4(Canvas& c)
{
    const float w = kComixWidth;
    Landscape(c, 12, 360, 160, pal::kSky);
    River(c, 160, 150, 360);
    // The pond far off, with its lotus.
    c.Fill(Ellipse(370, 172, 50, 9), Lighter(pal::kSkyDeep, 0.3f), 1.2f);
    for (float lx : {345.0f, 372.0f, 395.0f})
        c.Fill(Circle(lx, 170, 3), Hex(0xF2A6BC));
    Mei(c, 180, 60, 110, -0.6f, true);
    Dice dice(3);
    for (int i = 0; i < 10; ++i)
        Sparkle(c, dice.Range(100, w - 40), dice.Range(40, 150), dice.Range(3, 6), pal::kGoldLight);
    Frame(c, 10);
}

// The ending, page 1: the Great Tree in full bloom, the amulet whole and
// glowing at its foot, Mei beside it.
void Ending1(Canvas& c)
{
    const float w = 1024, h = 768;
    Landscape(c, 91, 820, 380, pal::kSky);
    c.Fill(RoundRect(-10, 560, w + 20, 220, 0), Linear(0, 560, pal::kJadeLight, 0, h, pal::kJade));
    GreatTree(c, 480, 580, 360, true, 5);
    const float ax = 480, ay = 530;
    Glow(c, ax, ay, 90, pal::kGoldLight, 0.8f);
    c.Fill(Ring(Circle(ax, ay, 34), 6), pal::kGold, 1.2f);
    const Rgba stones[6] = {pal::kRed, pal::kJade, pal::kBlue, pal::kYellow, pal::kPurple, pal::kIvory};
    for (int i = 0; i < 6; ++i) {
        const float a = i * kPi / 3, sx = ax + std::cos(a) * 34, sy = ay + std::sin(a) * 34;
        c.Fill(Circle(sx, sy, 8), Radial(sx - 3, sy - 3, 8, Lighter(stones[i], 0.5f), stones[i]), 1.0f);
    }
    Mei(c, 700, 400, 170, 1.0f, true);
    Dice dice(44);
    for (int i = 0; i < 50; ++i)
        c.Fill(Ellipse(dice.Range(0, w), dice.Range(0, 560), 4, 2.2f), WithAlpha(Hex(0xF8C8D2), 0.85f), 1.2f);
    // The meadow at the foot is left open: the story's bubble stands there.
}

// The ending, page 2: the festival at dusk under the blooming tree, lanterns
// on strings and the friends of the road.
void Ending2(Canvas& c)
{
    const float w = 1024, h = 768;
    const Rgba dusk = Mix(Hex(0x6B4C7A), pal::kSky, 0.35f);
    Landscape(c, 52, 160, 360, dusk);
    c.Fill(RoundRect(-10, 540, w + 20, 240, 0), Linear(0, 540, Hex(0x4F8C74), 0, h, pal::kJadeDark));
    GreatTree(c, 800, 560, 340, true, 9);
    // Lantern strings across the scene.
    for (int row = 0; row < 2; ++row) {
        const float y0 = 120.0f + row * 90;
        std::vector<float> points;
        for (int i = 0; i <= 12; ++i) {
            const float x = i * w / 12, y = y0 + std::sin(i * kPi / 6) * 20 + 30;
            if (i > 0)
                c.Fill(Capsule(points[points.size() - 2], points.back(), x, y, 1.2f), pal::kInk);
            points.insert(points.end(), {x, y});
            if (i % 2 == row % 2)
                PaperLantern(c, x, y + 22, 14);
        }
    }
    // The friends of the road, small figures by the tree, and Mei among them.
    const Rgba dresses[5] = {pal::kBlue, pal::kRed, pal::kYellow, pal::kPurple, Hex(0x8A5A3A)};
    for (int i = 0; i < 5; ++i)
        Girl(c, 120 + i * 95.0f, 440 + (i % 2) * 12.0f, 110, dresses[i], (i % 3) * 0.5f);
    Mei(c, 640, 400, 150, 1.0f, true);
}

// The history pages' background: a scroll of warm paper on the pond's
// colours.
void HistoryBack(Canvas& c)
{
    const float w = 1024, h = 768;
    c.Flood(Linear(0, 0, Mix(pal::kSkyDeep, pal::kJade, 0.5f), 0, h, pal::kJadeDark));
    Dice dice(8);
    for (int i = 0; i < 30; ++i)
        c.Fill(Circle(dice.Range(0, w), dice.Range(0, h), dice.Range(20, 60)), WithAlpha(pal::kJadeLight, 0.08f), 20.0f);
    c.Shadow(RoundRect(220, 150, 584, 420, 18), 0, 8, 14, 0.4f);
    c.Fill(RoundRect(220, 150, 584, 420, 18), Linear(0, 150, pal::kIvory, 0, 570, pal::kIvoryShade), 1.2f);
    for (int i = 0; i < 300; ++i)
        c.Fill(Circle(dice.Range(230, 794), dice.Range(160, 560), dice.Range(0.5f, 1.5f)), WithAlpha(Hex(0xB89A6A), 0.15f));
    for (float y : {150.0f, 570.0f})
        c.Fill(RoundRect(200, y - 14, 624, 28, 14), Linear(0, y - 14, Hex(0x8A5A3A), 0, y + 14, Hex(0x4E301E)), 1.2f);
    c.Fill(Ring(RoundRect(236, 170, 552, 380, 12), 1.5f), WithAlpha(pal::kGold, 0.8f));
}

// The level-complete dialog's panel: ivory with a lacquer header band.
void LevelCompletePanel(Canvas& c)
{
    Panel(c, 8, 8, 624, 464, 22, true);
    c.Fill(RoundRect(24, 90, 170, 300, 16), WithAlpha(pal::kJadeLight, 0.35f), 2.0f);
}

} // namespace

std::vector<ImageSpec> StoryImages()
{
    std::vector<ImageSpec> images;
    void (*panels[4])(Canvas&) = {Comix1, Comix2, Comix3, Comix4};
    for (int i = 0; i < 4; ++i)
        images.push_back(ImageSpec{"", "images/comix/comix" + std::to_string(i + 1) + ".png", kComixWidth, kComixHeight, 1,
                                   panels[i]});
    images.push_back(ImageSpec{"", "images/gameover/ending1.png", 1024, 768, 1, Ending1});
    images.push_back(ImageSpec{"", "images/gameover/ending2.png", 1024, 768, 1, Ending2});
    images.push_back(ImageSpec{"", "history/begraund.png", 1024, 768, 1, HistoryBack});
    images.push_back(ImageSpec{"", "images/dialogs/levelcomplete.png", 640, 480, 1, LevelCompletePanel});
    return images;
}

} // namespace datagen
