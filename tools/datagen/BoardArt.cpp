#include "tools/datagen/BoardArt.h"

#include "tools/datagen/Glyphs.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace datagen {

namespace {

constexpr float kPi = 3.14159265f;

// Tile geometry inside its picture: the face at the top right, the body
// swept from it toward the lower left.
constexpr float kFaceX = 10, kFaceY = 0, kFaceW = 48, kFaceH = 62, kFaceRadius = 6;
constexpr float kDepthX = -10, kDepthY = 7;
// The middle of the face, where the symbols are centred.
constexpr float kCx = kFaceX + kFaceW / 2, kCy = kFaceY + kFaceH / 2;

const char* const kSans = "DejaVuSans.ttf";
const char* const kSansBold = "DejaVuSans-Bold.ttf";
const char* const kSerifBold = "DejaVuSerif-Bold.ttf";

// Colours of the tiles beside the common palette.
const Rgba kRose = Hex(0xC4487A);
const Rgba kSeasonBlue = Hex(0x2F78B7);
const Rgba kRust = Hex(0xC0612A);
const Rgba kLeaf = Hex(0x3E9A4B);
const Rgba kPink = Hex(0xF08DB0);

// What tells one tileset from another: the tile's materials and the inks of
// the suits. The symbols keep their shapes in every set, so a player who
// knows one set reads the other at once.
struct TileLook {
    Rgba faceLight, faceShade;   // the face, lit and in shade
    Rgba slabLight, slabDark;    // the body between face and back
    Rgba seam;                   // the light line where body and back meet
    Rgba faceEdge;               // the line round the face
    Rgba back, backDark;         // the back, and the turned-down tile's face
    Rgba backOrnament;           // the lattice and emblem on a turned-down tile
    Rgba blue, red, green;       // the suits' three inks
    Rgba numeral;                // the numbers' ink
    bool glaze = false;          // porcelain: a painted double rim on every face
};

// Ivory faces on jade backs.
const TileLook kClassic{Hex(0xFFFCF2), Hex(0xEFE3C8), Hex(0xDCC8A2), Hex(0xA58A5E), Hex(0xF4E6C4), Hex(0x7A6040),
                        pal::kJade,    pal::kJadeDark, pal::kGoldLight, Hex(0x244A86), pal::kRed,     pal::kJade,
                        Hex(0x244A86), false};
// Blue-and-white porcelain: cool white glazed faces with a painted cobalt rim
// on dusk-blue backs; the suits in cobalt, vermilion and teal, the numbers in
// vermilion.
const TileLook kPorcelain{Hex(0xFBFDFF), Hex(0xD9E3EF), Hex(0xC9D6E6), Hex(0x7F93B3), Hex(0xEEF4FB), Hex(0x3F5A88),
                          Hex(0x34589C), Hex(0x1B2F5C), Hex(0xDCE8F8), Hex(0x1D4FA6), Hex(0xD0452E), Hex(0x17857D),
                          Hex(0xB8321F), true};

Sdf Face(float ox, float oy)
{
    return RoundRect(ox + kFaceX, oy + kFaceY, kFaceW, kFaceH, kFaceRadius);
}

// The face swept along the depth from t0 to t1 (0 = the face, 1 = the back).
Sdf Sweep(float ox, float oy, float t0, float t1)
{
    Sdf shape = Face(ox + kDepthX * t0, oy + kDepthY * t0);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        const float t = t0 + (t1 - t0) * i / steps;
        shape = Union(shape, Face(ox + kDepthX * t, oy + kDepthY * t));
    }
    return shape;
}

// The whole tile without symbol: back, ivory slab, face. (ox, oy) is the
// picture's top-left corner on the canvas. The light comes from the upper
// right, so the side toward the lower left lies in shade: darker than the
// face, with a light seam between slab and back and a firm dark edge, so that
// in a pile (6 pixels right and 5 up a layer) every layer's side shows as a
// band of its own.
void TileBody(Canvas& c, const TileLook& look, float ox, float oy, bool darkFace = false)
{
    const Sdf whole = Sweep(ox, oy, 0, 1);
    // The back, darker toward the lower left.
    c.Fill(Sweep(ox, oy, 0.42f, 1),
           Linear(ox + kFaceX + kFaceW, oy, Darker(look.back, 0.1f), ox, oy + kTileHeight, Darker(look.backDark, 0.3f)));
    // The slab between back and face, in shade.
    c.Fill(Sweep(ox, oy, 0, 0.46f), Linear(ox + kFaceX + kFaceW, oy, look.slabLight, ox, oy + kTileHeight, look.slabDark));
    // A light seam where slab and back meet.
    c.Fill(Intersect(Ring(Face(ox + kDepthX * 0.45f, oy + kDepthY * 0.45f), 0.5f),
                     Subtract(whole, Face(ox + kDepthX * 0.3f, oy + kDepthY * 0.3f))),
           WithAlpha(look.seam, 0.8f));
    // The face, lit from the upper right.
    const Sdf face = Face(ox, oy);
    if (darkFace)
        c.Fill(face, Linear(ox + kFaceX + kFaceW, oy, Lighter(look.back, 0.15f), ox + kFaceX, oy + kFaceH, look.backDark));
    else
        c.Fill(face, Linear(ox + kFaceX + kFaceW, oy, look.faceLight, ox + kFaceX, oy + kFaceH, look.faceShade));
    // Edge light on the face's rim, a shaded line where the face meets the
    // side, and a dark contour round the tile, so neighbouring tiles and the
    // layers of a pile stay apart on any ground.
    c.Fill(Intersect(Ring(Face(ox - 0.6f, oy + 0.6f), 0.7f), face), WithAlpha(Hex(0xFFFFFF), darkFace ? 0.25f : 0.8f));
    c.Fill(Ring(face, 0.5f), WithAlpha(look.faceEdge, 0.8f));
    c.Fill(Ring(whole, 0.7f), WithAlpha(pal::kInk, 0.85f));
}

// An inner frame line in a family's colour.
void FaceFrame(Canvas& c, const Rgba& colour, float inset = 3.0f, float width = 0.8f)
{
    c.Fill(Ring(RoundRect(kFaceX + inset, kFaceY + inset, kFaceW - 2 * inset, kFaceH - 2 * inset, kFaceRadius - 2), width),
           colour);
}

