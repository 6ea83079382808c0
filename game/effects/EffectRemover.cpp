/*
 * Sends one unseen animation along an arc to each target and shows only the sparks dropped on the
 * way. UpdateF moves flights and sparks and removes the faded ones; Update drops new sparks,
 * records arrivals in mReached and calls the listener. Both must be called: Update can end the
 * effect only after UpdateF has emptied mSparks. Arrivals are told one by one, and the end once,
 * after all of them.
 */
#include "game/effects/EffectRemover.h"

#include "core/MTRandom.h"
#include "core/ModVal.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/Particle.h"
#include "game/effects/PathAnimObject.h"
#include "game/effects/Trajectory.h"
#include "platform/system/CRand.h"
#include "platform/system/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <string>

#define M(x) KORVO_MODVAL_FLOAT(x)

void EffectRemoverListener::OnRemoverDone(EffectRemover*) {}

void EffectRemoverListener::OnRemoverReached(EffectRemover*, int) {}

EffectRemover::EffectRemover(int x, int y, const std::vector<Korvo::Point>& targets, EffectRemoverListener* listener)
    : mListener(listener)
{
    effects::ResolveImageName(kSparkImage, mSparkImage);
    bool animationMissing = false;
    for (size_t i = 0; i < targets.size(); ++i) {
        const Korvo::Point& target = targets[i];
        const float dx = static_cast<float>(target.mX - x), dy = static_cast<float>(target.mY - y);
        // Flights to even and odd targets bow to opposite sides, so two
        // neighbouring targets are reached by two arcs, not one line.
        const float bulge = std::sqrt(dx * dx + dy * dy) / 6.0f;
        FlightPath flight;
        flight.path = TrajectorySet::MakeArc(x, y, target.mX, target.mY, i % 2 == 0 ? bulge : -bulge);
        // 1.2 x the length: about 84 frame steps whatever the distance.
        flight.animation = std::make_unique<PathAnimObject>(x, y, 1.2f * flight.path->totalLength, flight.path.get(),
                                                            false, false);
        flight.animation->LoadFromFile(kAnimationFile);
        flight.animation->Restart();
        animationMissing = animationMissing || flight.animation->sprite == nullptr;
        // The animation holds a plain pointer to the path. Moving the pair into the vector moves
        // only the owning pointers, so the trajectory keeps its address even when the vector
        // grows.
        mFlights.push_back(std::move(flight));
    }
    mReached.assign(mFlights.size(), false);
    // Without targets there is nothing to wait for: the first Update finishes the effect and
    // reports the end.
    mAllArrived = mFlights.empty();

    // A data set without the pictures still runs the flights to their end
    // (the board waits for the arrivals): it only shows nothing.
    std::string missing;
    if (mSparkImage.Get() == nullptr)
        missing = kSparkImage;
    // With both absent the text reads "IMAGE_LIGHTNING and data/remover.anim".
    if (animationMissing)
        missing += std::string(missing.empty() ? "" : " and ") + kAnimationFile;
    if (!missing.empty())
        platform::OutputDebugText("EffectRemover: " + missing + " missing; the flights run unseen\r\n");
}

// Defined here because the header only declares the particle, trajectory and animation types, and
// unique_ptr needs them complete to delete them.
EffectRemover::~EffectRemover() = default;

Korvo::Color EffectRemover::FlightColor(int flight)
{
    static const Korvo::Color kColors[] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 0, 255, 255}, {0, 255, 255, 255},
    };
    constexpr int kCount = static_cast<int>(std::size(kColors));
    // The second remainder keeps a negative index in the table: -1 gives -1, then 4, the last
    // colour. Index 6 gives 1, green.
    return kColors[((flight % kCount) + kCount) % kCount];
}

void EffectRemover::DropSpark(int flight)
{
    // A random direction in whole degrees, with the sine negated because screen y grows downwards.
    const float angle = static_cast<float>(Korvo::Rand() % 360) * std::numbers::pi_v<float> / 180.0f;
    const float vx = std::cos(angle) * static_cast<float>(M(0.25f));
    const float vy = -std::sin(angle) * static_cast<float>(M(0.25f));
    const float ay = static_cast<float>(Korvo::Rand() % 100) / static_cast<float>(M(5000.0f));
    auto spark = std::make_unique<Particle>(vx, vy, ay, mSparkImage.Get());
    const PathAnimObject& from = Flight(flight);
    spark->x = from.x;
    spark->y = from.y;
    spark->fade = 3.0f;
    spark->additive = true;
    const Korvo::Color color = platform::CRand() % 2 == 0 ? Korvo::Color(255, 255, 255, 255) : FlightColor(flight);
    spark->colour[0] = color.mRed;
    spark->colour[1] = color.mGreen;
    spark->colour[2] = color.mBlue;
    spark->colour[3] = color.mAlpha;
    mSparks.push_back(std::move(spark));
}

void EffectRemover::Update()
{
    if (mFinished)
        return;
    if (!mAllArrived) {
        ++mTicks;
        // Every flight sheds a spark each tick until the last one arrives, so flights already at
        // their target go on sparkling there.
        for (int i = 0; i < FlightCount(); ++i)
            DropSpark(i);
        bool all = true;
        for (int i = 0; i < FlightCount(); ++i) {
            if (!mReached[static_cast<size_t>(i)] && Flight(i).IsArrived()) {
                // Marked before the call, so a target is told once and IsReached is already true
                // inside the callback. The loop goes on using the members afterwards, so the
                // effect must outlive the call.
                mReached[static_cast<size_t>(i)] = true;
                if (mListener != nullptr)
                    mListener->OnRemoverReached(this, i);
            }
            all = all && mReached[static_cast<size_t>(i)];
        }
        mAllArrived = all;
    }
    // The tick of the last arrival has just dropped sparks, so with targets the end comes in a
    // later Update.
    if (mAllArrived && mSparks.empty()) {
        mFinished = true;
        if (mListener != nullptr)
            mListener->OnRemoverDone(this);
    }
}

void EffectRemover::UpdateF(float step)
{
    for (FlightPath& flight : mFlights)
        flight.animation->UpdateF(step);
    for (auto& spark : mSparks)
        spark->UpdateF(step);
    std::erase_if(mSparks, [](const std::unique_ptr<Particle>& spark) { return spark->IsFinished(); });
}

void EffectRemover::Draw(Korvo::Graphics* g)
{
    if (g == nullptr)
        return;
    // Without 3D acceleration a remover run shows half its sparks: the
    // software blend of a few hundred of them costs too much a frame.
    const size_t stride = effects::Is3D() ? 1 : 2;
    for (size_t i = 0; i < mSparks.size(); i += stride)
        mSparks[i]->Draw(g);
}
