#include "game/effects/EffectWingsMainMenu.h"

#include "game/effects/EffectScene.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/PathAnimObject.h"
#include "game/effects/Trajectory.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/system/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <string>

EffectWingsMainMenu::EffectWingsMainMenu()
{
    burstEffects.mOwning = true;
    // A loop 20 wide and 20 high around her place; 0.2 x its length makes a
    // pass take about 500 frame steps.
    mPath = TrajectorySet::MakeWave(-10, 0, 10, 0, 10.0f);
    mFlight = std::make_unique<PathAnimObject>(0, 0, 0.2f * mPath->totalLength, mPath.get(), false, false);
    std::string missing;
    for (int i = 0; i < 2; ++i) {
        effects::ResolveImageName(kImages[i], images[i]);
        if (images[i].Get() == nullptr)
            missing += std::string(missing.empty() ? "" : " and ") + kImages[i];
    }
    if (!missing.empty())
        platform::OutputDebugText("EffectWingsMainMenu: " + missing + " missing; she is not shown\r\n");
}

EffectWingsMainMenu::~EffectWingsMainMenu() = default;

void EffectWingsMainMenu::Burst()
{
    ++mBurstCount;
    auto scene = std::make_unique<EffectScene>();
    scene->LoadFromFile(kBurstFile);
    if (scene->EmitterCount() == 0) {
        if (!mBurstMissingTold)
            platform::OutputDebugText(std::string("EffectWingsMainMenu: ") + kBurstFile +
                                      " missing or empty; no bursts\r\n");
        mBurstMissingTold = true;
        return;
    }
    scene->StartAt(x + kBurstX, y + kBurstY);
    burstEffects.Add(scene.release());
}

void EffectWingsMainMenu::Update()
{
    burstEffects.Update();
    mFlight->Update();
    if (mFlight->IsArrived())
        mFlight->Restart();
    if (--mFlip <= 0) {
        mImageIndex ^= 1;
        mFlip = kFlipTicks;
    }
    ++mTicks;
    if (bursts && mTicks % kBurstTicks == 0)
        Burst();
}

void EffectWingsMainMenu::UpdateF(float step)
{
    burstEffects.UpdateF(step);
    mFlight->UpdateF(step);
}

void EffectWingsMainMenu::Draw(Korvo::Graphics* g)
{
    if (g == nullptr)
        return;
    burstEffects.Draw(g);
    Korvo::MemoryImage* image = images[mImageIndex].Get();
    if (image != nullptr)
        effects::DrawPlacedImage(*g, image, x + mFlight->x, y + mFlight->y, false, true, Korvo::Rect());
}

Korvo::Rect EffectWingsMainMenu::PlacedRect() const
{
    const Korvo::MemoryImage* image = images[mImageIndex].Get();
    if (image == nullptr)
        return Korvo::Rect();
    // As Draw places her on the 2D road: cut to whole pixels.
    return Korvo::Rect(static_cast<int>(x + mFlight->x), static_cast<int>(y + mFlight->y), image->GetWidth(),
                       image->GetHeight());
}

Korvo::Rect EffectWingsMainMenu::BurstBounds() const
{
    // Per emitter: the box of the shown particles' places, grown by the
    // farthest any of them reaches from its place. A particle's picture is
    // centred on its place (moved by the pivot, scaled with the particle
    // when the emitter says so) and may be turned: its half diagonal,
    // scaled, holds every pixel, and two more the rounding of the drawing.
    // Its glow is smaller and centred on the place itself.
    constexpr float kFar = 1.0e6f;
    Korvo::Rect bounds;
    for (const auto& entry : burstEffects.mEntries) {
        const auto* scene = entry->active ? dynamic_cast<const EffectScene*>(entry->object) : nullptr;
        if (scene == nullptr)
            continue;
        for (const auto& emitter : scene->emitters) {
            if (emitter->image == nullptr)
                continue;
            const float halfDiagonal = std::hypot(static_cast<float>(emitter->textRect.mWidth),
                                                  static_cast<float>(emitter->textRect.mHeight)) /
                                       2.0f;
            const float pivot = std::hypot(static_cast<float>(emitter->pivotX), static_cast<float>(emitter->pivotY));
            float left = kFar, top = kFar, right = -kFar, bottom = -kFar, size = 0.0f;
            for (const EmitterParticle& p : emitter->particles) {
                // A transparent one draws nothing; one far off the screen (or
                // lost to a bad curve) shows nowhere.
                const bool near = std::fabs(p.x) < kFar && std::fabs(p.y) < kFar && std::fabs(p.size) < kFar;
                if (p.colour.mAlpha <= 0 || !near)
                    continue;
                left = std::min(left, p.x);
                right = std::max(right, p.x);
                top = std::min(top, p.y);
                bottom = std::max(bottom, p.y);
                size = std::max(size, std::fabs(p.size));
            }
            if (left > right)
                continue;
            const float reach = size * halfDiagonal + pivot * (emitter->fixSize ? size : 1.0f) + 2.0f;
            const int x0 = static_cast<int>(std::floor(left - reach));
            const int y0 = static_cast<int>(std::floor(top - reach));
            const int x1 = static_cast<int>(std::ceil(right + reach));
            const int y1 = static_cast<int>(std::ceil(bottom + reach));
            bounds = bounds.Bounding(Korvo::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1));
        }
    }
    return bounds;
}