// ---------------------------------------------------------------- suits

// A coin-like dot: a coloured disc with an ivory ring and a bright centre.
void Dot(Canvas& c, const TileLook& look, float x, float y, float r, const Rgba& colour)
{
    c.Fill(Circle(x, y, r), Radial(x - r * 0.35f, y - r * 0.35f, r * 1.4f, Lighter(colour, 0.25f), Darker(colour, 0.2f)));
    c.Fill(Ring(Circle(x, y, r * 0.62f), std::max(0.5f, r * 0.09f)), look.faceLight);
    c.Fill(Circle(x, y, r * 0.28f), Lighter(colour, 0.55f));
}

void Dots(Canvas& c, const TileLook& look, int n)
{
    const Rgba blue = look.blue, red = look.red, jade = look.green;
    struct P {
        float x, y, r;
        Rgba colour;
    };
    std::vector<P> dots;
    switch (n) {
    case 1:
        c.Fill(Circle(kCx, kCy, 19), Radial(kCx, kCy, 19, Lighter(Lighter(jade, 0.45f), 0.3f), jade));
        for (int i = 0; i < 12; ++i) {
            const float a = i * kPi / 6;
            c.Fill(Circle(kCx + 15.5f * std::cos(a), kCy + 15.5f * std::sin(a), 2.2f), look.faceLight);
        }
        dots.push_back({kCx, kCy, 11, red});
        break;
    case 2:
        dots = {{kCx, kCy - 13, 9.5f, jade}, {kCx, kCy + 13, 9.5f, blue}};
        break;
    case 3:
        dots = {{kCx - 11, kCy - 16, 7.5f, blue}, {kCx, kCy, 7.5f, red}, {kCx + 11, kCy + 16, 7.5f, jade}};
        break;
    case 4:
    case 5:
        dots = {{kCx - 10, kCy - 13, 8, blue}, {kCx + 10, kCy - 13, 8, jade}, {kCx - 10, kCy + 13, 8, jade}, {kCx + 10, kCy + 13, 8, blue}};
        if (n == 5) {
            for (P& p : dots) {
                p.x = kCx + (p.x - kCx) * 1.1f;
                p.y = kCy + (p.y - kCy) * 1.25f;
                p.r = 6.8f;
            }
            dots.push_back({kCx, kCy, 6.8f, red});
        }
        break;
    case 6:
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 2; ++col)
                dots.push_back({kCx + (col ? 9.5f : -9.5f), kCy + (row - 1) * 17.0f, 7.2f, row == 0 ? jade : red});
        break;
    case 7:
        for (int i = 0; i < 3; ++i)
            dots.push_back({kCx - 12 + i * 12.0f, kCy - 20 + i * 4.5f, 5.4f, jade});
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col)
                dots.push_back({kCx + (col ? 9 : -9), kCy + 4 + row * 14.0f, 6.2f, red});
        break;
    case 8:
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 2; ++col)
                dots.push_back({kCx + (col ? 9.5f : -9.5f), kCy - 19.5f + row * 13.0f, 6.0f, blue});
        break;
    default:
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                dots.push_back({kCx + (col - 1) * 13.0f, kCy + (row - 1) * 17.5f, 6.0f, row == 0 ? blue : row == 1 ? red : jade});
        break;
    }
    for (const P& p : dots)
        Dot(c, look, p.x, p.y, p.r, p.colour);
}

// A vertical bar with rounded ends and a knot in the middle.
void Bar(Canvas& c, float x, float y, float length, float width, const Rgba& colour)
{
    const float h = length / 2;
    c.Fill(Capsule(x, y - h + width / 2, x, y + h - width / 2, width / 2),
           Linear(x - width / 2, 0, Lighter(colour, 0.35f), x + width / 2, 0, Darker(colour, 0.15f)));
    c.Fill(Capsule(x - width * 0.55f, y, x + width * 0.55f, y, std::max(0.7f, width * 0.16f)), Darker(colour, 0.35f));
    c.Fill(Capsule(x - width * 0.15f, y - h + width * 0.8f, x - width * 0.15f, y - width * 0.5f, std::max(0.45f, width * 0.1f)),
           WithAlpha(Hex(0xFFFFFF), 0.45f));
}

void Bars(Canvas& c, const TileLook& look, int n)
{
    const Rgba jade = look.green, red = look.red, blue = look.blue;
    switch (n) {
    case 1:
        Bar(c, kCx, kCy + 3, 44, 9, jade);
        c.Fill(Star(kCx, kCy - 22, 5.5f, 2.4f, 4), red);
        break;
    case 2:
        Bar(c, kCx, kCy - 13, 23, 6.5f, jade);
        Bar(c, kCx, kCy + 13, 23, 6.5f, blue);
        break;
    case 3:
        Bar(c, kCx, kCy - 13, 23, 6.5f, red);
        Bar(c, kCx - 9, kCy + 13, 23, 6.5f, jade);
        Bar(c, kCx + 9, kCy + 13, 23, 6.5f, jade);
        break;
    case 4:
    case 5:
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col)
                Bar(c, kCx + (col ? 11.5f : -11.5f), kCy + (row ? 13.0f : -13.0f), 23, 6.5f, row == col ? jade : blue);
        if (n == 5)
            Bar(c, kCx, kCy, 23, 6.5f, red);
        break;
    case 6:
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                Bar(c, kCx + (col - 1) * 12.5f, kCy + (row ? 13.0f : -13.0f), 23, 6.0f, row ? jade : blue);
        break;
    case 7:
        Bar(c, kCx, kCy - 18, 16, 6.0f, red);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                Bar(c, kCx + (col - 1) * 12.5f, kCy + 1 + row * 17.0f, 15, 5.8f, jade);
        break;
    case 8:
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 4; ++col)
                Bar(c, kCx - 14.4f + col * 9.6f, kCy + (row ? 13.0f : -13.0f), 23, 5.0f, col == 1 || col == 2 ? jade : blue);
        break;
    default:
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                Bar(c, kCx + (col - 1) * 12.5f, kCy + (row - 1) * 17.5f, 15, 5.8f, col == 0 ? jade : col == 1 ? red : blue);
        break;
    }
}

