// The clothes screen: the heroine dressed in what the player owns. Coming
// from the board after an item was earned, the doll shows the items owned
// before it, and 150 updates later the new one fades in over her (with a
// burst of sparkles and a chime) and is put on when the fade ends. Back
// (button 1) returns to the screen left; button 2 is a developer's gift of
// the next catalog item, not saved.
//
// An item without a picture or without a place to draw it is put on at once
// rather than faded in; the doll passes over it when drawing.
//
// Still, the screen is not drawn again: each update marks only what moved
// (her wings while they fold or open, their sparkles while any show), and
// the whole screen while a piece fades in or its sparkles play, and when
// it is entered or dressed anew.
#pragma once

#include "game/ui/ClothesDoll.h"
#include "game/effects/AlphaStaticImage.h"
#include "game/effects/ObjectsManager.h"
#include "game/ui/BaseDialogWidget.h"
#include "game/ui/UIDescription.h"
#include "graphics/Rect.h"

class ClothesItem;

class ClothesWidget_t : public BaseDialogWidget {
public:
    static constexpr int kDialogId = 4;
    static constexpr int kBack = 1;
    static constexpr int kGive = 2;
    // Updates before the newest item starts to fade in, and the fade's step
    // of alpha per update.
    static constexpr int kAddDelay = 150;
    static constexpr float kFadeStep = 1.5f;
    static constexpr const char* kUiFile = "ui/clothes.txt";
    static constexpr const char* kAddEffectFile = "particles/addinroom.ini";

    ClothesWidget_t();
    ~ClothesWidget_t() override;
    ClothesWidget_t(const ClothesWidget_t&) = delete;
    ClothesWidget_t& operator=(const ClothesWidget_t&) = delete;

    // Entry parameter 1 (from the board, an item just earned): every owned
    // item but the last now, the last after kAddDelay updates; otherwise
    // every owned item at once.
    void Activate() override;
    void Update() override;
    void UpdateF(float step) override;
    void Draw(Korvo::Graphics* g) override;
    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;

    // The newest owned item starts to fade in over the doll.
    void ShowNewItem();

    ClothesDoll& Doll() { return mDoll; }
    const ClothesItem* PendingItem() const { return mPendingItem; }
    int AddDelay() const { return mAddDelay; }
    const AlphaStaticImage& FadeIn() const { return mFadeIn; }
    ObjectsManager& Effects() { return mEffects; }

private:
    // Marks what changed since the last update for the next frame.
    void MarkMovingAreas();

    UIDescription mUI;
    ClothesDoll mDoll;
    ObjectsManager mEffects;
    AlphaStaticImage mFadeIn;
    ClothesItem* mPendingItem = nullptr;
    int mAddDelay = 0;
    int mGiveCounter = 1;
    // Where her wings and their sparkles changed (see MarkMovingAreas), and
    // whether the whole screen was marked for something playing over her.
    DollMoves mDollMoves;
    bool mPlayingShown = false;
};
