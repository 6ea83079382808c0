#include "tools/datagen/Art.h"

#include "tools/datagen/BoardArt.h"
#include "tools/datagen/Scenery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace datagen {

namespace {

constexpr float kPi = 3.14159265f;

} // namespace

// ---------------------------------------------------------------- building blocks

void Glow(Canvas& c, float cx, float cy, float r, const Rgba& colour, float strength)
{
    c.Fill(Circle(cx, cy, r), Radial(cx, cy, r, WithAlpha(colour, strength), WithAlpha(colour, 0)), 1.0f);
}

void Panel(Canvas& c, float x, float y, float w, float h, float radius, bool header, const Rgba& face)
{
    const Sdf outer = RoundRect(x, y, w, h, radius);
    c.Shadow(outer, 0, 3, 6, 0.35f);
    c.Fill(outer, Linear(0, y, pal::kGoldLight, 0, y + h, pal::kGold));
    const float b = std::max(3.0f, std::min(w, h) * 0.035f);
    const Sdf inner = RoundRect(x + b, y + b, w - 2 * b, h - 2 * b, std::max(radius - b, 2.0f));
    c.Fill(inner, Linear(0, y, Lighter(face, 0.4f), 0, y + h, face));
    c.Fill(Ring(RoundRect(x + 2 * b, y + 2 * b, w - 4 * b, h - 4 * b, std::max(radius - 2 * b, 2.0f)), 0.6f),
           WithAlpha(pal::kGold, 0.6f));
    if (header && h > 120) {
        const float hh = std::min(56.0f, h * 0.14f);
        c.Fill(Intersect(inner, RoundRect(x, y, w, b + hh, 0)),
               Linear(0, y, Lighter(pal::kRed, 0.15f), 0, y + b + hh, pal::kRedDark));
        c.Fill(Capsule(x + b, y + b + hh, x + w - b, y + b + hh, 1.2f), pal::kGold);
    }
}

// Cloud made of overlapping puffs.
void Cloud(Canvas& c, float cx, float cy, float size, float opacity)
{
    Sdf shape = Ellipse(cx, cy + size * 0.15f, size * 1.1f, size * 0.35f);
    shape = Union(shape, Circle(cx - size * 0.45f, cy, size * 0.38f));
    shape = Union(shape, Circle(cx + size * 0.05f, cy - size * 0.18f, size * 0.5f));
    shape = Union(shape, Circle(cx + size * 0.55f, cy + size * 0.02f, size * 0.34f));
    c.Fill(shape, Linear(0, cy - size * 0.7f, Hex(0xFFFFFF), 0, cy + size * 0.5f, Hex(0xE4EEE9)), 2.0f, opacity);
}

void Hills(Canvas& c, float base, float amplitude, float phase, const Rgba& top, const Rgba& bottom)
{
    const float w = static_cast<float>(c.Width());
    std::vector<float> xy;
    for (int i = 0; i <= 32; ++i) {
        const float x = w * i / 32.0f;
        xy.push_back(x);
        xy.push_back(base - amplitude * (0.6f * std::sin(x / w * 5.1f + phase) + 0.4f * std::sin(x / w * 11.3f + 2 * phase)));
    }
    xy.push_back(w);
    xy.push_back(static_cast<float>(c.Height()) + 2);
    xy.push_back(0);
    xy.push_back(static_cast<float>(c.Height()) + 2);
    c.Fill(Polygon(xy), Linear(0, base - amplitude, top, 0, static_cast<float>(c.Height()), bottom), 1.5f);
}

void Mountains(Canvas& c, float base, float height, uint32_t seed, const Rgba& colour)
{
    Dice dice(seed);
    const float w = static_cast<float>(c.Width());
    std::vector<float> xy{-10, base};
    float x = -10;
    while (x < w + 10) {
        const float step = dice.Range(80, 170);
        xy.push_back(x + step / 2);
        xy.push_back(base - height * dice.Range(0.45f, 1.0f));
        x += step;
        xy.push_back(x);
        xy.push_back(base - height * dice.Range(0.05f, 0.3f));
    }
    xy.push_back(w + 10);
    xy.push_back(base + 2);
    c.Fill(Polygon(xy), Linear(0, base - height, Lighter(colour, 0.25f), 0, base, colour), 1.5f);
}

void Pine(Canvas& c, float x, float base, float h, const Rgba& colour)
{
    c.Fill(Capsule(x, base, x, base - h * 0.3f, h * 0.04f), Hex(0x5A3A28));
    for (int i = 0; i < 3; ++i) {
        const float y = base - h * (0.25f + 0.25f * i);
        const float hw = h * (0.32f - 0.07f * i);
        c.Fill(Polygon({x - hw, y, x + hw, y, x, y - h * 0.42f}), Linear(0, y - h * 0.42f, Lighter(colour, 0.2f), 0, y, colour), 1.5f);
    }
}

// The wide scenery most backgrounds share: sky, sun, mountains, hills.
void Landscape(Canvas& c, uint32_t seed, float sunX, float horizon, const Rgba& sky)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Flood(Linear(0, 0, Darker(sky, 0.05f), 0, horizon, Lighter(pal::kIvory, 0.2f)));
    Glow(c, sunX, horizon * 0.35f, horizon * 0.5f, pal::kGoldLight, 0.55f);
    c.Fill(Circle(sunX, horizon * 0.35f, horizon * 0.09f), Radial(sunX, horizon * 0.33f, horizon * 0.09f, Hex(0xFFF6DA), pal::kGoldLight));
    Dice dice(seed);
    for (int i = 0; i < 5; ++i)
        Cloud(c, dice.Range(0, w), dice.Range(horizon * 0.12f, horizon * 0.55f), dice.Range(w * 0.05f, w * 0.09f), 0.85f);
    Mountains(c, horizon, horizon * 0.45f, seed, Mix(pal::kSkyDeep, sky, 0.45f));
    Mountains(c, horizon + h * 0.04f, horizon * 0.3f, seed + 7, Mix(pal::kJade, pal::kSkyDeep, 0.5f));
    Hills(c, horizon + h * 0.05f, h * 0.04f, 0.3f + seed, pal::kJadeLight, pal::kJade);
    Hills(c, horizon + h * 0.24f, h * 0.05f, 1.7f + seed, Mix(pal::kJade, pal::kJadeLight, 0.5f), pal::kJadeDark);
    for (int i = 0; i < 6; ++i)
        Pine(c, dice.Range(0, w), horizon + h * dice.Range(0.2f, 0.34f), h * dice.Range(0.08f, 0.14f), pal::kJadeDark);
}

