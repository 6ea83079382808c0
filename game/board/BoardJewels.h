// The jewels hidden on the level's background and the clothes bar they fill.
// The jewels fade in one by one as play goes on; a click on one (where no
// tile takes it) finds it: a score jewel pays the stage's points, a clothes
// jewel (adventure only) flies to the bar, and the bar, once full, buys the
// stage's next clothes item and takes the player to the clothes. The first
// jewel in sight gets a tip the first time a player of the first stage sees
// one, and the bar its own tip the first time it moves.
#pragma once

#include "game/board/BoardJewelsHost.h"
#include "game/board/JewelsOnBoard.h"
#include "game/effects/EffectRemover.h"
#include "game/effects/ObjectsManager.h"
#include "game/effects/Picture.h"
#include "game/ui/dialogs/StuffValueBar.h"
#include "game/ui/dialogs/TipWidget.h"

#include <vector>

class ClothesItem;
class Stage;
class StageLevel;
class UIDescription;

namespace Korvo {
class Graphics;
}

class BoardJewels : public JewelInGameListener, public StuffValueListener, public EffectRemoverListener {
public:
    // The wings' burst at the clothes bar when a jewel reaches it.
    static constexpr const char* kClothesBarBurstFile = "particles/girlwings.ini";
    // The tip that points at the first jewel in sight, and the bar's.
    static constexpr int kJewelTip = 19;
    static constexpr int kClothesBarTip = 20;
    // The bar's step when it fills for a piece whose screen is owed: the
    // step of a jewel's flight that fills it.
    static constexpr float kDueFillStep = 0.05f;

    explicit BoardJewels(BoardJewelsHost& board);
    ~BoardJewels() override;
    BoardJewels(const BoardJewels&) = delete;
    BoardJewels& operator=(const BoardJewels&) = delete;

    // The bar and its contour stand at the point "ClothesValue".
    void PlaceBar(const UIDescription& ui);

    // A level starts: the flight of the last one goes; then the level's
    // clothes and score jewels are placed (less those of each kind already
    // found in this level), and the stage's clothes items are looked up.
    void DropLastLevel();
    void PlaceForLevel(const Stage* stage, const StageLevel* positionRecord);
    // Then the bar shows the value gathered toward the first item not yet
    // owned, and the jewel tip waits for the jewels to show. When the
    // player is owed the clothes screen of a piece bought earlier (the
    // level was left before the board showed it), the bar fills to the top
    // at the first play tick and the board leaves for the clothes.
    void FillBar();
    // The board comes on screen: the jewel tip counts from nothing.
    void RestartTipCount() { mJewelTipTicks = 0; }

    // A play tick: the jewel tip every 100th tick, the jewels' fades.
    void PlayTick();
    // Every update the board is not paused: the flight and the bar.
    void Update();
    void UpdateF(float step);
    // Something of the part moves at the next update.
    bool Moving() const;
    // The jewels lie under the tiles; the bar and the contour over the
    // frames at their alpha; the flight above all.
    void DrawJewels(Korvo::Graphics& g);
    void DrawBar(Korvo::Graphics& g, int alpha);
    void DrawFlights(Korvo::Graphics* g);
    // show(key, moving, draw) for each thing of the part that may move:
    // each jewel (moving while it fades), the bar with its contour at the
    // frames' alpha (while it fills) and each flight; draw(g) draws that
    // one alone.
    template <typename Show>
    void ForEachShown(int barAlpha, Show&& show)
    {
        for (JewelOnBoard& jewel : mJewels.jewels)
            show(&jewel, JewelMoves(jewel), [&jewel](Korvo::Graphics& g) { jewel.image.Draw(g, 255.0f); });
        show(&mClothesBar, mClothesBar.value != mClothesBar.target,
             [this, barAlpha](Korvo::Graphics& g) { DrawBar(g, barAlpha); });
        for (const auto& entry : mClothesEffects.mEntries)
            if (entry->active)
                show(entry->object, true, [&entry](Korvo::Graphics& g) { ObjectsManager::DrawEntry(*entry, &g); });
    }
    // The jewel fades in or out at the next update.
    static bool JewelMoves(const JewelOnBoard& jewel);
    // A click no tile took: the jewel there is found.
    bool HitTest(int x, int y) { return mJewels.HitTest(x, y); }