void Numeral(Canvas& c, Glyphs& glyphs, const TileLook& look, int n)
{
    glyphs.Draw(c, kSerifBold, static_cast<char32_t>('0' + n), kCx, kCy - 4, 30, 38,
                Linear(0, kCy - 22, Lighter(look.numeral, 0.15f), 0, kCy + 14, Darker(look.numeral, 0.25f)));
    // The suit's mark: a small lozenge between two dots, in the other ink.
    const Rgba mark = look.glaze ? look.blue : look.red;
    const float y = kCy + 22;
    c.Fill(Polygon({kCx, y - 4.5f, kCx + 4, y, kCx, y + 4.5f, kCx - 4, y}), mark);
    c.Fill(Circle(kCx, y, 1.2f), look.faceLight);
    c.Fill(Circle(kCx - 8, y, 1.4f), mark);
    c.Fill(Circle(kCx + 8, y, 1.4f), mark);
}

// ---------------------------------------------------------------- flowers and seasons

// A pointed petal from (x, y) outwards at `angle`.
Sdf Petal(float x, float y, float angle, float length, float width)
{
    std::vector<float> xy;
    const float ca = std::cos(angle), sa = std::sin(angle);
    const int n = 10;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i <= n; ++i) {
            const float t = side == 0 ? static_cast<float>(i) / n : 1.0f - static_cast<float>(i) / n;
            const float along = t * length;
            const float across = (side == 0 ? 1 : -1) * width / 2 * std::sin(t * kPi) * (1.0f - 0.25f * t);
            xy.push_back(x + along * ca - across * sa);
            xy.push_back(y + along * sa + across * ca);
        }
    return Polygon(std::move(xy));
}

void Corner(Canvas& c, Glyphs& glyphs, int n, const Rgba& colour)
{
    glyphs.Draw(c, kSansBold, static_cast<char32_t>('0' + n), kFaceX + 8, kFaceY + 9, 6, 8, Solid(colour));
}

void Flower(Canvas& c, Glyphs& glyphs, int which)
{
    FaceFrame(c, kRose);
    Corner(c, glyphs, which + 1, kRose);
    const float x = kCx, y = kCy + 2;
    switch (which) {
    case 0: // plum blossom: five round petals
        c.Fill(Capsule(x - 16, y + 20, x + 2, y + 6, 1.3f), Hex(0x6B4A2E));
        for (int i = 0; i < 5; ++i) {
            const float a = -kPi / 2 + i * 2 * kPi / 5;
            c.Fill(Circle(x + 8.5f * std::cos(a), y - 2 + 8.5f * std::sin(a), 7), Radial(x, y - 2, 16, Hex(0xFFFFFF), kPink));
        }
        c.Fill(Circle(x, y - 2, 4.2f), pal::kGold);
        for (int i = 0; i < 5; ++i) {
            const float a = -kPi / 2 + kPi / 5 + i * 2 * kPi / 5;
            c.Fill(Circle(x + 5.5f * std::cos(a), y - 2 + 5.5f * std::sin(a), 0.9f), pal::kRedDark);
        }
        break;
    case 1: // tulip: a cup of three petals on a stem
        c.Fill(Capsule(x, y + 22, x, y - 2, 1.2f), kLeaf);
        c.Fill(Petal(x, y + 21, -kPi / 2 - 0.55f, 18, 7), kLeaf);
        c.Fill(Petal(x, y + 21, -kPi / 2 + 0.5f, 14, 6), kLeaf);
        c.Fill(Petal(x - 2, y + 2, -kPi / 2 - 0.35f, 19, 11), Linear(0, y - 16, Hex(0xF26B6B), 0, y + 2, pal::kRed));
        c.Fill(Petal(x + 2, y + 2, -kPi / 2 + 0.35f, 19, 11), Linear(0, y - 16, Hex(0xF26B6B), 0, y + 2, pal::kRed));
        c.Fill(Petal(x, y + 3, -kPi / 2, 20, 11), Linear(0, y - 17, Hex(0xFF8C8C), 0, y + 3, Hex(0xD33A3A)));
        break;
    case 2: // daisy: many thin golden petals
        for (int i = 0; i < 14; ++i) {
            const float a = i * 2 * kPi / 14;
            c.Fill(Petal(x, y - 2, a, 17, 5.5f), Linear(x, y - 2, Hex(0xFFE38A), x + 17 * std::cos(a), y - 2 + 17 * std::sin(a), pal::kGold));
        }
        c.Fill(Circle(x, y - 2, 5.5f), Radial(x - 1.5f, y - 3.5f, 6, Hex(0xA0653A), Hex(0x5E3A1E)));
        break;
    default: // lotus over water
        c.Fill(Capsule(x - 18, y + 20, x + 18, y + 20, 1.1f), WithAlpha(kSeasonBlue, 0.6f));
        c.Fill(Capsule(x - 12, y + 24, x + 12, y + 24, 0.9f), WithAlpha(kSeasonBlue, 0.45f));
        for (int i = -2; i <= 2; ++i) {
            if (i == 0)
                continue;
            c.Fill(Petal(x, y + 16, -kPi / 2 + i * 0.45f, 27 - std::abs(i) * 4.0f, 12), Linear(0, y - 10, Hex(0xFFFFFF), 0, y + 16, kPink));
        }
        c.Fill(Petal(x, y + 16, -kPi / 2, 33, 14), Linear(0, y - 17, Hex(0xFFF4F8), 0, y + 16, Hex(0xE86F9C)));
        break;
    }
}

