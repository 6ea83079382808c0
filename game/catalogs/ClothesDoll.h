// The dress-up doll: the heroine's base figure and the clothes she wears,
// drawn in their drawing order at the doll's place, with effects over her.
// The clothes screen and the level-complete dialog both dress one.
#pragma once

#include "game/effects/ObjectsManager.h"
#include "graphics/Rect.h"

#include <cstddef>
#include <vector>

namespace Korvo {
class Graphics;
}

class ClothesCatalog;
class ClothesItem;

class ClothesDoll {
public:
    // The catalog item that is the base figure.
    static constexpr const char* kBaseFigure = "girl";

    // The doll owns the effects added over it.
    ClothesDoll() { mEffects.mOwning = true; }

    void Clear() { mWorn.clear(); }
    // Puts the item on: with Replace it takes off the worn items of its
    // category, then those its DeleteItems name; the worn list is sorted
    // again. False, and nothing changes, for null or an item already worn.
    bool Wear(ClothesItem* item);
    void Remove(const ClothesItem* item, bool resort);
    // By drawing order, low first; equal orders keep the order they were put
    // on in.
    void Sort();
    // Dresses the doll as the player is dressed: the base figure, then the
    // first count of the owned ids in order (ids with no item skipped), each
    // replacing what it replaces.
    void Dress(const ClothesCatalog& catalog, const std::vector<int>& owned, std::size_t count);

    void Update() { mEffects.Update(); }
    void UpdateF(float step) { mEffects.UpdateF(step); }
    // Every worn item that has a picture at each of its places, at full
    // alpha, then the effects.
    void Draw(Korvo::Graphics& g);
    // What the pictures cover on the doll's screen as she is dressed, at
    // her place and scale; empty when she draws none.
    Korvo::Rect DrawnRect() const;
    // Scales the doll down (never up) to fit inside the area, standing on
    // its bottom and centred across it, as she is dressed now.
    void FitInto(const Korvo::Rect& area);

    bool IsWorn(const ClothesItem* item) const;
    const std::vector<ClothesItem*>& Worn() const { return mWorn; }
    ObjectsManager& Effects() { return mEffects; }

    int x = 0; // the doll's place on its screen
    int y = 0;
    // The size her pictures and their places are drawn at.
    float scale = 1.0f;

private:
    std::vector<ClothesItem*> mWorn;
    ObjectsManager mEffects;
};
