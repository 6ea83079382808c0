/*
 * Runs a particle system described by one section of an ini file. Load fills the settings and the
 * image; UpdateF turns frame steps into seconds and calls Step, which ages, moves and removes
 * particles and then has Emit fill new ones; Draw paints them. The live particles are the first
 * mCount entries of the pool, in no lasting order. mAge carries the emitter's state: 0 or more
 * while a limited run lasts, -1 for an endless one, -2 once stopped.
 */
#include "game/effects/IniParticleSystem.h"

#include "core/IniFile.h"
#include "core/NumberReader.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/EffectsParse.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/system/CRand.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

namespace {

constexpr float kPi = 3.14159265f;
// Far beyond any screen, speed or colour a file means, and small enough that
// sums and squares of it stay finite.
constexpr float kLargest = 1.0e6f;
// Particles a single step may ask for; the pool takes 500 at most.
constexpr float kMostWanted = 1.0e6f;

// The texture cell the next particle takes when cells go in turn; one for
// every system of the program.
int gSharedCell = 0;

// Both ends can come up, and b may lie below a. Equal ends still use up one draw of the generator.
float Uniform(float a, float b)
{
    return a + static_cast<float>(platform::CRand()) * (b - a) / static_cast<float>(platform::kCRandMax);
}

// truncate(rand() x n / 32767), with n itself taken as 0.
int RandomBelow(int n)
{
    // The product is taken in 64 bits, as a large n would overflow an int. With n = 4 a draw of
    // 16384 gives 2, while the top draw gives 4 and becomes 0.
    const int pick = static_cast<int>(static_cast<int64_t>(platform::CRand()) * n / platform::kCRandMax);
    return pick >= n ? 0 : pick;
}

float ReadFloat(IniSection& section, const char* key, float current)
{
    // The current value is the default, so a missing key leaves the setting as it was.
    return effects::ClampFinite(section.GetFloat(key, current), kLargest);
}

// "%f,%f,%f,%f" pieces separated by ';'; a piece without four numbers is
// passed over.
std::vector<IniParticleSystem::Colour> ReadColourList(const std::string& text)
{
    std::vector<IniParticleSystem::Colour> colours;
    std::size_t start = 0;
    // The test includes the end of the text, so an empty last piece is looked at too and dropped
    // for want of numbers. In "1,0,0,1;0,0,1,1" the pieces start at 0 and 8, and the next start,
    // 16, passes the size of 15.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        numbers::NumberScanner scan(std::string_view(text).substr(start, end - start));
        IniParticleSystem::Colour colour{};
        bool whole = true;
        for (std::size_t k = 0; k < colour.size() && whole; ++k) {
            whole = (k == 0 || scan.SkipChar(',')) &&
                    scan.ReadFloat(colour[k], -kLargest, kLargest) != numbers::NumberStatus::NoNumber;
        }
        if (whole)
            colours.push_back(colour);
        start = end + 1;
    }
    return colours;
}

// A cell is four integers "x,y,w,h": longer than two characters, with
// exactly three commas standing right after a digit (not counting one at
// either end).
bool ReadCell(const std::string& text, Korvo::Rect& out)
{
    if (text.size() <= 2)
        return false;
    int commas = 0;
    // In "0,0,32,32" the commas at 1, 3 and 6 count; "1,2,3," has only two that do and is refused.
    for (std::size_t i = 1; i + 1 < text.size(); ++i)
        if (text[i] == ',' && std::isdigit(static_cast<unsigned char>(text[i - 1])))
            ++commas;
    if (commas != 3)
        return false;
    numbers::NumberScanner scan(text);
    int v[4] = {0, 0, 0, 0};
    // Reading stops at the first part that is no number; the parts after it stay 0 and the cell
    // still counts.
    for (int k = 0; k < 4; ++k) {
        if ((k > 0 && !scan.SkipChar(',')) || scan.ReadInt(v[k]) == numbers::NumberStatus::NoNumber)
            break;
    }
    out = Korvo::Rect(v[0], v[1], v[2], v[3]);
    return true;
}

uint32_t ColourByte(float value)
{
    const float scaled = value * 255.0f;
    // Written as a negated test so that NaN gives 0 as well; converting it, or a negative value,
    // to unsigned would be undefined.
    if (!(scaled > 0.0f))
        return 0;
    // The fraction is cut off: 0.5 gives 127.5 and so 127.
    return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}

