// The developer sandbox's board: one shipped layout, dealt from a seed and
// played with the mouse on a plain background. A left click (on release)
// goes to the layout's own click, the right button leaves a bonus mode,
// H shows a hint, U undoes, S shuffles. Swaps and remover runs end at once:
// there are no flights and no removal effects here.
//
// The sandbox program shows it in a real window; the window test draws the
// same board off screen to compare the two.
#pragma once

#include "framework/Widget.h"
#include "game/board/Layout.h"
#include "game/board/LayoutListener.h"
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
    // How often a hinted tile blinks.
    static constexpr int kHintBlinks = 3;

    // Loads the layout ("Pagoda" or "Pagoda.lay") from the current program
    // folder, deals it from the seed and lets it fade in. The resources must
    // be loaded. False when the layout cannot be read.
    bool Start(const std::string& name, uint32_t seed)
    {
        mLayout = std::make_unique<Layout_t>();
        mLayout->InitGraphics();
        mLayout->mListener = this;
        std::string file = name;
        if (file.size() < 4 || file.compare(file.size() - 4, 4, ".lay") != 0)
            file += ".lay";
        if (!mLayout->LoadLayout(file))
            return false;
        // The same seed deals the same board as the layout solver's deal.
        mLayout->SetRandSeed(seed);
        mLayout->Deal(true);
        mLayout->SetFadeMode(0);
        return true;
    }

    Layout_t* GetLayout() { return mLayout.get(); }

    // --- Widget ---------------------------------------------------------------------
    void Update() override
    {
        Korvo::Widget::Update();
        if (mLayout == nullptr)
            return;
        mLayout->Update();
        MarkDirty();
    }

    void Draw(Korvo::Graphics* g) override
    {
        g->SetColor(Korvo::Color(kBackground));
        g->FillRect(0, 0, mWidth, mHeight);
        if (mLayout != nullptr)
            mLayout->Draw(g);
    }

    void MouseMove(int x, int y) override { Point(x, y); }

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
    }

    void KeyUp(int key) override
    {
        if (key == kKeyHint)
            Hint();
        else if (key == kKeyUndo)
            UndoStep();
        else if (key == kKeyShuffle)
            Shuffle();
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
    void OnSwapBonus(LayoutItem*, LayoutItem*, LayoutItem*) override { mSwapStarted = true; }
    void OnRemoverBonus(ItemList*, LayoutItem*) override { mRemoverStarted = true; }

private:
    std::unique_ptr<Layout_t> mLayout;
    int mPointerX = -1;
    int mPointerY = -1;
    bool mSwapStarted = false;
    bool mRemoverStarted = false;
};

} // namespace boardsandbox