void Season(Canvas& c, Glyphs& glyphs, int which)
{
    FaceFrame(c, kSeasonBlue);
    Corner(c, glyphs, which + 1, kSeasonBlue);
    switch (which) {
    case 0: // spring: a clover
        glyphs.Draw(c, kSans, U'\u2618', kCx, kCy + 2, 36, 42, Linear(0, kCy - 18, Lighter(kLeaf, 0.2f), 0, kCy + 20, Darker(kLeaf, 0.2f)));
        break;
    case 1: // summer: the sun
        glyphs.Draw(c, kSans, U'\u2600', kCx, kCy + 2, 38, 38, Radial(kCx, kCy + 2, 19, Hex(0xFFC23A), Hex(0xE07B1F)));
        break;
    case 2: { // autumn: a falling leaf with its veins
        const float a = -kPi / 2 + 0.6f, bx = kCx - 11, by = kCy + 17;
        c.Fill(Capsule(bx - 4, by + 4, bx + 2, by - 2, 1.2f), Hex(0x7A4320));
        c.Fill(Petal(bx, by, a, 38, 24), Linear(bx, by, kRust, bx + 30, by - 30, Hex(0xF0A23E)));
        const float ca = std::cos(a), sa = std::sin(a);
        c.Fill(Capsule(bx, by, bx + 33 * ca, by + 33 * sa, 0.7f), WithAlpha(Hex(0x7A4320), 0.8f));
        for (int i = 1; i <= 3; ++i) {
            const float t = i * 8.0f;
            for (int side = -1; side <= 1; side += 2) {
                const float ex = t + 5, ey = side * 6.5f;
                c.Fill(Capsule(bx + t * ca, by + t * sa, bx + ex * ca - ey * sa, by + ex * sa + ey * ca, 0.5f),
                       WithAlpha(Hex(0x7A4320), 0.6f));
            }
        }
        break;
    }
    default: // winter: a snowflake
        glyphs.Draw(c, kSans, U'\u2744', kCx, kCy + 2, 38, 40, Linear(0, kCy - 18, Hex(0x7FB8E6), 0, kCy + 20, kSeasonBlue));
        break;
    }
}

// ---------------------------------------------------------------- single faces and specials

void Single(Canvas& c, Glyphs& glyphs, const TileLook& look, int face)
{
    switch (face) {
    case 32:
    case 33:
    case 34:
    case 35: {
        // The four directions: an arrow in a thin ring.
        static const char32_t kArrows[4] = {U'\u2B06', U'\u27A1', U'\u2B07', U'\u2B05'};
        c.Fill(Ring(Circle(kCx, kCy, 19), 0.8f), WithAlpha(look.green, 0.8f));
        glyphs.Draw(c, kSans, kArrows[face - 32], kCx, kCy, 26, 26, Linear(0, kCy - 14, Lighter(Darker(look.green, 0.4f), 0.2f), 0, kCy + 14, Darker(look.green, 0.4f)));
        break;
    }
    case 40:
        glyphs.Draw(c, kSans, U'\u2605', kCx, kCy, 40, 40, Linear(0, kCy - 20, Hex(0xE0464E), 0, kCy + 20, pal::kRedDark));
        break;
    case 41: // a crescent moon with a small star
        c.Fill(Subtract(Circle(kCx - 2, kCy, 17), Circle(kCx + 6, kCy - 4, 14.5f)),
               Linear(0, kCy - 17, Lighter(look.blue, 0.3f), 0, kCy + 17, Darker(look.blue, 0.2f)));
        c.Fill(Star(kCx + 9, kCy + 6, 5, 2.2f, 5), pal::kGold);
        break;
    default:
        glyphs.Draw(c, kSans, U'\u2756', kCx, kCy, 38, 38, Linear(0, kCy - 20, Lighter(look.green, 0.2f), 0, kCy + 20, Darker(look.green, 0.4f)));
        break;
    }
}

// The back: a face of the back's colour with a lattice and an emblem.
void Back(Canvas& c, Glyphs& glyphs, const TileLook& look)
{
    const Rgba ornament = look.backOrnament;
    const Sdf inner = RoundRect(kFaceX + 4, kFaceY + 4, kFaceW - 8, kFaceH - 8, 3);
    c.Fill(Ring(inner, 0.9f), ornament);
    for (int i = -4; i <= 4; ++i) {
        const float o = i * 12.0f;
        c.Fill(Intersect(Capsule(kCx + o - 30, kCy - 30 * 1.3f, kCx + o + 30, kCy + 30 * 1.3f, 0.45f), inner), WithAlpha(ornament, 0.35f));
        c.Fill(Intersect(Capsule(kCx + o + 30, kCy - 30 * 1.3f, kCx + o - 30, kCy + 30 * 1.3f, 0.45f), inner), WithAlpha(ornament, 0.35f));
    }
    c.Fill(Circle(kCx, kCy, 11), Radial(kCx, kCy, 11, Lighter(look.back, 0.1f), look.backDark));
    glyphs.Draw(c, kSans, U'\u2726', kCx, kCy, 17, 17, Linear(0, kCy - 8, Hex(0xFFF0B8), 0, kCy + 8, pal::kGold));
}

void SpecialFrame(Canvas& c)
{
    c.Fill(RoundRect(kFaceX + 2.5f, kFaceY + 2.5f, kFaceW - 5, kFaceH - 5, kFaceRadius - 1.5f), WithAlpha(pal::kGoldLight, 0.28f));
    FaceFrame(c, pal::kGold, 2.8f, 1.3f);
}

void Eye(Canvas& c, const TileLook& look)
{
    const Sdf almond = Intersect(Circle(kCx, kCy + 13, 22), Circle(kCx, kCy - 13, 22));
    c.Fill(almond, look.faceLight);
    c.Fill(Ring(almond, 1.3f), pal::kInk);
    c.Fill(Intersect(Circle(kCx, kCy, 7.5f), almond), Radial(kCx - 2, kCy - 2, 8, Hex(0x6FB2E8), look.blue));
    c.Fill(Circle(kCx, kCy, 3.2f), pal::kInk);
    c.Fill(Circle(kCx + 2.2f, kCy - 2.4f, 1.4f), Hex(0xFFFFFF));
    for (int i = -2; i <= 2; ++i) {
        const float a = -kPi / 2 + i * 0.38f;
        c.Fill(Capsule(kCx + 14 * std::cos(a), kCy + 4 + 14 * std::sin(a), kCx + 18.5f * std::cos(a), kCy + 4 + 18.5f * std::sin(a), 0.8f), pal::kInk);
    }
}

