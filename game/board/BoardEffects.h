// The effects over the board, in their three managers (each owns what it
// holds): the tile effects (fades, flights, removers and bursts on the
// tiles, whose ends BoardTileEffects hears), the overlay (banners, score
// numbers, the swap layout's flights, the clothes bar's burst) and the
// hints' glow, which fades with the tiles. Beside them, the banner that
// follows an active swap, change or remover bonus (the mode cursor), the
// ticks left of the show-matches bonus, and whether Hint has shown the
// partner of the current selection.
#pragma once

#include "game/effects/ObjectsManager.h"
#include "graphics/Rect.h"

#include <memory>

class EffectMode;
struct LayoutItem;

namespace Korvo {
class Graphics;
}

class BoardEffects {
public:
    // The tile effects' manager reports to tileListener.
    explicit BoardEffects(ObjectsManagerListener* tileListener);
    ~BoardEffects();
    BoardEffects(const BoardEffects&) = delete;
    BoardEffects& operator=(const BoardEffects&) = delete;

    ObjectsManager& Tiles() { return mTileEffects; }
    ObjectsManager& Overlay() { return mOverlayEffects; }
    ObjectsManager& Hints() { return mHintEffects; }

    // A tile's picture fading away where it lay.
    void TileFade(LayoutItem* tile, int delay = 0, int ticks = 20);
    // Points rising from (x, y).
    void ShowScoreNumber(int value, int x, int y);
    // The hints' glow on a tile, in place of any shown (Clear first) or
    // beside them.
    void Glow(const LayoutItem* tile);

    // --- The mode cursor ----------------------------------------------------------------
    // The banner of an active bonus at the bonus tile (on its layer), or
    // none.
    void FollowBonus(const LayoutItem* bonus);
    void DropModeCursor();
    bool HasModeCursor() const { return mModeCursor != nullptr; }
    // Drawn by the layout among the tiles of its layer, faded with them.
    void DrawModeCursor(Korvo::Graphics* g, int layer, int alpha);

    // --- The show-matches bonus and the hint's partner -------------------------------------
    bool ShowingMatches() const { return mShowMatchesTicks > 0; }
    void ShowMatchesFor(int ticks) { mShowMatchesTicks = ticks; }
    bool HintShowedPartner() const { return mHintOnce; }
    void SetHintShowedPartner(bool shown) { mHintOnce = shown; }

    // --- The level --------------------------------------------------------------------------
    // The old level's effects go (the tile effects keep their listener).
    void ClearLevel();
    // Everything goes, heard by nobody (the board goes).
    void Release();

    // --- Every update and draw ------------------------------------------------------------
    // Something is shown that moves at the next update.
    bool Moving() const;
    // A tick of play: the show-matches bonus counts down, the mode cursor
    // steps and goes once finished.
    void PlayTick();
    // The glow takes the tiles' fade; the managers step (the glow does not).
    void FadeHints(int alpha);
    void Update();
    void UpdateF(float step);
    // The glow, the overlay, then the tile effects.
    void Draw(Korvo::Graphics* g);
    // show(key, moving, draw) for each effect Draw draws (the mode cursor,
    // drawn among the tiles, aside): its address, true (an effect changes
    // from update to update), and draw(g) drawing that one alone onto g.
    template <typename Show>
    void ForEachShown(Show&& show)
    {
        for (ObjectsManager* manager : {&mHintEffects, &mOverlayEffects, &mTileEffects})
            for (const auto& entry : manager->mEntries)
                if (entry->active)
                    show(entry->object, true,
                         [&entry](Korvo::Graphics& g) { ObjectsManager::DrawEntry(*entry, &g); });
    }

private:
    ObjectsManager mTileEffects;
    ObjectsManager mOverlayEffects;
    ObjectsManager mHintEffects;
    std::unique_ptr<EffectMode> mModeCursor;
    int mShowMatchesTicks = 0;
    bool mHintOnce = false;
};

// The point of a tile's picture centre on the screen.
Korvo::Point TileCentre(const LayoutItem* tile);