// A mahjong tile seen from the front, with a simple pip pattern.
void Tile(Canvas& c, float x, float y, float w, float h, int pattern, float opacity)
{
    const float r = w * 0.14f;
    const float depth = w * 0.08f;
    c.Shadow(RoundRect(x, y, w, h, r), depth * 0.6f, depth, 4, 0.3f * opacity);
    c.Fill(RoundRect(x + depth, y + depth, w - depth, h - depth, r), Linear(0, y, pal::kJade, 0, y + h, pal::kJadeDark), 1.0f, opacity);
    c.Fill(RoundRect(x, y, w - depth, h - depth, r), Linear(x, y, Hex(0xFFFDF5), x + w, y + h, pal::kIvoryShade), 1.0f, opacity);
    const float cx = x + (w - depth) / 2, cy = y + (h - depth) / 2, s = std::min(w, h) * 0.13f;
    const Rgba colours[3] = {pal::kRed, pal::kJade, pal::kBlue};
    switch (pattern % 4) {
    case 0:
        c.Fill(Circle(cx, cy, s * 1.6f), Radial(cx, cy, s * 1.6f, Lighter(pal::kRed, 0.3f), pal::kRedDark), 1, opacity);
        c.Fill(Ring(Circle(cx, cy, s * 2.1f), s * 0.2f), pal::kJade, 1, opacity);
        break;
    case 1:
        for (int i = 0; i < 3; ++i)
            c.Fill(Circle(cx + (i - 1) * s * 1.6f, cy + (i - 1) * s * 2.0f, s * 0.75f), colours[i], 1, opacity);
        break;
    case 2:
        for (int i = 0; i < 3; ++i)
            c.Fill(Capsule(cx + (i - 1) * s * 1.3f, cy - s * 2.2f, cx + (i - 1) * s * 1.3f, cy + s * 2.2f, s * 0.38f), pal::kJade, 1, opacity);
        break;
    default:
        c.Fill(Star(cx, cy, s * 2.4f, s * 1.0f, 5), pal::kGold, 1, opacity);
        break;
    }
}

// A stylised girl: hair, face, dress and arms. `pose` moves the arms.
void Girl(Canvas& c, float cx, float top, float height, const Rgba& dress, float pose, bool body)
{
    const float u = height / 10.0f;
    const float headY = top + u * 1.2f;
    // Hair behind.
    c.Fill(Ellipse(cx, headY + u * 0.9f, u * 1.05f, u * 1.8f), Linear(0, top, Lighter(pal::kHair, 0.15f), 0, top + u * 3, pal::kHair));
    if (body) {
        // Dress.
        c.Fill(Polygon({cx - u * 0.55f, headY + u * 1.6f, cx + u * 0.55f, headY + u * 1.6f, cx + u * 1.9f, top + u * 7.4f, cx - u * 1.9f, top + u * 7.4f}),
               Linear(0, headY + u * 1.6f, Lighter(dress, 0.2f), 0, top + u * 7.4f, Darker(dress, 0.2f)), 1.2f);
        c.Fill(Capsule(cx - u * 0.55f, headY + u * 3.0f, cx + u * 0.55f, headY + u * 3.0f, u * 0.16f), pal::kGold);
        // Arms.
        const float armY = headY + u * 1.9f;
        c.Fill(Capsule(cx - u * 0.6f, armY, cx - u * (1.3f + pose * 0.4f), armY + u * (2.0f - pose * 2.2f), u * 0.22f), pal::kSkin);
        c.Fill(Capsule(cx + u * 0.6f, armY, cx + u * 1.3f, armY + u * 2.0f, u * 0.22f), pal::kSkin);
        // Legs.
        c.Fill(Capsule(cx - u * 0.45f, top + u * 7.3f, cx - u * 0.5f, top + u * 9.5f, u * 0.2f), pal::kSkin);
        c.Fill(Capsule(cx + u * 0.45f, top + u * 7.3f, cx + u * 0.5f, top + u * 9.5f, u * 0.2f), pal::kSkin);
        c.Fill(Ellipse(cx - u * 0.6f, top + u * 9.65f, u * 0.38f, u * 0.2f), pal::kRedDark);
        c.Fill(Ellipse(cx + u * 0.6f, top + u * 9.65f, u * 0.38f, u * 0.2f), pal::kRedDark);
    }
    // Neck and face.
    c.Fill(Capsule(cx, headY + u * 0.8f, cx, headY + u * 1.6f, u * 0.22f), pal::kSkin);
    c.Fill(Ellipse(cx, headY, u * 0.78f, u * 0.92f), Radial(cx - u * 0.2f, headY - u * 0.2f, u, Lighter(pal::kSkin, 0.3f), pal::kSkin), 1.2f);
    // Fringe and bun.
    c.Fill(Intersect(Ellipse(cx, headY - u * 0.35f, u * 0.85f, u * 0.75f), RoundRect(cx - u, headY - u * 1.2f, u * 2, u * 0.85f, 0)), pal::kHair, 1.2f);
    c.Fill(Circle(cx, headY - u * 1.05f, u * 0.45f), pal::kHair, 1.2f);
    c.Fill(Capsule(cx - u * 0.6f, headY - u * 1.1f, cx + u * 0.6f, headY - u * 0.9f, u * 0.07f), pal::kGold);
    // Eyes and a smile.
    c.Fill(Ellipse(cx - u * 0.3f, headY + u * 0.05f, u * 0.09f, u * 0.13f), pal::kInk);
    c.Fill(Ellipse(cx + u * 0.3f, headY + u * 0.05f, u * 0.09f, u * 0.13f), pal::kInk);
    c.Fill(Intersect(Ring(Circle(cx, headY + u * 0.2f, u * 0.28f), u * 0.04f), RoundRect(cx - u, headY + u * 0.3f, u * 2, u, 0)), pal::kRed);
    c.Fill(Circle(cx - u * 0.45f, headY + u * 0.35f, u * 0.14f), WithAlpha(pal::kRed, 0.25f), 2.0f);
    c.Fill(Circle(cx + u * 0.45f, headY + u * 0.35f, u * 0.14f), WithAlpha(pal::kRed, 0.25f), 2.0f);
}

void Wing(Canvas& c, float rootX, float rootY, float span, float lift, bool left, const Rgba& colour, float opacity)
{
    const float s = left ? -1.0f : 1.0f;
    Sdf upper = Ellipse(rootX + s * span * 0.5f, rootY - span * 0.25f * lift, span * 0.52f, span * 0.3f);
    Sdf lower = Ellipse(rootX + s * span * 0.35f, rootY + span * 0.22f, span * 0.34f, span * 0.22f);
    Sdf wing = Union(upper, lower);
    c.Fill(wing, Radial(rootX, rootY, span, Lighter(colour, 0.6f), WithAlpha(colour, 0.6f)), 2.0f, opacity);
    c.Fill(Ring(wing, 1.2f), Lighter(colour, 0.8f), 1.0f, opacity);
}

void Butterfly(Canvas& c, float cx, float cy, float size, const Rgba& colour, bool ladybug)
{
    if (ladybug) {
        c.Fill(Circle(cx, cy - size * 0.32f, size * 0.18f), pal::kInk);
        c.Fill(Ellipse(cx, cy + size * 0.05f, size * 0.36f, size * 0.4f), Radial(cx - size * 0.1f, cy - size * 0.1f, size * 0.5f, Lighter(colour, 0.3f), colour));
        c.Fill(Capsule(cx, cy - size * 0.3f, cx, cy + size * 0.45f, size * 0.02f), pal::kInk);
        for (int i = 0; i < 3; ++i) {
            c.Fill(Circle(cx - size * 0.18f, cy - size * 0.08f + i * size * 0.17f, size * 0.06f), pal::kInk);
            c.Fill(Circle(cx + size * 0.18f, cy - size * 0.08f + i * size * 0.17f, size * 0.06f), pal::kInk);
        }
        return;
    }
    Wing(c, cx, cy, size * 0.5f, 1.0f, true, colour, 0.95f);
    Wing(c, cx, cy, size * 0.5f, 1.0f, false, colour, 0.95f);
    c.Fill(Capsule(cx, cy - size * 0.22f, cx, cy + size * 0.25f, size * 0.05f), pal::kInk);
    c.Fill(Capsule(cx, cy - size * 0.22f, cx - size * 0.12f, cy - size * 0.4f, size * 0.015f), pal::kInk);
    c.Fill(Capsule(cx, cy - size * 0.22f, cx + size * 0.12f, cy - size * 0.4f, size * 0.015f), pal::kInk);
}

