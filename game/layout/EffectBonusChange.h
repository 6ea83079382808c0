// The flash of the change bonus over the tiles it changes: four coloured
// bursts (red, blue, green, yellow) at each tile, and the listener hears
// that the change is done once they have all ended.
//
// The listener is told from Update, when the last burst has ended, and
// never from the destructor: clearing the manager that holds the effect (at
// level start, at exit) must not call back into a board being torn down or
// a layout freshly loaded.
#pragma once

#include "game/layout/LayoutListener.h"
#include "game/effects/DrawObject.h"
#include "game/effects/ObjectsManager.h"

class BonusChangeListener {
public:
    virtual ~BonusChangeListener() = default;
    virtual void OnBonusChangeDone() = 0;
};

class EffectBonusChange : public DrawObject {
public:
    // The bursts' scene files, in the order they start at each tile.
    static constexpr const char* kScenes[4] = {"particles/flashfxred.ini", "particles/flashfxblue.ini",
                                               "particles/flashfxgreen.ini", "particles/flashfxyellow.ini"};

    EffectBonusChange(const LayoutListener::ItemList& tiles, BonusChangeListener* listener);

    // The bursts run; on the update at which none is left the effect
    // finishes and tells the listener (once).
    void Update() override;
    void UpdateF(float step) override;
    void Draw(Korvo::Graphics* g) override;
    void DetachListener() override { mListener = nullptr; }

    int GetBurstCount() const { return mBursts.GetCount(); }

private:
    ObjectsManager mBursts;
    BonusChangeListener* mListener;
};
