/*
 * Flies one picture along an arc and scatters sparks behind it until it arrives. UpdateF moves the
 * flight and the sparks and removes the faded ones, while Update steps the picture's frames, tells
 * the listener of the arrival and drops new sparks. The listener hears of the arrival itself, not
 * of the end: the effect stays alive until the trail has faded.
 */
#include "game/effects/EffectSinus.h"

#include "core/MTRandom.h"
#include "core/ModVal.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/Particle.h"
#include "game/effects/PathAnimObject.h"
#include "game/effects/SpriteDescr.h"
#include "game/effects/SwapListener.h"
#include "game/effects/Trajectory.h"
#include "graphics/MemoryImage.h"
#include "platform/system/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#define M(x) KORVO_MODVAL_FLOAT(x)
#define MI(x) KORVO_MODVAL_INT(x)

EffectSinus::EffectSinus(int x1, int y1, int x2, int y2, SwapListener* listener) : mListener(listener)
{
    if (x1 == x2 && y1 == y2) {
        // Path and flight stay null on this way out, which is why the other methods test mFlight
        // before using it.
        mFinished = true;
        return;
    }
    effects::ResolveImageName(kSparkImage, mSparkImage);
    if (mSparkImage.Get() == nullptr)
        platform::OutputDebugText(std::string("EffectSinus: ") + kSparkImage + " missing; the sparks fly unseen\r\n");
    const float dx = static_cast<float>(x2 - x1), dy = static_cast<float>(y2 - y1);
    // The arc bows by a third of the distance: points 300 apart give a bulge of 100.
    mPath = TrajectorySet::MakeArc(x1, y1, x2, y2, std::sqrt(dx * dx + dy * dy) / 3.0f);
    // 2 x the length: about 50 frame steps whatever the distance.
    mFlight = std::make_unique<PathAnimObject>(x1, y1, 2.0f * mPath->totalLength, mPath.get(), false, false);
}

EffectSinus::~EffectSinus() = default;

void EffectSinus::DropSparks()
{
    // Without a picture the size counts as zero and the sparks are still made, so the effect runs
    // its usual course.
    Korvo::MemoryImage* image = mSparkImage.Get();
    const int width = image != nullptr ? image->GetWidth() : 0;
    const int height = image != nullptr ? image->GetHeight() : 0;
    const int count = MI(4);
    for (int k = 0; k < count; ++k) {
        const float angle = static_cast<float>(Korvo::Rand() % 360) * std::numbers::pi_v<float> / 180.0f;
        const float vx = std::cos(angle) * static_cast<float>(M(0.25f));
        const float vy = -std::sin(angle) * static_cast<float>(M(0.25f));
        const float ay = static_cast<float>(Korvo::Rand() % 100) / static_cast<float>(M(5000.0f));
        auto spark = std::make_unique<Particle>(vx, vy, ay, image);
        // Scattered over the flying picture. A spark picture 40 wide (or 50
        // high) leaves no room: RandInt gives 0 there instead of dividing
        // by zero.
        spark->x = mFlight->x + static_cast<float>(Korvo::RandInt(40 - width));
        spark->y = mFlight->y + static_cast<float>(Korvo::RandInt(50 - height));
        spark->fade = 3.0f;
        spark->additive = true;
        // White and opaque: the colour a new particle has.
        mSparks.push_back(std::move(spark));
    }
}

void EffectSinus::Update()
{
    if (mFinished || mFlight == nullptr)
        return;
    if (!mPictureChecked) {
        // The creator loads the flight's animation after construction: by
        // the first tick it should have one.
        mPictureChecked = true;
        if (mFlight->sprite == nullptr || mFlight->sprite->image == nullptr)
            platform::OutputDebugText("EffectSinus: the flight has no picture; it flies unseen\r\n");
    }
    mFlight->Update();
    const bool arrived = mFlight->IsArrived();
    // The flag is set before the call, and stays set, so later ticks do not tell the listener
    // again.
    if (arrived && !mArrivedTold) {
        mArrivedTold = true;
        if (mListener != nullptr)
            mListener->OnSwapDone();
    }
    ++mTicks;
    // Held to at least 1 so the remainder below never divides by zero. With an interval of 2,
    // sparks drop on ticks 2, 4, 6 and so on.
    const int interval = std::max(MI(2), 1);
    if (!arrived && mTicks % interval == 0)
        DropSparks();
    // No sparks are added once the flight has arrived, so the list can only shrink and this is
    // sure to wait for the existing ones alone.
    mFinished = arrived && mSparks.empty();
}

void EffectSinus::UpdateF(float step)
{
    if (mFinished || mFlight == nullptr)
        return;
    mFlight->UpdateF(step);
    for (auto& spark : mSparks)
        spark->UpdateF(step);
    std::erase_if(mSparks, [](const std::unique_ptr<Particle>& spark) { return spark->IsFinished(); });
}

void EffectSinus::Draw(Korvo::Graphics* g)
{
    if (g == nullptr || mFlight == nullptr)
        return;
    if (!mFlight->IsArrived()) {
        if (mFlight->mDrawMode == DrawObject::kDrawTransformed)
            mFlight->DrawTransformed(g);
        else
            mFlight->Draw(g);
    }
    // Drawn after the flight, so the sparks lie over the picture.
    for (auto& spark : mSparks)
        spark->Draw(g);
}
