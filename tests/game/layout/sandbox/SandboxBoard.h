// The developer sandbox's board: one shipped layout, dealt from a seed and
// played with the mouse on a plain background, by the rules of a game type
// (0 usual, 1 collection swap, 2 layer by layer). A left click (on release)
// goes to the layout's own click, the right button leaves a bonus mode,
// H shows a hint, U undoes, S shuffles, G shows the next effect of the
// effect gallery (EffectGallery.h). Swaps, exchanges, changes and remover
// runs end at once: there are no flights and no effects here.
//
// The sandbox program shows it in a real window; the window test draws the
// same board off screen to compare the two.
#pragma once

#include "framework/widgets/Widget.h"
#include "game/layout/Layout.h"
#include "tests/game/layout/sandbox/EffectGallery.h"
#include "game/layout/LayoutListener.h"
#include "game/layout/LayoutOneColl.h"
#include "game/layout/LayoutSwapColl.h"
#include "game/effects/AnimObject2.h"
#include "game/effects/SpriteDescr.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace boardsandbox {

// Behind the tiles.
inline constexpr uint32_t kBackground = 0x1E3A30;

class SandboxBoard : public Korvo::Widget, public LayoutListener {
public:
    // Virtual-key codes of the letters.
    static constexpr int kKeyHint = 'H';
    static constexpr int kKeyUndo = 'U';
    static constexpr int kKeyShuffle = 'S';
    static constexpr int kKeyGallery = 'G';
    // How often a hinted tile blinks.
    static constexpr int kHintBlinks = 3;

    // The layout class of a game type; null for a type there is none of.
    static std::unique_ptr<Layout_t> MakeLayout(int gameType)
    {
        switch (gameType) {
        case 0:
            return std::make_unique<Layout_t>();
        case 1:
            return std::make_unique<LayoutSwapColl_t>();
        case 2:
            return std::make_unique<LayoutOneColl_t>();
        default:
            return nullptr;
        }
    }

    // Loads the layout ("Pagoda" or "Pagoda.lay") from the current program
    // folder into the layout class of the game type, deals it from the seed
    // and lets it fade in. The resources must be loaded. False when the
    // layout cannot be read or played by that type, or the deal fails.
    bool Start(const std::string& name, uint32_t seed, int gameType = 0)
    {
        mLayout = MakeLayout(gameType);
        if (mLayout == nullptr)
            return false;
        mLayout->InitGraphics();
        mLayout->mListener = this;
        std::string file = name;
        if (file.size() < 4 || file.compare(file.size() - 4, 4, ".lay") != 0)
            file += ".lay";
        if (!mLayout->LoadLayout(file))
            return false;
        // The same seed deals the same board as the layout solver's deal.
        mLayout->SetRandSeed(seed);
        if (!mLayout->Deal(true) && gameType == 1)
            return false;
        mLayout->SetFadeMode(0);
        return true;
    }

    Layout_t* GetLayout() { return mLayout.get(); }
    EffectGallery& Gallery() { return mGallery; }

    // --- Widget ---------------------------------------------------------------------
    // A still board is not drawn again: only a tick that moves something
    // (the fade, a shuffle, a blink, a glow that turns to its next picture)
    // and the input mark it dirty. The tick after the last move draws too,
    // so the board rests on the animation's final look.
    void Update() override
    {
        Korvo::Widget::Update();
        if (mLayout == nullptr)
            return;
        const bool wasMoving = IsMoving();
        const Look before = CurrentLook();
        mLayout->Update();
        const bool showing = mGallery.Running();
        mGallery.Update();
        if (showing || wasMoving || IsMoving() || CurrentLook() != before)
            MarkDirty();
    }

    void Draw(Korvo::Graphics* g) override
    {
        g->SetColor(Korvo::Color(kBackground));
        g->FillRect(0, 0, mWidth, mHeight);
        if (mLayout != nullptr)
            mLayout->Draw(g);
        mGallery.Draw(g);
    }

    // Input may change anything on the board: each event marks it dirty.
    void MouseMove(int x, int y) override
    {
        Point(x, y);
        MarkDirty();
    }

    void MouseUp(int x, int y, int button, int) override
    {
        // The layout clicks what the last pointer move found; a busy window
        // may hand over the release before the move to its place.
        if (button == 0 && (x != mPointerX || y != mPointerY))
            Point(x, y);
        if (button == 0)
            Click(x, y);
        else if (button == 1)
            EndBonusMode();
        MarkDirty();
    }

    void KeyUp(int key) override
    {
        if (key == kKeyHint)
            Hint();
        else if (key == kKeyUndo)
            UndoStep();
        else if (key == kKeyShuffle)
            Shuffle();
        else if (key == kKeyGallery && mLayout != nullptr)
            mGallery.Next(*mLayout);
        MarkDirty();
    }

    // --- What the input does (the window test calls these directly) -------------
    void Point(int x, int y)
    {
        mPointerX = x;
        mPointerY = y;
        if (mLayout != nullptr)
            mLayout->MouseMove(x, y);
    }