// Lies wholly inside the image: a cell reaching out of it would be read
// from memory that is not the image's.
bool CellInside(const Korvo::Rect& cell, const Korvo::MemoryImage& image)
{
    // The sums are made in 64 bits, because a large x plus a width could overflow an int and pass
    // the test. A cell may touch the edge: x 96 and width 32 fit an image 128 wide.
    return cell.mX >= 0 && cell.mY >= 0 && cell.mWidth >= 0 && cell.mHeight >= 0 &&
           static_cast<int64_t>(cell.mX) + cell.mWidth <= image.GetWidth() &&
           static_cast<int64_t>(cell.mY) + cell.mHeight <= image.GetHeight();
}

} // namespace

IniParticleSystem::IniParticleSystem(const std::string& fileName, float stepsPerSecond)
{
    // A rate of 50 gives steps of 0.02 seconds. Zero means no fixed step: UpdateF then passes on
    // each frame's own time.
    mFixedStep = stepsPerSecond != 0.0f ? 1.0f / stepsPerSecond : 0.0f;
    if (!std::isfinite(mFixedStep) || mFixedStep < 0.0f)
        mFixedStep = 0.0f;
    // Any other name loads nothing and leaves the settings at their defaults.
    if (fileName.find(".ini") != std::string::npos || fileName.find(".INI") != std::string::npos)
        Load(fileName, "Default");
}

// PickCell advances the counter before using it, so after a reset the first cell taken in turn is
// number 1, or 0 when there is just one.
void IniParticleSystem::ResetSharedCell() { gSharedCell = 0; }

// Fails before any setting is touched when the file or the section is missing. A missing image is
// no failure: the system still runs, and Draw paints nothing.
bool IniParticleSystem::Load(const std::string& fileName, const std::string& sectionName)
{
    IniFile_t file;
    if (!file.LoadFromFile(fileName, true))
        return false;
    if (!file.HasSection(sectionName))
        return false;
    IniSection* section = file.GetSection(sectionName);
    ReadSettings(*section);
    mImage.Load("images/" + mImageName);
    return true;
}

void IniParticleSystem::ReadSettings(IniSection& s)
{
    mEmission = s.GetInt("nEmission", mEmission);
    mLifetime = ReadFloat(s, "fLifetime", mLifetime);
    mLifeMin = ReadFloat(s, "fParticleLifeMin", mLifeMin);
    mLifeMax = ReadFloat(s, "fParticleLifeMax", mLifeMax);
    mDirection = ReadFloat(s, "fDirection", mDirection);
    mSpread = ReadFloat(s, "fSpread", mSpread);
    mRelative = s.GetInt("bRelative", mRelative ? 1 : 0) == 1;
    mSpeedMin = ReadFloat(s, "fSpeedMin", mSpeedMin);
    mSpeedMax = ReadFloat(s, "fSpeedMax", mSpeedMax);
    mGravityMin = ReadFloat(s, "fGravityMin", mGravityMin);
    mGravityMax = ReadFloat(s, "fGravityMax", mGravityMax);
    mRadialMin = ReadFloat(s, "fRadialAccelMin", mRadialMin);
    mRadialMax = ReadFloat(s, "fRadialAccelMax", mRadialMax);
    mTangentialMin = ReadFloat(s, "fTangentialAccelMin", mTangentialMin);
    mTangentialMax = ReadFloat(s, "fTangentialAccelMax", mTangentialMax);
    mSizeStart = ReadFloat(s, "fSizeStart", mSizeStart);
    mSizeEnd = ReadFloat(s, "fSizeEnd", mSizeEnd);
    mSizeVar = ReadFloat(s, "fSizeVar", mSizeVar);
    mSpinStart = ReadFloat(s, "fSpinStart", mSpinStart);
    mSpinEnd = ReadFloat(s, "fSpinEnd", mSpinEnd);
    mSpinVar = ReadFloat(s, "fSpinVar", mSpinVar);

    // This one key decides the form for both colours: when it is there, the list keys are not
    // read, and any component left out counts as 1.
    if (s.HasKey("colColorStartR")) {
        mStartColours = {Colour{ReadFloat(s, "colColorStartR", 1.0f), ReadFloat(s, "colColorStartG", 1.0f),
                                ReadFloat(s, "colColorStartB", 1.0f), ReadFloat(s, "colColorStartA", 1.0f)}};
        mEndColours = {Colour{ReadFloat(s, "colColorEndR", 1.0f), ReadFloat(s, "colColorEndG", 1.0f),
                              ReadFloat(s, "colColorEndB", 1.0f), ReadFloat(s, "colColorEndA", 1.0f)}};
    } else {
        std::string text;
        if (s.HasKey("colColorStart")) {
            s.GetString("colColorStart", "", text);
            mStartColours = ReadColourList(text);
        }
        if (s.HasKey("colColorEnd")) {
            s.GetString("colColorEnd", "", text);
            mEndColours = ReadColourList(text);
        }
    }
    mColourVar = ReadFloat(s, "fColorVar", mColourVar);
    mAlphaVar = ReadFloat(s, "fAlphaVar", mAlphaVar);
    mBlendMode = s.GetInt("iDrawMode", mBlendMode) != 0 ? 1 : 0;
    s.GetString("ImageFile", "particles.png", mImageName);
    mRandomRect = s.GetInt("bUseRandomRect", mRandomRect ? 1 : 0) == 1;

    // The cells in order until one is missing or empty; a text that is not
    // a cell is passed over.
    for (int i = 0;; ++i) {
        std::string text;
        s.GetString("TextureRect" + std::to_string(i), "", text);
        if (text.empty())
            break;
        Korvo::Rect cell;
        if (ReadCell(text, cell))
            mTextureRects.push_back(cell);
    }
    mAreaX = ReadFloat(s, "SizeX", mAreaX);
    mAreaY = ReadFloat(s, "SizeY", mAreaY);
    mAppearMode = s.GetInt("AppearMode", mAppearMode);
}