void Sparkle(Canvas& c, float cx, float cy, float r, const Rgba& colour)
{
    Glow(c, cx, cy, r, colour, 0.7f);
    c.Fill(Star(cx, cy, r * 0.95f, r * 0.16f, 4), Radial(cx, cy, r, Hex(0xFFFFFF), WithAlpha(colour, 0.2f)), 1.0f);
    c.Fill(Circle(cx, cy, r * 0.15f), Hex(0xFFFFFF));
}

namespace {

void Jar(Canvas& c, float x, float y, float w, float h)
{
    const Sdf body = Union(RoundRect(x + w * 0.1f, y + h * 0.22f, w * 0.8f, h * 0.76f, w * 0.3f), RoundRect(x + w * 0.28f, y + h * 0.08f, w * 0.44f, h * 0.2f, w * 0.06f));
    c.Shadow(body, 0, 3, 5, 0.3f);
    c.Fill(body, Linear(x, 0, WithAlpha(Hex(0xDFF3EE), 0.55f), x + w, 0, WithAlpha(Hex(0xA9D2C8), 0.45f)), 1.2f);
    c.Fill(Ring(body, 1.5f), WithAlpha(pal::kJadeDark, 0.8f));
    c.Fill(RoundRect(x + w * 0.22f, y, w * 0.56f, h * 0.1f, w * 0.04f), Linear(0, y, pal::kGoldLight, 0, y + h * 0.1f, pal::kGold));
    c.Fill(Capsule(x + w * 0.25f, y + h * 0.4f, x + w * 0.25f, y + h * 0.8f, w * 0.04f), WithAlpha(Hex(0xFFFFFF), 0.7f), 2.0f);
}

// One state of a button: 0 normal, 1 pointer over, 2 pressed, 3 disabled.
void ButtonFace(Canvas& c, float x, float y, float w, float h, int state, const Rgba& base)
{
    const float r = std::min(h * 0.45f, 24.0f);
    const float press = state == 2 ? 2.0f : 0.0f;
    Rgba face = base;
    if (state == 1)
        face = Lighter(base, 0.18f);
    else if (state == 2)
        face = Darker(base, 0.12f);
    else if (state == 3)
        face = Mix(base, Hex(0x9A9A94), 0.75f);
    const Sdf outer = RoundRect(x + 3, y + 2 + press, w - 6, h - 6, r);
    if (state != 2)
        c.Shadow(outer, 0, 2, 4, 0.35f);
    c.Fill(outer, Linear(0, y, state == 3 ? Hex(0xC9C4B8) : pal::kGoldLight, 0, y + h, state == 3 ? Hex(0x8F8A80) : pal::kGold));
    const Sdf inner = RoundRect(x + 6, y + 5 + press, w - 12, h - 12, std::max(r - 3, 2.0f));
    c.Fill(inner, Linear(0, y + 5, Lighter(face, 0.25f), 0, y + h - 7, Darker(face, 0.15f)));
    c.Fill(Intersect(inner, RoundRect(x, y, w, h * 0.45f + press, 0)), WithAlpha(Hex(0xFFFFFF), state == 1 ? 0.28f : 0.18f));
}

void Icon(Canvas& c, int kind, float cx, float cy, float s, float opacity = 1.0f)
{
    const Rgba ink = pal::kIvory;
    switch (kind) {
    case 0: // play: a forward triangle
        c.Fill(Polygon({cx - s * 0.35f, cy - s * 0.45f, cx + s * 0.5f, cy, cx - s * 0.35f, cy + s * 0.45f}), ink, 1, opacity);
        break;
    case 1: // relaxed game: a small tile
        c.Fill(RoundRect(cx - s * 0.32f, cy - s * 0.45f, s * 0.64f, s * 0.9f, s * 0.1f), ink, 1, opacity);
        c.Fill(Circle(cx, cy, s * 0.16f), pal::kRed, 1, opacity);
        break;
    case 2: // high scores: a cup
        c.Fill(Union(Polygon({cx - s * 0.4f, cy - s * 0.45f, cx + s * 0.4f, cy - s * 0.45f, cx + s * 0.2f, cy + s * 0.05f, cx - s * 0.2f, cy + s * 0.05f}),
                     RoundRect(cx - s * 0.28f, cy + s * 0.3f, s * 0.56f, s * 0.14f, s * 0.04f)),
               ink, 1, opacity);
        c.Fill(Capsule(cx, cy, cx, cy + s * 0.32f, s * 0.07f), ink, 1, opacity);
        break;
    case 3: // help: an open book
        c.Fill(Polygon({cx, cy - s * 0.25f, cx - s * 0.5f, cy - s * 0.4f, cx - s * 0.5f, cy + s * 0.35f, cx, cy + s * 0.45f}), ink, 1, opacity);
        c.Fill(Polygon({cx, cy - s * 0.25f, cx + s * 0.5f, cy - s * 0.4f, cx + s * 0.5f, cy + s * 0.35f, cx, cy + s * 0.45f}), Darker(ink, 0.1f), 1, opacity);
        break;
    case 4: { // options: a gear
        Sdf gear = Circle(cx, cy, s * 0.32f);
        for (int i = 0; i < 8; ++i) {
            const float a = i * kPi / 4;
            gear = Union(gear, Capsule(cx, cy, cx + std::cos(a) * s * 0.45f, cy + std::sin(a) * s * 0.45f, s * 0.08f));
        }
        c.Fill(Subtract(gear, Circle(cx, cy, s * 0.13f)), ink, 1, opacity);
        break;
    }
    case 5: // exit: a door with an arrow
        c.Fill(Ring(RoundRect(cx - s * 0.4f, cy - s * 0.45f, s * 0.5f, s * 0.9f, s * 0.05f), s * 0.06f), ink, 1, opacity);
        c.Fill(Capsule(cx - s * 0.05f, cy, cx + s * 0.4f, cy, s * 0.07f), ink, 1, opacity);
        c.Fill(Polygon({cx + s * 0.5f, cy, cx + s * 0.3f, cy - s * 0.2f, cx + s * 0.3f, cy + s * 0.2f}), ink, 1, opacity);
        break;
    case 6: // page arrow
        c.Fill(Polygon({cx + s * 0.35f, cy - s * 0.45f, cx - s * 0.4f, cy, cx + s * 0.35f, cy + s * 0.45f}), ink, 1, opacity);
        break;
    default:
        c.Fill(Circle(cx, cy, s * 0.25f), ink, 1, opacity);
        break;
    }
}

// Button strip: four states side by side, each with the same icon.
std::function<void(Canvas&)> Buttons(const Rgba& base, int icon)
{
    return [=](Canvas& c) {
        const float w = c.Width() / 4.0f, h = static_cast<float>(c.Height());
        for (int s = 0; s < 4; ++s) {
            c.SetClip(static_cast<int>(s * w), 0, static_cast<int>(w), c.Height());
            ButtonFace(c, s * w, 0, w, h, s, base);
            if (icon >= 0) {
                const float press = s == 2 ? 2.0f : 0.0f;
                // Icon at the left end, leaving room for the label.
                const float iconX = w > 2 * h ? s * w + h * 0.7f : s * w + w / 2;
                Icon(c, icon, iconX, h / 2 - 1 + press, h * 0.5f, s == 3 ? 0.5f : 1.0f);
            }
        }
        c.ResetClip();
    };
}

// A seven-segment digit, drawn from rounded bars.
void Digit(Canvas& c, int digit, float x, float y, float w, float h, const Rgba& colour)
{
    static const int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const float t = w * 0.11f;
    const float l = x + t * 1.5f, r = x + w - t * 1.5f, top = y + t * 1.5f, mid = y + h / 2, bot = y + h - t * 1.5f;
    const float seg[7][4] = {{l, top, r, top}, {r, top, r, mid}, {r, mid, r, bot}, {l, bot, r, bot},
                             {l, mid, l, bot}, {l, top, l, mid}, {l, mid, r, mid}};
    for (int i = 0; i < 7; ++i) {
        if ((kSegments[digit] >> i & 1) == 0)
            continue;
        const float* s = seg[i];
        const float dx = s[2] - s[0], dy = s[3] - s[1];
        const float len = std::hypot(dx, dy);
        const float inset = t * 0.9f;
        c.Fill(Capsule(s[0] + dx / len * inset, s[1] + dy / len * inset, s[2] - dx / len * inset, s[3] - dy / len * inset, t),
               Linear(0, y, Lighter(colour, 0.35f), 0, y + h, colour));
    }
}

// A large decorative emblem for the banners that fly over the board.
void Banner(Canvas& c, int kind)
{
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
    case 2: // mini-game bonus: a cut gem
        c.Fill(Polygon({cx - s * 0.9f, cy - s * 0.3f, cx - s * 0.5f, cy - s * 0.75f, cx + s * 0.5f, cy - s * 0.75f, cx + s * 0.9f, cy - s * 0.3f, cx, cy + s * 0.95f}),
               Linear(cx - s, cy - s, Lighter(pal::kRed, 0.5f), cx + s, cy + s, pal::kRedDark));
        c.Fill(Capsule(cx - s * 0.9f, cy - s * 0.3f, cx + s * 0.9f, cy - s * 0.3f, 1.2f), WithAlpha(pal::kIvory, 0.8f));
        break;
    default: // time bonus: a clock face
        c.Fill(Circle(cx, cy, s), pal::kIvory);
        for (int i = 0; i < 12; ++i) {
            const float a = i * kPi / 6;
            c.Fill(Circle(cx + std::cos(a) * s * 0.8f, cy + std::sin(a) * s * 0.8f, s * 0.06f), pal::kJadeDark);
        }
        c.Fill(Capsule(cx, cy, cx, cy - s * 0.6f, s * 0.07f), pal::kInk);
        c.Fill(Capsule(cx, cy, cx + s * 0.45f, cy + s * 0.15f, s * 0.07f), pal::kRed);
        break;
    }
}

