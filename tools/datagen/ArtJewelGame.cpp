#include "tools/datagen/ArtJewelGame.h"

#include "tools/datagen/ArtShapes.h"

#include <cmath>
#include <string>

namespace datagen {

namespace {

constexpr float kSocketRadius = 114.0f; // from the amulet's centre to the four outer sockets

// A faceted gem seen from above: an octagon crown, a table, light from the
// upper left.
void CutStone(Canvas& c, float cx, float cy, float r, const Rgba& colour)
{
    auto octagon = [&](float radius) {
        std::vector<float> xy;
        for (int i = 0; i < 8; ++i) {
            const float a = kPi / 8 + i * kPi / 4;
            xy.push_back(cx + radius * std::cos(a));
            xy.push_back(cy + radius * std::sin(a));
        }
        return Polygon(xy);
    };
    c.Shadow(octagon(r), 2, 3, 4, 0.45f);
    c.Fill(octagon(r), Darker(colour, 0.25f));
    // The crown's facets: each a triangle from the rim to the table, lit by
    // its angle to the light.
    for (int i = 0; i < 8; ++i) {
        const float a0 = kPi / 8 + i * kPi / 4;
        const float a1 = a0 + kPi / 4;
        const float mid = (a0 + a1) / 2;
        const float light = 0.5f + 0.5f * std::cos(mid - 3.93f); // the upper left
        c.Fill(Polygon({cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1),
                        cx + r * 0.55f * std::cos(a1), cy + r * 0.55f * std::sin(a1), cx + r * 0.55f * std::cos(a0),
                        cy + r * 0.55f * std::sin(a0)}),
               light > 0.5f ? Lighter(colour, (light - 0.5f) * 0.9f) : Darker(colour, (0.5f - light) * 0.7f), 0.8f);
    }
    c.Fill(octagon(r * 0.55f), Radial(cx - r * 0.2f, cy - r * 0.2f, r * 0.7f, Lighter(colour, 0.45f), colour));
    c.Fill(Ring(octagon(r), 0.9f), WithAlpha(pal::kGoldLight, 0.95f));
    Sparkle(c, cx - r * 0.35f, cy - r * 0.35f, r * 0.35f, Hex(0xFFFFFF));
}

// A polished dome (jade, amber) in a thin gold bezel, or a pearl.
void RoundStone(Canvas& c, float cx, float cy, float r, const Rgba& colour, bool pearl)
{
    if (pearl) {
        c.Shadow(Circle(cx, cy, r), 2, 3, 4, 0.35f);
        c.Fill(Circle(cx, cy, r), Radial(cx - r * 0.35f, cy - r * 0.4f, r * 1.5f, Hex(0xFFFFFF), Darker(colour, 0.12f)));
        // The pearl's sheen: a faint rose and jade play of colour.
        c.Fill(Circle(cx + r * 0.25f, cy + r * 0.3f, r * 0.55f), WithAlpha(Hex(0xF3C9C4), 0.25f), 6.0f);
        c.Fill(Ellipse(cx - r * 0.35f, cy - r * 0.4f, r * 0.28f, r * 0.18f), WithAlpha(Hex(0xFFFFFF), 0.9f), 1.5f);
        return;
    }
    c.Shadow(Circle(cx, cy, r), 2, 3, 4, 0.4f);
    c.Fill(Circle(cx, cy, r), Linear(cx, cy - r, pal::kGoldLight, cx, cy + r, Darker(pal::kGold, 0.2f)));
    const float inner = r - 3.0f;
    c.Fill(Circle(cx, cy, inner),
           Radial(cx - inner * 0.35f, cy - inner * 0.35f, inner * 1.35f, Lighter(colour, 0.6f), Darker(colour, 0.3f)));
    c.Fill(Ellipse(cx - inner * 0.3f, cy - inner * 0.45f, inner * 0.35f, inner * 0.2f), WithAlpha(Hex(0xFFFFFF), 0.8f),
           1.5f);
}

// A socket: a dark recess with a gold rim, the stone's size.
void Socket(Canvas& c, float cx, float cy, float r)
{
    c.Fill(Circle(cx, cy, r + 5), Linear(cx, cy - r, pal::kGoldLight, cx, cy + r, Darker(pal::kGold, 0.25f)));
    c.Fill(Circle(cx, cy, r + 1), Radial(cx + r * 0.3f, cy + r * 0.3f, r * 1.4f, Darker(pal::kInk, 0.1f), Hex(0x4A3A30)));
}

// The amulet's gold: a wide ring with a ridge, leaves of filigree between
// the sockets, a jade inlay band.
void AmuletFrame(Canvas& c, bool withStones)
{
    const float s = kAmuletSize, cx = s / 2, cy = s / 2, outer = s / 2 - 8;
    if (withStones)
        Glow(c, cx, cy, s / 2, pal::kGoldLight, 0.7f);
    c.Shadow(Circle(cx, cy, outer), 3, 5, 8, 0.45f);
    const Paint gold = Linear(0, 0, pal::kGoldLight, s, s, Darker(pal::kGold, 0.3f));
    // A backing of dark jade lacquer, lit from the upper left.
    c.Fill(Circle(cx, cy, outer - 20),
           Radial(cx - 60, cy - 60, outer * 1.3f, Lighter(pal::kJadeDark, 0.2f), Darker(pal::kJadeDark, 0.35f)));
    c.Fill(Ring(Circle(cx, cy, outer - 14), 14), gold);
    c.Fill(Ring(Circle(cx, cy, outer - 14), 3), WithAlpha(Lighter(pal::kGoldLight, 0.4f), 0.8f));
    c.Fill(Ring(Circle(cx, cy, outer - 36), 5), pal::kJade);
    c.Fill(Ring(Circle(cx, cy, outer - 36), 1.5f), WithAlpha(pal::kJadeLight, 0.9f));
    // Spokes of gold from the centre socket to the outer ones, and leaves
    // between them.
    for (int i = 0; i < 4; ++i) {
        const float a = i * kPi / 2 - kPi / 2;
        c.Fill(Capsule(cx, cy, cx + kSocketRadius * std::cos(a), cy + kSocketRadius * std::sin(a), 7), gold);
        const float b = a + kPi / 4;
        const float lx = cx + 100 * std::cos(b), ly = cy + 100 * std::sin(b);
        c.Fill(Ellipse(lx, ly, 20, 9), pal::kGold);
        c.Fill(Ellipse(lx, ly, 14, 5), pal::kJadeLight);
        c.Fill(Circle(cx + 140 * std::cos(b), cy + 140 * std::sin(b), 6), pal::kRed);
    }
    // The loop it hangs from.
    c.Fill(Ring(Circle(cx, 12, 10), 4), gold);
    // Sockets, then the stones in them for the finished picture.
    Socket(c, cx, cy, kHeartStone / 2.0f);
    Socket(c, cx, cy - kSocketRadius, kJadeStone / 2.0f);
    Socket(c, cx, cy + kSocketRadius, kJadeStone / 2.0f);
    Socket(c, cx - kSocketRadius, cy, kPearlStone / 2.0f);
    Socket(c, cx + kSocketRadius, cy, kPearlStone / 2.0f);
    if (!withStones)
        return;
    CutStone(c, cx, cy, kHeartStone / 2.0f - 2, pal::kRed);
    RoundStone(c, cx, cy - kSocketRadius, kJadeStone / 2.0f - 2, pal::kJade, false);
    RoundStone(c, cx, cy + kSocketRadius, kJadeStone / 2.0f - 2, pal::kJade, false);
    RoundStone(c, cx - kSocketRadius, cy, kPearlStone / 2.0f - 2, pal::kIvory, true);
    RoundStone(c, cx + kSocketRadius, cy, kPearlStone / 2.0f - 2, pal::kIvory, true);
    for (int i = 0; i < 6; ++i) {
        const float a = i * kPi / 3 + 0.3f;
        Sparkle(c, cx + 150 * std::cos(a), cy + 150 * std::sin(a), 10, pal::kGoldLight);
    }
}

// The clasp: a gold bar with scrolled ends and one socket in the middle.
void Clasp(Canvas& c)
{
    const float w = kClaspWidth, h = kClaspHeight, cx = w / 2, cy = 60;
    const Paint gold = Linear(0, 0, pal::kGoldLight, w, h, Darker(pal::kGold, 0.3f));
    c.Shadow(RoundRect(10, cy - 18, w - 20, 36, 18), 2, 4, 6, 0.4f);
    c.Fill(RoundRect(10, cy - 18, w - 20, 36, 18), gold);
    c.Fill(Ring(Circle(22, cy, 16), 5), gold);
    c.Fill(Ring(Circle(w - 22, cy, 16), 5), gold);
    c.Fill(Circle(22, cy, 5), pal::kRed);
    c.Fill(Circle(w - 22, cy, 5), pal::kRed);
    c.Fill(Ring(Circle(cx, 12, 9), 4), gold); // the ring a cord goes through
    c.Fill(Capsule(cx, 20, cx, cy - 20, 4), gold);
    Socket(c, cx, cy, kAmberStone / 2.0f);
}

// Soft gold brush strokes radiating from the centre.
void Strokes(Canvas& c)
{
    const float s = static_cast<float>(c.Width()), cx = s / 2, cy = s / 2;
    Glow(c, cx, cy, s * 0.45f, pal::kGoldLight, 0.8f);
    Dice dice(46);
    for (int i = 0; i < 24; ++i) {
        const float a = i * 2 * kPi / 24 + dice.Range(-0.08f, 0.08f);
        const float r0 = dice.Range(70, 110), r1 = dice.Range(180, 235);
        c.Fill(Capsule(cx + r0 * std::cos(a), cy + r0 * std::sin(a), cx + r1 * std::cos(a), cy + r1 * std::sin(a),
                       dice.Range(3, 7)),
               WithAlpha(i % 3 == 0 ? pal::kGoldLight : pal::kGold, 0.55f), 3.0f);
    }
}

} // namespace

