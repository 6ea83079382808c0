/*
 * Draws two splash pictures, each by laying a dusk background and then putting shapes and
 * lettering on top. The background floods the whole canvas, so it has to come first. Both drawing
 * functions run after the list is returned and share one font object.
 */
#include "tools/datagen/ArtBranding.h"

#include "tools/datagen/ArtShapes.h"
#include "tools/datagen/Glyphs.h"

#include <cmath>
#include <memory>

namespace datagen {

namespace {

const char* const kSerif = "DejaVuSerif-Bold.ttf";

// Dusk: plum at the top to deep blue below, a faint warm glow in the middle.
void Dusk(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Flood(Linear(0, 0, Hex(0x2A1E36), 0, h, Hex(0x141A2E)));
    Glow(c, w / 2, h / 2, h * 0.55f, WithAlpha(Hex(0x6A4A7A), 0.5f));
    // Both splashes use this same seed and size, so their stars match.
    Dice dice(11);
    for (int i = 0; i < 60; ++i)
        c.Fill(Circle(dice.Range(0, w), dice.Range(0, h), dice.Range(0.6f, 1.4f)),
               WithAlpha(pal::kGoldLight, dice.Range(0.15f, 0.45f)));
}

// The studio: a gold lotus over its name.
void StudioSplash(Canvas& c, Glyphs& glyphs)
{
    Dusk(c);
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const float cx = w / 2, cy = h / 2 - 70;
    c.Fill(Ring(Circle(cx, cy, 78), 2.0f), WithAlpha(pal::kGold, 0.8f));
    for (int i = 0; i < 5; ++i) {
        // The middle petal, i = 2, points straight up with its tip 84 above the base line; the
        // others turn from it in steps of 0.28 * 180 = 50.4 degrees.
        const float a = kPi * (0.5f + (static_cast<float>(i) - 2) * 0.28f);
        const float tipX = cx + std::cos(a) * 60, tipY = cy + 30 - std::sin(a) * 84;
        c.Fill(Polygon({cx - 16, cy + 30, tipX, tipY, cx + 16, cy + 30}),
               Linear(0, tipY, pal::kGoldLight, 0, cy + 30, pal::kGold), 2.0f);
    }
    c.Fill(Capsule(cx - 52, cy + 34, cx + 52, cy + 34, 3), pal::kGold);
    Word(c, glyphs, kSerif, U"ORVANE", cx, h / 2 + 80, 64, 18, Linear(0, h / 2 + 48, pal::kGoldLight, 0, h / 2 + 112, pal::kGold),
         2.0f, WithAlpha(Hex(0x120E18), 0.8f));
}

// The game: its name over a row of tiles.
void GameSplash(Canvas& c, Glyphs& glyphs)
{
    Dusk(c);
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    // Five tiles 70 wide at steps of 80 span 4 * 80 + 70 = 390, so starting 195 left of the middle
    // centres the row. Odd tiles sit 8 lower.
    for (int i = 0; i < 5; ++i)
        Tile(c, w / 2 - 195 + static_cast<float>(i) * 80, h / 2 + 70 + static_cast<float>(i % 2) * 8, 70, 92, i);
    Word(c, glyphs, kSerif, U"TESSALINE", w / 2, h / 2 - 90, 76, 14,
         Linear(0, h / 2 - 128, pal::kIvory, 0, h / 2 - 52, pal::kIvoryShade), 3.0f, pal::kRedDark);
    Word(c, glyphs, kSerif, U"MAHJONG", w / 2, h / 2 + 4, 40, 16, Solid(pal::kGoldLight), 2.0f, WithAlpha(Hex(0x120E18), 0.8f));
}

} // namespace

std::vector<ImageSpec> BrandingImages(const std::string& fontDir)
{
    // Each closure holds a copy of this pointer, so the fonts last until the last spec is gone.
    auto glyphs = std::make_shared<Glyphs>(fontDir);
    return {
        ImageSpec{"", "branding/splash1.jpg", 800, 600, 1, [glyphs](Canvas& c) { StudioSplash(c, *glyphs); }},
        ImageSpec{"", "branding/splash2.jpg", 800, 600, 1, [glyphs](Canvas& c) { GameSplash(c, *glyphs); }},
    };
}

} // namespace datagen
