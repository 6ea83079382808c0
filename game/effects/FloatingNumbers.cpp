/*
 * Shows a number that stays at full alpha for a set count of ticks and then fades, rising all the
 * while. Update counts the ticks and sets the alpha and the end, UpdateF moves the number, and
 * Draw only reads what they leave. The two subclasses at the end differ just in font, colour,
 * waiting time and rise.
 */
#include "game/effects/FloatingNumbers.h"

#include "game/base/ResourceIds.h"
#include "game/effects/MissingData.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"

#include <algorithm>

FloatingNumber::FloatingNumber(int value, float x, float y, int fontId, const Korvo::Color& colour, int opaqueTicks,
                               float rise, const char* effectName)
    : mText(std::to_string(value)), mX(x), mY(y), mFont(GetFontById(fontId)), mColour(colour),
      mOpaqueTicks(opaqueTicks), mRise(rise)
{
    if (mFont == nullptr)
        effects::TellMissing(effectName, GetResourceName(fontId));
}

void FloatingNumber::Update()
{
    if (mFinished)
        return;
    ++mTicks;
    if (mTicks <= mOpaqueTicks)
        return;
    // From 255 the fade takes 64 ticks, the last one clamped from -1 to 0, so with 40 opaque ticks
    // the number finishes on its 104th update.
    mAlpha = std::max(mAlpha - kFadePerTick, 0);
    mFinished = mAlpha <= 0;
}

void FloatingNumber::UpdateF(float step)
{
    if (!mFinished)
        mY -= mRise * step;
}

void FloatingNumber::Draw(Korvo::Graphics* g)
{
    if (g == nullptr || mFont == nullptr || mFinished)
        return;
    const std::u16string text(mText.begin(), mText.end());
    // At mX = 100 a text 31 wide starts at 85.
    const int left = static_cast<int>(mX) - mFont->StringWidth(text) / 2;
    const int baseline = static_cast<int>(mY) + mFont->GetAscent() / 2;
    g->PushState();
    g->SetFont(mFont);
    Korvo::Color colour = mColour;
    colour.mAlpha = mAlpha;
    g->SetColor(colour);
    g->DrawString(text, left, baseline);
    g->PopState();
}

ScoreEffect2::ScoreEffect2(const ScoreEffectInfo& info)
    : FloatingNumber(info.value, info.x, info.y, FONT_NUMBERS, Korvo::Color(255, 255, 255, 255), kOpaqueTicks, 0.5f,
                     "ScoreEffect2")
{
}

BonusText::BonusText(int value, float x, float y)
    : FloatingNumber(value, x, y, FONT_DEFAULT, Korvo::Color(0, 0, 255, 255), kOpaqueTicks, 1.0f, "BonusText")
{
}