void IniParticleSystem::Start(float x, float y)
{
    // Previous and current place start out equal, so the first particles are not strewn along a
    // line from an earlier place.
    mPreviousX = mLocationX = x;
    mPreviousY = mLocationY = y;
    mAccumulator = 0.0f;
    // A lifetime of exactly -1 runs without end, since Step only advances an age of 0 or more.
    mAge = mLifetime == -1.0f ? -1.0f : 0.0f;
}

// Tells that emission has ended; particles already in the pool may still be alive.
bool IniParticleSystem::IsStopped() { return mAge == -2.0f; }

void IniParticleSystem::UpdateF(float step)
{
    // A frame step counts as a hundredth of a second.
    const float dt = step * 0.01f;
    if (!std::isfinite(dt))
        return;
    if (mFixedStep == 0.0f) {
        Step(dt);
        return;
    }
    mAccumulator += dt;
    if (!std::isfinite(mAccumulator)) {
        mAccumulator = 0.0f;
        return;
    }
    // At most one step runs per call. With a fixed step of 0.02 and 0.05 gathered, one step runs
    // and about 0.01 is carried over.
    if (mAccumulator >= mFixedStep) {
        Step(mFixedStep);
        // What is left of the time beyond the step is dropped, whatever the
        // frame's length.
        mAccumulator = std::fmod(mAccumulator, mFixedStep);
    }
}

void IniParticleSystem::Step(float dt)
{
    if (mAge >= 0.0f) {
        mAge += dt;
        // Set ahead of the emission test below, so the step that reaches the lifetime emits
        // nothing more.
        if (mAge >= mLifetime)
            mAge = -2.0f;
    }

    for (int i = 0; i < mCount;) {
        Particle& p = mParticles[static_cast<std::size_t>(i)];
        p.age += dt;
        if (p.age >= p.life) {
            --mCount;
            // The last live particle fills the gap, and i stays put so that it is updated in this
            // same step. With 5 alive and number 1 expiring, number 4 moves to slot 1 and 4
            // remain.
            p = mParticles[static_cast<std::size_t>(mCount)];
            continue;
        }
        float nx = p.x - mLocationX;
        float ny = p.y - mLocationY;
        const float length = std::sqrt(nx * nx + ny * ny);
        // A particle exactly on the emitter has no direction; the test avoids dividing by zero,
        // and only gravity acts on it.
        if (length > 0.0f) {
            nx /= length;
            ny /= length;
        }
        // (nx, ny) points away from the emitter and (-ny, nx) is that direction turned a quarter.
        // For a particle straight to the right, (1, 0), radial acceleration changes vx and
        // tangential acceleration vy.
        p.vx += dt * (p.radialAccel * nx - p.tangentialAccel * ny);
        p.vy += dt * (p.radialAccel * ny + p.tangentialAccel * nx);
        p.vy += dt * p.gravity;
        p.x = effects::ClampFinite(p.x + p.vx, kLargest);
        p.y = effects::ClampFinite(p.y + p.vy, kLargest);
        p.spin = effects::ClampFinite(p.spin + dt * p.spinDelta, kLargest);
        p.size = effects::ClampFinite(p.size + dt * p.sizeDelta, kLargest);
        p.red += dt * p.redDelta;
        p.green += dt * p.greenDelta;
        p.blue += dt * p.blueDelta;
        p.alpha += dt * p.alphaDelta;
        if (p.alpha < 0.0f)
            p.alpha = 0.0f;
        ++i;
    }

    if (mAge != -2.0f) {
        // The fraction left over is carried to the next step. At 30 particles a second and steps
        // of 0.01 each adds 0.3, so the fourth reaches 1.2, emits one and keeps 0.2.
        float want = dt * static_cast<float>(mEmission) + mEmissionResidue;
        if (!std::isfinite(want))
            want = 0.0f;
        // Bounded before the conversion, because a float beyond the int range has no defined
        // result.
        want = std::clamp(want, -kMostWanted, kMostWanted);
        const int n = static_cast<int>(want);
        mEmissionResidue = want - static_cast<float>(n);
        // Particles that find the pool full are lost, not put off, as the residue holds only the
        // fraction.
        for (int k = 0; k < n && mCount < kPoolSize; ++k) {
            Emit(mParticles[static_cast<std::size_t>(mCount)]);
            ++mCount;
        }
    }
    // Moved up only after emission, since Emit spreads new particles between the previous and the
    // current place.
    mPreviousX = mLocationX;
    mPreviousY = mLocationY;
}

