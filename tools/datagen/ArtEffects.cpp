/*
 * Draws the banners, jars, orbs, rings and other effects, each onto a canvas whose size the caller
 * has chosen. Most shapes are set out as fractions of the width and height, while a few details
 * use fixed pixels and fit the sizes in the image list. Later fills cover earlier ones, so each
 * function works from back to front: shadow or glow, body, rim, then highlights. The functions
 * keep no state between calls, and those that switch on a kind or frame share the common parts
 * before or after the choice.
 */
#include "tools/datagen/ArtEffects.h"

#include "tools/datagen/ArtShapes.h"
#include "tools/datagen/Glyphs.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace datagen {

// Works in the box it is given rather than on the whole canvas, so a jar can be placed anywhere at
// any size.
void Jar(Canvas& c, float x, float y, float w, float h)
{
    // The neck reaches down to 0.28 of the height while the belly starts at 0.22. That overlap
    // makes the union one outline, so the rim drawn from it below runs round the jar without a
    // line across the neck.
    const Sdf body = Union(RoundRect(x + w * 0.1f, y + h * 0.22f, w * 0.8f, h * 0.76f, w * 0.3f), RoundRect(x + w * 0.28f, y + h * 0.08f, w * 0.44f, h * 0.2f, w * 0.06f));
    c.Shadow(body, 0, 3, 5, 0.3f);
    c.Fill(body, Linear(x, 0, WithAlpha(Hex(0xDFF3EE), 0.55f), x + w, 0, WithAlpha(Hex(0xA9D2C8), 0.45f)), 1.2f);
    c.Fill(Ring(body, 1.5f), WithAlpha(pal::kJadeDark, 0.8f));
    c.Fill(RoundRect(x + w * 0.22f, y, w * 0.56f, h * 0.1f, w * 0.04f), Linear(0, y, pal::kGoldLight, 0, y + h * 0.1f, pal::kGold));
    c.Fill(Capsule(x + w * 0.25f, y + h * 0.4f, x + w * 0.25f, y + h * 0.8f, w * 0.04f), WithAlpha(Hex(0xFFFFFF), 0.7f), 2.0f);
}

// A large decorative emblem for the banners that fly over the board.
void Banner(Canvas& c, int kind)
{
    // On the 400 x 200 picture the band runs from y = 60 to 132, and the medallion, with a radius
    // of 0.42 * 200 = 84, from 16 to 184. It stands out above and below the band and must be drawn
    // after it.
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const float cx = w / 2, cy = h / 2;
    // Ribbon behind.
    c.Fill(Polygon({w * 0.04f, cy - h * 0.12f, w * 0.2f, cy - h * 0.2f, w * 0.2f, cy + h * 0.16f, w * 0.04f, cy + h * 0.24f, w * 0.1f, cy + h * 0.05f}),
           pal::kRedDark, 1.2f);
    c.Fill(Polygon({w * 0.96f, cy - h * 0.12f, w * 0.8f, cy - h * 0.2f, w * 0.8f, cy + h * 0.16f, w * 0.96f, cy + h * 0.24f, w * 0.9f, cy + h * 0.05f}),
           pal::kRedDark, 1.2f);
    const Sdf band = RoundRect(w * 0.14f, cy - h * 0.2f, w * 0.72f, h * 0.36f, h * 0.06f);
    c.Shadow(band, 0, 3, 6, 0.35f);
    c.Fill(band, Linear(0, cy - h * 0.2f, Lighter(pal::kRed, 0.15f), 0, cy + h * 0.16f, pal::kRedDark));
    c.Fill(Ring(RoundRect(w * 0.16f, cy - h * 0.17f, w * 0.68f, h * 0.3f, h * 0.05f), 1.2f), pal::kGold);
    // Medallion.
    const float r = h * 0.42f;
    c.Shadow(Circle(cx, cy, r), 0, 3, 8, 0.4f);
    c.Fill(Circle(cx, cy, r), Radial(cx - r * 0.3f, cy - r * 0.3f, r * 1.4f, pal::kGoldLight, Darker(pal::kGold, 0.15f)));
    c.Fill(Circle(cx, cy, r * 0.82f), Radial(cx, cy - r * 0.2f, r, Lighter(pal::kJade, 0.2f), pal::kJadeDark));
    c.Fill(Ring(Circle(cx, cy, r * 0.72f), 1.0f), WithAlpha(pal::kGoldLight, 0.7f));
    // Half the emblem's height. At r = 84 it is 46.2, and even the star, at 1.05 times that, stays
    // inside the thin gold ring at 0.72 * 84 = 60.5.
    const float s = r * 0.55f;
    switch (kind) {
    case 0: // time is over: an hourglass
        c.Fill(Polygon({cx - s * 0.6f, cy - s, cx + s * 0.6f, cy - s, cx + s * 0.08f, cy, cx + s * 0.6f, cy + s, cx - s * 0.6f, cy + s, cx - s * 0.08f, cy}), pal::kIvory);
        c.Fill(Polygon({cx - s * 0.45f, cy + s * 0.85f, cx + s * 0.45f, cy + s * 0.85f, cx, cy + s * 0.35f}), pal::kGold);
        c.Fill(Capsule(cx - s * 0.7f, cy - s, cx + s * 0.7f, cy - s, s * 0.08f), pal::kRed);
        c.Fill(Capsule(cx - s * 0.7f, cy + s, cx + s * 0.7f, cy + s, s * 0.08f), pal::kRed);
        break;
    case 1: // level complete: a star
        c.Fill(Star(cx, cy + s * 0.05f, s * 1.05f, s * 0.45f, 5), Radial(cx, cy, s, pal::kGoldLight, pal::kGold));
        break;
    // Takes kind 2 and any other number, so an unknown kind still gets a complete picture.
    default: // time bonus: a clock face
        c.Fill(Circle(cx, cy, s), pal::kIvory);
        for (int i = 0; i < 12; ++i) {
            // Twelve dots, pi / 6 or 30 degrees apart.
            const float a = i * kPi / 6;
            c.Fill(Circle(cx + std::cos(a) * s * 0.8f, cy + std::sin(a) * s * 0.8f, s * 0.06f), pal::kJadeDark);
        }
        // y grows downwards, so subtracting from cy makes this hand point up.
        c.Fill(Capsule(cx, cy, cx, cy - s * 0.6f, s * 0.07f), pal::kInk);
        c.Fill(Capsule(cx, cy, cx + s * 0.45f, cy + s * 0.15f, s * 0.07f), pal::kRed);
        break;
    }
}

