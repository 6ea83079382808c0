#include "tools/datagen/ArtMenu.h"

#include "tools/datagen/ArtShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace datagen {

void GameBack(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Flood(Radial(w / 2, h * 0.45f, w * 0.75f, Lighter(pal::kJade, 0.2f), pal::kJadeDark));
    // A woven lattice, very faint, so tiles stand out against it.
    for (int i = -12; i < 24; ++i) {
        const float x = i * 64.0f;
        c.Fill(Capsule(x, 0, x + h * 0.6f, h, 0.8f), WithAlpha(pal::kJadeLight, 0.08f));
        c.Fill(Capsule(x + h * 0.6f, 0, x, h, 0.8f), WithAlpha(pal::kJadeLight, 0.08f));
    }
    c.Fill(Subtract(RoundRect(-40, -40, w + 80, h + 80, 0), RoundRect(20, 20, w - 40, h - 40, 80)), WithAlpha(Hex(0x0B2019), 0.5f), 80.0f);
}

void MapBack(Canvas& c, bool overlay)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    if (!overlay) {
        c.Flood(Linear(0, 0, Lighter(pal::kIvory, 0.1f), 0, h, pal::kIvoryShade));
        Mountains(c, h * 0.35f, h * 0.18f, 11, Mix(pal::kSkyDeep, pal::kIvory, 0.5f));
        Hills(c, h * 0.4f, h * 0.05f, 2.0f, pal::kJadeLight, Mix(pal::kJadeLight, pal::kJade, 0.5f));
        // A river winding down.
        std::vector<float> left, right;
        for (int i = 0; i <= 20; ++i) {
            const float y = h * 0.42f + (h * 0.6f) * i / 20.0f;
            const float x = w * 0.72f + std::sin(i * 0.55f) * w * 0.08f;
            const float half = 8 + i * 2.2f;
            left.push_back(x - half);
            left.push_back(y);
            right.insert(right.begin(), {x + half, y});
        }
        left.insert(left.end(), right.begin(), right.end());
        c.Fill(Polygon(left), Linear(0, h * 0.4f, pal::kSky, 0, h, pal::kSkyDeep), 1.5f);
        // Trees further down stand in front, so they are drawn last.
        Dice dice(5);
        std::vector<std::array<float, 3>> pines;
        for (int i = 0; i < 14; ++i)
            pines.push_back({dice.Range(0, w * 0.6f), dice.Range(h * 0.55f, h * 0.95f), dice.Range(40, 80)});
        std::sort(pines.begin(), pines.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
        for (const auto& p : pines)
            Pine(c, p[0], p[1], p[2], pal::kJade);
    } else {
        // Foreground: drifting cloud banks at the edges, clear in the middle.
        Dice dice(9);
        for (int i = 0; i < 6; ++i) {
            Cloud(c, dice.Range(0, w * 0.2f), dice.Range(0, h), dice.Range(80, 140), 0.75f);
            Cloud(c, w - dice.Range(0, w * 0.2f), dice.Range(0, h), dice.Range(80, 140), 0.75f);
        }
    }
}

void MainBar(Canvas& c, bool top)
{
    // The lacquered bands of the menu and the board. Their words (the
    // level's name, the game type, the clock, the counters, the player's
    // name, the sponsor's link) lie on the band itself, so the top band is
    // tall enough for two lines of text above its gold edge, and the
    // ornaments keep to where no screen writes: the scalloped hem below the
    // edge, a thin gold trim along the outer rim, and on the top band two
    // stars at the far left, round the clothes bar. The board plays its
    // tiles between the two hems (y 85 to 670 of the screen; datalint holds
    // every layout to it): the top hem ends above 85, the bottom one starts
    // below 670.
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    constexpr float kHem = 12.0f;
    const float band = top ? 70.0f : h * 0.7f;
    const float y = top ? 0 : h - band;
    c.Fill(RoundRect(0, y, w, band, 0), Linear(0, y, top ? pal::kRed : pal::kRedDark, 0, y + band, top ? pal::kRedDark : pal::kRed));
    const float edge = top ? band : h - band;
    c.Fill(Capsule(0, edge, w, edge, 3), Linear(0, edge - 3, pal::kGoldLight, 0, edge + 3, pal::kGold));
    // A scalloped hem of small arcs, hanging away from the band.
    for (float x = 16; x < w; x += 32) {
        const Sdf arc = Intersect(Circle(x, edge, kHem), RoundRect(x - 16, top ? edge : edge - 16, 32, 16, 0));
        c.Fill(Ring(arc, 1.2f), pal::kGold);
    }
    const float rim = top ? 5.0f : h - 5.0f;
    c.Fill(Capsule(0, rim, w, rim, 0.9f), WithAlpha(pal::kGold, 0.75f));
    if (top)
        for (const float x : {64.0f, 192.0f})
            c.Fill(Star(x, band * 0.45f, 15.0f, 6.0f, 4, kPi / 4), WithAlpha(pal::kGoldLight, 0.8f));
}