void Special(Canvas& c, Glyphs& glyphs, const TileLook& look, int face)
{
    SpecialFrame(c);
    switch (face) {
    case 44: // change: a turning arrow
        glyphs.Draw(c, kSansBold, U'\u21BB', kCx, kCy, 34, 34, Linear(0, kCy - 17, Lighter(pal::kPurple, 0.2f), 0, kCy + 17, Darker(pal::kPurple, 0.25f)));
        break;
    case 45: // swap: two opposite arrows
        glyphs.Draw(c, kSansBold, U'\u21C4', kCx, kCy, 34, 30, Linear(0, kCy - 15, Lighter(pal::kBlue, 0.1f), 0, kCy + 15, look.blue));
        break;
    case 46: // remover: a bolt
        glyphs.Draw(c, kSans, U'\u26A1', kCx, kCy, 30, 42, Linear(0, kCy - 20, Hex(0xFFB13B), 0, kCy + 20, Hex(0xD9541E)), 1.0f,
                    WithAlpha(Hex(0x7A2E10), 0.8f));
        break;
    case 47: // plain-acting: a four-pointed star
        glyphs.Draw(c, kSans, U'\u2726', kCx, kCy, 34, 38, Linear(0, kCy - 18, Lighter(look.green, 0.2f), 0, kCy + 18, Darker(look.green, 0.4f)));
        break;
    case 48: // goal: a crown
        glyphs.Draw(c, kSans, U'\u265B', kCx, kCy + 1, 34, 36, Linear(0, kCy - 17, Hex(0xFFD75E), 0, kCy + 17, Hex(0xB7791F)), 1.0f,
                    WithAlpha(Hex(0x6B4310), 0.85f));
        break;
    default: // show matches: an open eye
        Eye(c, look);
        break;
    }
}

// Blue-and-white ware: a painted double line inside the face's rim, kept
// thin and free of marks that could read as a symbol.
void Glaze(Canvas& c, const TileLook& look)
{
    const Rgba paint = look.blue;
    c.Fill(Ring(RoundRect(kFaceX + 2.2f, kFaceY + 2.2f, kFaceW - 4.4f, kFaceH - 4.4f, kFaceRadius - 1.5f), 0.9f), WithAlpha(paint, 0.85f));
    c.Fill(Ring(RoundRect(kFaceX + 4.4f, kFaceY + 4.4f, kFaceW - 8.8f, kFaceH - 8.8f, kFaceRadius - 3), 0.4f), WithAlpha(paint, 0.55f));
}

void DrawFace(Canvas& c, Glyphs& glyphs, const TileLook& look, int face)
{
    TileBody(c, look, 0, 0, face == 43);
    if (look.glaze && face != 43 && face < 44 && !(face >= 28 && face <= 31) && !(face >= 36 && face <= 39))
        Glaze(c, look);
    if (face <= 9)
        Dots(c, look, face);
    else if (face <= 18)
        Bars(c, look, face - 9);
    else if (face <= 27)
        Numeral(c, glyphs, look, face - 18);
    else if (face <= 31)
        Flower(c, glyphs, face - 28);
    else if (face >= 36 && face <= 39)
        Season(c, glyphs, face - 36);
    else if (face == 43)
        Back(c, glyphs, look);
    else if (face >= 44)
        Special(c, glyphs, look, face);
    else
        Single(c, glyphs, look, face);
}

// ---------------------------------------------------------------- shadow and highlights

void TileShadow(Canvas& c)
{
    // The tile's outline thrown a little toward the lower left (the light
    // comes from the upper right) and softened. Drawn centred on the tile
    // before the tile itself, it darkens what lies beside and below: the
    // ground round a tile, and the sides of the layers under it.
    const float m = kShadowMargin;
    const Sdf whole = Sweep(m - 3.5f, m + 3.0f, 0, 1);
    const float grow = 1.5f, soft = 5.0f;
    c.Fill(Sdf{[whole, grow](float x, float y) { return whole(x, y) - grow; }, whole.x0 - grow - soft, whole.y0 - grow - soft,
               whole.x1 + grow + soft, whole.y1 + grow + soft},
           Hex(0x120C0A), soft, 0.72f);
}

void Sparkle4(Canvas& c, float x, float y, float r, const Rgba& colour, float strength)
{
    c.Fill(Circle(x, y, r), Radial(x, y, r, WithAlpha(colour, 0.5f * strength), WithAlpha(colour, 0)), 1.0f);
    c.Fill(Star(x, y, r, r * 0.2f, 4), Radial(x, y, r, WithAlpha(Hex(0xFFFFFF), strength), WithAlpha(colour, 0.1f * strength)), 1.0f);
}

} // namespace

void BlockedVeil(Canvas& c)
{
    // The tile's whole shape, face and side, so that the veil follows the
    // tile and never darkens the ground or a neighbour beside it: a cool
    // grey that dims the tile clearly while its symbol stays readable.
    c.Fill(Sweep(0, 0, 0, 1), WithAlpha(Hex(0x2E3440), 0.42f));
}

void HoverFrames(Canvas& c)
{
    for (int k = 0; k < kHoverFrames; ++k) {
        const float pulse = 0.5f + 0.5f * std::cos(2 * kPi * k / kHoverFrames);
        const float ox = static_cast<float>(k * kHoverCellWidth + kHoverMargin), oy = kHoverMargin;
        c.SetClip(k * kHoverCellWidth, 0, kHoverCellWidth, kHoverCellHeight);
        const Sdf whole = Sweep(ox, oy, 0, 1);
        // A soft golden glow round the tile, brightest at the edge and
        // none inside, so the face stays readable.
        const float reach = 6.0f + 3.0f * pulse;
        const Sdf band{[whole, reach](float x, float y) {
                           const float d = whole(x, y);
                           return std::max(d - reach, -d);
                       },
                       whole.x0 - reach, whole.y0 - reach, whole.x1 + reach, whole.y1 + reach};
        const Rgba glow = pal::kGoldLight;
        c.Fill(band,
               [whole, reach, glow](float x, float y) {
                   const float t = std::clamp(whole(x, y) / reach, 0.0f, 1.0f);
                   return WithAlpha(glow, (1 - t) * (1 - t));
               },
               1.0f, 0.6f + 0.4f * pulse);
        c.Fill(Ring(whole, 1.4f), Hex(0xF2C14E), 1.2f, 0.75f + 0.25f * pulse);
        // A warm veil on the face.
        c.Fill(Face(ox, oy), WithAlpha(pal::kGoldLight, 0.10f + 0.10f * pulse));
    }
    c.ResetClip();
}

