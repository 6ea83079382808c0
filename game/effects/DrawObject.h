// The protocol every visual effect and animation of the game follows: updated
// once per tick, stepped once per frame, drawn, and asked whether it is done.
// ObjectsManager runs lists of them.
#pragma once

#include <bit>
#include <cstdint>

namespace Korvo {
class Graphics;
}

class DrawObject {
public:
    // Which entry ObjectsManager::Draw calls.
    static constexpr int kDrawPlain = 0;       // Draw
    static constexpr int kDrawTransformed = 1; // DrawTransformed
    // Any other value: ObjectsManager::Draw skips the object.

    DrawObject() = default;
    virtual ~DrawObject() = default;
    DrawObject(const DrawObject&) = default;
    DrawObject& operator=(const DrawObject&) = default;

    virtual void Draw(Korvo::Graphics* g);
    virtual void DrawTransformed(Korvo::Graphics* g);
    // One update tick (10 ms of game time); timing and the finished flag live here.
    virtual void Update();
    // One frame step; owners pass their widget's frame step, 1.0 per update.
    virtual void UpdateF(float step);
    virtual bool IsFinished();
    // Forgets whoever the effect reports to, so that an owner being torn
    // down is never called back. Effects without a listener do nothing.
    virtual void DetachListener();

    // The 32-bit slot for the subclass's or the creator's own use, as an int
    // or as a float.
    int GetValueInt() const { return std::bit_cast<int32_t>(mValue); }
    void SetValueInt(int v) { mValue = std::bit_cast<uint32_t>(static_cast<int32_t>(v)); }
    float GetValueFloat() const { return std::bit_cast<float>(mValue); }
    void SetValueFloat(float v) { mValue = std::bit_cast<uint32_t>(v); }

    bool mFinished = false;
    int mTag = 0;         // for the creator; the manager never reads it
    uint32_t mValue = 0;  // see GetValueInt / GetValueFloat
    int mDrawMode = kDrawPlain;
};