namespace {

// A small cut gem, jade in a gold setting.
void BannerGem(Canvas& c, float cx, float cy, float s)
{
    // The setting's radius of 1.1 s contains the whole gem, whose lowest point is 0.85 s below the
    // centre. The line and the light facet both lie on the gem's widest level, 0.25 s above the
    // centre, so these figures must change together.
    c.Shadow(Circle(cx, cy, s * 1.1f), 0, 2, 3, 0.35f);
    c.Fill(Circle(cx, cy, s * 1.1f), Radial(cx - s * 0.4f, cy - s * 0.4f, s * 2, pal::kGoldLight, Darker(pal::kGold, 0.2f)));
    const Sdf gem = Polygon({cx - s * 0.8f, cy - s * 0.25f, cx - s * 0.45f, cy - s * 0.65f, cx + s * 0.45f, cy - s * 0.65f,
                             cx + s * 0.8f, cy - s * 0.25f, cx, cy + s * 0.85f});
    c.Fill(gem, Linear(cx - s, cy - s, Lighter(pal::kJade, 0.45f), cx + s, cy + s, pal::kJadeDark));
    c.Fill(Capsule(cx - s * 0.8f, cy - s * 0.25f, cx + s * 0.8f, cy - s * 0.25f, 0.8f), WithAlpha(pal::kIvory, 0.8f));
    c.Fill(Polygon({cx - s * 0.45f, cy - s * 0.65f, cx - s * 0.1f, cy - s * 0.25f, cx - s * 0.55f, cy - s * 0.25f}),
           WithAlpha(Hex(0xFFFFFF), 0.45f));
}

} // namespace

