// One particle source of an effect scene, read from one "Item" section of
// the scene file. It keeps its live particles at a level its curves give,
// spawns them by a shape, moves them by velocity, weight, tangential
// acceleration and a noise wobble, shapes their size, spin, colour and alpha
// over their own life, and draws each through a transform, with an optional
// additive glow copy.
//
// Keys of an "Item" section (ints are flags when 1):
//   Image, ShapeName   the particle picture and the shape picture (resource
//                      ids such as IMAGE_SPARKLE, or image files)
//   TextRect=x,y,w,h   the part of the picture drawn (width 0: all of it)
//   Shape              0 filled rectangle, 1 the shape picture's pixels,
//                      2 rectangle outline (sides in turn: top, right,
//                      bottom, left), 3 ellipse outline (upper and lower
//                      halves in turn); the size is WIDTH x HEIGHT
//   Intense (1)        also draw a smaller additive white copy
//   DrawAdditive       additive drawing
//   DrawReverse        newest particles first
//   PivotX, PivotY, FixSize (1)   an offset turned with the particle
//   Angle, AngleType   start rotation (radians), or random when AngleType
//                      is not 0
//   UseDeltaAngle      directions step evenly (START_DIRECTION / NUMBER)
//   NeverEnding        emit for ever
//   RandomFrame, StartFrame, FrameDelay, FramesCount (1), FlipX, FlipY,
//   StartAll           read, but drawing and motion do not use them
//   COLOR=t,0xAARRGGBB;...     the particles' colour over their life
//   and the curves below, "t,value;t,value;...". Emitter curves are taken
//   at the emitter's age / duration, particle curves at the particle's
//   age / life:
//     emitter:  LIFE, LIFE_VAR (seconds), NUMBER, NUMBER_VAR, EMISSION_RANGE
//               (the live count), START_SPREAD, START_DIRECTION (radians,
//               0 = up), WIDTH, HEIGHT, TRAJECTORY_SPEED
//     particle: SIZE, SIZE_VAR, VELOCITY, VELOCITY_VAR, WEIGHT, WEIGHT_VAR,
//               SPIN, SPIN_VAR, MOTION_RAND, MOTION_RAND_VAR,
//               TANGENT_ACCEL, ALPHA (0-255)
//
// Random draws come from the particle generator (ParticleRand), never the
// game's: every emitter reseeds it on construction (548485, then 1,023
// draws) and again on its first noise use (1241), as the scenes were tuned.
#pragma once

#include "core/Transform2D.h"
#include "game/effects/ParamCurve.h"
#include "game/effects/PerlinNoise.h"
#include "graphics/Color.h"
#include "graphics/Rect.h"

#include <array>
#include <string>
#include <vector>

class EffectLine;
class IniSection;

namespace Korvo {
class Graphics;
class MemoryImage;
} // namespace Korvo

class ParticleSystemListener {
public:
    virtual ~ParticleSystemListener() = default;
    // On every update while the emitter runs (fraction = age / duration,
    // above 1 while its last particles play out), and with exactly 1.0 once
    // when it ends.
    virtual void OnParticleProgress(int emitterIndex, float fraction) = 0;
};

struct EmitterParticle {
    float x = 0.0f, y = 0.0f;
    float dirX = 0.0f, dirY = 0.0f; // unit vector
    float age = 0.0f;
    float life = 1.0f; // seconds
    float size = 1.0f;
    float rotation = 0.0f; // radians
    // Its cosine and sine, kept with it for drawing.
    float cosRotation = 1.0f, sinRotation = 0.0f;
    Korvo::Color colour{255, 255, 255, 255};
    int flip = 0;
    int frame = 0;
    int frameTick = 0;
};

class Emitter {
public:
    enum Curve {
        kLife,
        kNumber,
        kSize,
        kVelocity,
        kWeight,
        kSpin,
        kMotionRand,
        kTangentAccel,
        kLifeVar,
        kNumberVar,
        kSizeVar,
        kVelocityVar,
        kWeightVar,
        kSpinVar,
        kMotionRandVar,
        kUnnamed, // no key sets it
        kStartSpread,
        kStartDirection,
        kWidth,
        kHeight,
        kAlpha,
        kTrajectorySpeed,
        kEmissionRange,
        kCurveCount
    };
    // The section key of each curve ("" for the one without a key).
    static const char* CurveKey(int curve);

    // An emitter keeps at most this many live particles, whatever its
    // NUMBER says.
    static constexpr int kMaxParticles = 4096;
    static constexpr uint32_t kTableSeed = 548485;
    static constexpr int kTableDraws = 1023;
    static constexpr uint32_t kNoiseSeed = 1241;

    Emitter();

    void Load(IniSection* section);
    // Back to the start at (px, py), every particle gone.
    void RestartAt(float px, float py);
    // Moves the emitter, and its live particles with it when asked.
    void MoveTo(float px, float py, bool moveParticles);
    // One update tick: emission, particle lives, the listener.
    void Update();
    // One frame step of motion.
    void UpdateF(float step);
    void Draw(Korvo::Graphics& g);

    int ParticleCount() const { return static_cast<int>(particles.size()); }
    ParamCurve& CurveOf(Curve c) { return curves[c]; }

    ParticleSystemListener* listener = nullptr;
    Korvo::MemoryImage* image = nullptr;      // not owned
    Korvo::MemoryImage* shapeImage = nullptr; // not owned
    Korvo::Rect textRect;
    int shape = 0;
    ColorCurve color;
    bool startAll = false, intense = true, neverEnding = false, useDeltaAngle = false, randomFrame = false;
    int startFrame = 0, frameDelay = 0, framesCount = 1;
    int pivotX = 0, pivotY = 0;
    bool drawAdditive = false, fixSize = true;
    std::string imageName, shapeName;
    std::array<ParamCurve, kCurveCount> curves;
    bool flipX = false, flipY = false;
    float angle = 0.0f;
    int angleType = 0;
    bool drawReverse = false;
    float age = 0.0f;
    float duration = 1.0f;
    float tick = 0.01f;
    float x = 0.0f, y = 0.0f;
    std::vector<EmitterParticle> particles; // oldest first
    bool finished = false;
    int side = 0;
    float angleStep = 0.0f;
    int index = 0;
    EffectLine* line = nullptr; // not owned
    bool moveWithLine = false;

private:
    EmitterParticle Spawn(float t);
    void SpawnPosition(float t, EmitterParticle& p);
    bool ShapePixel(int& px, int& py);
    void DrawParticle(Korvo::Graphics& g, const EmitterParticle& p, bool use3D);

    effects::PerlinNoise mNoise;
    Korvo::Transform2D mTransform;
    // The pixels of the shape picture a spawn may take, found once per
    // picture.
    const Korvo::MemoryImage* mShapeOf = nullptr;
    std::vector<int> mShapePixels;
};
