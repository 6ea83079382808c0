// A mini-game that is a game screen: the host's calls land on the widget's
// own operations, so a game writes only its widget and its Skip.
#pragma once

#include "framework/app/KorvoAppBase.h"
#include "game/minigames/MiniGame.h"
#include "game/ui/BaseDialogWidget.h"
#include "game/ui/dialogs/TipWidget.h"

class MiniGameDialog : public BaseDialogWidget, public MiniGame {
public:
    explicit MiniGameDialog(int dialogId) : BaseDialogWidget(dialogId, false) {}
    // A tip the game opened may outlive it (its host is to close it when the
    // game ends): it must not report to a game that is gone.
    ~MiniGameDialog() override { DetachTipFrom(this); }

    void Start() override { Activate(); }
    void Stop() override { Deactivate(); }
    void Draw(Korvo::Graphics* g) override { BaseDialogWidget::Draw(g); }
    void Update() override { BaseDialogWidget::Update(); }
    void UpdateF(float fraction) override { BaseDialogWidget::UpdateF(fraction); }
    void MouseMove(int x, int y) override { BaseDialogWidget::MouseMove(x, y); }
    // Through the widget's own (virtual) operations, so a game that overrides
    // them hears the host as it hears the widget manager.
    void MouseUp(int x, int y, int clickCount) override { MouseUpCount(x, y, clickCount); }
    void MouseDown(int x, int y, int clickCount) override { MouseDownCount(x, y, clickCount); }
    void MouseDrag(int x, int y) override { BaseDialogWidget::MouseDrag(x, y); }
    // The pointer entering or leaving the host means nothing to a game.
    void MouseEnter() override {}
    void MouseLeave() override {}
    // A game with the keys (one started alone, over the menu) hands Enter
    // and Escape to its open tip: its OK, as in every pop-up.
    void KeyUp(int key) override
    {
        BaseDialogWidget::KeyUp(key);
        if ((key == kEnterKey || key == kEscapeKey) && Korvo::gKorvoAppBase != nullptr)
            PressOpenTipOk(*Korvo::gKorvoAppBase);
    }
    static constexpr int kEnterKey = 13;
    static constexpr int kEscapeKey = 27;

    // The widget's own press and release, with the button, stay in reach.
    using BaseDialogWidget::MouseDown;
    using BaseDialogWidget::MouseUp;

    // Where a game's rules tip stands (its window's top-left; it has no
    // arrow): under the board, centred on it, so that it hides none of the
    // pieces the player reads first.
    static Korvo::Point TipUnder(const Korvo::Rect& board)
    {
        constexpr int kGap = 12;
        return Korvo::Point(board.mX + (board.mWidth - TipWidget::kAutoWidth) / 2, board.mY + board.mHeight + kGap);
    }
};