// Sets the word over the points, or the word alone in the middle when points is zero or less. On
// 400 x 200 the band runs from y = 46 to 154. The word is 40 high and centred at 85 with points,
// at 100 without; the points are 24 high and centred at 129, so the two lines stay clear of each
// other.
void BonusBanner(Canvas& c, Glyphs& glyphs, int points)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const float cx = w / 2, top = h * 0.23f, bottom = h * 0.77f, mid = (top + bottom) / 2;
    const float left = w * 0.1f, right = w * 0.9f;
    // The ribbon's tails, folded behind the band.
    for (const float side : {-1.0f, 1.0f}) {
        // side mirrors one set of figures for both tails. On a width of 400 the left edge is 40
        // and the outer end 200 - 196 = 4; on the right they are 360 and 396.
        const float edge = side < 0 ? left : right, outer = cx + side * (w / 2 - 4);
        c.Fill(Polygon({edge + side * 16, top + 14, outer, top + 20, outer - side * 18, mid + 16, outer, bottom + 24,
                        edge + side * 16, bottom + 16}),
               pal::kRedDark, 1.2f);
        // The dark triangle joins the band's lower corner to the tail, which starts 16 pixels
        // further out and hangs lower, and so reads as the ribbon's fold.
        c.Fill(Polygon({edge, bottom - 6, edge + side * 16, bottom + 16, edge + side * 16, bottom - 6}), Darker(pal::kRedDark, 0.35f));
    }
    // Drawn after the tails so that the band and its shadow lie over them.
    const Sdf band = RoundRect(left, top, right - left, bottom - top, 14);
    c.Shadow(band, 0, 4, 7, 0.4f);
    c.Fill(band, Linear(0, top, Lighter(pal::kRed, 0.18f), 0, bottom, pal::kRedDark));
    c.Fill(Ring(RoundRect(left + 6, top + 6, right - left - 12, bottom - top - 12, 10), 1.4f), pal::kGold);
    // The word in ivory and gold on a dark edge, the points below it.
    const float wordHeight = (bottom - top) * 0.37f;
    const float wordY = points > 0 ? top + (bottom - top) * 0.36f : mid;
    Word(c, glyphs, kBannerFont, U"BONUS!", cx, wordY, wordHeight, 6,
         Linear(0, wordY - wordHeight / 2, Hex(0xFFFBEF), 0, wordY + wordHeight / 2, pal::kGoldLight), 2.5f,
         Darker(pal::kRedDark, 0.45f));
    if (points > 0) {
        std::u32string text = U"+";
        // to_string gives plain ASCII, so each char widens directly to a code point: 500 becomes
        // "+500".
        for (const char ch : std::to_string(points))
            text += static_cast<char32_t>(ch);
        Word(c, glyphs, kBannerFont, text, cx, top + (bottom - top) * 0.77f, (bottom - top) * 0.22f, 4, Solid(pal::kGoldLight),
             2.0f, Darker(pal::kRedDark, 0.45f));
    }
    // Gems clasp the band to its tails.
    for (const float x : {left, right})
        BannerGem(c, x, mid, 15);
    // A few sparkles about it.
    Sparkle(c, left + 30, top - 6, 12, pal::kGoldLight);
    Sparkle(c, right - 44, top - 10, 9, pal::kGoldLight);
    Sparkle(c, right - 18, bottom + 4, 11, pal::kGoldLight);
    Sparkle(c, left + 62, bottom + 10, 8, pal::kGoldLight);
}

// cx serves as the centre on both axes, so the canvas must be square.
void Ring3D(Canvas& c, const Rgba& colour)
{
    const float w = static_cast<float>(c.Width());
    const float cx = w / 2, r = w * 0.36f;
    Glow(c, cx, cx, w / 2, colour, 0.45f);
    c.Fill(Ring(Circle(cx, cx, r), w * 0.07f), Radial(cx - r * 0.4f, cx - r * 0.4f, r * 2, Lighter(colour, 0.6f), Darker(colour, 0.2f)), 1.2f);
    c.Fill(Ring(Circle(cx, cx, r), w * 0.015f), WithAlpha(Hex(0xFFFFFF), 0.6f));
}

void CollBlink(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    // Half the longer side, so on 80 x 96 the glow's radius of 48 reaches the top and bottom
    // edges.
    Glow(c, w / 2, h / 2, std::max(w, h) / 2, pal::kGoldLight, 0.7f);
    c.Fill(Ring(RoundRect(w * 0.12f, h * 0.1f, w * 0.76f, h * 0.8f, 8), 2.5f), pal::kGoldLight, 2.0f);
}

void GoldChain(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    // Links are 0.8 h apart, less than the half-widths of two neighbours together (0.5 h + 0.45
    // h), so they overlap. On 512 x 32 they stand at 16, 41.6, 67.2 and so on, 20 in all.
    for (float x = h * 0.5f; x < w; x += h * 0.8f) {
        // Each step adds one to x / (0.8 h), which starts at 0.625, so the whole part counts the
        // links and its parity alternates them between face-on and edge-on. The fraction keeps the
        // cast well away from rounding trouble.
        const bool flat = static_cast<int>(x / (h * 0.8f)) % 2 == 0;
        const Sdf link = flat ? Ring(Ellipse(x, h / 2, h * 0.5f, h * 0.3f), h * 0.08f) : Ring(Ellipse(x, h / 2, h * 0.45f, h * 0.12f), h * 0.06f);
        c.Fill(link, Linear(0, 0, pal::kGoldLight, 0, h, Darker(pal::kGold, 0.2f)), 1.2f);
    }
}

