/*
 * Draws the interface's pictures on canvases sized by the caller, mostly in proportions of the
 * width and height, though the pointers keep fixed pixel coordinates. Strips put their variants
 * side by side, so a cell's place tells which state or digit it holds: Buttons runs ButtonFace and
 * Icon for four states under a clip, Checkbox draws two boxes, and Numbers calls Digit ten times.
 * Dialog panels come from the shared Panel. Nothing is kept between calls, and within one the
 * later fills cover the earlier.
 */
#include "tools/datagen/ArtWidgets.h"

#include "tools/datagen/ArtShapes.h"

#include <algorithm>
#include <cmath>

namespace datagen {

// One state of a button: 0 normal, 1 pointer over, 2 pressed, 3 disabled.
void ButtonFace(Canvas& c, float x, float y, float w, float h, int state, const Rgba& base)
{
    const float r = std::min(h * 0.45f, 24.0f);
    // Only the pressed face moves, 2 down, and it also loses its shadow, so it looks pushed in.
    // The boxes leave room for the shift: at h = 48 the rim runs from 2 to 44, pressed from 4 to
    // 46.
    const float press = state == 2 ? 2.0f : 0.0f;
    // The face stays dark enough behind the cream label (4.5:1 at least):
    // the light comes from a thin gloss along the top edge, above the
    // letters, and the pointed look is only a little lighter.
    Rgba face = base;
    if (state == 1)
        face = Lighter(base, 0.08f);
    else if (state == 2)
        face = Darker(base, 0.12f);
    else if (state == 3)
        face = Mix(base, Hex(0x9A9A94), 0.75f);
    const Sdf outer = RoundRect(x + 3, y + 2 + press, w - 6, h - 6, r);
    if (state != 2)
        c.Shadow(outer, 0, 2, 4, 0.35f);
    c.Fill(outer, Linear(0, y, state == 3 ? Hex(0xC9C4B8) : pal::kGoldLight, 0, y + h, state == 3 ? Hex(0x8F8A80) : pal::kGold));
    const Sdf inner = RoundRect(x + 6, y + 5 + press, w - 12, h - 12, std::max(r - 3, 2.0f));
    const bool off = state == 3;
    c.Fill(inner, Linear(0, y + 5, off ? Lighter(face, 0.25f) : Darker(face, 0.14f), 0, y + h - 7, Darker(face, off ? 0.15f : 0.38f)));
    // The gloss rectangle starts at y and the inner face 5 below it, so at h = 48 only 4.6 of its
    // 9.6 shows; adding press keeps that the same when the face moves.
    c.Fill(Intersect(inner, RoundRect(x, y, w, h * 0.2f + press, 0)), WithAlpha(Hex(0xFFFFFF), state == 1 ? 0.24f : 0.16f));
}

void Icon(Canvas& c, int kind, float cx, float cy, float s, float opacity)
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
        // The teeth are spokes from the centre, 45 degrees apart, reaching 0.53 s against the
        // wheel's 0.32.
        for (int i = 0; i < 8; ++i) {
            const float a = i * kPi / 4;
            gear = Union(gear, Capsule(cx, cy, cx + std::cos(a) * s * 0.45f, cy + std::sin(a) * s * 0.45f, s * 0.08f));
        }
        // The hole is cut after the union; cut earlier, the spokes would fill it again.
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
            // Keeps each state's drawing out of the neighbouring cell. With a width divisible by
            // four the casts lose nothing.
            c.SetClip(static_cast<int>(s * w), 0, static_cast<int>(w), c.Height());
            ButtonFace(c, s * w, 0, w, h, s, base);
            if (icon >= 0) {
                // Must match the shift in ButtonFace, or the icon would slide against the pressed
                // face.
                const float press = s == 2 ? 2.0f : 0.0f;
                // Icon at the left end, leaving room for the label.
                const float iconX = w > 2 * h ? s * w + h * 0.7f : s * w + w / 2;
                // The inner face runs from 5 to h - 7, so its middle is h / 2 - 1. In a 200 by 48
                // cell the icon sits 33.6 from the left; at that height a cell no wider than 96
                // has it centred.
                Icon(c, icon, iconX, h / 2 - 1 + press, h * 0.5f, s == 3 ? 0.5f : 1.0f);
            }
        }
        c.ResetClip();
    };
}