// A garment on a canvas the size of the dress-up doll, in its place on her.
void Garment(Canvas& c, int kind)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    // The same measures as the doll drawn on a canvas of this size.
    const float cx = w / 2, u = h * 0.98f / 10.0f, top = h * 0.02f;
    const float headY = top + u * 1.2f;
    auto cloth = [&](const Sdf& shape, const Rgba& colour) {
        c.Shadow(shape, 0, 2, 4, 0.2f);
        c.Fill(shape, Linear(0, shape.y0, Lighter(colour, 0.25f), 0, shape.y1, Darker(colour, 0.15f)), 1.2f);
        c.Fill(Ring(shape, 0.8f), WithAlpha(Darker(colour, 0.35f), 0.8f));
    };
    const float chest = headY + u * 1.7f;
    switch (kind) {
    case 0: // skirt
        cloth(Polygon({cx - u * 0.8f, top + u * 4.6f, cx + u * 0.8f, top + u * 4.6f, cx + u * 1.9f, top + u * 7.0f, cx - u * 1.9f, top + u * 7.0f}), pal::kRed);
        break;
    case 1: // trousers
        cloth(Union(Polygon({cx - u * 0.8f, top + u * 4.6f, cx + u * 0.8f, top + u * 4.6f, cx + u * 0.2f, top + u * 5.6f, cx - u * 0.2f, top + u * 5.6f}),
                    Union(Capsule(cx - u * 0.5f, top + u * 5.0f, cx - u * 0.55f, top + u * 9.1f, u * 0.33f),
                          Capsule(cx + u * 0.5f, top + u * 5.0f, cx + u * 0.55f, top + u * 9.1f, u * 0.33f))),
              pal::kJadeDark);
        break;
    case 2: // boots
        cloth(Union(RoundRect(cx - u * 0.95f, top + u * 8.2f, u * 0.7f, u * 1.7f, u * 0.2f), RoundRect(cx + u * 0.25f, top + u * 8.2f, u * 0.7f, u * 1.7f, u * 0.2f)),
              Hex(0x7A4A2E));
        break;
    case 3: case 8: case 9: case 10: case 11: { // tops
        const Rgba colours[] = {pal::kJade, pal::kRed, pal::kPurple, pal::kBlue, pal::kIvoryShade};
        const int i = kind == 3 ? 0 : kind - 7;
        const float sleeve = kind == 11 ? 1.9f : (kind == 9 ? 0.6f : 1.0f);
        Sdf top_ = Polygon({cx - u * 0.9f, chest, cx + u * 0.9f, chest, cx + u * 0.85f, top + u * 4.8f, cx - u * 0.85f, top + u * 4.8f});
        top_ = Union(top_, Capsule(cx - u * 0.75f, chest + u * 0.2f, cx - u * (0.8f + 0.35f * sleeve), chest + u * sleeve, u * 0.3f));
        top_ = Union(top_, Capsule(cx + u * 0.75f, chest + u * 0.2f, cx + u * (0.8f + 0.35f * sleeve), chest + u * sleeve, u * 0.3f));
        if (kind == 11)
            top_ = Union(top_, Capsule(cx - u * 0.6f, chest, cx + u * 0.6f, chest, u * 0.35f)); // collar
        cloth(top_, colours[i]);
        if (kind == 10)
            for (int k = 0; k < 3; ++k)
                c.Fill(Circle(cx, chest + u * (0.5f + 0.6f * k), u * 0.1f), pal::kGold);
        break;
    }
    case 4: // gloves
        cloth(Union(Circle(cx - u * 1.45f, top + u * 4.1f, u * 0.3f), Circle(cx + u * 1.45f, top + u * 4.1f, u * 0.3f)), pal::kIvory);
        break;
    case 5: // purse
        c.Fill(Ring(Circle(cx + u * 1.6f, top + u * 4.3f, u * 0.45f), u * 0.05f), pal::kGold);
        cloth(RoundRect(cx + u * 1.1f, top + u * 4.4f, u * 1.0f, u * 0.8f, u * 0.2f), pal::kRed);
        break;
    case 6: // belt
        cloth(RoundRect(cx - u * 0.95f, top + u * 4.45f, u * 1.9f, u * 0.3f, u * 0.1f), Hex(0x7A4A2E));
        c.Fill(RoundRect(cx - u * 0.18f, top + u * 4.4f, u * 0.36f, u * 0.4f, u * 0.06f), pal::kGold);
        break;
    case 7: // hat
        cloth(Union(Ellipse(cx, headY - u * 0.75f, u * 1.5f, u * 0.25f), RoundRect(cx - u * 0.7f, headY - u * 1.7f, u * 1.4f, u * 1.0f, u * 0.4f)), pal::kJade);
        c.Fill(RoundRect(cx - u * 0.7f, headY - u * 1.05f, u * 1.4f, u * 0.22f, 0), pal::kRed);
        break;
    default:
        break;
    }
}