namespace {

// The point a share t (0..1) of the way round a rectangle, clockwise from
// its top-left corner.
void AroundRect(float x, float y, float w, float h, float t, float& px, float& py)
{
    float d = (t - std::floor(t)) * 2 * (w + h);
    if (d < w) {
        px = x + d, py = y;
    } else if ((d -= w) < h) {
        px = x + w, py = y + d;
    } else if ((d -= h) < w) {
        px = x + w - d, py = y + h;
    } else {
        d -= w;
        px = x, py = y + h - d;
    }
}

// The selected tile: lacquer red where the hover is gold, a band twice as
// strong, a warm light on the face, and two sparkles running round the tile,
// so a selected tile reads at a glance beside a hovered one.
void SelectFrames(Canvas& c)
{
    for (int k = 0; k < kSelectFrames; ++k) {
        const float pulse = 0.5f + 0.5f * std::cos(2 * kPi * k / kSelectFrames);
        const float ox = static_cast<float>(k * kHoverCellWidth + kHoverMargin), oy = kHoverMargin;
        c.SetClip(k * kHoverCellWidth, 0, kHoverCellWidth, kHoverCellHeight);
        const Sdf whole = Sweep(ox, oy, 0, 1);
        const float reach = 10.0f + 3.0f * pulse;
        const Sdf band{[whole, reach](float x, float y) {
                           const float d = whole(x, y);
                           return std::max(d - reach, -d);
                       },
                       whole.x0 - reach, whole.y0 - reach, whole.x1 + reach, whole.y1 + reach};
        const Rgba glow = Hex(0xE0483A);
        c.Fill(band,
               [whole, reach, glow](float x, float y) {
                   const float t = std::clamp(whole(x, y) / reach, 0.0f, 1.0f);
                   return WithAlpha(glow, (1 - t) * (1 - t));
               },
               1.0f, 0.85f + 0.15f * pulse);
        // A firm lacquer rim with a gold line inside it.
        c.Fill(Ring(whole, 2.6f), Hex(0xC8302C), 1.0f, 1.0f);
        c.Fill(Ring(Face(ox + 0.3f, oy - 0.3f), 0.8f), pal::kGoldLight, 1.0f, 0.7f + 0.3f * pulse);
        // A warm light on the face that leaves the symbol readable.
        c.Fill(Face(ox, oy), Linear(ox + kFaceX + kFaceW, oy, WithAlpha(pal::kGoldLight, 0.42f), ox + kFaceX, oy + kFaceH,
                                    WithAlpha(Hex(0xF4A261), 0.3f)),
               1.0f, 0.8f + 0.2f * pulse);
        for (int i = 0; i < 2; ++i) {
            float px = 0, py = 0;
            AroundRect(ox + 1, oy + 1, kTileWidth - 2, kTileHeight - 2, static_cast<float>(k) / kSelectFrames + 0.5f * i, px, py);
            Sparkle4(c, px, py, 7.5f, pal::kGoldLight, 0.95f);
        }
    }
    c.ResetClip();
}

} // namespace

void ShuffleFrames(Canvas& c)
{
    // Sparkles swirl in, flare at the middle frame (where the faces change)
    // and scatter again.
    static const float kStrength[kShuffleFrames] = {0.3f, 0.55f, 0.8f, 0.95f, 1.0f, 0.8f, 0.5f, 0.25f};
    for (int k = 0; k < kShuffleFrames; ++k) {
        const float cx = k * kShuffleCell + kShuffleCell / 2.0f, cy = kShuffleCell / 2.0f;
        c.SetClip(k * kShuffleCell, 0, kShuffleCell, kShuffleCell);
        const float s = kStrength[k];
        const float flare = 1.0f - std::abs(k - 4) / 4.0f;
        c.Fill(Circle(cx, cy, 16 + 14 * flare), Radial(cx, cy, 16 + 14 * flare, WithAlpha(Hex(0xFFF6D8), 0.7f * s), WithAlpha(pal::kGoldLight, 0)), 1.0f);
        const float radius = 26 - 12 * flare;
        for (int i = 0; i < 6; ++i) {
            const float a = i * kPi / 3 + k * 0.45f;
            Sparkle4(c, cx + radius * std::cos(a), cy + radius * std::sin(a), 5.5f + 3 * flare, i % 2 ? pal::kGoldLight : Hex(0xBFE7FF), s);
        }
        if (flare > 0.7f)
            Sparkle4(c, cx, cy, 14 * flare, Hex(0xFFFFFF), s);
    }
    c.ResetClip();
}

