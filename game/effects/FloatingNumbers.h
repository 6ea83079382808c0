// The numbers that rise from the board: a pair's score (ScoreEffect2, white
// in the numbers font, rising half a pixel a frame step) and a bonus
// (BonusText, blue in the default font, a pixel a frame step). Each stays
// opaque for a while, then loses 4 of its alpha a tick until it is gone.
// Without its font a number draws nothing and keeps its timing.
#pragma once

#include "game/effects/DrawObject.h"
#include "graphics/Color.h"

#include <string>

namespace Korvo {
class Font;
}

// What ScoreEffect2 shows, and where.
struct ScoreEffectInfo {
    int value = 0;
    float x = 0.0f;
    float y = 0.0f;
};

// The common part: a number centred on (x, y) that waits, then fades by 4 a
// tick, rising by rise x step each frame.
class FloatingNumber : public DrawObject {
public:
    static constexpr int kFadePerTick = 4;

    void Update() override;
    void UpdateF(float step) override;
    void Draw(Korvo::Graphics* g) override;

    // Another font than the game's (tools and benchmarks without the
    // game's resources); null draws nothing.
    void SetFont(Korvo::Font* font) { mFont = font; }

    int GetAlpha() const { return mAlpha; }
    float GetX() const { return mX; }
    float GetY() const { return mY; }
    const std::string& GetText() const { return mText; }

protected:
    FloatingNumber(int value, float x, float y, int fontId, const Korvo::Color& colour, int opaqueTicks, float rise,
                   const char* effectName);

private:
    std::string mText;
    float mX;
    float mY;
    Korvo::Font* mFont;
    Korvo::Color mColour;
    int mOpaqueTicks;
    float mRise;
    int mTicks = 0;
    int mAlpha = 255;
};

class ScoreEffect2 : public FloatingNumber {
public:
    static constexpr int kOpaqueTicks = 40;
    explicit ScoreEffect2(const ScoreEffectInfo& info);
};

class BonusText : public FloatingNumber {
public:
    static constexpr int kOpaqueTicks = 50;
    BonusText(int value, float x, float y);
};
