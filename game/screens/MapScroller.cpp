/*
 * Holds the map's landscape and its scroll position, and draws the landscape shifted by whole
 * pixels. Pictures laid end to end add up to the total width; a target either takes effect at once
 * or is walked to by Update, one step a call. UpdateF moves only the drift layers, so gliding and
 * drifting advance apart.
 */
#include "game/screens/MapScroller.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cmath>

using namespace Korvo;

namespace {

// Steps of 0.002 add up to a target such as 0.03 only within float error;
// closer than this counts as there, so a glide ends on the update it should.
constexpr float kReached = 1.0e-5f;

} // namespace

void MapScrollGlide::Step()
{
    if (done)
        return;
    value += step;
    if ((step >= 0.0f && value >= target - kReached) || (step < 0.0f && value <= target + kReached))
        value = target;
    // An exact comparison is enough here, as arriving has just put the target itself into the
    // value.
    done = value == target;
}

MapScroller::MapScroller()
{
    for (DriftAnimObject* layer : {&mWaves, &mWaves2, &mSmoke}) {
        const char* file = layer == &mWaves ? "data/waves.anim" : layer == &mWaves2 ? "data/waves2.anim" : "data/smoke2.anim";
        layer->LoadFromFile(file);
        layer->Restart();
    }
}

void MapScroller::AddBackground(MemoryImage* image)
{
    if (image == nullptr)
        return;
    Picture picture;
    picture.SetImage(image);
    picture.x = static_cast<float>(mTotalWidth);
    picture.y = 0.0f;
    picture.centred = false;
    const int width = picture.srcRect.mWidth > 0 ? picture.srcRect.mWidth : image->GetWidth();
    // Added after x was taken: two pictures 1024 wide land at 0 and 1024, and the total becomes
    // 2048.
    mTotalWidth += width;
    mBackgrounds.push_back(std::move(picture));
}

void MapScroller::SetTarget(float p, bool immediate)
{
    // The clamp lets a NaN through, and a NaN equals nothing, so the glide would never be done.
    if (std::isnan(p))
        p = 0.0f;
    p = std::clamp(p, 0.0f, 1.0f);
    if (immediate) {
        mPosition.value = p;
        mPosition.target = p;
        mPosition.step = 0.0f;
        mPosition.done = true;
        return;
    }
    mPosition.target = p;
    mPosition.step = p > mPosition.value ? mSpeed : -mSpeed;
    mPosition.done = p == mPosition.value;
}

void MapScroller::Update() { mPosition.Step(); }

void MapScroller::UpdateF(float step)
{
    mWaves.UpdateF(step);
    mWaves2.UpdateF(step);
    mSmoke.UpdateF(step);
}

int MapScroller::PixelShift(int screenWidth) const
{
    const int beyond = std::max(0, mTotalWidth - screenWidth);
    // The cast cuts toward zero: 2048 wide on a 1024 screen at position 0.3 gives 307.2, so 307.
    return -static_cast<int>(-mPosition.value * static_cast<float>(beyond));
}

void MapScroller::Draw(Graphics* g, int screenWidth)
{
    if (g == nullptr)
        return;
    g->PushState();
    g->TranslateF(static_cast<float>(-PixelShift(screenWidth)), 0.0f);
    mWaves2.Draw(g);
    mWaves.Draw(g);
    for (Picture& picture : mBackgrounds)
        picture.Draw(*g, 255.0f);
    mSmoke.Draw(g);
    g->PopState();
}