// Each property takes its value from the program's shared generator, so adding, dropping or
// reordering a draw changes what later particles get from the same seed.
void IniParticleSystem::Emit(Particle& p)
{
    p = Particle();
    p.age = 0.0f;
    p.life = Uniform(mLifeMin, mLifeMax);

    // One m serves both axes, which keeps the point on the straight line the emitter travelled.
    const float m = Uniform(0.0f, 1.0f);
    p.x = mPreviousX + m * (mLocationX - mPreviousX);
    p.y = mPreviousY + m * (mLocationY - mPreviousY);
    const float halfX = mAreaX / 2.0f;
    const float halfY = mAreaY / 2.0f;
    // Mode 0 jitters by up to 2 pixels, 1 fills a rectangle and 2 an ellipse; with any other value
    // the particle stays on the line.
    if (mAppearMode == 0) {
        p.x += Uniform(-2.0f, 2.0f);
        p.y += Uniform(-2.0f, 2.0f);
    } else if (mAppearMode == 1) {
        p.x += Uniform(-halfX, halfX);
        p.y += Uniform(-halfY, halfY);
    } else if (mAppearMode == 2) {
        float e = Uniform(-halfX, halfX);
        float d = Uniform(-halfY, halfY);
        // An ellipse without width or height is a line (or its centre):
        // every point of the draw lies on it.
        if (halfX != 0.0f && halfY != 0.0f) {
            // Points outside the ellipse are drawn again, both coordinates together, which keeps
            // the spread even. About 79 in 100 pass at once, so the number of draws differs
            // between particles.
            while ((e * e) / (halfX * halfX) + (d * d) / (halfY * halfY) > 1.0f) {
                e = Uniform(-halfX, halfX);
                d = Uniform(-halfY, halfY);
            }
        }
        p.x += e;
        p.y += d;
    }

    // Direction 0 points up the screen: the quarter turn makes the angle -pi/2, with cosine 0 and
    // sine -1. The spread is centred, so a spread of 1 reaches 0.5 to either side.
    float angle = mDirection - kPi / 2.0f + Uniform(0.0f, mSpread) - mSpread / 2.0f;
    // The added quarter turn cancels the one above, so direction 0 now means back along the way
    // the emitter came.
    if (mRelative)
        angle += std::atan2(mPreviousY - mLocationY, mPreviousX - mLocationX) + kPi / 2.0f;
    const float speed = Uniform(mSpeedMin, mSpeedMax);
    p.vx = std::cos(angle) * speed;
    p.vy = std::sin(angle) * speed;

    p.gravity = Uniform(mGravityMin, mGravityMax);
    p.radialAccel = Uniform(mRadialMin, mRadialMax);
    p.tangentialAccel = Uniform(mTangentialMin, mTangentialMax);

    // A particle that lives no time changes by nothing.
    const float perLife = p.life > 0.0f ? 1.0f / p.life : 0.0f;
    // The variation says how far toward the end value a particle may start. With start 1, end 3
    // and variation 0.5 the size begins between 1 and 2; one starting at 2 with a life of 4 grows
    // by 0.25 a second and so reaches 3.
    p.size = Uniform(mSizeStart, mSizeStart + (mSizeEnd - mSizeStart) * mSizeVar);
    p.sizeDelta = (mSizeEnd - p.size) * perLife;
    p.spin = Uniform(mSpinStart, mSpinStart + (mSpinEnd - mSpinStart) * mSpinVar);
    p.spinDelta = (mSpinEnd - p.spin) * perLife;
    PickColours(p);
    p.cell = PickCell();
}