namespace {

// How a person of the story looks as a bust: the colours of the hair and
// the jacket, long or short hair, and the flower pin.
struct Looks {
    Rgba hair;
    Rgba jacket;
    bool longHair = true;
    bool flower = true;
};

// Mei: long dark hair with a flower pin, a plum-coloured jacket with a
// golden collar.
Looks MeiLooks() { return Looks{Hex(0x3B2320), Hex(0x7A4AA8), true, true}; }

// A character of the story, as a bust.
void Bust(Canvas& c, float cx, float top, float u, const Looks& looks = MeiLooks())
{
    const Rgba hair = looks.hair, jacket = looks.jacket, skin = pal::kSkin;
    const float headY = top + u * 2.2f;
    // Hair behind, down to the shoulders, or a short crop round the head.
    if (looks.longHair)
        c.Fill(Union(Ellipse(cx, headY + u * 0.6f, u * 1.35f, u * 1.9f), RoundRect(cx - u * 1.35f, headY, u * 2.7f, u * 3.1f, u * 0.9f)),
               Linear(0, top, Lighter(hair, 0.15f), 0, headY + u * 3, hair), 1.2f);
    else
        c.Fill(Ellipse(cx, headY - u * 0.15f, u * 1.18f, u * 1.3f), Linear(0, top, Lighter(hair, 0.15f), 0, headY + u, hair), 1.2f);
    // Neck, rounded shoulders and the jacket with its golden collar.
    c.Fill(Capsule(cx, headY + u * 0.9f, cx, headY + u * 2.1f, u * 0.36f), Darker(skin, 0.05f));
    const float shoulder = headY + u * 1.85f;
    c.Fill(Ellipse(cx, shoulder + u * 3.0f, u * 2.45f, u * 3.0f),
           Linear(0, shoulder, Lighter(jacket, 0.2f), 0, shoulder + u * 4.0f, Darker(jacket, 0.2f)), 1.2f);
    c.Fill(Polygon({cx - u * 0.85f, shoulder + u * 0.1f, cx, shoulder + u * 1.2f, cx + u * 0.85f, shoulder + u * 0.1f,
                    cx + u * 0.55f, shoulder - u * 0.05f, cx, shoulder + u * 0.7f, cx - u * 0.55f, shoulder - u * 0.05f}),
           pal::kGold, 1.0f);
    // Face.
    c.Fill(Ellipse(cx, headY, u * 1.0f, u * 1.2f), Radial(cx - u * 0.25f, headY - u * 0.3f, u * 1.4f, Lighter(skin, 0.3f), skin), 1.2f);
    // Fringe, parted to one side.
    c.Fill(Intersect(Ellipse(cx + u * 0.1f, headY - u * 0.55f, u * 1.12f, u * 0.95f),
                     Union(RoundRect(cx - u * 1.3f, headY - u * 1.7f, u * 2.6f, u * 1.15f, 0),
                           Polygon({cx - u * 1.2f, headY - u * 0.6f, cx - u * 0.2f, headY - u * 0.6f, cx - u * 1.2f, headY + u * 0.2f}))),
           hair, 1.2f);
    // A pink flower pinned above the ear.
    const float fx = cx + u * 0.95f, fy = headY - u * 0.75f;
    for (int i = 0; looks.flower && i < 5; ++i) {
        const float a = -kPi / 2 + i * 2 * kPi / 5;
        c.Fill(Circle(fx + u * 0.28f * std::cos(a), fy + u * 0.28f * std::sin(a), u * 0.24f), kPink);
    }
    if (looks.flower)
        c.Fill(Circle(fx, fy, u * 0.13f), pal::kGold);
    // Eyes, brows, a smile and rosy cheeks.
    for (int side = -1; side <= 1; side += 2) {
        c.Fill(Ellipse(cx + side * u * 0.38f, headY + u * 0.08f, u * 0.12f, u * 0.17f), pal::kInk);
        c.Fill(Circle(cx + side * u * 0.38f + u * 0.04f, headY + u * 0.02f, u * 0.04f), Hex(0xFFFFFF));
        c.Fill(Capsule(cx + side * u * 0.25f, headY - u * 0.28f, cx + side * u * 0.52f, headY - u * 0.25f, u * 0.035f), hair);
        c.Fill(Circle(cx + side * u * 0.58f, headY + u * 0.45f, u * 0.17f), WithAlpha(pal::kRed, 0.22f), 2.0f);
    }
    c.Fill(Intersect(Ring(Circle(cx, headY + u * 0.3f, u * 0.3f), u * 0.045f), RoundRect(cx - u, headY + u * 0.42f, u * 2, u, 0)), pal::kRed);
}

// Hoku, the owl of the Great Tree's hollow: a round brown body with a pale
// breast, ear tufts, big golden eyes and a little hooked beak.
void Owl(Canvas& c, float cx, float top, float u)
{
    const Rgba feather = Hex(0x7A5A3A), breast = Hex(0xE8D6B0);
    const float cy = top + u * 3.6f;
    for (int side = -1; side <= 1; side += 2)
        c.Fill(Polygon({cx + side * u * 0.7f, cy - u * 1.6f, cx + side * u * 1.5f, cy - u * 2.9f, cx + side * u * 1.45f, cy - u * 1.2f}),
               Darker(feather, 0.15f), 1.2f);
    c.Fill(Ellipse(cx, cy, u * 1.9f, u * 2.4f), Linear(0, top, Lighter(feather, 0.2f), 0, cy + u * 2.4f, feather), 1.2f);
    c.Fill(Ellipse(cx, cy + u * 0.9f, u * 1.2f, u * 1.4f), breast, 1.2f);
    for (int side = -1; side <= 1; side += 2) {
        const float ex = cx + side * u * 0.72f, ey = cy - u * 0.9f;
        c.Fill(Circle(ex, ey, u * 0.62f), Hex(0xF4E6C6), 1.2f);
        c.Fill(Circle(ex, ey, u * 0.4f), pal::kGold);
        c.Fill(Circle(ex, ey, u * 0.2f), pal::kInk);
        c.Fill(Circle(ex + u * 0.08f, ey - u * 0.08f, u * 0.07f), Hex(0xFFFFFF));
    }
    c.Fill(Polygon({cx - u * 0.22f, cy - u * 0.45f, cx + u * 0.22f, cy - u * 0.45f, cx, cy + u * 0.1f}), Hex(0xC08A3A));
}

// The people Mei meets on her road, by name (Hoku, the owl, has his own
// drawing).
Looks LooksOf(const std::string& name)
{
    if (name == "Oru") // the old ferryman: grey hair, a teal coat
        return Looks{Hex(0xB8B0A8), Hex(0x2E6E6A), false, false};
    if (name == "Suki") // the lantern maker: black hair, a vermilion jacket
        return Looks{Hex(0x1E1A1C), Hex(0xB0403A), true, false};
    if (name == "Hana") // the tea picker: white hair, a jade jacket
        return Looks{Hex(0xEDE6DA), Hex(0x4E8A5A), true, true};
    if (name == "Tobu") // the scholar: dark hair, a dusk-blue robe
        return Looks{Hex(0x2C2430), Hex(0x3A4A7A), false, false};
    if (name == "Kiri") // the shrine keeper: auburn hair, a plum robe
        return Looks{Hex(0x6A2E1E), Hex(0x6A3A6A), true, false};
    return MeiLooks();
}

void DrawPerson(Canvas& c, const std::string& name, float cx, float top, float u)
{
    if (name == "Hoku")
        Owl(c, cx, top, u);
    else
        Bust(c, cx, top, u, LooksOf(name));
}

void Portrait(Canvas& c, const std::string& name)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Fill(Ellipse(w / 2, h * 0.45f, w * 0.48f, h * 0.44f), Radial(w / 2, h * 0.4f, w * 0.5f, WithAlpha(pal::kGoldLight, 0.55f), WithAlpha(pal::kGoldLight, 0)), 3.0f);
    DrawPerson(c, name, w / 2, h * 0.04f, w / 6.0f);
    // The jacket fades out at the bottom edge instead of being cut.
    c.MultiplyAlpha([h](float, float y) { return std::clamp((h - y) / 28.0f, 0.0f, 1.0f); });
}

