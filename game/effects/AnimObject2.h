// The game's frame animation: steps through cells of a sprite description,
// each frame shown for its own number of update ticks, with per-frame tracks
// of scale, rotation and colour, looping or holding the last frame, additive
// drawing and a colour that can cycle between two colours. Read from
// ".anim" files (ini text, section "Main"):
//
//   X, Y            position
//   NeverEnding     1 = loop (the default)
//   StayOnLast      1 = hold the last frame instead of finishing
//   Sprite          a section of this file holding a sprite description,
//                   or else a sprite file name
//   Frames          cell indices, comma separated
//   FrameDelays / FrameDelay    ticks per frame (list, or one for all)
//   Scales / Scale              scale per frame
//   Angles / Angle              degrees per frame
//   RandomAngle     present: a random start angle
//   UseDeltaAngle   present: turn steadily, one turn per pass through the
//                   frames, slower by its magnitude, backwards when negative
//   DrawAdditive    1 = additive drawing
//   StartColor, EndColor, ColorDelay   hex colours cycled over ColorDelay ticks
//   Colors / Color  colour per frame (decimal or 0x hex), or one for all
//   StartFrame      where Restart begins
//
// A new animation is idle and finished: it neither draws nor updates until
// Restart.
#pragma once

#include "core/Transform2D.h"
#include "game/effects/DrawObject.h"
#include "graphics/Color.h"
#include "graphics/Rect.h"

#include <string>
#include <vector>

class IniSection;
class SpriteDescr;

class AnimObject2 : public DrawObject {
public:
    // Files may list at most this many frames or track entries; the rest are
    // dropped, so a hostile file cannot make the tracks huge.
    static constexpr int kMaxFrames = 4096;

    AnimObject2() { mFinished = true; }
    ~AnimObject2() override;
    // A copy never shares a sprite that either side would delete: the copy of
    // an animation that owns its sprite gets a private copy of it.
    AnimObject2(const AnimObject2& other);
    AnimObject2& operator=(const AnimObject2& other);

    void Draw(Korvo::Graphics* g) override;
    void DrawTransformed(Korvo::Graphics* g) override;
    void Update() override;

    // Reads an animation file; a file without sections changes nothing.
    virtual void LoadFromFile(const std::string& fileName);
    // Reads the keys of the main section; the sprite comes from spriteSection
    // when it holds keys (cached under fileName).
    virtual void Load(IniSection* main, IniSection* spriteSection, const std::string& fileName);
    virtual bool IsIdle();
    virtual bool IsPlaying();
    virtual void SetSpriteByName(const std::string& fileName);
    // The animation refers to the description (may be null); never deletes it.
    virtual void SetSprite(SpriteDescr* descr);
    virtual void SetPosition(int px, int py);
    virtual void SetPositionF(float px, float py);
    // Rebuilds scale, angle and transform. Subclasses move here.
    virtual void UpdateTransform();
    virtual void Restart();
    virtual void Stop();
    // Copies the playing state of another animation (not its colour,
    // rotation direction, angle, scale or tick total).
    virtual void Assign(const AnimObject2& other);

    // The part of its picture Draw shows: the cell of the current frame,
    // or the sprite's active rectangle when there are no frames; empty when
    // it shows none.
    Korvo::Rect ShownCell() const;
    // Where Draw puts that part on the 2D road (whole pixels); empty when
    // it draws nothing.
    Korvo::Rect PlacedRect() const;

    // Every colour entry and the current colour become color (the track is
    // made one entry per frame first when empty).
    void SetColor(const Korvo::Color& newColor);
    // A private copy of the description, deleted with the animation.
    void SetSpriteCopy(SpriteDescr* descr);

    bool additive = false;
    int rotationDir = 0;
    Korvo::Color startColor{0, 0, 0, 0};
    Korvo::Color endColor{0, 0, 0, 0};
    Korvo::Color color{0, 0, 0, 0}; // (0, 0, 0, 0): uncoloured
    int colorDelay = 0;
    int startFrame = 0;
    bool stayOnLast = false;
    bool holding = false;
    bool idle = true;
    SpriteDescr* sprite = nullptr;
    bool ownsSprite = false;
    Korvo::Transform2D transform;
    float x = 0.0f;
    float y = 0.0f;
    int frameTick = 0;
    int totalTicks = 0;
    float angle = 0.0f;
    float scale = 1.0f;
    int frameIndex = 0;
    std::vector<Korvo::Color> colors;
    std::vector<int> frames;
    std::vector<int> delays;
    std::vector<float> scales;
    std::vector<float> angles;
    int frameCount = 0;
    bool loop = true;
    bool centred = true;

private:
    void ReleaseSprite();
    void CopySpriteFrom(const AnimObject2& other);
    void CycleColor();
    // The cell the current frame names; false when it names none.
    bool FrameCell(Korvo::Rect* cell) const;
    // The delay of frame f; 0 outside the track.
    int DelayOf(int f) const;
    void DrawSprite(Korvo::Graphics* g, bool transformed);
};
