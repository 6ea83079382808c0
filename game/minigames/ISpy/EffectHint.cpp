/*
 * Plays a hint animation centred on an item: the constructor loads and places it, Update runs down
 * its life while advancing the frames, and Draw paints it until it is finished.
 */
#include "game/minigames/ISpy/EffectHint.h"

#include "game/base/ResourceIds.h"
#include "game/effects/MissingData.h"
#include "game/effects/SpriteDescr.h"
#include "game/minigames/ISpy/Item.h"

EffectHint::EffectHint(const Item_t& item)
{
    posX = item.hitRect.mX + item.hitRect.mWidth / 2;
    posY = item.hitRect.mY + item.hitRect.mHeight / 2;
    anim.LoadFromFile(kAnimFile);
    // A private copy: the cached description of the file stays as it is.
    anim.SetSpriteCopy(anim.sprite);
    if (anim.sprite != nullptr) {
        if (Korvo::MemoryImage* picture = GetImageById(IMAGE_ISPYHINT))
            anim.sprite->image = picture;
    } else {
        effects::TellMissing("EffectHint", kAnimFile);
    }
    anim.SetPosition(posX, posY);
    anim.Restart();
}

void EffectHint::Update()
{
    if (mFinished)
        return;
    // The update that takes the count from 1 to 0 still advances the animation; later ones return
    // at the top.
    if (ticksLeft > 0) {
        --ticksLeft;
        if (ticksLeft == 0)
            mFinished = true;
    }
    anim.Update();
}

void EffectHint::Draw(Korvo::Graphics* g)
{
    if (g == nullptr || mFinished)
        return;
    anim.DrawTransformed(g);
}
