#include "tools/datagen/ArtParticles.h"

#include <cmath>

namespace datagen {

namespace {

constexpr float kPi = 3.14159265f;

const Rgba kWhite = Hex(0xFFFFFF);
// A touch of warmth in the shading, so a tint never looks flat.
const Rgba kShade = Hex(0xE8E0D4);

// A round glow fading to nothing at the rim.
void SoftDot(Canvas& c)
{
    const float r = c.Width() / 2.0f;
    c.Fill(Circle(r, r, r), Radial(r, r, r, kWhite, WithAlpha(kWhite, 0.0f)), 1.0f);
    c.Fill(Circle(r, r, r * 0.35f), Radial(r, r, r * 0.35f, kWhite, WithAlpha(kWhite, 0.3f)), 1.5f);
}

// A small four-pointed glint with a bright core.
void Glitter(Canvas& c)
{
    const float r = c.Width() / 2.0f;
    c.Fill(Circle(r, r, r), Radial(r, r, r, WithAlpha(kWhite, 0.45f), WithAlpha(kWhite, 0.0f)), 1.0f);
    c.Fill(Star(r, r, r * 0.98f, r * 0.14f, 4), Radial(r, r, r, kWhite, WithAlpha(kWhite, 0.35f)), 0.8f);
    c.Fill(Circle(r, r, r * 0.2f), kWhite, 1.0f);
}

// A long-rayed flash: six thin rays and two short ones between, over a glow.
void Flare(Canvas& c)
{
    const float r = c.Width() / 2.0f;
    c.Fill(Circle(r, r, r * 0.6f), Radial(r, r, r * 0.6f, WithAlpha(kWhite, 0.7f), WithAlpha(kWhite, 0.0f)), 1.0f);
    c.Fill(Star(r, r, r * 0.98f, r * 0.06f, 6), Radial(r, r, r, kWhite, WithAlpha(kWhite, 0.0f)), 0.8f);
    c.Fill(Star(r, r, r * 0.55f, r * 0.08f, 6, kPi / 6), Radial(r, r, r * 0.55f, kWhite, WithAlpha(kWhite, 0.1f)), 0.8f);
    c.Fill(Circle(r, r, r * 0.12f), kWhite, 1.0f);
}

// A thin soft ring for shock-waves.
void SoftRing(Canvas& c)
{
    const float r = c.Width() / 2.0f;
    c.Fill(Ring(Circle(r, r, r * 0.8f), r * 0.08f), WithAlpha(kWhite, 0.9f), r * 0.12f);
}

// A plum-blossom petal: rounded, notched at its tip, pointed at its base,
// with a faint crease along the middle.
void Petal(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const Sdf body = Subtract(Union(Ellipse(w * 0.5f, h * 0.42f, w * 0.36f, h * 0.34f),
                                    Polygon({w * 0.24f, h * 0.5f, w * 0.76f, h * 0.5f, w * 0.5f, h * 0.96f})),
                              Circle(w * 0.5f, h * 0.02f, w * 0.1f));
    c.Fill(body, Linear(0, 0, kWhite, 0, h, kShade), 1.0f);
    c.Fill(Capsule(w * 0.5f, h * 0.2f, w * 0.5f, h * 0.82f, w * 0.025f), WithAlpha(kShade, 0.7f), 1.2f);
}

// A slim willow leaf.
void Leaf(Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const Sdf body = Intersect(Circle(w * 1.05f, h * 0.5f, w * 0.8f), Circle(-w * 0.05f, h * 0.5f, w * 0.8f));
    c.Fill(body, Linear(0, 0, kWhite, w, h, kShade), 1.0f);
    c.Fill(Capsule(w * 0.5f, h * 0.12f, w * 0.5f, h * 0.88f, w * 0.03f), WithAlpha(kShade, 0.8f), 1.0f);
}

} // namespace

std::vector<ImageSpec> ParticleImages()
{
    return {
        {"", "particles/softdot.png", 32, 32, 1, SoftDot},
        {"", "particles/glitter.png", 24, 24, 1, Glitter},
        {"", "particles/flare.png", 64, 64, 1, Flare},
        {"", "particles/ring.png", 64, 64, 1, SoftRing},
        {"", "particles/petal.png", 24, 28, 1, Petal},
        {"", "particles/leaf.png", 16, 32, 1, Leaf},
    };
}

} // namespace datagen
