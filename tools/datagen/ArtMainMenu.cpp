#include "tools/datagen/ArtMainMenu.h"

#include "tools/datagen/ArtShapes.h"
#include "tools/datagen/ArtWidgets.h"

#include <cmath>

namespace datagen {

namespace {

// Dusk over the garden: a plum and blue sky warming toward the horizon, far
// mountains, the river's bend under lantern light, and pines at the sides.
// Mei stands at the left; the buttons' column is on the right, where the
// scene is quiet.
void MenuBack(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const Rgba dusk = Mix(pal::kPurple, pal::kSkyDeep, 0.35f);
    c.Flood(Linear(0, 0, Darker(dusk, 0.35f), 0, h * 0.62f, Mix(pal::kGoldLight, pal::kIvory, 0.4f)));
    Glow(c, w * 0.62f, h * 0.58f, h * 0.45f, pal::kGoldLight, 0.5f);
    Dice dice(42);
    for (int i = 0; i < 40; ++i)
        Sparkle(c, dice.Range(0, w), dice.Range(0, h * 0.3f), dice.Range(1.5f, 3.5f), WithAlpha(pal::kIvory, 0.8f));
    Mountains(c, h * 0.6f, h * 0.22f, 3, Mix(dusk, pal::kSkyDeep, 0.4f));
    Mountains(c, h * 0.64f, h * 0.14f, 8, Mix(pal::kJadeDark, dusk, 0.4f));
    Hills(c, h * 0.68f, h * 0.03f, 0.8f, Mix(pal::kJade, dusk, 0.3f), pal::kJadeDark);
    // The river, catching the last light.
    std::vector<float> left, right;
    for (int i = 0; i <= 16; ++i) {
        const float y = h * 0.66f + h * 0.34f * i / 16.0f;
        const float x = w * 0.5f + std::sin(i * 0.4f) * w * 0.1f;
        const float half = 10 + i * 6.0f;
        left.push_back(x - half);
        left.push_back(y);
        right.insert(right.begin(), {x + half, y});
    }
    left.insert(left.end(), right.begin(), right.end());
    c.Fill(Polygon(left), Linear(0, h * 0.66f, Mix(pal::kGoldLight, pal::kSky, 0.5f), 0, h, pal::kSkyDeep), 1.5f);
    // Lanterns along the far bank.
    for (int i = 0; i < 7; ++i) {
        const float x = w * (0.3f + 0.07f * i), y = h * (0.7f + 0.012f * (i % 3));
        Glow(c, x, y, 18, pal::kGoldLight, 0.7f);
        c.Fill(Ellipse(x, y, 5, 7), Radial(x, y - 2, 7, Lighter(pal::kRed, 0.4f), pal::kRed));
    }
    for (int i = 0; i < 5; ++i) {
        Pine(c, dice.Range(0, w * 0.12f), h * dice.Range(0.85f, 1.0f), h * dice.Range(0.16f, 0.24f), pal::kJadeDark);
        Pine(c, w - dice.Range(0, w * 0.08f), h * dice.Range(0.85f, 1.0f), h * dice.Range(0.14f, 0.2f), pal::kJadeDark);
    }
}

// A soft golden halo that swells and settles over four frames.
void Halo(Canvas& c, int frame)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const float swell = 0.82f + 0.06f * frame;
    Glow(c, w / 2, h / 2, w * 0.5f * swell, pal::kGoldLight, 0.45f + 0.05f * frame);
    c.Fill(Ring(Circle(w / 2, h / 2, w * 0.36f * swell), 1.5f), WithAlpha(pal::kGoldLight, 0.35f), 3.0f);
}

// Small stars about her: each twinkles in its own frame.
void Twinkles(Canvas& c, int frame)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    Dice dice(17);
    for (int i = 0; i < 12; ++i) {
        const float x = dice.Range(w * 0.08f, w * 0.92f), y = dice.Range(h * 0.05f, h * 0.8f);
        const int phase = (i + frame) % 4;
        const float r = phase == 0 ? 9.0f : phase == 1 ? 6.0f : phase == 2 ? 3.5f : 0.0f;
        if (r > 0)
            Sparkle(c, x, y, r, i % 3 == 0 ? pal::kGoldLight : Hex(0xFFF6DA));
    }
}

