#include "game/effects/Emitter.h"

#include "core/IniFile.h"
#include "core/NumberReader.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/EffectsParse.h"
#include "game/effects/ParticleRandom.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Curve values and positions are clamped to this before they are truncated
// to ints, so every conversion stays defined.
constexpr float kIntLimit = 1.0e7f;
// Rejection draws for a shape pixel before one is taken from the list of
// acceptable pixels (a picture with few of them would otherwise keep the
// loop going for long).
constexpr int kShapeTries = 4096;

const char* const kCurveKeys[Emitter::kCurveCount] = {
    "LIFE",     "NUMBER",     "SIZE",     "VELOCITY",     "WEIGHT",     "SPIN",         "MOTION_RAND",
    "TANGENT_ACCEL", "LIFE_VAR", "NUMBER_VAR", "SIZE_VAR", "VELOCITY_VAR", "WEIGHT_VAR", "SPIN_VAR",
    "MOTION_RAND_VAR", "",    "START_SPREAD", "START_DIRECTION", "WIDTH", "HEIGHT", "ALPHA",
    "TRAJECTORY_SPEED", "EMISSION_RANGE"};

int Trunc(float v) { return static_cast<int>(effects::ClampFinite(v, kIntLimit)); }

bool Flag(IniSection* s, const char* key, int def) { return s->GetInt(key, def) == 1; }

// "x,y,w,h" (scanf's "%d,%d,%d,%d"): the one place where the rectangle is
// read; a text that does not give all four leaves it as it was.
void ReadRect(const std::string& text, Korvo::Rect& rect)
{
    numbers::NumberScanner in(text);
    int v[4] = {};
    if (!in.ReadIntTuple(v, 4))
        return;
    rect = Korvo::Rect(v[0], v[1], v[2], v[3]);
}

// A shape picture's pixel a spawn may take: its alpha is not 0, or its
// alpha and blue are both 0 (pictures without an alpha channel draw the
// shape in black).
bool Acceptable(uint32_t pixel) { return (pixel >> 24) != 0 || (pixel & 0xFF0000FFu) == 0; }

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

} // namespace

const char* Emitter::CurveKey(int curve) { return curve >= 0 && curve < kCurveCount ? kCurveKeys[curve] : ""; }

Emitter::Emitter() : mNoise(1, 11.5f, 45.0f, kNoiseSeed)
{
    // The emitter table of the tuned scenes: it is drawn and never read,
    // but the draws it takes are part of every scene's sequence.
    effects::ParticleRandom& rnd = effects::ParticleRand();
    rnd.Seed(kTableSeed);
    for (int i = 0; i < kTableDraws; ++i)
        rnd.Next();
}

void Emitter::Load(IniSection* s)
{
    intense = Flag(s, "Intense", 1);
    shape = s->GetInt("Shape", 0);
    flipX = Flag(s, "FlipX", 0);
    flipY = Flag(s, "FlipY", 0);
    angle = effects::ClampFinite(s->GetFloat("Angle", 0.0f), kIntLimit);
    angleType = s->GetInt("AngleType", 0);
    startAll = Flag(s, "StartAll", 0);
    randomFrame = Flag(s, "RandomFrame", 0);
    startFrame = s->GetInt("StartFrame", 0);
    frameDelay = s->GetInt("FrameDelay", 0);
    framesCount = s->GetInt("FramesCount", 1);
    useDeltaAngle = Flag(s, "UseDeltaAngle", 0);
    drawReverse = Flag(s, "DrawReverse", 0);
    pivotX = s->GetInt("PivotX", 0);
    pivotY = s->GetInt("PivotY", 0);
    drawAdditive = Flag(s, "DrawAdditive", 0);
    fixSize = Flag(s, "FixSize", 1);
    neverEnding = Flag(s, "NeverEnding", 0);
    s->GetString("Image", "", imageName);
    s->GetString("ShapeName", "", shapeName);
    std::string text;
    s->GetString("TextRect", "", text);
    textRect = Korvo::Rect();
    ReadRect(text, textRect);
    for (int c = 0; c < kCurveCount; ++c) {
        if (*kCurveKeys[c] == '\0')
            continue;
        s->GetString(kCurveKeys[c], "", text);
        curves[c].Parse(text);
    }
    s->GetString("COLOR", "", text);
    color.Parse(text);
}

void Emitter::RestartAt(float px, float py)
{
    side = 0;
    x = px;
    y = py;
    age = 0.0f;
    finished = false;
    particles.clear();
}

