/*
 * Builds the list of pictures for the memory boards: one card per row of a face table, then the
 * closed card and the board. Nothing is drawn while the list is made; each entry holds a closure
 * that paints its picture when it is handed a canvas. A face's closure lays down the blank card
 * first and then calls the scene from the table. The scenes keep no state and place their shapes
 * by fixed offsets from the card's centre, painting from back to front.
 */
#include "tools/datagen/MemoryArt.h"

#include "tools/datagen/ArtShapes.h"

#include <cmath>
#include <string>

namespace datagen {

namespace {

constexpr float kW = kMemoryCardWidth;
constexpr float kH = kMemoryCardHeight;
// The centre is (40, 50) on the 80 by 100 card. The scenes' offsets are plain pixels, so another
// card size would move them without scaling them.
constexpr float kCx = kW / 2;
constexpr float kCy = kH / 2;

// An ivory card with a gold edge; the face's picture goes in its middle.
void Card(Canvas& c, const Rgba& face)
{
    const Sdf card = RoundRect(2, 2, kW - 4, kH - 4, 8);
    c.Fill(card, Linear(0, 0, Lighter(face, 0.35f), 0, kH, face), 1.2f);
    c.Fill(Ring(card, 1.2f), pal::kGold, 1.0f);
    // This line lies 7 pixels in from the card's edge. Moon's night panel starts at 8, so the line
    // still shows around it.
    c.Fill(Ring(RoundRect(7, 7, kW - 14, kH - 14, 5), 0.6f), WithAlpha(pal::kGold, 0.55f), 1.0f);
}

void Lotus(Canvas& c)
{
    const Rgba petal = Hex(0xF4B6C2);
    c.Fill(Ellipse(kCx, kCy + 18, 26, 8), pal::kJade, 1.2f);
    for (int i = -2; i <= 2; ++i) {
        // The five petals fan out around straight up, since y grows downwards: i = 0 gives the
        // angle -pi/2 and a petal centred at (40, 46). The ellipses are only shifted, not turned,
        // and each later one overlaps its left neighbour.
        const float a = -kPi / 2 + i * 0.42f;
        const float px = kCx + std::cos(a) * 12, py = kCy + 8 + std::sin(a) * 12;
        c.Fill(Ellipse(px, py, 6, 14), Linear(0, py - 12, Lighter(petal, 0.5f), 0, py + 12, petal), 1.2f);
    }
    c.Fill(Ellipse(kCx, kCy + 10, 8, 3.5f), pal::kGold, 1.2f);
}

void Koi(Canvas& c)
{
    const Rgba orange = Hex(0xE8743B);
    c.Fill(Circle(kCx, kCy, 30), WithAlpha(pal::kSkyDeep, 0.35f), 2.0f);
    // The tail goes first so that the body, which reaches kCx + 18, covers its point at kCx + 14.
    c.Fill(Polygon({kCx + 14, kCy, kCx + 30, kCy - 12, kCx + 26, kCy, kCx + 30, kCy + 12}), Darker(orange, 0.1f), 1.2f);
    c.Fill(Ellipse(kCx - 2, kCy, 20, 10), Linear(kCx - 22, 0, Lighter(orange, 0.3f), kCx + 18, 0, orange), 1.2f);
    c.Fill(Ellipse(kCx + 2, kCy - 3, 6, 3), pal::kIvory, 1.2f);
    c.Fill(Circle(kCx - 13, kCy - 2, 1.8f), pal::kInk, 1.0f);
}

void Lantern(Canvas& c)
{
    c.Fill(Capsule(kCx, 12, kCx, kCy - 18, 1.0f), pal::kInk);
    Glow(c, kCx, kCy + 2, 34, pal::kGoldLight, 0.45f);
    c.Fill(Ellipse(kCx, kCy + 2, 18, 22), Radial(kCx - 5, kCy - 4, 26, Hex(0xFF8A5C), pal::kRed), 1.2f);
    // The ribs share the body's centre and its half height of 22, so they meet at its top and
    // bottom; a change to the body must be made here too.
    for (float rx : {6.0f, 12.0f})
        c.Fill(Ring(Ellipse(kCx, kCy + 2, rx, 22), 0.6f), WithAlpha(pal::kRedDark, 0.5f));
    c.Fill(RoundRect(kCx - 9, kCy - 22, 18, 5, 1), pal::kGold);
    c.Fill(RoundRect(kCx - 9, kCy + 21, 18, 5, 1), pal::kGold);
    c.Fill(Capsule(kCx, kCy + 26, kCx, kCy + 36, 1.2f), pal::kRed);
}

void Teacup(Canvas& c)
{
    c.Fill(Ellipse(kCx, kCy + 20, 26, 6), pal::kIvoryShade, 1.2f);
    c.Fill(Ring(Circle(kCx + 20, kCy + 2, 8), 2.0f), pal::kJadeDark, 1.0f);
    // The rectangle begins at the ellipse's middle, y = 46, and keeps only the lower half as a
    // bowl. The tea's ellipse below has the same half width and centre height, which hides the
    // straight cut. The handle is painted earlier so that the cup covers its inner side.
    const Sdf cup = Intersect(Ellipse(kCx, kCy - 4, 22, 24), RoundRect(kCx - 30, kCy - 4, 60, 40, 0));
    c.Fill(cup, Linear(kCx - 22, 0, pal::kJadeLight, kCx + 22, 0, pal::kJade), 1.2f);
    c.Fill(Ellipse(kCx, kCy - 4, 22, 5), Hex(0xC89B4A), 1.2f);
    for (int i = 0; i < 3; ++i)
        c.Fill(Capsule(kCx - 8 + i * 8, kCy - 14, kCx - 6 + i * 8, kCy - 26, 1.2f), WithAlpha(pal::kInk, 0.25f), 1.5f);
}

void Fan(Canvas& c)
{
    // The outline starts at the pivot and then takes 13 points of an arc of radius 32 above it,
    // from 0.35 radians past the left horizontal to 0.35 short of the right one.
    std::vector<float> xy{kCx, kCy + 22};
    for (int i = 0; i <= 12; ++i) {
        const float a = kPi + 0.35f + i * (kPi - 0.7f) / 12;
        xy.push_back(kCx + std::cos(a) * 32);
        xy.push_back(kCy + 22 + std::sin(a) * 32);
    }
    const Sdf fan = Polygon(xy);
    c.Shadow(fan, 1, 2, 3, 0.25f);
    c.Fill(fan, Radial(kCx, kCy + 22, 34, pal::kGoldLight, pal::kRed), 1.2f);
    for (int i = 0; i <= 6; ++i) {
        // Seven ribs over the same angles fall on every second point of the outline; i = 3 points
        // straight up. Their length of 31 keeps them just inside the edge.
        const float a = kPi + 0.35f + i * (kPi - 0.7f) / 6;
        c.Fill(Capsule(kCx, kCy + 22, kCx + std::cos(a) * 31, kCy + 22 + std::sin(a) * 31, 0.6f), pal::kRedDark);
    }
    c.Fill(Circle(kCx, kCy + 22, 3), pal::kGold, 1.0f);
}

void Bridge(Canvas& c)
{
    c.Fill(RoundRect(8, kCy + 10, kW - 16, 26, 4), Linear(0, kCy + 10, pal::kSky, 0, kCy + 36, pal::kSkyDeep), 1.0f);
    // Only the part of the ring above y = 66, the ellipse's own middle, is kept, which leaves an
    // arch. The gold rail is the same ellipse moved up by 8.
    const Sdf arch = Intersect(Ring(Ellipse(kCx, kCy + 16, 28, 22), 3.0f), RoundRect(0, 0, kW, kCy + 16, 0));
    c.Fill(arch, pal::kRed, 1.2f);
    c.Fill(Intersect(Ring(Ellipse(kCx, kCy + 8, 28, 22), 1.0f), RoundRect(0, 0, kW, kCy + 10, 0)), pal::kGold, 1.0f);
    for (float x : {kCx - 16.0f, kCx, kCx + 16.0f}) {
        const float dx = (x - kCx) / 28;
        // Solves the rail's ellipse for y, so 28, 22 and kCy + 8 must match it. The middle post
        // runs from 36 to 44, the outer ones from about 40 to 48, each ending on the arch 8 lower.
        // The max keeps the root's argument from going negative for a post set beyond the half
        // width.
        const float top = kCy + 8 - 22 * std::sqrt(std::max(0.0f, 1 - dx * dx));
        c.Fill(Capsule(x, top, x, top + 8, 1.0f), pal::kRedDark);
    }
}

void Peach(Canvas& c)
{
    const Rgba peach = Hex(0xF29C8A);
    c.Fill(Ellipse(kCx + 10, kCy - 18, 10, 5), pal::kJade, 1.2f);
    c.Fill(Circle(kCx, kCy + 4, 20), Radial(kCx - 8, kCy - 4, 28, Lighter(peach, 0.45f), Darker(peach, 0.1f)), 1.2f);
    c.Fill(Capsule(kCx, kCy - 14, kCx + 2, kCy + 8, 0.8f), WithAlpha(Darker(peach, 0.3f), 0.6f), 1.2f);
}

void Crane(Canvas& c)
{
    c.Fill(Circle(kCx + 12, kCy - 20, 12), WithAlpha(pal::kRed, 0.8f), 1.2f);
    c.Fill(Capsule(kCx - 2, kCy + 12, kCx - 6, kCy + 34, 1.0f), pal::kInk);
    c.Fill(Capsule(kCx + 4, kCy + 12, kCx + 6, kCy + 34, 1.0f), pal::kInk);
    c.Fill(Ellipse(kCx, kCy + 4, 18, 11), Hex(0xFBF7EE), 1.2f);
    c.Fill(Polygon({kCx + 8, kCy - 2, kCx + 26, kCy + 6, kCx + 12, kCy + 10}), pal::kInk, 1.2f);
    // The neck starts inside the body and has its colour, so no joint shows.
    c.Fill(Capsule(kCx - 12, kCy, kCx - 16, kCy - 22, 2.2f), Hex(0xFBF7EE), 1.2f);
    c.Fill(Circle(kCx - 16, kCy - 24, 3.5f), pal::kRed, 1.0f);
    c.Fill(Polygon({kCx - 18, kCy - 24, kCx - 30, kCy - 20, kCx - 18, kCy - 21}), pal::kGold, 1.0f);
}

void Bamboo(Canvas& c)
{
    for (int s = 0; s < 2; ++s) {
        const float x = kCx - 9 + s * 18, top = 14.0f + s * 8;
        c.Fill(Capsule(x, top, x, kH - 14, 4.5f), Linear(x - 5, 0, pal::kJadeLight, x + 5, 0, pal::kJade), 1.2f);
        // The second stem starts 8 lower, which staggers the joints: 30, 48 and 66 on the first,
        // 38, 56 and 74 on the second.
        for (float y = top + 16; y < kH - 18; y += 18)
            c.Fill(Capsule(x - 5, y, x + 5, y, 1.0f), pal::kJadeDark);
    }
    c.Fill(Ellipse(kCx + 20, 30, 10, 3.5f), pal::kJade, 1.2f);
    c.Fill(Ellipse(kCx - 20, 48, 10, 3.5f), pal::kJade, 1.2f);
}

void Moon(Canvas& c)
{
    c.Fill(RoundRect(8, 8, kW - 16, kH - 16, 5), Linear(0, 8, Hex(0x3D3A6B), 0, kH - 8, Hex(0x6B4C7A)), 1.0f);
    Glow(c, kCx, kCy - 4, 30, pal::kGoldLight, 0.4f);
    // The cutting circle sits up and to the right and reaches past the moon's rim, so the crescent
    // opens that way.
    c.Fill(Subtract(Circle(kCx, kCy - 4, 18), Circle(kCx + 9, kCy - 10, 15)), pal::kGoldLight, 1.2f);
    Sparkle(c, kCx + 16, kCy + 20, 4, pal::kGoldLight);
    Sparkle(c, kCx - 20, kCy + 26, 3, pal::kIvory);
}

void Blossom(Canvas& c)
{
    const Rgba pink = Hex(0xF8C8D2);
    c.Fill(Capsule(12, kH - 20, kW - 14, 18, 1.6f), Hex(0x5A3A28), 1.2f);
    for (int f = 0; f < 2; ++f) {
        const float fx = kCx - 12 + f * 24, fy = kCy + 8 - f * 22;
        for (int i = 0; i < 5; ++i) {
            // Petals stand 72 degrees apart, the first straight up. Neighbouring centres are about
            // 8 pixels apart, less than two radii, so the petals merge into one flower.
            const float a = i * 2 * kPi / 5 - kPi / 2;
            c.Fill(Circle(fx + std::cos(a) * 7, fy + std::sin(a) * 7, 6), pink, 1.2f);
        }
        c.Fill(Circle(fx, fy, 3), pal::kGold, 1.0f);
    }
}

void Amulet(Canvas& c)
{
    Glow(c, kCx, kCy, 30, pal::kGoldLight, 0.35f);
    c.Fill(Ring(Circle(kCx, kCy - 26, 5), 1.2f), pal::kGold, 1.0f);
    c.Fill(Star(kCx, kCy + 2, 24, 12, 8), Radial(kCx - 6, kCy - 6, 30, pal::kGoldLight, pal::kGold), 1.2f);
    c.Fill(Circle(kCx, kCy + 2, 8), Radial(kCx - 2, kCy, 10, Hex(0xE85A5A), pal::kRedDark), 1.2f);
}

// The name becomes the picture's file name, so "koi" gives "koi.png"; draw expects the blank card
// to be on the canvas already.
struct Face {
    const char* name;
    void (*draw)(Canvas&);
};

const Face kFaces[] = {{"lotus", Lotus},   {"koi", Koi},     {"lantern", Lantern}, {"teacup", Teacup},
                       {"fan", Fan},       {"bridge", Bridge}, {"peach", Peach},   {"crane", Crane},
                       {"bamboo", Bamboo}, {"moon", Moon},   {"blossom", Blossom}, {"amulet", Amulet}};

} // namespace

std::vector<ImageSpec> MemoryImages()
{
    const std::string folder = "images/minigames/memory/";
    std::vector<ImageSpec> specs;
    for (const Face& face : kFaces) {
        // The closure copies this pointer and so does not depend on the loop's variable.
        void (*draw)(Canvas&) = face.draw;
        specs.push_back({"", folder + face.name + ".png", kMemoryCardWidth, kMemoryCardHeight, 1, [draw](Canvas& c) {
                             Card(c, pal::kIvory);
                             draw(c);
                         }});
    }
    // The card's back: jade lacquer with a gold lotus star.
    specs.push_back({"", folder + "closed.png", kMemoryCardWidth, kMemoryCardHeight, 1, [](Canvas& c) {
                         Card(c, pal::kJade);
                         c.Fill(Ring(Circle(kCx, kCy, 22), 1.2f), pal::kGold, 1.0f);
                         c.Fill(Star(kCx, kCy, 16, 7, 8), WithAlpha(pal::kGoldLight, 0.9f), 1.2f);
                         c.Fill(Circle(kCx, kCy, 4), pal::kRed, 1.0f);
                     }});
    // The board: paper on a lacquer tray.
    specs.push_back({"", folder + "back.png", kMemoryBoardSize, kMemoryBoardSize, 1, [](Canvas& c) {
                         const float s = kMemoryBoardSize;
                         c.Fill(RoundRect(0, 0, s, s, 18), Linear(0, 0, pal::kRed, s, s, pal::kRedDark), 1.2f);
                         Panel(c, 14, 14, s - 28, s - 28, 12);
                         // Seeding inside the closure restarts the sequence for every drawing. One
                         // more draw from the dice, or another seed, would move all the streaks
                         // that follow.
                         Dice dice(12);
                         for (int i = 0; i < 60; ++i) {
                             const float x = dice.Range(30, s - 30), y = dice.Range(30, s - 30);
                             c.Fill(Capsule(x, y, x + dice.Range(10, 40), y + dice.Range(-3, 3), 0.8f),
                                    WithAlpha(pal::kIvoryShade, 0.5f), 1.5f);
                         }
                     }});
    return specs;
}

} // namespace datagen