    void Click(int x, int y)
    {
        if (mLayout == nullptr)
            return;
        mSwapStarted = mRemoverStarted = false;
        mLayout->MouseDown(x, y);
        // The board's flights and removal effects would end these later.
        if (mSwapStarted)
            mLayout->ApplySwap();
        if (mRemoverStarted) {
            const std::vector<int> targets = mLayout->mRemoverTargets;
            for (int index : targets)
                mLayout->RemoveItem(index, 0, true);
            mLayout->FinishRemover();
        }
        mSwapStarted = mRemoverStarted = false;
    }

    void EndBonusMode()
    {
        if (mLayout != nullptr)
            mLayout->mBonusMode = 0;
    }

    void Hint()
    {
        if (mLayout == nullptr || !mLayout->NextHintPair())
            return;
        for (int which = 0; which < 2; ++which) {
            const int index = mLayout->IndexOf(mLayout->HintPairItem(which));
            if (index >= 0)
                mLayout->StartBlinkOnTile(index, kHintBlinks);
        }
    }

    // Undo leaves selection, hover and bonus mode alone; the tiles it brings
    // back may stand anywhere, so play starts afresh from the pointer.
    void UndoStep()
    {
        if (mLayout == nullptr)
            return;
        mLayout->Undo();
        mLayout->mSelected = mLayout->mHovered = -1;
        mLayout->mBonusMode = 0;
        mLayout->mBonusTile = -1;
        mLayout->MouseMove(mPointerX, mPointerY);
    }

    void Shuffle()
    {
        if (mLayout != nullptr)
            mLayout->StartShuffle();
    }

    // --- LayoutListener ---------------------------------------------------------------
    // Each tile's shadow, centred on the tile and drawn just before it: it
    // darkens the ground beside the tile and the sides of the layers under
    // it, so the layers of a pile read apart. It fades with the board.
    void OnDrawItemOverlay(Korvo::Graphics* g, LayoutItem* tile) override
    {
        SpriteDescr* shadow = SpriteCache::Find("data/shadow.spr");
        if (g == nullptr || tile == nullptr || mLayout == nullptr || shadow == nullptr || !shadow->CanDraw())
            return;
        g->PushState();
        g->SetColorizeImages(true);
        g->SetColor(Korvo::Color(255, 255, 255, static_cast<int>(mLayout->mFadeAlpha)));
        shadow->Draw(*g, tile->q[0].x, tile->q[0].y, true);
        g->PopState();
    }
    void OnSwapBonus(LayoutItem*, LayoutItem*, LayoutItem*) override { mSwapStarted = true; }
    void OnRemoverBonus(ItemList*, LayoutItem*) override { mRemoverStarted = true; }
    // The board's change effect would end here; then the collections go.
    void OnChangeApplied() override
    {
        if (mLayout != nullptr)
            mLayout->ApplyChangeDone();
    }

private:
    // The layout's fade modes: 0 in, 1 out, 2 steady.
    static constexpr int kFadeSteady = 2;

    // What a glow shows: its picture, colour, size, turn and place.
    struct GlowLook {
        bool shown = false;
        int frame = 0;
        Korvo::Color color;
        float scale = 0.0f;
        float angle = 0.0f;
        float x = 0.0f;
        float y = 0.0f;
        bool operator==(const GlowLook&) const = default;
    };
    // The glows loop for as long as their tile is pointed at or selected;
    // they are drawn again only when their look changes.
    struct Look {
        int hovered = -1;
        int selected = -1;
        GlowLook hover;
        GlowLook select;
        bool operator==(const Look&) const = default;
    };

    static GlowLook LookOf(const AnimObject2* anim)
    {
        GlowLook look;
        if (anim == nullptr || anim->idle || anim->mFinished)
            return look;
        look.shown = true;
        look.frame = anim->frameIndex;
        look.color = anim->color;
        look.scale = anim->scale;
        look.angle = anim->angle;
        look.x = anim->x;
        look.y = anim->y;
        return look;
    }

    Look CurrentLook() const
    {
        Look look;
        look.hovered = mLayout->mHovered;
        look.selected = mLayout->mSelected;
        if (look.hovered >= 0 && look.hovered != look.selected)
            look.hover = LookOf(mLayout->mHoverAnim.get());
        if (look.selected >= 0)
            look.select = LookOf(mLayout->mSelectAnim.get());
        return look;
    }

    // Whether anything on the board moves by itself: the fade, a shuffle,
    // an effect or blink on a tile, the combo mode's hints.
    bool IsMoving() const
    {
        const Layout_t& l = *mLayout;
        if (l.mFadeMode != kFadeSteady || l.mShuffleState != 0 || !l.mShuffleAnims.empty() || l.mComboModeOn)
            return true;
        for (int i = 0; i < l.GetItemCount(); ++i) {
            const LayoutCell& first = l.Item(i)->q[0];
            if (first.effect != nullptr || first.ownedObject != nullptr)
                return true;
        }
        return false;
    }

    std::unique_ptr<Layout_t> mLayout;
    // Declared after the layout, so it goes first: a show may hold the
    // layout's tiles.
    EffectGallery mGallery;
    int mPointerX = -1;
    int mPointerY = -1;
    bool mSwapStarted = false;
    bool mRemoverStarted = false;
};

} // namespace boardsandbox