void Emitter::MoveTo(float px, float py, bool moveParticles)
{
    if (moveParticles) {
        const float dx = px - x, dy = py - y;
        for (EmitterParticle& p : particles) {
            p.x += dx;
            p.y += dy;
        }
    }
    x = px;
    y = py;
}

void Emitter::Update()
{
    if (finished)
        return;
    effects::ParticleRandom& rnd = effects::ParticleRand();
    const float t = duration > 0.0f ? age / duration : 1.0f;
    bool expired = age > duration;
    if (neverEnding && expired) {
        age = 0.0f;
        expired = false;
    } else if (expired && particles.empty()) {
        age = 0.0f;
        finished = true;
        if (listener != nullptr)
            listener->OnParticleProgress(index, 1.0f);
        return;
    }
    if (listener != nullptr)
        listener->OnParticleProgress(index, t);

    if (!expired) {
        const int n = std::min(Trunc(curves[kNumber].Evaluate(t)), kMaxParticles);
        const float numberVar = curves[kNumberVar].Evaluate(t);
        int target = Trunc(curves[kEmissionRange].Evaluate(t) * static_cast<float>(n)) +
                     Trunc(rnd.Uniform(-numberVar / 2.0f, numberVar / 2.0f));
        target = std::clamp(target, 0, std::max(n, 0));
        const int live = ParticleCount();
        if (n >= live || neverEnding) {
            const int due = std::min(target, kMaxParticles) - live;
            if (due > 0) {
                const float life = curves[kLife].Evaluate(t);
                const float lifeVar = curves[kLifeVar].Evaluate(t);
                for (int k = 0; k < due; ++k) {
                    EmitterParticle p = Spawn(t);
                    p.life = life + rnd.Uniform(-lifeVar / 2.0f, lifeVar / 2.0f);
                    particles.push_back(p);
                }
            }
        } else {
            particles.erase(particles.begin(), particles.begin() + (live - std::max(n, 0)));
        }
    }

    // Particle lives, oldest first; the dead drop out in place.
    size_t kept = 0;
    for (size_t i = 0; i < particles.size(); ++i) {
        EmitterParticle p = particles[i];
        if (!(p.age < p.life))
            continue;
        const float u = p.age / p.life;
        if (framesCount > 0) {
            if (p.frameTick > frameDelay) {
                p.frame = (p.frame + 1) % framesCount;
                p.frameTick = 0;
            } else {
                ++p.frameTick;
            }
        }
        const float sizeVar = curves[kSizeVar].Evaluate(u);
        p.size = std::max(0.0f, curves[kSize].Evaluate(u) + rnd.Uniform(-sizeVar, sizeVar) * u);
        p.rotation += curves[kSpin].Evaluate(u);
        p.rotation += std::sin(curves[kSpinVar].Evaluate(u));
        p.cosRotation = std::cos(p.rotation);
        p.sinRotation = std::sin(p.rotation);
        p.colour = color.Evaluate(u);
        p.colour.mAlpha = std::clamp(Trunc(curves[kAlpha].Evaluate(u)), 0, 255);
        p.age += tick;
        particles[kept++] = p;
    }
    particles.resize(kept);
    age += tick;
}

EmitterParticle Emitter::Spawn(float t)
{
    effects::ParticleRandom& rnd = effects::ParticleRand();
    EmitterParticle p;
    SpawnPosition(t, p);
    const float spread = curves[kStartSpread].Evaluate(t);
    const float dir = curves[kStartDirection].Evaluate(t);
    float a = 0.0f;
    if (useDeltaAngle) {
        const float number = curves[kNumber].Evaluate(t);
        if (angleStep == 0.0f && number != 0.0f)
            angleStep = dir / number;
        a = angleStep * static_cast<float>(ParticleCount());
    } else {
        a = dir - kPi / 2.0f + rnd.Uniform(0.0f, spread) - spread / 2.0f;
    }
    p.dirX = std::cos(a);
    p.dirY = std::sin(a);
    const float len = Length(p.dirX, p.dirY);
    if (len > 0.0f) {
        p.dirX /= len;
        p.dirY /= len;
    }
    p.flip = rnd.Below(2);
    p.rotation = angleType != 0 ? rnd.Uniform(0.0f, 6.28f) : angle;
    p.cosRotation = std::cos(p.rotation);
    p.sinRotation = std::sin(p.rotation);
    p.frame = randomFrame ? rnd.Below(framesCount) : 0;
    return p;
}