void Postcard(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Fill(RoundRect(0, 0, w, h, 8), Linear(0, 0, pal::kIvory, w, h, pal::kIvoryShade));
    c.Fill(Ring(RoundRect(10, 10, w - 20, h - 20, 5), 2), pal::kRed);
    // A stamp and a few address lines, drawn as plain rules.
    c.Fill(RoundRect(w - 90, 26, 60, 72, 4), pal::kJade);
    c.Fill(Ring(RoundRect(w - 86, 30, 52, 64, 3), 1.2f), pal::kIvory);
    c.Fill(Capsule(w / 2, 40, w / 2, h - 40, 1.0f), WithAlpha(pal::kInk, 0.3f));
    // The four rules lie at fixed heights of 140, 176, 212 and 248, below the stamp, which ends at
    // 98.
    for (int i = 0; i < 4; ++i)
        c.Fill(Capsule(w / 2 + 20, 140 + i * 36.0f, w - 40, 140 + i * 36.0f, 0.8f), WithAlpha(pal::kInk, 0.35f));
}

void Pollen(Canvas& c)
{
    // Places its two cells itself, blue then yellow: on a width of 64 the centres are 16 and 48.
    // The glow's radius of 0.48 cells keeps it from spilling into the neighbour.
    const int cell = c.Width() / 2;
    const Rgba colours[2] = {pal::kBlue, pal::kYellow};
    for (int i = 0; i < 2; ++i) {
        const float cx = cell * i + cell / 2.0f, cy = c.Height() / 2.0f;
        Glow(c, cx, cy, cell * 0.48f, colours[i], 0.6f);
        c.Fill(Circle(cx, cy, cell * 0.22f), Radial(cx - 3, cy - 3, cell * 0.3f, Lighter(colours[i], 0.7f), colours[i]));
    }
}

void Orb(Canvas& c, const Rgba& colour, int kind)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const float cx = w / 2, cy = h / 2;
    switch (kind) {
    case 0: // blink
        Sparkle(c, cx, cy, w * 0.48f, colour);
        break;
    case 1: // shine behind the girl
        Glow(c, cx, cy, w / 2, Lighter(colour, 0.3f), 0.75f);
        for (int i = 0; i < 12; ++i) {
            const float a = i * kPi / 6;
            // Each ray is a thin triangle 0.16 radians wide, about 9 degrees out of every 30. Its
            // colour fades to nothing at w / 2, the same distance as its outer corners, so the
            // straight outer edge does not show.
            c.Fill(Polygon({cx, cy, cx + std::cos(a - 0.08f) * w * 0.5f, cy + std::sin(a - 0.08f) * w * 0.5f, cx + std::cos(a + 0.08f) * w * 0.5f, cy + std::sin(a + 0.08f) * w * 0.5f}),
                   Radial(cx, cy, w / 2, WithAlpha(Lighter(colour, 0.6f), 0.5f), WithAlpha(colour, 0)), 3.0f);
        }
        break;
    default: // big and small drops
        Glow(c, cx, cy, w / 2, colour, 0.45f);
        c.Fill(Circle(cx, cy, w * 0.3f), Radial(cx - w * 0.1f, cy - w * 0.1f, w * 0.4f, Lighter(colour, 0.75f), Darker(colour, 0.1f)));
        c.Fill(Circle(cx - w * 0.1f, cy - w * 0.1f, w * 0.07f), WithAlpha(Hex(0xFFFFFF), 0.9f));
        break;
    }
}

void JarProgress(Canvas& c, const Rgba& colour)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Fill(RoundRect(0, 0, w, h, w * 0.3f), Linear(0, 0, Lighter(colour, 0.4f), 0, h, Darker(colour, 0.1f)));
    // The seed comes from the colour's red part, which lets jars of different colours have
    // different bubbles. The cast drops the fraction, so reds that differ by less than a hundredth
    // may share one pattern.
    Dice dice(static_cast<uint32_t>(colour.r * 100));
    for (int i = 0; i < 10; ++i)
        c.Fill(Circle(dice.Range(w * 0.15f, w * 0.85f), dice.Range(h * 0.1f, h * 0.9f), dice.Range(2, 5)), WithAlpha(Hex(0xFFFFFF), 0.5f));
}

