// The dress-up doll: the heroine's base figure and the clothes she wears,
// drawn in their drawing order at the doll's place, with effects over her.
// The clothes screen and the level-complete dialog both dress one.
#pragma once

#include "game/effects/EffectWings.h"
#include "game/effects/ObjectsManager.h"
#include "graphics/Rect.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Korvo {
class Graphics;
class MemoryImage;
} // namespace Korvo

class ClothesCatalog;
class ClothesItem;

class ClothesDoll {
public:
    // The catalog item that is the base figure.
    static constexpr const char* kBaseFigure = "girl";
    // Where her wings' picture is centred, from the doll's place, at her
    // full size: over her neck (her pictures keep 24 rows above her head for
    // her bun and her hat); the picture grows the wings from its lower
    // middle, between her shoulders.
    static constexpr int kWingsX = 135;
    static constexpr int kWingsY = 142;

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

    // Gives her wings (IMAGE_WINGS) that fold and open behind her, with a
    // burst of sparkles each time they are fully open. They keep to her
    // place and size however she is moved or scaled afterwards.
    void AddWings();
    // The same with the picture given (only referred to; may be null).
    void AddWings(Korvo::MemoryImage* picture);
    // The wings first, then the effects.
    void Update();
    // The effects, then the wings.
    void UpdateF(float step);
    // The wings behind her, every worn item that has a picture at each of
    // its places, at full alpha, then the effects.
    void Draw(Korvo::Graphics& g);
    // Her wings; null until AddWings.
    EffectWings* Wings() const { return mWings.get(); }
    // What the open wings cover on the doll's screen; empty without wings
    // or without their picture.
    Korvo::Rect WingsRect() const;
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
    // The wings follow the doll's place and scale.
    void PlaceWings();

    std::vector<ClothesItem*> mWorn;
    ObjectsManager mEffects;
    std::unique_ptr<EffectWings> mWings;
};

// Where the doll's wings and their sparkles changed since the last look, for
// a screen that draws only where its pixels change: the wings' box where
// they were and where they are when their place or scale changed (only
// while they fold or open), and the box of the sparkles shown where they
// were and where they are while any show and once more as the last goes.
// The first look tells both boxes as they stand. A turned or stretched
// picture covers the same pixels under any clip, so a box that cuts
// through her or what lies behind redraws that part as a whole redraw has
// it. The boxes are on the doll's screen and may be empty.
class DollMoves {
public:
    void Look(const ClothesDoll& doll, std::vector<Korvo::Rect>& changed);

private:
    bool mLooked = false;
    Korvo::Rect mWingsShown;
    float mWingsScaleX = 0.0f;
    float mWingsScaleY = 0.0f;
    Korvo::Rect mSparklesShown;
};
