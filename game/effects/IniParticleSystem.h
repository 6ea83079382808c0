// A self-contained particle emitter described by one section of an ini file:
// how many particles a second, how long they live, where they go and how
// fast, how they grow, spin and change colour, which cells of a texture they
// show, and where they appear. A fixed pool of 500 particles, stepped in
// seconds of game time, at a fixed rate or at the rate of the frames. The
// high-scores screen's sparkles are one.
//
// The file's values are read as given, each kept finite: a value no float
// holds would turn a particle's place or colour into nothing a frame can
// draw.
#pragma once

#include "game/effects/DrawObject.h"
#include "game/effects/ImageHolder.h"
#include "graphics/Rect.h"

#include <array>
#include <string>
#include <vector>

class IniSection;
namespace Korvo {
class MemoryImage;
}

class IniParticleSystem : public DrawObject {
public:
    static constexpr int kPoolSize = 500;

    struct Particle {
        float x = 0, y = 0;
        float vx = 0, vy = 0; // pixels per step
        float gravity = 0, radialAccel = 0, tangentialAccel = 0;
        float spin = 0, spinDelta = 0;
        float size = 0, sizeDelta = 0;
        float red = 0, green = 0, blue = 0, alpha = 0; // 0..1
        float redDelta = 0, greenDelta = 0, blueDelta = 0, alphaDelta = 0; // per second
        float age = 0, life = 0; // seconds
        Korvo::Rect cell;        // of the texture
    };
    // r, g, b, a, each 0..1.
    using Colour = std::array<float, 4>;

    // Stopped, with no particles. fixedStep is 1 / stepsPerSecond, or 0 (one
    // step a frame) when stepsPerSecond is 0. A file name holding ".ini" or
    // ".INI" is loaded at once (its section "Default").
    IniParticleSystem(const std::string& fileName, float stepsPerSecond);

    // Reads the section's keys over the current values, then the texture
    // "images/" + ImageFile, which the system owns. False when the file
    // cannot be read or has no such section: nothing changes then.
    bool Load(const std::string& fileName, const std::string& sectionName);
    // The keys of a section over the current values (each missing key keeps
    // its field); the texture is not loaded.
    void ReadSettings(IniSection& section);

    // Emission starts (again) at the place; particles alive stay.
    void Start(float x, float y);
    // Not emitting: never started, or its emission time is over. Live
    // particles may remain.
    virtual bool IsStopped();
    // step in hundredths of a second. Fixed-step systems take at most one
    // step a call; time beyond it is dropped.
    void UpdateF(float step) override;
    void Step(float dt);
    void Draw(Korvo::Graphics* g) override;

    // The texture; the system keeps one it loaded, a replaced one belongs to
    // the caller.
    Korvo::MemoryImage* GetImage() const { return mImage.Get(); }
    void SetImage(Korvo::MemoryImage* image) { mImage.Borrow(image); }
    int GetCount() const { return mCount; }
    const Particle& GetParticle(int index) const { return mParticles[static_cast<std::size_t>(index)]; }
    // The texture cell the next particle of any system takes when cells are
    // not chosen at random.
    static void ResetSharedCell();

    std::string mImageName;
    int mEmission = 50;      // particles a second
    float mLifetime = -1.0f; // seconds of emission; -1 endless
    float mLifeMin = 1.0f, mLifeMax = 3.0f;
    float mDirection = 3.14159265f, mSpread = 3.14159265f; // radians
    bool mRelative = false; // direction relative to the emitter's movement
    float mSpeedMin = 1.0f, mSpeedMax = 1.0f;
    float mGravityMin = 0, mGravityMax = 0;
    float mRadialMin = 0, mRadialMax = 0;
    float mTangentialMin = 0, mTangentialMax = 0;
    float mSizeStart = 1.0f, mSizeEnd = 1.0f, mSizeVar = 0.5f;
    float mSpinStart = 0, mSpinEnd = 0, mSpinVar = 0;
    std::vector<Colour> mStartColours;
    std::vector<Colour> mEndColours;
    float mColourVar = 0.5f, mAlphaVar = 0.5f;
    int mBlendMode = 0; // 1 additive
    std::vector<Korvo::Rect> mTextureRects;
    bool mRandomRect = true;
    float mAreaX = 0, mAreaY = 0;
    int mAppearMode = 0; // 0 a point, 1 a rectangle, 2 an ellipse
    float mFixedStep = 0;
    float mAccumulator = 0;
    float mAge = -2.0f; // -2 stopped, -1 endless
    float mEmissionResidue = 0;
    float mPreviousX = 0, mPreviousY = 0;
    float mLocationX = 0, mLocationY = 0;
    float mOffsetX = 0, mOffsetY = 0; // added to every particle when drawn

private:
    void Emit(Particle& p);
    void PickColours(Particle& p);
    Korvo::Rect PickCell();

    ImageHolder mImage;
    int mCount = 0;
    std::array<Particle, kPoolSize> mParticles{};
};