    // The first jewel, in list order, that the player sees and can click:
    // not found, showing more than the click limit's alpha, its middle on
    // the screen at least 50 pixels in from the top and left edges, and no
    // tile over its box or its middle. With a kind (0 score, 1 clothes) a
    // jewel of that kind only. Null when none. The jewel tip points at it.
    JewelOnBoard* JewelInSight(int kind = -1);
    // The middle of the jewel's picture on the screen, and its box.
    static Korvo::Point JewelCentre(const JewelOnBoard& jewel);
    static Korvo::Rect JewelBox(const JewelOnBoard& jewel);
    // Where the clothes bar and its contour stand.
    Korvo::Rect BarBox() const;
    // The jewel tip (in the adventure, unless seen): beside the jewel, its
    // arrow pointing at it, over neither it nor, where the screen leaves
    // room, the tiles the player may take and the other jewels in sight.
    void ShowJewelTip(const JewelOnBoard& jewel);
    // The jewel tip or the bar's, so, beside the box.
    void ShowTipBeside(int id, const Korvo::Rect& box, const JewelOnBoard* pointed);
    // What a tip of the jewels leaves in sight (the jewel it points at
    // aside), and how much each matters.
    std::vector<TipWidget::Keep> KeptBesideTip(const JewelOnBoard* pointed);
    // What finding it brings: 1 a clothes jewel (adventure only), else 0
    // (points).
    static int JewelKind(const JewelOnBoard& jewel);
    // The price of the clothes item the next jewels buy: the stage's first
    // item the player does not own whose price is above the clothes value
    // gathered; 0 when none is left.
    int NextClothesCost() const;

    // The jewels of the level, found ones too.
    JewelsOnBoard& OnBoard() { return mJewels; }
    const JewelsOnBoard& OnBoard() const { return mJewels; }
    StuffValueBar& Bar() { return mClothesBar; }
    // The jewel flying to the bar.
    ObjectsManager& Flights() { return mClothesEffects; }
    // Jewels found in this level, the level's jewels, the points they paid.
    int Found() const { return mJewelsFound; }
    int Total() const { return mJewelsTotal; }
    int Score() const { return mJewelScore; }
    // The price the bar counts toward now.
    int ClothesCost() const { return mNextClothesCost; }
    void SetClothesCost(int cost) { mNextClothesCost = cost; }
    void SetClothesItems(std::vector<const ClothesItem*> items) { mClothesItems = std::move(items); }
    // The jewel tip waits for a jewel in sight.
    bool TipArmed() const { return mJewelTipArmed; }
    void ArmTip() { mJewelTipArmed = true; }

    // --- JewelInGameListener ----------------------------------------------------------
    void OnJewelFound(JewelOnBoard* jewel) override;
    void OnJewelsDone() override;
    // --- StuffValueListener: the bar has shown its value --------------------------------
    void OnStuffValueReached(StuffValueBar* bar) override;
    // --- EffectRemoverListener: the clothes jewel reaches the bar ------------------------
    void OnRemoverReached(EffectRemover* effect, int target) override;
    void OnRemoverDone(EffectRemover*) override {}

private:
    BoardJewelsHost& mBoard;
    JewelsOnBoard mJewels;
    StuffValueBar mClothesBar;
    Picture mClothesContour;
    ObjectsManager mClothesEffects;
    int mJewelsFound = 0;
    int mJewelsTotal = 0;
    int mJewelScore = 0;
    bool mJewelTipArmed = false;
    int mJewelTipTicks = 0;
    std::vector<const ClothesItem*> mClothesItems;
    int mNextClothesCost = 0;
    // The level started owing the player a clothes screen.
    bool mDueScreenWaits = false;
};