void IniParticleSystem::PickColours(Particle& p)
{
    // A file that gives no colour of a kind gives white for it.
    if (mStartColours.empty())
        mStartColours.push_back(Colour{1.0f, 1.0f, 1.0f, 1.0f});
    if (mEndColours.empty())
        mEndColours.push_back(Colour{1.0f, 1.0f, 1.0f, 1.0f});
    const int i = RandomBelow(static_cast<int>(mStartColours.size()));
    // Lists of equal length are taken as pairs, so start colour 2 always fades to end colour 2;
    // otherwise the end colour gets a draw of its own.
    const int j = mStartColours.size() == mEndColours.size() ? i : RandomBelow(static_cast<int>(mEndColours.size()));
    Colour& s = mStartColours[static_cast<std::size_t>(i)];
    Colour& e = mEndColours[static_cast<std::size_t>(j)];
    // s and e are references, so the raised alpha stays in the lists. 0.005 comes out as 1 of 255,
    // just above invisible.
    s[3] = std::max(s[3], 0.005f);
    e[3] = std::max(e[3], 0.005f);
    const float perLife = p.life > 0.0f ? 1.0f / p.life : 0.0f;
    p.red = Uniform(s[0], s[0] + (e[0] - s[0]) * mColourVar);
    p.green = Uniform(s[1], s[1] + (e[1] - s[1]) * mColourVar);
    p.blue = Uniform(s[2], s[2] + (e[2] - s[2]) * mColourVar);
    p.alpha = Uniform(s[3], s[3] + (e[3] - s[3]) * mAlphaVar);
    p.redDelta = (e[0] - p.red) * perLife;
    p.greenDelta = (e[1] - p.green) * perLife;
    p.blueDelta = (e[2] - p.blue) * perLife;
    p.alphaDelta = (e[3] - p.alpha) * perLife;
}

Korvo::Rect IniParticleSystem::PickCell()
{
    const int count = static_cast<int>(mTextureRects.size());
    if (count > 0) {
        int index = 0;
        if (mRandomRect) {
            index = platform::CRand() % count;
        } else {
            // With 3 cells the turn goes 1, 2, 0, 1. Systems with different cell counts share the
            // counter, so the test is >= to bring one left too high by another back to 0.
            gSharedCell = gSharedCell >= count - 1 ? 0 : gSharedCell + 1;
            index = gSharedCell;
        }
        return mTextureRects[static_cast<std::size_t>(index)];
    }
    // Without cells the whole image is drawn; without an image the cell is empty, which does no
    // harm as Draw returns early.
    Korvo::MemoryImage* image = mImage.Get();
    if (image == nullptr)
        return Korvo::Rect();
    return Korvo::Rect(0, 0, image->GetWidth(), image->GetHeight());
}

void IniParticleSystem::Draw(Korvo::Graphics* g)
{
    Korvo::MemoryImage* image = mImage.Get();
    if (image == nullptr || g == nullptr)
        return;
    // Both settings are kept and put back at the end, so that later drawing on g is not tinted or
    // blended by this system.
    const bool colourised = g->GetColorizeImages();
    const int blendMode = g->GetDrawMode();
    g->SetColorizeImages(true);
    g->SetDrawMode(mBlendMode);
    const bool smooth = effects::Is3D();
    for (int i = 0; i < mCount; ++i) {
        const Particle& p = mParticles[static_cast<std::size_t>(i)];
        Korvo::Transform2D transform;
        // Size and rotation come before the move, so they act about the particle's own origin and
        // not about the corner of the screen.
        transform.Scale(p.size, p.size);
        const float rotation = p.spin * p.age;
        if (rotation != 0.0f)
            transform.RotateRad(rotation);
        transform.Translate(mOffsetX + p.x, mOffsetY + p.y);
        const uint32_t packed = (ColourByte(p.alpha) << 24) | (ColourByte(p.red) << 16) |
                                (ColourByte(p.green) << 8) | ColourByte(p.blue);
        g->SetColor(Korvo::Color(packed));
        if (!CellInside(p.cell, *image))
            continue;
        if (smooth)
            g->DrawImageTransformF(image, transform, p.cell, 0.0f, 0.0f);
        else
            g->DrawImageTransform(image, transform, p.cell, 0, 0);
    }
    g->SetColorizeImages(colourised);
    g->SetDrawMode(blendMode);
}