void LineDone(Canvas& c)
{
    // The stroke that crosses a found name off the hidden-object list. The
    // list places the picture centred in the name's cell (145 wide) with its
    // top a third of its height plus 5 below the cell's top, where the
    // name's capitals begin; so the picture is narrower than a cell, and
    // its brush stroke runs 9 pixels down it, through the middle of the
    // name's letters. A stroke drawn a little aslant, thicker in the middle.
    const float w = static_cast<float>(c.Width());
    constexpr float kRow = 9.0f;
    // The corners go along the upper edge from left to right and back along the lower one. The
    // stroke is 5.2 thick in the middle, from 6.4 to 11.6, and about 2 at either end.
    const Sdf stroke = Polygon({3, kRow + 0.5f, w * 0.5f, kRow - 2.6f, w - 3, kRow - 1.4f, w - 4, kRow + 0.8f,
                                w * 0.5f, kRow + 2.6f, 4, kRow + 2.4f});
    c.Fill(stroke, Linear(0, 0, pal::kRed, w, 0, pal::kRedDark), 1.0f);
}

void SpyHint(Canvas& c)
{
    const float w = static_cast<float>(c.Width());
    const float cx = w / 2;
    // Clear at the centre and denser towards the rim, so whatever lies under the hint stays
    // visible.
    c.Fill(Circle(cx, cx, w * 0.46f), Radial(cx, cx, w * 0.46f, WithAlpha(pal::kGoldLight, 0.0f), WithAlpha(pal::kGoldLight, 0.55f)), 4.0f);
    c.Fill(Ring(Circle(cx, cx, w * 0.42f), 2.5f), pal::kGold, 1.5f);
}

void EffectMode(Canvas& c)
{
    const float w = static_cast<float>(c.Width());
    Glow(c, w / 2, w / 2, w / 2, pal::kGoldLight, 0.5f);
    c.Fill(Star(w / 2, w / 2, w * 0.42f, w * 0.16f, 8), Radial(w / 2, w / 2, w * 0.42f, Hex(0xFFFFFF), WithAlpha(pal::kGold, 0.3f)), 1.5f);
}

// frame picks the cell and must lie between 0 and kLightningFrames - 1, since it indexes the glow
// table unchecked. The width is used for both axes, so a cell must be square.
void Lightning(Canvas& c, int frame)
{
    // Four cells that flicker in turn as a spark falls: a full bolt, its
    // mirror, a thin afterglow and a last star. White-blue, so that the
    // sparks' colours tint it.
    const float w = static_cast<float>(c.Width());
    static const float kGlow[kLightningFrames] = {0.85f, 0.7f, 0.45f, 0.3f};
    Glow(c, w / 2, w / 2, w / 2, Hex(0xCFE6FF), kGlow[frame]);
    if (frame == 3) {
        c.Fill(Star(w / 2, w / 2, w * 0.36f, w * 0.08f, 4), Hex(0xFFFFFF), 1.0f);
        return;
    }
    const float s = frame == 1 ? -1.0f : 1.0f; // the mirrored bolt
    // Maps a fraction of the width to a pixel, reflected about the middle when s is -1: on a
    // 32-wide cell 0.3 gives 9.6, or 22.4 mirrored. Heights are left alone, so the bolt still
    // strikes downwards.
    auto X = [&](float fx) { return w / 2 + s * (fx - 0.5f) * w; };
    const Sdf bolt = Polygon({X(0.55f), w * 0.05f, X(0.3f), w * 0.55f, X(0.48f), w * 0.55f, X(0.4f), w * 0.95f, X(0.72f),
                              w * 0.42f, X(0.53f), w * 0.42f});
    if (frame == 2) {
        // The afterglow is the bolt's outline without its fill; returning here keeps the solid
        // bolt for frames 0 and 1.
        c.Fill(Ring(bolt, 1.0f), WithAlpha(Hex(0xFFFFFF), 0.8f), 1.0f);
        return;
    }
    c.Fill(bolt, Hex(0xFFFFFF), 1.0f);
    c.Fill(Ring(bolt, 1.2f), Hex(0xBFE7FF), 1.0f);
}

} // namespace datagen
