// The title: its picture, a progress bar that fills while the loading thread
// works, and the button "Continue". Until loading is done the button reads
// "Loading" and is disabled, and clicks do nothing; when loading is done the
// title hands over to the main menu (code 13, at once), and while that
// screen does not exist the title stays with "Continue" ready.
#pragma once

#include "game/ui/BaseDialogWidget.h"
#include "game/ui/UIDescription.h"
#include "graphics/Rect.h"

#include <functional>

namespace Korvo {
class ButtonWidget;
} // namespace Korvo

class TitleScreen : public BaseDialogWidget {
public:
    static constexpr const char* kUiFile = "ui/title.txt";

    // Reads "ui/title.txt"; freeTitleResources runs when the title hands
    // over (it frees the pictures the title draws).
    explicit TitleScreen(std::function<void()> freeTitleResources);
    // Makes the title's pictures ready to draw ahead of its first frame, once
    // the game has loaded them.
    static void PrepareToShow();

    // The loading thread has completed: "Continue" is ready, and the title
    // hands over.
    void OnLoadingDone();

    void Update() override;
    void Draw(Korvo::Graphics* g) override;
    void MouseDownCount(int x, int y, int clickCount) override;
    void MouseDrag(int, int) override {}
    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;

    Korvo::ButtonWidget* mContinue = nullptr;
    UIDescription mUI;
    bool mLoadingDone = false;
    const Korvo::Point* mBarPoint = nullptr;
    // Whether the title has handed over (its pictures are freed then).
    bool mHandedOver = false;
    // The width of the bar drawn at the last draw (-1 before the first) and
    // the place of the whole bar.
    int mLastBarWidth = -1;
    Korvo::Rect mLastBarRect;

private:
    std::function<void()> mFreeTitleResources;
};