void Emitter::SpawnPosition(float t, EmitterParticle& p)
{
    effects::ParticleRandom& rnd = effects::ParticleRand();
    const int w = Trunc(curves[kWidth].Evaluate(t));
    const int h = Trunc(curves[kHeight].Evaluate(t));
    switch (shape) {
    case 0:
        p.x = x + static_cast<float>(rnd.InRange(-w / 2, w / 2));
        p.y = y + static_cast<float>(rnd.InRange(-h / 2, h / 2));
        if (shapeImage == nullptr)
            break;
        [[fallthrough]];
    case 1: {
        int px = 0, py = 0;
        if (shapeImage == nullptr || !ShapePixel(px, py)) {
            // No picture, or nothing in it to take: the emitter's own place.
            p.x = x;
            p.y = y;
            break;
        }
        const float fx = static_cast<float>(px) / static_cast<float>(shapeImage->GetWidth());
        const float fy = static_cast<float>(py) / static_cast<float>(shapeImage->GetHeight());
        p.x = static_cast<float>(Trunc(fx * static_cast<float>(w))) + x - static_cast<float>(w / 2);
        p.y = static_cast<float>(Trunc(fy * static_cast<float>(h))) + y - static_cast<float>(h / 2);
        break;
    }
    case 2: {
        const int hw = w / 2, hh = h / 2;
        switch (side) {
        case 0:
            p.x = x + static_cast<float>(rnd.InRange(-hw, hw));
            p.y = y - static_cast<float>(hh);
            break;
        case 1:
            p.x = x + static_cast<float>(hw);
            p.y = y + static_cast<float>(rnd.InRange(-hh, hh));
            break;
        case 2:
            p.x = x + static_cast<float>(rnd.InRange(-hw, hw));
            p.y = y + static_cast<float>(hh);
            break;
        default:
            p.x = x - static_cast<float>(hw);
            p.y = y + static_cast<float>(rnd.InRange(-hh, hh));
            break;
        }
        side = (side + 1) % 4;
        break;
    }
    case 3: {
        const int a = w / 2, b = h / 2;
        if (a == 0 || b == 0) {
            p.x = x;
            p.y = y;
            break;
        }
        const int px = rnd.InRange(-a, a);
        const double ratio = static_cast<double>(px) * px / (static_cast<double>(a) * a);
        const double below = std::floor(std::max(0.0, (1.0 - ratio) * static_cast<double>(b) * b));
        int py = static_cast<int>(std::sqrt(below));
        if (side == 1)
            py = -py;
        p.x = x + static_cast<float>(px);
        p.y = y + static_cast<float>(py);
        side = (side + 1) % 2;
        break;
    }
    default:
        // Other shapes have no rule of their own: the emitter's place.
        p.x = x;
        p.y = y;
        break;
    }
}

// Draws pixel coordinates until an acceptable pixel comes up, as the tuned
// scenes do; a picture in which such a pixel is rare gets one from the list
// after kShapeTries draws, and one without any (or without pixels) none.
bool Emitter::ShapePixel(int& px, int& py)
{
    Korvo::MemoryImage* img = shapeImage;
    const int width = img->GetWidth(), height = img->GetHeight();
    if (width <= 0 || height <= 0)
        return false;
    const uint32_t* bits = img->GetBits();
    if (bits == nullptr)
        return false;
    if (mShapeOf != img) {
        mShapeOf = img;
        mShapePixels.clear();
        for (int i = 0; i < width * height; ++i)
            if (Acceptable(bits[i]))
                mShapePixels.push_back(i);
    }
    if (mShapePixels.empty())
        return false;
    effects::ParticleRandom& rnd = effects::ParticleRand();
    for (int k = 0; k < kShapeTries; ++k) {
        px = rnd.Below(width);
        py = rnd.Below(height);
        if (Acceptable(bits[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)]))
            return true;
    }
    const int pick = mShapePixels[static_cast<size_t>(rnd.Below(static_cast<int>(mShapePixels.size())))];
    px = pick % width;
    py = pick / width;
    return true;
}

void Emitter::UpdateF(float step)
{
    effects::ParticleRandom& rnd = effects::ParticleRand();
    for (EmitterParticle& p : particles) {
        const float u = p.life > 0.0f ? p.age / p.life : 0.0f;
        const float weightVar = curves[kWeightVar].Evaluate(u);
        const float w = curves[kWeight].Evaluate(u) + rnd.Uniform(-weightVar / 2.0f, weightVar / 2.0f);
        const float v = curves[kVelocity].Evaluate(u);
        const float m = curves[kMotionRand].Evaluate(u);
        float vx = v * p.dirX;
        float vy = v * p.dirY + w;
        const float a = curves[kTangentAccel].Evaluate(u);
        if (a != 0.0f) {
            float nx = p.x - x, ny = p.y - y;
            const float len = Length(nx, ny);
            if (len > 0.0f) {
                nx /= len;
                ny /= len;
            }
            vx += -a * ny;
            vy += a * nx;
        }
        p.x = effects::ClampFinite(p.x + vx * step, kIntLimit);
        p.y = effects::ClampFinite(p.y + vy * step, kIntLimit);
        // The wobble: one pixel along the noise's direction. Without any
        // wobble the noise is not needed, but its first use still reseeds.
        if (m == 0.0f) {
            mNoise.Prepare();
            continue;
        }
        const float wx = mNoise.Evaluate(p.x, p.x + 0.02f) * m;
        const float wy = mNoise.Evaluate(p.y, p.y + 0.02f) * m;
        const float len = Length(wx, wy);
        if (len > 0.0f && std::isfinite(len)) {
            p.x += wx / len;
            p.y += wy / len;
        }
    }
}