// A frame of the given width drawn around the edge of the canvas.
void Frame(Canvas& c, float border)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const Sdf frame = Subtract(RoundRect(0, 0, w, h, 0), RoundRect(border, border, w - 2 * border, h - 2 * border, border * 0.8f));
    c.Fill(frame, Linear(0, 0, pal::kJadeDark, w, h, Darker(pal::kJadeDark, 0.2f)));
    c.Fill(Ring(RoundRect(border, border, w - 2 * border, h - 2 * border, border * 0.8f), 3.0f), Linear(0, 0, pal::kGoldLight, 0, h, pal::kGold));
    c.Fill(Ring(RoundRect(border * 0.35f, border * 0.35f, w - border * 0.7f, h - border * 0.7f, border * 0.4f), 1.0f), WithAlpha(pal::kGold, 0.6f));
    for (const float x : {border * 0.5f, w - border * 0.5f})
        for (const float y : {border * 0.5f, h - border * 0.5f})
            c.Fill(Star(x, y, border * 0.45f, border * 0.18f, 4, kPi / 4), pal::kGold);
}

void Ring3D(Canvas& c, const Rgba& colour)
{
    const float w = static_cast<float>(c.Width());
    const float cx = w / 2, r = w * 0.36f;
    Glow(c, cx, cx, w / 2, colour, 0.45f);
    c.Fill(Ring(Circle(cx, cx, r), w * 0.07f), Radial(cx - r * 0.4f, cx - r * 0.4f, r * 2, Lighter(colour, 0.6f), Darker(colour, 0.2f)), 1.2f);
    c.Fill(Ring(Circle(cx, cx, r), w * 0.015f), WithAlpha(Hex(0xFFFFFF), 0.6f));
}

// Drawing into each cell of a strip, the cell's own canvas placed in turn.
std::function<void(Canvas&)> Cells(int cols, std::function<void(Canvas&, int)> cell)
{
    return [=](Canvas& c) {
        const int w = c.Width() / cols;
        for (int i = 0; i < cols; ++i) {
            Canvas one(w, c.Height());
            cell(one, i);
            c.Draw(one, i * w, 0);
        }
    };
}

// ---------------------------------------------------------------- the pictures

void Cursor(Canvas& c, int kind)
{
    switch (kind) {
    case 0: { // pointer: a jade arrow with a gold rim, hot spot at the top left
        const Sdf arrow = Polygon({2, 2, 2, 24, 8, 18.5f, 12.5f, 28, 16.5f, 26, 12, 17, 20, 17});
        c.Shadow(arrow, 1.5f, 1.5f, 2, 0.5f);
        c.Fill(arrow, pal::kGold);
        c.Fill(Polygon({4, 6, 4, 19.5f, 8.3f, 15.5f, 13.2f, 25.3f, 14.2f, 24.8f, 9.5f, 15.2f, 15.2f, 15.2f}), Linear(0, 2, pal::kJadeLight, 0, 26, pal::kJade));
        break;
    }
    case 1: case 2: { // hand: open (1) or holding (2)
        const float curl = kind == 2 ? 5.0f : 0.0f;
        Sdf hand = RoundRect(8, 14, 16, 14, 5);
        for (int i = 0; i < 4; ++i) {
            const float x = 10 + i * 4.0f;
            const float top = (i == 0 ? 5.0f : 8.0f) + curl + (i == 3 ? 2 : 0);
            hand = Union(hand, Capsule(x, top, x, 18, 1.9f));
        }
        hand = Union(hand, Capsule(8, 18, 4 + curl * 0.4f, 13 + curl * 0.3f, 2.0f));
        c.Shadow(hand, 1, 1, 2, 0.5f);
        c.Fill(hand, pal::kInk);
        const Sdf inner{[hand](float x, float y) { return hand(x, y) + 1.2f; }, hand.x0, hand.y0, hand.x1, hand.y1};
        c.Fill(inner, pal::kIvory);
        break;
    }
    default: { // text: an I-beam
        const Sdf beam = Union(Capsule(16, 5, 16, 27, 1.3f), Union(Capsule(12, 5, 20, 5, 1.3f), Capsule(12, 27, 20, 27, 1.3f)));
        c.Fill(Ring(beam, 1.0f), pal::kIvory);
        c.Fill(beam, pal::kInk);
        break;
    }
    }
}

void TitleBack(Canvas& c)
{
    Landscape(c, 3, 760, 470, pal::kSky);
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    // A pagoda on the far hill.
    const float px = 250, base = 520;
    for (int i = 0; i < 4; ++i) {
        const float y = base - i * 46.0f, hw = 62.0f - i * 11;
        c.Fill(RoundRect(px - hw * 0.7f, y - 40, hw * 1.4f, 40, 3), Linear(0, y - 40, pal::kIvory, 0, y, pal::kIvoryShade));
        c.Fill(Polygon({px - hw - 14, y - 36, px + hw + 14, y - 36, px + hw * 0.6f, y - 52, px - hw * 0.6f, y - 52}), pal::kRed, 1.2f);
    }
    c.Fill(Capsule(px, base - 190, px, base - 230, 3), pal::kGold);
    // A row of tiles in the grass, and a soft vignette.
    for (int i = 0; i < 5; ++i)
        Tile(c, 580 + i * 78.0f, 520 + (i % 2) * 10.0f, 70, 92, i);
    c.Fill(Subtract(RoundRect(-40, -40, w + 80, h + 80, 0), RoundRect(30, 30, w - 60, h - 60, 120)), WithAlpha(pal::kJadeDark, 0.45f), 90.0f);
    // A dusk-plum plate for the word "Loading" and the progress bar, with
    // the bar's empty track (34 high, its top 92 above the bottom) dark in
    // it, so that the word and the bar's gold stand out on any scenery.
    const Sdf plate = RoundRect(w / 2 - 246, h - 146, 492, 100, 24);
    c.Shadow(plate, 0, 3, 8, 0.35f);
    c.Fill(plate, Linear(0, h - 146, WithAlpha(Hex(0x3A2E4A), 0.82f), 0, h - 46, WithAlpha(Hex(0x241C30), 0.88f)));
    c.Fill(Ring(plate, 0.8f), WithAlpha(pal::kGold, 0.8f));
    const Sdf track = RoundRect(w / 2 - 222, h - 92, 444, 34, 17);
    c.Fill(track, Linear(0, h - 92, Hex(0x120E18), 0, h - 58, Hex(0x2A2236)));
    c.Fill(Ring(track, 0.6f), WithAlpha(pal::kGoldLight, 0.35f));
}