void MainTitle(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    // A plaque for the game's name; the name is written over it at run time.
    const Sdf plaque = RoundRect(40, 30, w - 80, h - 60, 40);
    c.Shadow(plaque, 0, 5, 10, 0.35f);
    c.Fill(plaque, Linear(0, 30, pal::kGoldLight, 0, h - 30, pal::kGold));
    c.Fill(RoundRect(52, 42, w - 104, h - 84, 30), Linear(0, 42, Lighter(pal::kRed, 0.1f), 0, h - 42, pal::kRedDark));
    c.Fill(Ring(RoundRect(62, 52, w - 124, h - 104, 22), 1.2f), WithAlpha(pal::kGoldLight, 0.8f));
    for (const float x : {40.0f, w - 40})
        c.Fill(Circle(x, h / 2, 30), Radial(x, h / 2 - 8, 34, pal::kJadeLight, pal::kJadeDark));
    Tile(c, 14, h / 2 - 26, 40, 52, 0);
    Tile(c, w - 54, h / 2 - 26, 40, 52, 3);
}

void HelpBack(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    Panel(c, 4, 4, w - 8, h - 12, 24, true);
    // Faint scroll rods at the sides.
    for (const float x : {20.0f, w - 20})
        c.Fill(Capsule(x, 60, x, h - 40, 4), WithAlpha(pal::kGold, 0.35f));
}

void Clouds(Canvas& c, uint32_t seed)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    Dice dice(seed);
    for (int i = 0; i < 4; ++i)
        Cloud(c, w * (0.2f + 0.2f * i), h * dice.Range(0.45f, 0.6f), h * dice.Range(0.35f, 0.5f), 0.95f);
}

void Arrow(Canvas& c, bool bright)
{
    const float w = static_cast<float>(c.Width());
    const Sdf arrow = Polygon({w * 0.5f, w * 0.92f, w * 0.12f, w * 0.5f, w * 0.34f, w * 0.5f, w * 0.34f, w * 0.1f,
                               w * 0.66f, w * 0.1f, w * 0.66f, w * 0.5f, w * 0.88f, w * 0.5f});
    if (bright)
        Glow(c, w / 2, w / 2, w / 2, pal::kGoldLight, 0.6f);
    c.Shadow(arrow, 0, 2, 3, 0.4f);
    c.Fill(arrow, pal::kGold);
    c.Fill(Intersect(arrow, Sdf{[arrow](float x, float y) { return arrow(x, y) + 3; }, arrow.x0, arrow.y0, arrow.x1, arrow.y1}),
           Linear(0, 0, bright ? Lighter(pal::kRed, 0.3f) : pal::kRed, 0, w, pal::kRedDark));
}

void GameType(Canvas& c, int type)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const Sdf badge = Circle(w / 2, h / 2, std::min(w, h) / 2 - 4);
    c.Shadow(badge, 0, 2, 4, 0.35f);
    c.Fill(badge, Linear(0, 0, pal::kGoldLight, 0, h, pal::kGold));
    c.Fill(Circle(w / 2, h / 2, std::min(w, h) / 2 - 9), Radial(w / 2, h * 0.4f, w / 2, Lighter(pal::kJade, 0.2f), pal::kJadeDark));
    // One tile for the classic game, two swapped for the collection games.
    if (type == 0) {
        Tile(c, w / 2 - 17, h / 2 - 24, 36, 48, 0);
    } else if (type == 1) {
        Tile(c, w / 2 - 34, h / 2 - 22, 30, 40, 1);
        Tile(c, w / 2 + 4, h / 2 - 18, 30, 40, 2);
        c.Fill(Capsule(w / 2 - 20, h / 2 + 28, w / 2 + 20, h / 2 + 28, 2), pal::kGoldLight);
    } else {
        for (int i = 0; i < 3; ++i)
            Tile(c, w / 2 - 36 + i * 22.0f, h / 2 - 20 - (i % 2) * 6.0f, 26, 36, 3);
    }
}

} // namespace datagen
