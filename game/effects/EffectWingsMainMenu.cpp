/*
 * Moves the menu heroine on two clocks: Update counts whole ticks for the picture flip and the
 * bursts, and UpdateF carries the flight and the sparkles on by a fraction of time. The flight
 * yields only an offset, which Draw and PlacedRect add to the owner's x and y, so the sway never
 * alters the place the owner set. Sparkle scenes are handed to burstEffects, which owns them.
 */
#include "game/effects/EffectWingsMainMenu.h"

#include "game/effects/EffectScene.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/PathAnimObject.h"
#include "game/effects/Trajectory.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/system/DebugOutput.h"

#include <string>

EffectWingsMainMenu::EffectWingsMainMenu()
{
    burstEffects.mOwning = true;
    // A loop 20 wide and 20 high around her place; 0.2 x its length makes a
    // pass take about 500 frame steps.
    mPath = TrajectorySet::MakeWave(-10, 0, 10, 0, 10.0f);
    // The flight gets a bare pointer to the path. mPath is declared before mFlight and so is
    // destroyed after it; keep that order.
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

// Defaulted here, where both types held by unique_ptr are complete; the header only declares them.
EffectWingsMainMenu::~EffectWingsMainMenu() = default;

void EffectWingsMainMenu::Burst()
{
    ++mBurstCount;
    auto scene = std::make_unique<EffectScene>();
    scene->LoadFromFile(kBurstFile);
    // An empty scene is freed on return, and the message is given once, not every 100 ticks.
    if (scene->EmitterCount() == 0) {
        if (!mBurstMissingTold)
            platform::OutputDebugText(std::string("EffectWingsMainMenu: ") + kBurstFile +
                                      " missing or empty; no bursts\r\n");
        mBurstMissingTold = true;
        return;
    }
    // The flight's offset is left out: with x = 100 a burst starts at 319 wherever the sway has
    // her.
    scene->StartAt(x + kBurstX, y + kBurstY);
    burstEffects.Add(scene.release());
}

void EffectWingsMainMenu::Update()
{
    burstEffects.Update();
    mFlight->Update();
    if (mFlight->IsArrived())
        mFlight->Restart();
    // Starts at 20, so the 20th call brings it to 0, swaps the picture and refills it.
    if (--mFlip <= 0) {
        mImageIndex ^= 1;
        mFlip = kFlipTicks;
    }
    ++mTicks;
    // Ticks count on while bursts is off, so switching it on keeps the beat of 100 and does not
    // fire at once.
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

Korvo::Rect EffectWingsMainMenu::BurstBounds() const { return ShownParticleBounds(burstEffects); }