// The progress bar, drawn cut to the share loaded: warm gold that fills the
// dark track, with a gloss along its top and a faint diagonal grain.
void ProgressBar(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const Sdf bar = RoundRect(0, 0, w, h, h / 2);
    c.Fill(bar, Linear(0, 0, Hex(0xB8741E), 0, h, Hex(0x8A4E14)));
    const Sdf inner = RoundRect(1.5f, 1.5f, w - 3, h - 3, h / 2 - 1.5f);
    c.Fill(inner, Linear(0, 1.5f, Hex(0xFFE6A0), 0, h - 1.5f, Hex(0xE0892E)));
    for (float x = -h; x < w + h; x += 14)
        c.Fill(Intersect(Capsule(x, h, x + h, 0, 2.5f), inner), WithAlpha(Hex(0xFFF4D0), 0.22f));
    c.Fill(RoundRect(6, 3, w - 12, h * 0.32f, h * 0.16f), WithAlpha(Hex(0xFFFFFF), 0.5f), 1.5f);
}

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
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const float band = h * 0.7f;
    const float y = top ? 0 : h - band;
    c.Fill(RoundRect(0, y, w, band, 0), Linear(0, y, top ? pal::kRed : pal::kRedDark, 0, y + band, top ? pal::kRedDark : pal::kRed));
    const float edge = top ? band : h - band;
    c.Fill(Capsule(0, edge, w, edge, 3), Linear(0, edge - 3, pal::kGoldLight, 0, edge + 3, pal::kGold));
    // A scalloped hem of small arcs, hanging away from the band.
    for (float x = 16; x < w; x += 32) {
        const Sdf arc = Intersect(Circle(x, edge, 14), RoundRect(x - 16, top ? edge : edge - 16, 32, 16, 0));
        c.Fill(Ring(arc, 1.2f), pal::kGold);
    }
    for (float x = 64; x < w; x += 128)
        c.Fill(Star(x, y + band / 2, band * 0.22f, band * 0.09f, 4, kPi / 4), WithAlpha(pal::kGoldLight, 0.8f));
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

void MainGirl(Canvas& c, bool wingsUp)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const float lift = wingsUp ? 1.3f : 0.6f;
    Wing(c, w / 2, h * 0.33f, w * 0.42f, lift, true, pal::kJadeLight);
    Wing(c, w / 2, h * 0.33f, w * 0.42f, lift, false, pal::kJadeLight);
    Girl(c, w / 2, h * 0.04f, h * 0.94f, pal::kRed, wingsUp ? 1.0f : 0.3f);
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

void Checkbox(Canvas& c)
{
    const int cell = c.Width() / 2;
    for (int i = 0; i < 2; ++i) {
        const float x = static_cast<float>(i * cell);
        const float s = static_cast<float>(cell);
        const Sdf box = RoundRect(x + 4, 4, s - 8, s - 8, 6);
        c.Shadow(box, 0, 1, 3, 0.3f);
        c.Fill(box, Linear(0, 0, pal::kGoldLight, 0, s, pal::kGold));
        c.Fill(RoundRect(x + 7, 7, s - 14, s - 14, 4), Linear(0, 0, Hex(0xFFFFFF), 0, s, pal::kIvory));
        if (i == 1)
            c.Fill(Union(Capsule(x + s * 0.3f, s * 0.52f, x + s * 0.45f, s * 0.68f, 2.4f), Capsule(x + s * 0.45f, s * 0.68f, x + s * 0.74f, s * 0.3f, 2.4f)), pal::kJade);
    }
}

void Slider(Canvas& c, bool thumb)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    if (thumb) {
        c.Shadow(Circle(w / 2, h / 2, w / 2 - 2), 0, 1, 3, 0.4f);
        c.Fill(Circle(w / 2, h / 2, w / 2 - 2), Radial(w * 0.4f, h * 0.35f, w * 0.6f, pal::kGoldLight, pal::kGold));
        c.Fill(Circle(w / 2, h / 2, w * 0.18f), pal::kRed);
        return;
    }
    c.Fill(RoundRect(0, 0, w, h, h / 2), Linear(0, 0, Darker(pal::kIvoryShade, 0.2f), 0, h, pal::kIvoryShade));
    c.Fill(RoundRect(3, h / 2 - 2, w - 6, 4, 2), WithAlpha(pal::kJadeDark, 0.6f));
}

void Numbers(Canvas& c)
{
    const int cell = c.Width() / 10;
    for (int d = 0; d < 10; ++d)
        Digit(c, d, static_cast<float>(d * cell) + cell * 0.12f, c.Height() * 0.05f, cell * 0.76f, c.Height() * 0.9f, pal::kGold);
}

void CollGray(Canvas& c, bool blink)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    if (blink) {
        Glow(c, w / 2, h / 2, std::max(w, h) / 2, pal::kGoldLight, 0.7f);
        c.Fill(Ring(RoundRect(w * 0.12f, h * 0.1f, w * 0.76f, h * 0.8f, 8), 2.5f), pal::kGoldLight, 2.0f);
        return;
    }
    // The grey veil over a tile that cannot be taken yet.
    c.Fill(RoundRect(0, 0, w - 5, h - 5, 9), WithAlpha(Hex(0x4A4A48), 0.5f));
}

void GoldChain(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    for (float x = h * 0.5f; x < w; x += h * 0.8f) {
        const bool flat = static_cast<int>(x / (h * 0.8f)) % 2 == 0;
        const Sdf link = flat ? Ring(Ellipse(x, h / 2, h * 0.5f, h * 0.3f), h * 0.08f) : Ring(Ellipse(x, h / 2, h * 0.45f, h * 0.12f), h * 0.06f);
        c.Fill(link, Linear(0, 0, pal::kGoldLight, 0, h, Darker(pal::kGold, 0.2f)), 1.2f);
    }
}

void Wings(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    Wing(c, w / 2, h * 0.45f, w * 0.48f, 1.0f, true, pal::kJadeLight, 0.9f);
    Wing(c, w / 2, h * 0.45f, w * 0.48f, 1.0f, false, pal::kJadeLight, 0.9f);
}

void DialogArt(Canvas& c, bool header)
{
    Panel(c, 4, 4, c.Width() - 8.0f, c.Height() - 12.0f, std::min(24.0f, c.Width() * 0.2f), header);
}

void TipArrow(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const Sdf tri = Polygon({w * 0.15f, 0, w * 0.85f, 0, w * 0.3f, h - 2});
    c.Fill(tri, pal::kGold);
    c.Fill(Polygon({w * 0.25f, 0, w * 0.72f, 0, w * 0.33f, h - 9}), pal::kIvory);
}

void DialogCircle(Canvas& c)
{
    const float w = static_cast<float>(c.Width());
    c.Shadow(Circle(w / 2, w / 2, w / 2 - 4), 0, 2, 4, 0.3f);
    c.Fill(Circle(w / 2, w / 2, w / 2 - 4), pal::kGold);
    c.Fill(Circle(w / 2, w / 2, w / 2 - 7), Radial(w / 2, w * 0.4f, w / 2, Hex(0xFFFFFF), pal::kIvory));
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
    for (int i = 0; i < 4; ++i)
        c.Fill(Capsule(w / 2 + 20, 140 + i * 36.0f, w - 40, 140 + i * 36.0f, 0.8f), WithAlpha(pal::kInk, 0.35f));
}

void SoftShadow(Canvas& c, float inset)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Fill(RoundRect(inset, inset, w - 2 * inset, h - 2 * inset, inset), Hex(0x1A1410), inset * 1.8f, 0.45f);
}

void Pollen(Canvas& c)
{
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
    Dice dice(static_cast<uint32_t>(colour.r * 100));
    for (int i = 0; i < 10; ++i)
        c.Fill(Circle(dice.Range(w * 0.15f, w * 0.85f), dice.Range(h * 0.1f, h * 0.9f), dice.Range(2, 5)), WithAlpha(Hex(0xFFFFFF), 0.5f));
}

