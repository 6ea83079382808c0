/*
 * Picks the board's plain tiles once, in the constructor, and gives each a centred picture of its
 * own that starts at alpha 0 with a random delay. From then on the owner drives Update and Draw.
 * The pictures hold a pointer back to this object for OnDelayElapsed, so it must stay at its
 * address while they run.
 */
#include "game/layout/BoardAppearEffect2.h"

#include "audio/SoundLib.h"
#include "game/base/GameSound.h"
#include "game/layout/Layout.h"
#include "game/effects/Picture.h"

BoardAppearEffect2::BoardAppearEffect2(Layout_t* layout, BoardAppearEffect2Listener* listener) : mListener(listener)
{
    if (layout == nullptr)
        return;
    layout->BuildDrawLists();
    for (const std::vector<LayoutItem*>& list : layout->mDrawLists)
        for (LayoutItem* item : list) {
            const LayoutCell& first = item->q[0];
            if (!first.active || first.kind != 0 || first.picture == nullptr || first.picture->GetImage() == nullptr)
                continue;
            AlphaStaticImage picture;
            picture.SetImage(first.picture->GetImage());
            picture.srcRect = first.picture->srcRect;
            picture.centred = true;
            picture.x = first.picture->GetX();
            picture.y = first.picture->GetY();
            picture.alpha = 0.0f;
            picture.target = 255.0f;
            picture.step = kStep;
            // With a draw of 0 to 32767 the delay runs from 0 to 200 ticks, both ends included: a
            // draw of 16384 gives 100.
            picture.delay = static_cast<int>(static_cast<long long>(layout->Rand()) * kMaxDelay / 32767);
            mPictures.push_back(std::move(picture));
            mIndices.push_back(first.index);
        }
    // Set once the list stands still: the pictures move while it grows.
    for (AlphaStaticImage& picture : mPictures)
        picture.listener = this;
}

void BoardAppearEffect2::Update()
{
    if (mAllShown)
        return;
    bool all = true;
    for (const AlphaStaticImage& picture : mPictures)
        if (picture.alpha != picture.target) {
            all = false;
            break;
        }
    // Tested before the pictures step, so the listener hears on the update after the last one
    // arrives, or on the first update when there are no pictures. The flag goes up before the
    // call, so an Update made from inside it returns at once.
    if (all) {
        mAllShown = true;
        if (mListener != nullptr)
            mListener->OnAllShown();
        return;
    }
    for (AlphaStaticImage& picture : mPictures)
        picture.Update();
}

void BoardAppearEffect2::Draw(Korvo::Graphics* g)
{
    if (g == nullptr)
        return;
    for (AlphaStaticImage& picture : mPictures)
        picture.Draw(*g, 255.0f);
}

void BoardAppearEffect2::OnDelayElapsed()
{
    if (mSound != 0 && Sound::IsSoundPlaying(mSound))
        return;
    mSound = gamesound::PlayByName(kSound);
}