void MapBadge(Canvas& c, const std::string& name)
{
    const float w = static_cast<float>(c.Width());
    const float r = w / 2 - 4, cx = w / 2, cy = w / 2;
    c.Shadow(Circle(cx, cy, r), 0, 2, 4, 0.35f);
    c.Fill(Polygon({cx - 10, cy + r - 6, cx + 10, cy + r - 6, cx, cy + r + 12}), pal::kGold);
    c.Fill(Circle(cx, cy, r), Linear(0, cy - r, pal::kGoldLight, 0, cy + r, pal::kGold));
    const Sdf inner = Circle(cx, cy, r - 4);
    c.Fill(inner, Linear(0, cy - r, Lighter(pal::kSky, 0.3f), 0, cy + r, pal::kSky));
    Canvas bust(c.Width(), c.Height());
    DrawPerson(bust, name, cx, cy - r * 0.82f, r * 0.3f);
    // Only what lies inside the medallion.
    bust.MultiplyAlpha([inner](float x, float y) { return std::clamp(0.5f - inner(x, y), 0.0f, 1.0f); });
    c.Draw(bust, 0, 0);
    c.Fill(Ring(inner, 0.8f), Darker(pal::kGold, 0.2f));
}

// The hint's glow ("data/hint.anim"): jade light breathing round the tile
// with two pale sparkles circling the other way from the selection's, so a
// hinted pair reads apart from a hovered or selected tile.
void HintFrames(Canvas& c)
{
    for (int k = 0; k < kHintFrames; ++k) {
        const float pulse = 0.5f - 0.5f * std::cos(2 * kPi * k / kHintFrames);
        const float ox = static_cast<float>(k * kHoverCellWidth + kHoverMargin), oy = kHoverMargin;
        c.SetClip(k * kHoverCellWidth, 0, kHoverCellWidth, kHoverCellHeight);
        const Sdf whole = Sweep(ox, oy, 0, 1);
        const float reach = 7.0f + 4.0f * pulse;
        const Sdf band{[whole, reach](float x, float y) {
                           const float d = whole(x, y);
                           return std::max(d - reach, -d);
                       },
                       whole.x0 - reach, whole.y0 - reach, whole.x1 + reach, whole.y1 + reach};
        const Rgba glow = pal::kJadeLight;
        c.Fill(band,
               [whole, reach, glow](float x, float y) {
                   const float t = std::clamp(whole(x, y) / reach, 0.0f, 1.0f);
                   return WithAlpha(glow, (1 - t) * (1 - t));
               },
               1.0f, 0.6f + 0.4f * pulse);
        c.Fill(Ring(whole, 1.8f), pal::kJade, 1.0f, 0.8f + 0.2f * pulse);
        for (int i = 0; i < 2; ++i) {
            float px = 0, py = 0;
            AroundRect(ox + 1, oy + 1, kTileWidth - 2, kTileHeight - 2, 1.0f - static_cast<float>(k) / kHintFrames + 0.5f * i,
                       px, py);
            Sparkle4(c, px, py, 6.5f, Hex(0xE6FFF6), 0.9f);
        }
    }
    c.ResetClip();
}

// A collection tile on its way to its new place ("data/coll.anim"): the
// tile's shape in warm light with a golden rim and a sparkle, one tile's
// size, so the board can show the tile's own picture in its place.
void CollFlight(Canvas& c)
{
    const Sdf whole = Sweep(0, 0, 0, 1);
    c.Fill(whole, Linear(kFaceX + kFaceW, 0, WithAlpha(pal::kGoldLight, 0.75f), 0, kTileHeight, WithAlpha(pal::kGold, 0.55f)));
    c.Fill(Face(0, 0), Radial(kCx, kCy, kFaceH * 0.6f, WithAlpha(Hex(0xFFF6D8), 0.85f), WithAlpha(pal::kGoldLight, 0.35f)));
    c.Fill(Ring(whole, 1.2f), Hex(0xF2C14E));
    Sparkle4(c, kCx, kCy, 16, pal::kGoldLight, 1.0f);
}

} // namespace

std::vector<ImageSpec> BoardImages(const std::string& fontDir)
{
    auto glyphs = std::make_shared<Glyphs>(fontDir);
    std::vector<ImageSpec> images;
    for (int face = 1; face <= kFaceCount; ++face) {
        char path[64];
        std::snprintf(path, sizeof path, "images/tiles/face%02d.png", face);
        images.push_back(ImageSpec{"", path, kTileWidth, kTileHeight, 1, [glyphs, face](Canvas& c) { DrawFace(c, *glyphs, kClassic, face); }});
    }
    // The second tileset ("tilesets/porcelain.set"): the same faces in blue-and-white porcelain.
    for (int face = 1; face <= kFaceCount; ++face) {
        char path[64];
        std::snprintf(path, sizeof path, "images/tiles/porcelain/face%02d.png", face);
        images.push_back(ImageSpec{"", path, kTileWidth, kTileHeight, 1, [glyphs, face](Canvas& c) { DrawFace(c, *glyphs, kPorcelain, face); }});
    }
    images.push_back(ImageSpec{"", "images/tiles/shadow.png", kShadowWidth, kShadowHeight, 1, TileShadow});
    images.push_back(ImageSpec{"", "images/selected.png", kHoverCellWidth * kSelectFrames, kHoverCellHeight, 1, SelectFrames});
    images.push_back(ImageSpec{"", "images/hint.png", kHoverCellWidth * kHintFrames, kHoverCellHeight, 1, HintFrames});
    images.push_back(ImageSpec{"", "images/coll.png", kTileWidth, kTileHeight, 1, CollFlight});
    // Mei and the people of the stages (data/Pers.txt).
    for (const char* name : {"Mei", "Oru", "Suki", "Hana", "Tobu", "Kiri", "Hoku"}) {
        const std::string person = name;
        images.push_back(ImageSpec{"", "images/pers/" + person + ".png", 200, 300, 1, [person](Canvas& c) { Portrait(c, person); }});
        images.push_back(ImageSpec{"", "images/map/" + person + ".png", 96, 112, 1, [person](Canvas& c) { MapBadge(c, person); }});
    }
    return images;
}

} // namespace datagen