void LineDone(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Fill(Capsule(h / 2, h / 2 + 1, w - h / 2, h / 2 - 1, h * 0.22f), Linear(0, 0, pal::kRed, w, 0, pal::kRedDark));
}

void SpyHint(Canvas& c)
{
    const float w = static_cast<float>(c.Width());
    const float cx = w / 2;
    c.Fill(Circle(cx, cx, w * 0.46f), Radial(cx, cx, w * 0.46f, WithAlpha(pal::kGoldLight, 0.0f), WithAlpha(pal::kGoldLight, 0.55f)), 4.0f);
    c.Fill(Ring(Circle(cx, cx, w * 0.42f), 2.5f), pal::kGold, 1.5f);
}

void EffectMode(Canvas& c)
{
    const float w = static_cast<float>(c.Width());
    Glow(c, w / 2, w / 2, w / 2, pal::kGoldLight, 0.5f);
    c.Fill(Star(w / 2, w / 2, w * 0.42f, w * 0.16f, 8), Radial(w / 2, w / 2, w * 0.42f, Hex(0xFFFFFF), WithAlpha(pal::kGold, 0.3f)), 1.5f);
}

void Lightning(Canvas& c)
{
    const float w = static_cast<float>(c.Width());
    Glow(c, w / 2, w / 2, w / 2, Hex(0xCFE6FF), 0.8f);
    c.Fill(Polygon({w * 0.55f, w * 0.05f, w * 0.3f, w * 0.55f, w * 0.48f, w * 0.55f, w * 0.4f, w * 0.95f, w * 0.72f, w * 0.42f, w * 0.53f, w * 0.42f}), Hex(0xFFFFFF), 1.0f);
}

void ClothesProgress(Canvas& c, bool contour)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    if (contour) {
        c.Fill(Ring(RoundRect(2, 2, w - 4, h - 4, h / 2 - 2), 2.0f), pal::kGold);
        c.Fill(Ring(RoundRect(5, 5, w - 10, h - 10, h / 2 - 5), 0.8f), WithAlpha(pal::kRedDark, 0.6f));
        return;
    }
    c.Fill(RoundRect(0, 0, w, h, h / 2), Linear(0, 0, Lighter(pal::kRed, 0.35f), 0, h, pal::kRedDark));
    c.Fill(RoundRect(5, 3, w - 10, h * 0.3f, h * 0.15f), WithAlpha(Hex(0xFFFFFF), 0.35f), 2.0f);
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

void GirlDialog(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    Glow(c, w / 2, h * 0.4f, w * 0.55f, pal::kGoldLight, 0.35f);
    Girl(c, w / 2, h * 0.02f, h * 0.97f, pal::kJade, 0.6f);
}

} // namespace