// The clothes screen's wardrobe: a warm paper room with a round window of
// the garden and a lacquer rail above. The rug Mei stands on and the lacquer
// band along the bottom are pictures of their own, which the screen's layout
// places apart.
void Wardrobe(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Flood(Linear(0, 0, Lighter(pal::kIvory, 0.2f), 0, h, pal::kIvoryShade));
    // Faint paper fibres.
    Dice dice(23);
    for (int i = 0; i < 120; ++i) {
        const float x = dice.Range(0, w), y = dice.Range(0, h), l = dice.Range(10, 40);
        c.Fill(Capsule(x, y, x + l, y + dice.Range(-3, 3), 0.6f), WithAlpha(pal::kGold, 0.12f));
    }
    const float cx = w * 0.18f, cy = h * 0.36f, r = h * 0.2f;
    c.Shadow(Circle(cx, cy, r + 10), 0, 4, 8, 0.3f);
    c.Fill(Circle(cx, cy, r + 10), pal::kRedDark);
    c.Fill(Circle(cx, cy, r), Linear(0, cy - r, pal::kSky, 0, cy + r, pal::kJadeLight));
    c.Fill(Intersect(Circle(cx, cy, r), Ellipse(cx - r * 0.3f, cy + r, r * 1.1f, r * 0.65f)), Mix(pal::kJade, pal::kJadeLight, 0.4f));
    c.Fill(Intersect(Circle(cx, cy, r), Ellipse(cx + r * 0.5f, cy + r * 1.05f, r * 0.9f, r * 0.5f)), pal::kJade);
    c.Fill(Capsule(w * 0.05f, h * 0.12f, w * 0.95f, h * 0.12f, 7), Linear(0, h * 0.12f - 7, Lighter(pal::kRed, 0.2f), 0, h * 0.12f + 7, pal::kRedDark));
}

// The round jade rug Mei stands on, with a gold ring, seen from a little
// above: it fills its picture but for a pixel's edge.
void WardrobeRug(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const float cx = w * 0.5f, cy = h * 0.5f, rx = w * 0.5f - 2, ry = h * 0.5f - 2;
    const Paint jade = Radial(cx, cy, rx, Lighter(pal::kJade, 0.2f), pal::kJadeDark);
    c.Fill(Ellipse(cx, cy, rx, ry), jade);
    // The ring: a gold ellipse with the rug's jade within, even all round
    // (an outline of an ellipse thickens at its ends).
    c.Fill(Ellipse(cx, cy, rx * 0.91f + 1.5f, ry * 0.83f + 1.5f), pal::kGold);
    c.Fill(Ellipse(cx, cy, rx * 0.91f - 1.5f, ry * 0.83f - 1.5f), jade);
}

// The lacquer band along the bottom of the clothes screen, where Back
// stands, under a thin gold line.
void WardrobeBand(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Fill(RoundRect(0, 3, w, h - 3, 0), WithAlpha(pal::kRedDark, 0.85f));
    c.Fill(Capsule(0, 3, w, 3, 2.5f), pal::kGold);
}

} // namespace

std::vector<ImageSpec> MainMenuImages()
{
    return {
        ImageSpec{"", "images/main/back.png", 1024, 768, 1, MenuBack},
        ImageSpec{"", "images/main/wings1.png", 320 * 4, 320, 4, Cells(4, Halo)},
        ImageSpec{"", "images/main/wings2.png", 280 * 4, 360, 4, Cells(4, Twinkles)},
        ImageSpec{"", "images/clothes/back.png", 1024, 768, 1, Wardrobe},
        ImageSpec{"", "images/clothes/rug.png", 456, 84, 1, WardrobeRug},
        ImageSpec{"", "images/clothes/band.png", 1024, 93, 1, WardrobeBand},
        // The jade button of the in-game menu, wide enough for its longest
        // words ("Replay Level").
        ImageSpec{"", "images/button_wide.png", 180 * 4, 48, 4, Buttons(pal::kJade, -1)},
    };
}

} // namespace datagen
