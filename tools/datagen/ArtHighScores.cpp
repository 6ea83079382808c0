#include "tools/datagen/ArtHighScores.h"

#include "tools/datagen/ArtShapes.h"

#include <cmath>

namespace datagen {

namespace {

// The bar's cells; the game centres a cell 7 pixels above the row's text
// top, so the band lies low in its cell to frame the text.
constexpr int kBarWidth = 780;
constexpr int kBarHeight = 80;
constexpr int kBarFrames = 4;

void Lantern(Canvas& c, float x, float y, float size)
{
    Glow(c, x, y, size * 2.4f, pal::kGoldLight, 0.55f);
    c.Fill(Capsule(x, y - size * 1.6f, x, y - size * 0.9f, 1.2f), pal::kInk);
    c.Fill(Ellipse(x, y, size * 0.8f, size), Radial(x - size * 0.2f, y - size * 0.3f, size * 1.1f, Hex(0xE0523A), pal::kRed));
    c.Fill(RoundRect(x - size * 0.45f, y - size * 1.05f, size * 0.9f, size * 0.22f, 2), pal::kGold);
    c.Fill(RoundRect(x - size * 0.45f, y + size * 0.85f, size * 0.9f, size * 0.22f, 2), pal::kGold);
}

void Background(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    Landscape(c, 11, 180, 430, Hex(0xC9B8D8));
    // Dusk: plum at the top fading into the scenery.
    c.Fill(RoundRect(-10, -10, w + 20, 330, 0), Linear(0, 0, WithAlpha(Hex(0x3A2E4A), 0.85f), 0, 320, WithAlpha(Hex(0x5A4A6E), 0.0f)));
    // A string of lanterns across the sky.
    for (int i = 0; i < 9; ++i) {
        const float x = 60 + i * 113.0f;
        const float sag = 18.0f * std::sin(static_cast<float>(i) / 8.0f * kPi);
        c.Fill(Capsule(x, 40 + sag, x + 113, 40 + 18.0f * std::sin(static_cast<float>(i + 1) / 8.0f * kPi), 1.0f),
               WithAlpha(pal::kInk, 0.7f));
        Lantern(c, x, 62 + sag, 12);
    }
    // The paper scroll for the rows, with its two rods.
    const float sx = 118, sy = 212, sw = 788, sh = 452;
    c.Shadow(RoundRect(sx, sy, sw, sh, 18), 0, 6, 14, 0.45f);
    c.Fill(RoundRect(sx, sy, sw, sh, 18), Linear(0, sy, pal::kIvory, 0, sy + sh, pal::kIvoryShade));
    Dice dice(5);
    for (int i = 0; i < 260; ++i) {
        const float fx = dice.Range(sx + 10, sx + sw - 10), fy = dice.Range(sy + 10, sy + sh - 10);
        c.Fill(Capsule(fx, fy, fx + dice.Range(4, 16), fy + dice.Range(-2, 2), 0.6f), WithAlpha(pal::kIvoryShade, 0.6f));
    }
    c.Fill(Ring(RoundRect(sx + 8, sy + 8, sw - 16, sh - 16, 12), 1.0f), WithAlpha(pal::kGold, 0.8f));
    for (float ry : {sy - 8, sy + sh - 8}) {
        c.Fill(RoundRect(sx - 18, ry, sw + 36, 16, 8), Linear(0, ry, Hex(0x8A4E14), 0, ry + 16, pal::kRedDark));
        c.Fill(Circle(sx - 18, ry + 8, 10), pal::kGold);
        c.Fill(Circle(sx + sw + 18, ry + 8, 10), pal::kGold);
    }
    // Faint ruled lines between the ten rows (row i's text top at 246 + 40 i).
    for (int i = 1; i < 10; ++i) {
        const float y = 246.0f + 40.0f * i - 8.0f;
        c.Fill(Capsule(sx + 30, y, sx + sw - 30, y, 0.5f), WithAlpha(pal::kGold, 0.35f));
    }
    // The rank markers: small tiles down the left edge.
    for (int i = 0; i < 10; ++i)
        Tile(c, sx + 10, 246.0f + 40.0f * i - 4.0f, 20, 26, i % 5);
    // Petals drifting over the bottom, and a soft vignette.
    for (int i = 0; i < 24; ++i) {
        const float px = dice.Range(0, w), py = dice.Range(h - 120, h - 10);
        c.Fill(Ellipse(px, py, 5, 3), WithAlpha(Hex(0xF4B6C2), 0.8f));
    }
    c.Fill(Subtract(RoundRect(-40, -40, w + 80, h + 80, 0), RoundRect(24, 24, w - 48, h - 48, 110)),
           WithAlpha(Hex(0x241C30), 0.4f), 80.0f);
}

void CaptionPlate(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const Sdf plate = RoundRect(40, 14, w - 80, h - 28, 22);
    c.Shadow(plate, 0, 4, 8, 0.4f);
    c.Fill(plate, Linear(0, 14, Hex(0xC23A34), 0, h - 14, pal::kRedDark));
    c.Fill(Ring(RoundRect(48, 22, w - 96, h - 44, 16), 1.2f), pal::kGold);
    // Cloud scrolls at both ends, a sparkle at each corner.
    for (float side : {1.0f, -1.0f}) {
        const float cx = side > 0 ? 28 : w - 28;
        c.Fill(Circle(cx, h / 2, 22), pal::kGold);
        c.Fill(Circle(cx, h / 2, 15), pal::kRed);
        c.Fill(Circle(cx + side * 4, h / 2 - 3, 7), pal::kGoldLight);
        Sparkle(c, side > 0 ? 70 : w - 70, 24, 7, pal::kGoldLight);
    }
    // A faint gloss along the top, too faint to take the caption's contrast.
    c.Fill(RoundRect(56, 26, w - 112, 6, 3), WithAlpha(Hex(0xFFFFFF), 0.16f), 2.0f);
}

void UserBar(Canvas& c)
{
    for (int f = 0; f < kBarFrames; ++f) {
        Canvas cell(kBarWidth, kBarHeight);
        const float w = kBarWidth, top = 34, bh = 36;
        const Sdf band = RoundRect(6, top, w - 12, bh, bh / 2);
        cell.Fill(band, WithAlpha(pal::kGoldLight, 0.45f), 6.0f);
        cell.Fill(Ring(band, 1.2f), WithAlpha(pal::kGold, 0.9f));
        // A light travelling along the band.
        const float lx = 60 + (w - 120) * static_cast<float>(f) / kBarFrames;
        Glow(cell, lx, top + bh / 2, 60, Hex(0xFFF6DE), 0.7f);
        Sparkle(cell, lx, top + bh / 2, 10, Hex(0xFFFFFF));
        c.Draw(cell, f * kBarWidth, 0);
    }
}

} // namespace

std::vector<ImageSpec> HighScoresImages()
{
    return {
        {"", "images/highscore.png", 1024, 768, 1, Background},
        {"", "images/loc/highscores.png", 480, 100, 1, CaptionPlate},
        {"", "images/userbar.png", kBarWidth * kBarFrames, kBarHeight, kBarFrames, UserBar},
    };
}

} // namespace datagen