std::vector<ImageSpec> AllImages()
{
    std::vector<ImageSpec> images;
    auto add = [&](const char* folder, const char* name, int w, int h, int cols, std::function<void(Canvas&)> draw) {
        std::string file = name;
        for (char& ch : file)
            ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        std::string path = "images/";
        if (*folder != '\0') {
            path += folder;
            path += '/';
        }
        path += file;
        path += ".png";
        std::string id = "IMAGE_";
        id += name;
        images.push_back(ImageSpec{id, path, w, h, cols, std::move(draw)});
    };
    add("cursors", "CUSTOM_POINTER", 32, 32, 1, [](Canvas& c) { Cursor(c, 0); });
    add("cursors", "CUSTOM_HAND", 32, 32, 1, [](Canvas& c) { Cursor(c, 1); });
    add("cursors", "CUSTOM_DRAGGING", 32, 32, 1, [](Canvas& c) { Cursor(c, 2); });
    add("cursors", "CUSTOM_TEXT", 32, 32, 1, [](Canvas& c) { Cursor(c, 3); });
    add("title", "TITLE_BACK", 1024, 768, 1, TitleBack);
    add("title", "TITLE_PROGRESS", 420, 22, 1, ProgressBar);
    add("", "CHECKBOX", 64, 32, 2, Checkbox);
    add("", "DIALOG_BOX", 96, 96, 1, [](Canvas& c) { DialogArt(c, false); });
    add("", "DIALOG_SELECTUSER", 560, 440, 1, [](Canvas& c) { DialogArt(c, true); });
    add("", "DIALOG_BUTTON", 192, 40, 4, Buttons(pal::kRed, -1));
    add("", "BUTTON_BOARD", 480, 48, 4, Buttons(pal::kJade, -1));
    add("", "SLIDER_TRACK", 300, 16, 1, [](Canvas& c) { Slider(c, false); });
    add("", "SLIDER_THUMB", 28, 28, 1, [](Canvas& c) { Slider(c, true); });
    add("", "DIALOG_USER", 400, 300, 1, [](Canvas& c) { DialogArt(c, true); });
    add("", "SPARKLE", 32, 32, 1, [](Canvas& c) { Sparkle(c, 16, 16, 15, pal::kGoldLight); });
    add("", "MAIN_STAR_SPARKLE", 64, 64, 1, [](Canvas& c) { Sparkle(c, 32, 32, 31, Hex(0xFFF2C4)); });
    add("", "GAME_BACK", 1024, 768, 1, GameBack);
    add("", "BUTTON_PLAY", 880, 80, 4, Buttons(pal::kRed, 0));
    add("", "BUTTON_SIMPLE", 880, 80, 4, Buttons(pal::kJade, 1));
    add("", "BUTTON_HIGHSCORES", 880, 80, 4, Buttons(pal::kJade, 2));
    add("", "BUTTON_HELP", 880, 80, 4, Buttons(pal::kJade, 3));
    add("", "BUTTON_OPTIONS", 880, 80, 4, Buttons(pal::kJade, 4));
    add("", "BUTTON_EXIT", 880, 80, 4, Buttons(pal::kRedDark, 5));
    add("", "MAIN_CLOUDS1", 512, 160, 1, [](Canvas& c) { Clouds(c, 1); });
    add("", "MAIN_CLOUDS2", 384, 128, 1, [](Canvas& c) { Clouds(c, 2); });
    add("", "MAIN_TITLE", 600, 200, 1, MainTitle);
    add("", "MAIN_GIRL1", 240, 420, 1, [](Canvas& c) { MainGirl(c, false); });
    add("", "MAIN_GIRL2", 240, 420, 1, [](Canvas& c) { MainGirl(c, true); });
    add("", "MAP_ARROW1", 64, 64, 1, [](Canvas& c) { Arrow(c, false); });
    add("", "MAP_ARROW2", 64, 64, 1, [](Canvas& c) { Arrow(c, true); });
    add("", "MAP_BACK1", 1024, 768, 1, [](Canvas& c) { MapBack(c, false); });
    add("", "MAP_BACK2", 1024, 768, 1, [](Canvas& c) { MapBack(c, true); });
    add("", "MAP_FRAME", 1024, 768, 1, [](Canvas& c) { Frame(c, 28); });
    add("", "MAIN_TOP", 1024, 96, 1, [](Canvas& c) { MainBar(c, true); });
    add("", "MAIN_BOTTOM", 1024, 120, 1, [](Canvas& c) { MainBar(c, false); });
    add("", "NUMBERS", 320, 40, 10, Numbers);
    add("", "BUTTON_PAGESCROLL", 192, 48, 4, Buttons(pal::kJade, 6));
    add("", "OVER", kHoverCellWidth * kHoverFrames, kHoverCellHeight, 1, HoverFrames);
    add("", "LEVELCOMPLETE", 560, 420, 1, [](Canvas& c) { DialogArt(c, true); });
    add("", "SIMPLE_BUT", 480, 64, 4, Buttons(pal::kJade, 1));
    add("", "PARTICLES", 32, 32, 1, [](Canvas& c) { Glow(c, 16, 16, 16, pal::kGoldLight, 1.0f); });
    add("", "PARTICLES2", 32, 32, 1, [](Canvas& c) { Sparkle(c, 16, 16, 15, pal::kJadeLight); });
    add("", "SNOW", kShuffleCell * kShuffleFrames, kShuffleCell, 1, ShuffleFrames);
    add("", "COLLGRAY", 64, 80, 1, [](Canvas& c) { CollGray(c, false); });
    add("", "GOLDCHAIN", 512, 32, 1, GoldChain);
    add("", "WINGS", 256, 160, 1, Wings);
    add("", "CLOTHES_GIRL", 260, 520, 1, [](Canvas& c) { Girl(c, 130, 10.4f, 509.6f, pal::kIvoryShade, 0.0f); });
    const char* garments[] = {"CLOTHES_SKIRT", "CLOTHES_PANTS", "CLOTHES_BOOTS", "CLOTHES_TOP", "CLOTHES_GLOVES", "CLOTHES_PURSE",
                              "CLOTHES_BELT", "CLOTHES_TOP2", "CLOTHES_TOP3", "CLOTHES_TOP4", "CLOTHES_WINTERTOP", "CLOTHES_HAT"};
    const int garmentKinds[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 7};
    for (int i = 0; i < 12; ++i) {
        const int kind = garmentKinds[i];
        add("", garments[i], 260, 520, 1, [kind](Canvas& c) { Garment(c, kind); });
    }
    add("", "TIP", 96, 96, 1, [](Canvas& c) { DialogArt(c, false); });
    add("", "DIALOG", 96, 96, 1, [](Canvas& c) { DialogArt(c, false); });
    add("", "TIP_ARROW", 40, 48, 1, TipArrow);
    add("", "DIALOG_CIRCLE", 64, 64, 1, DialogCircle);
    add("", "DIALOG_RECT", 96, 96, 1, [](Canvas& c) {
        c.Fill(RoundRect(2, 2, 92, 92, 6), pal::kGold);
        c.Fill(RoundRect(5, 5, 86, 86, 4), Linear(0, 0, Hex(0xFFFFFF), 0, 96, pal::kIvory));
    });
    add("", "TIME_IS_OVER", 400, 200, 1, [](Canvas& c) { Banner(c, 0); });
    add("", "LEVEL_COMPLETE", 400, 200, 1, [](Canvas& c) { Banner(c, 1); });
    add("", "MINIGAME_BONUS", 400, 200, 1, [](Canvas& c) { Banner(c, 2); });
    add("", "TIME_BONUS", 400, 200, 1, [](Canvas& c) { Banner(c, 3); });
    add("", "POSTBACK", 420, 320, 1, Postcard);
    add("", "PUZZLE_SHADOW", 96, 96, 1, [](Canvas& c) { SoftShadow(c, 10); });
    add("", "POSTCARD_SHADOW", 440, 340, 1, [](Canvas& c) { SoftShadow(c, 14); });
    add("", "POLLEN", 64, 32, 2, Pollen);
    add("", "INSECT1", 64, 64, 1, [](Canvas& c) { Butterfly(c, 32, 34, 60, pal::kPurple, false); });
    add("", "INSECT1FLIP", 64, 64, 1, [](Canvas& c) {
        Butterfly(c, 32, 34, 60, pal::kPurple, false);
        c.Mirror();
    });
    add("", "INSECT2", 64, 64, 1, [](Canvas& c) { Butterfly(c, 32, 32, 56, pal::kRed, true); });
    add("", "INSECT2FLIP", 64, 64, 1, [](Canvas& c) {
        Butterfly(c, 32, 32, 56, pal::kRed, true);
        c.Mirror();
    });
    add("", "BANKA", 96, 128, 1, [](Canvas& c) { Jar(c, 0, 0, 96, 124); });
    add("", "BANKA_BLUE_PROG", 72, 100, 1, [](Canvas& c) { JarProgress(c, pal::kBlue); });
    add("", "BANKA_YELLOW_PROG", 72, 100, 1, [](Canvas& c) { JarProgress(c, pal::kYellow); });
    add("", "BLUE_BLINK", 96, 96, 1, [](Canvas& c) { Orb(c, pal::kBlue, 0); });
    add("", "BLUE_SHINE", 256, 256, 1, [](Canvas& c) { Orb(c, pal::kBlue, 1); });
    add("", "BLUE_BIG", 48, 48, 1, [](Canvas& c) { Orb(c, pal::kBlue, 2); });
    add("", "BLUE_SMALL", 24, 24, 1, [](Canvas& c) { Orb(c, pal::kBlue, 2); });
    add("", "YELLOW_BLINK", 96, 96, 1, [](Canvas& c) { Orb(c, pal::kYellow, 0); });
    add("", "YELLOW_SHINE", 256, 256, 1, [](Canvas& c) { Orb(c, pal::kYellow, 1); });
    add("", "YELLOW_BIG", 48, 48, 1, [](Canvas& c) { Orb(c, pal::kYellow, 2); });
    add("", "YELLOW_SMALL", 24, 24, 1, [](Canvas& c) { Orb(c, pal::kYellow, 2); });
    add("", "GREAT_GIRL", 200, 320, 1, [](Canvas& c) {
        Wing(c, 100, 110, 90, 1.1f, true, pal::kJadeLight);
        Wing(c, 100, 110, 90, 1.1f, false, pal::kJadeLight);
        Girl(c, 100, 8, 308, pal::kJade, 0.8f);
    });
    add("", "LINEDONE", 200, 12, 1, LineDone);
    add("", "ISPYHINT", 128, 128, 1, SpyHint);
    add("", "EFFECTMODE", 96, 96, 1, EffectMode);
    add("", "LIGHTNING", 32, 32, 1, Lightning);
    add("", "RING_BLUE", 96, 96, 1, [](Canvas& c) { Ring3D(c, pal::kBlue); });
    add("", "RING_GREEN", 96, 96, 1, [](Canvas& c) { Ring3D(c, pal::kJade); });
    add("", "RING_PURPLE", 96, 96, 1, [](Canvas& c) { Ring3D(c, pal::kPurple); });
    add("", "RING_RED", 96, 96, 1, [](Canvas& c) { Ring3D(c, pal::kRed); });
    add("", "RING_YELLOW", 96, 96, 1, [](Canvas& c) { Ring3D(c, pal::kYellow); });
    add("", "BLINK_COLL", 80, 96, 1, [](Canvas& c) { CollGray(c, true); });
    add("", "PROGRESSCLOTHES", 300, 28, 1, [](Canvas& c) { ClothesProgress(c, false); });
    add("", "PROGRESSCLOTHESCONTUR", 308, 36, 1, [](Canvas& c) { ClothesProgress(c, true); });
    add("", "GAMETYPE", 288, 96, 3, Cells(3, GameType));
    add("", "GIRLDIALOG", 220, 360, 1, GirlDialog);
    add("", "HELP_BACK", 640, 480, 1, HelpBack);
    return images;
}

} // namespace datagen
