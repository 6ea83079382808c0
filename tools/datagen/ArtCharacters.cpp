#include "tools/datagen/ArtCharacters.h"

#include "tools/datagen/ArtShapes.h"

namespace datagen {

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

void Butterfly(Canvas& c, float cx, float cy, float size, const Rgba& colour, bool ladybug, float spread)
{
    if (ladybug) {
        // Thin wings whirring out from under the shell.
        Wing(c, cx, cy - size * 0.05f, size * 0.5f * spread, 1.4f, true, pal::kIvoryShade, 0.75f);
        Wing(c, cx, cy - size * 0.05f, size * 0.5f * spread, 1.4f, false, pal::kIvoryShade, 0.75f);
        c.Fill(Circle(cx, cy - size * 0.32f, size * 0.18f), pal::kInk);
        c.Fill(Ellipse(cx, cy + size * 0.05f, size * 0.36f, size * 0.4f), Radial(cx - size * 0.1f, cy - size * 0.1f, size * 0.5f, Lighter(colour, 0.3f), colour));
        c.Fill(Capsule(cx, cy - size * 0.3f, cx, cy + size * 0.45f, size * 0.02f), pal::kInk);
        for (int i = 0; i < 3; ++i) {
            c.Fill(Circle(cx - size * 0.18f, cy - size * 0.08f + i * size * 0.17f, size * 0.06f), pal::kInk);
            c.Fill(Circle(cx + size * 0.18f, cy - size * 0.08f + i * size * 0.17f, size * 0.06f), pal::kInk);
        }
        return;
    }
    Wing(c, cx, cy, size * 0.5f * spread, 1.0f, true, colour, 0.95f);
    Wing(c, cx, cy, size * 0.5f * spread, 1.0f, false, colour, 0.95f);
    c.Fill(Capsule(cx, cy - size * 0.22f, cx, cy + size * 0.25f, size * 0.05f), pal::kInk);
    c.Fill(Capsule(cx, cy - size * 0.22f, cx - size * 0.12f, cy - size * 0.4f, size * 0.015f), pal::kInk);
    c.Fill(Capsule(cx, cy - size * 0.22f, cx + size * 0.12f, cy - size * 0.4f, size * 0.015f), pal::kInk);
}

namespace {

// Where the doll's figure stands on a canvas of the doll's pictures' size.
struct DollMeasures {
    float cx, top, height;
};

DollMeasures DollOn(const Canvas& c)
{
    const float body = static_cast<float>(c.Height() - kDollHeadroom);
    return DollMeasures{static_cast<float>(c.Width()) / 2, kDollHeadroom + body * 0.02f, body * 0.98f};
}

} // namespace

void Doll(Canvas& c)
{
    const DollMeasures doll = DollOn(c);
    Girl(c, doll.cx, doll.top, doll.height, pal::kIvoryShade, 0.0f);
}

// A garment on a canvas the size of the dress-up doll, in its place on her.
void Garment(Canvas& c, int kind)
{
    // The same measures as the doll drawn on a canvas of this size.
    const DollMeasures doll = DollOn(c);
    const float cx = doll.cx, u = doll.height / 10.0f, top = doll.top;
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

void MainGirl(Canvas& c, bool wingsUp)
{
    // The main menu shows the two in turn: only her wings beat, raised and
    // spread, then lowered and drawn in; she herself holds still.
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const float lift = wingsUp ? 1.4f : 0.3f;
    const float span = w * (wingsUp ? 0.45f : 0.38f);
    Wing(c, w / 2, h * 0.33f, span, lift, true, pal::kJadeLight);
    Wing(c, w / 2, h * 0.33f, span, lift, false, pal::kJadeLight);
    Girl(c, w / 2, h * 0.04f, h * 0.94f, pal::kRed, 0.5f);
}

// The dress-up doll's wings. The doll draws the picture centred a little
// right of her middle at her chin's height (ClothesDoll::kWingsX, kWingsY on
// her pictures, kDollHeadroom rows below their top) and folds it about its
// middle; so the wings grow from the picture's lower middle, where her
// shoulder blades are, 5 pixels left of its centre.
void Wings(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const float rootX = w / 2 - 5, rootY = h / 2 + 54, span = w * 0.46f;
    // Deeper than the menu's wings: they must stand out on the tally's pale
    // jade niche as on the clothes screen's cream.
    Wing(c, rootX, rootY, span, 1.25f, true, pal::kJade, 0.9f);
    Wing(c, rootX, rootY, span, 1.25f, false, pal::kJade, 0.9f);
}

// The clothes bar on the board: an upright glass vial that fills from the
// bottom with the gold light of the clothes jewels. The contour (drawn over
// the fill) is the glass: a gold rim, a faint tint and a sheen, with a cap;
// the fill is the light inside, of which the board shows the bottom part.
void ClothesProgress(Canvas& c, bool contour)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    if (contour) {
        // A test tube's soft corners, so that the first jewels' light
        // shows across its bottom.
        const Sdf glass = RoundRect(1.5f, 1.5f, w - 3, h - 3, 9.0f);
        c.Fill(glass, WithAlpha(pal::kIvory, 0.14f));
        c.Fill(Ring(glass, 2.0f), Linear(0, 0, pal::kGoldLight, w, 0, pal::kGold));
        c.Fill(Ring(RoundRect(4, 4, w - 8, h - 8, 6.5f), 0.7f), WithAlpha(pal::kRedDark, 0.55f));
        c.Fill(Capsule(w * 0.3f, 12, w * 0.3f, h - 12, w * 0.07f), WithAlpha(Hex(0xFFFFFF), 0.4f), 1.5f);
        c.Fill(RoundRect(w * 0.2f, 0, w * 0.6f, 7, 2.5f), Linear(0, 0, pal::kGoldLight, 0, 7, pal::kGold));
        return;
    }
    const Sdf light = RoundRect(3.5f, 3.5f, w - 7, h - 7, 7.0f);
    c.Fill(light, Linear(0, 0, Lighter(pal::kGoldLight, 0.3f), 0, h, pal::kGold));
    Dice dice(4242);
    for (int i = 0; i < static_cast<int>(h / 14); ++i)
        c.Fill(Circle(dice.Range(w * 0.3f, w * 0.7f), dice.Range(10, h - 10), dice.Range(1.2f, 2.4f)),
               WithAlpha(Hex(0xFFFFFF), 0.55f), 1.2f);
}

void GirlDialog(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    // She is drawn as on a picture kGirlDialogHeadroom rows shorter, below
    // room for her bun; the story files place the picture that much higher.
    const float body = h - kGirlDialogHeadroom;
    Glow(c, w / 2, kGirlDialogHeadroom + body * 0.4f, w * 0.55f, pal::kGoldLight, 0.35f);
    Girl(c, w / 2, kGirlDialogHeadroom + body * 0.02f, body * 0.97f, pal::kJade, 0.6f);
}

} // namespace datagen
