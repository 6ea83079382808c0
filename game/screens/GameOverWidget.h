// The end of the story: after the adventure's last level the closing pages
// of "data/gameover.txt" play in the paged story pop-up over their own
// pictures, and one button skips the typing, turns the pages and finally
// leaves - to the high scores (code 4) when the player's score entered the
// table, otherwise to the main menu (code 26). A click anywhere or Escape
// acts as the button. The menus' tune plays under the pages.
#pragma once

#include "game/ui/BaseDialogWidget.h"
#include "game/ui/UIDescription.h"
#include "game/ui/dialogs/PagedPopup.h"

#include <functional>
#include <memory>

namespace Korvo {
class ButtonWidget;
}

class GameOverWidget : public BaseDialogWidget {
public:
    static constexpr int kDialogId = 999;
    static constexpr const char* kUiFile = "UI/gameover.txt";
    static constexpr const char* kStoryFile = "data/gameover.txt";

    // scoreEntered: whether the final score entered the score table (the
    // board tells the high-score screen so through its entry parameter).
    explicit GameOverWidget(std::function<bool()> scoreEntered);
    ~GameOverWidget() override;

    void Update() override;
    void Draw(Korvo::Graphics* g) override;
    void KeyUp(int key) override;
    void MouseDownCount(int x, int y, int clickCount) override;
    void MouseDrag(int, int) override {}
    void Activate() override;
    void Deactivate() override;
    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;

    // The story while the screen is shown (null before and after).
    PagedPopup* Popup() const { return mPopup.get(); }
    Korvo::ButtonWidget* DoneButton() const { return mDone; }

private:
    void Press();
    void UpdateDoneLabel();

    std::function<bool()> mScoreEntered;
    UIDescription mUI;
    Korvo::ButtonWidget* mDone = nullptr;
    std::unique_ptr<PagedPopup> mPopup;
    // The screen has asked to leave; later presses wait for the switch.
    bool mLeaving = false;
    // The page the button's label was chosen for.
    int mLabelPage = -1;
};