std::vector<ImageSpec> JewelGameImages()
{
    std::vector<ImageSpec> images;
    auto add = [&](const char* name, int w, int h, std::function<void(Canvas&)> draw) {
        images.push_back(ImageSpec{"", std::string("images/minigames/tree/") + name + ".png", w, h, 1, draw});
    };
    add("amulet_frame", kAmuletSize, kAmuletSize, [](Canvas& c) { AmuletFrame(c, false); });
    add("clasp", kClaspWidth, kClaspHeight, Clasp);
    add("heartstone", kHeartStone, kHeartStone,
        [](Canvas& c) { CutStone(c, kHeartStone / 2.0f, kHeartStone / 2.0f, kHeartStone / 2.0f - 4, pal::kRed); });
    add("jade", kJadeStone, kJadeStone,
        [](Canvas& c) { RoundStone(c, kJadeStone / 2.0f, kJadeStone / 2.0f, kJadeStone / 2.0f - 4, pal::kJade, false); });
    add("pearl", kPearlStone, kPearlStone, [](Canvas& c) {
        RoundStone(c, kPearlStone / 2.0f, kPearlStone / 2.0f, kPearlStone / 2.0f - 4, pal::kIvory, true);
    });
    add("amber", kAmberStone, kAmberStone,
        [](Canvas& c) { RoundStone(c, kAmberStone / 2.0f, kAmberStone / 2.0f, kAmberStone / 2.0f - 4, pal::kGold, false); });
    add("amulet", kAmuletSize, kAmuletSize, [](Canvas& c) { AmuletFrame(c, true); });
    add("strokes", 480, 480, Strokes);
    return images;
}

} // namespace datagen