void Emitter::Draw(Korvo::Graphics& g)
{
    if (image == nullptr)
        return;
    // A part outside the picture shows nothing of it.
    if (textRect.mWidth <= 0 || textRect.mHeight <= 0 || textRect.mX < 0 || textRect.mY < 0 ||
        textRect.mWidth > image->GetWidth() - textRect.mX || textRect.mHeight > image->GetHeight() - textRect.mY)
        return;
    const bool use3D = effects::Is3D();
    g.PushState();
    g.SetColorizeImages(true);
    // Turned and scaled particles drawn over the scene are sampled smoothly,
    // as the 3D road draws them: a petal's or a leaf's rim would show jagged
    // otherwise. Added light is soft already and is sampled plainly, which
    // costs a third as much.
    g.SetLinearBlend(!drawAdditive);
    if (drawReverse) {
        for (auto it = particles.rbegin(); it != particles.rend(); ++it)
            DrawParticle(g, *it, use3D);
    } else {
        for (const EmitterParticle& p : particles)
            DrawParticle(g, p, use3D);
    }
    g.PopState();
}

// Scale, rotation, place (Scale, RotateRad, Translate of a Transform2D). A
// scale of 1 or a rotation of 0 is left out (it changes nothing), so an
// unturned particle is drawn with a plain or stretched blit and an unscaled
// one with a rotated blit. A particle both turned and scaled is drawn
// through the matrix those three calls would build, written out at once:
// [[c s, s s, x], [-s s, c s, y]] for size s and angle sin s, cos c.
void Emitter::DrawParticle(Korvo::Graphics& g, const EmitterParticle& p, bool use3D)
{
    // A transparent particle adds nothing, nor does its glow.
    if (p.colour.mAlpha <= 0)
        return;
    const bool turned = p.rotation != 0.0f;
    const float c = p.cosRotation;
    const float s = p.sinRotation;
    auto draw = [&](float size, float x0, float y0) {
        if (turned && size != 1.0f) {
            Korvo::Matrix3 m;
            m.m[0][0] = c * size;
            m.m[0][1] = s * size;
            m.m[0][2] = x0;
            m.m[1][0] = -s * size;
            m.m[1][1] = c * size;
            m.m[1][2] = y0;
            m.m[2][0] = 0.0f;
            m.m[2][1] = 0.0f;
            m.m[2][2] = 1.0f;
            g.DrawImageMatrix(image, m, textRect, 0.0f, 0.0f);
            return;
        }
        Korvo::Transform2D& t = mTransform;
        t.Reset();
        if (size != 1.0f)
            t.Scale(size, size);
        if (turned)
            t.RotateRad(p.rotation);
        t.Translate(x0, y0);
        if (use3D)
            g.DrawImageTransformF(image, t, textRect, 0.0f, 0.0f);
        else
            g.DrawImageTransform(image, t, textRect, 0, 0);
    };
    float x0 = p.x, y0 = p.y;
    if (pivotX != 0 || pivotY != 0) {
        const float k = fixSize ? p.size : 1.0f;
        x0 += (c * static_cast<float>(pivotX) + s * static_cast<float>(pivotY)) * k;
        y0 += (c * static_cast<float>(pivotY) - s * static_cast<float>(pivotX)) * k;
    }
    g.SetColor(p.colour);
    g.SetDrawMode(drawAdditive ? Korvo::DRAWMODE_ADDITIVE : Korvo::DRAWMODE_NORMAL);
    draw(p.size, x0, y0);
    if (intense) {
        g.SetColor(Korvo::Color(255, 255, 255, p.colour.mAlpha));
        g.SetDrawMode(Korvo::DRAWMODE_ADDITIVE);
        g.SetLinearBlend(false);
        draw(0.4f * p.size, p.x, p.y);
        g.SetLinearBlend(!drawAdditive);
    }
}