// A seven-segment digit, drawn from rounded bars.
void Digit(Canvas& c, int digit, float x, float y, float w, float h, const Rgba& colour)
{
    // Bit i lights seg[i], so the two orders must stay in step: 0x06 sets bits 1 and 2, the two
    // right-hand bars, for a 1. digit indexes the table directly and must be 0 to 9.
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
        // Each end is drawn in by 0.9 t, and its round cap of radius t reaches back 0.1 t past the
        // corner, so the bars still join there.
        const float inset = t * 0.9f;
        c.Fill(Capsule(s[0] + dx / len * inset, s[1] + dy / len * inset, s[2] - dx / len * inset, s[3] - dy / len * inset, t),
               Linear(0, y, Lighter(colour, 0.35f), 0, y + h, colour));
    }
}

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
        // Closing the hand lowers the fingertips by 5, the first from 5 to 10 and the last from 10
        // to 15, while their roots stay at 18 inside the palm.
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
        // Adding 1.2 to the distance pulls the outline in by that much all round, which leaves an
        // ink rim. The hand's own bounds still serve, since the smaller shape lies within them.
        const Sdf inner{[hand](float x, float y) { return hand(x, y) + 1.2f; }, hand.x0, hand.y0, hand.x1, hand.y1};
        c.Fill(inner, pal::kIvory);
        break;
    }
    default: { // text: an I-beam
        const Sdf beam = Union(Capsule(16, 5, 16, 27, 1.3f), Union(Capsule(12, 5, 20, 5, 1.3f), Capsule(12, 27, 20, 27, 1.3f)));
        // The beam covers the inner part of this ring, and the ivory left outside keeps the
        // pointer visible on dark ground.
        c.Fill(Ring(beam, 1.0f), pal::kIvory);
        c.Fill(beam, pal::kInk);
        break;
    }
    }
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
        // Only the second cell gets the tick, so the order is unchecked, then checked.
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

void DialogArt(Canvas& c, bool header)
{
    // The margin is 4 at the top and sides but 8 below, where the shadow falls. Panel sees a
    // height 12 smaller, so a header needs a canvas taller than 132.
    Panel(c, 4, 4, c.Width() - 8.0f, c.Height() - 12.0f, std::min(24.0f, c.Width() * 0.2f), header);
}

void TipArrow(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const Sdf tri = Polygon({w * 0.15f, 0, w * 0.85f, 0, w * 0.3f, h - 2});
    c.Fill(tri, pal::kGold);
    // Both triangles start at y = 0, so the gold shows along the two sides but draws no line
    // across the top.
    c.Fill(Polygon({w * 0.25f, 0, w * 0.72f, 0, w * 0.33f, h - 9}), pal::kIvory);
}

void DialogCircle(Canvas& c)
{
    // All measures come from the width, so the canvas must be at least as high as it is wide.
    const float w = static_cast<float>(c.Width());
    c.Shadow(Circle(w / 2, w / 2, w / 2 - 4), 0, 2, 4, 0.3f);
    c.Fill(Circle(w / 2, w / 2, w / 2 - 4), pal::kGold);
    c.Fill(Circle(w / 2, w / 2, w / 2 - 7), Radial(w / 2, w * 0.4f, w / 2, Hex(0xFFFFFF), pal::kIvory));
}

void SoftShadow(Canvas& c, float inset)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    // inset serves as margin, corner radius and, times 1.8, softness: 10 gives a soft edge of 18.
    c.Fill(RoundRect(inset, inset, w - 2 * inset, h - 2 * inset, inset), Hex(0x1A1410), inset * 1.8f, 0.45f);
}

} // namespace datagen
