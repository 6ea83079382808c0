/*
 * SetValue picks the target and the sign of the step, Update walks the value there and then counts
 * down to the listener call, and Draw paints the cut of the picture that ComputeShown derives from
 * value and maximum.
 */
#include "game/ui/dialogs/StuffValueBar.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <cmath>

using namespace Korvo;

void StuffValueBar::SetImage(MemoryImage* image, const Rect& rect)
{
    picture.SetImage(image);
    if (rect.mWidth == 0 && image != nullptr)
        source = Rect(0, 0, image->GetWidth(), image->GetHeight());
    else
        source = rect;
}

void StuffValueBar::SetValue(float newValue, bool immediate)
{
    // A countdown still running for the previous target is dropped, and its listener call with it.
    countdown = 0;
    if (immediate) {
        value = target = newValue;
        return;
    }
    if (newValue == value)
        step = 0.0f;
    else
        step = newValue > value ? std::fabs(step) : -std::fabs(step);
    target = newValue;
}

void StuffValueBar::Update()
{
    if (target != value) {
        value += step;
        // A step may overshoot: from 9 by 2 toward 10 gives 11, which is set back to 10.
        if ((step > 0.0f && value >= target) || (step < 0.0f && value <= target)) {
            value = target;
            countdown = delay;
        }
    }
    // The arriving update already counts: a delay of 50 calls the listener 49 updates later, a
    // delay of 0 not at all.
    if (countdown > 0) {
        --countdown;
        if (countdown == 0 && listener != nullptr)
            listener->OnStuffValueReached(this);
    }
}

StuffValueBar::Shown StuffValueBar::ComputeShown() const
{
    Shown shown;
    const int full = vertical ? source.mHeight : source.mWidth;
    if (maximum == 0.0f || full <= 0)
        return shown;
    const double exact = double(value) / double(maximum) * full;
    if (!(exact > 0.0)) // also a value that is not a number
        return shown;
    shown.length = exact >= full ? full : static_cast<int>(exact);
    if (shown.length <= 0) {
        shown.length = 0;
        return shown;
    }
    if (vertical) {
        // With height 100 and length 30 both the cut and its place start 70 lower, so the bottom
        // edge stays put.
        shown.source = Rect(source.mX, source.mY + source.mHeight - shown.length, source.mWidth, shown.length);
        shown.x = x;
        shown.y = y + yOffset + float(source.mHeight - shown.length);
    } else {
        shown.source = Rect(source.mX, source.mY, shown.length, source.mHeight);
        shown.x = x;
        shown.y = y + yOffset;
    }
    return shown;
}

void StuffValueBar::Draw(Graphics& g)
{
    const Shown shown = ComputeShown();
    shownLength = shown.length;
    shownSource = shown.source;
    MemoryImage* image = picture.GetImage();
    if (shown.length <= 0 || image == nullptr)
        return;
    g.DrawImageF(image, shown.x, shown.y, shown.source);
}
