// The opening comic of a new adventure: four panels fade in one after
// another while the story's texts ("data/comix.txt") are typed in the
// bubbles of the paged story pop-up; the texts' progress brings the panels
// (items 4, 9, 11 of their pages), and after the last text, item 16 or
// "Skip" the screen fades to black over 128 updates and goes on to the map
// (switch code 28). A click shows the line being typed whole, or ends it.
#pragma once

#include "game/effects/AlphaStaticImage.h"
#include "game/ui/BaseDialogWidget.h"
#include "game/ui/UIDescription.h"
#include "game/ui/dialogs/PagedPopup.h"

#include <array>
#include <memory>

namespace Korvo {
class ButtonWidget;
}

class ComixWidget : public BaseDialogWidget, public HistoryListener {
public:
    static constexpr int kPanels = 4;
    static constexpr int kFadingPhase = 4;
    static constexpr const char* kUiFile = "UI/comix.txt";
    static constexpr const char* kStoryFile = "data/comix.txt";

    ComixWidget();
    ~ComixWidget() override;

    void Update() override;
    void Draw(Korvo::Graphics* g) override;
    void MouseDownCount(int x, int y, int clickCount) override;
    void MouseDrag(int, int) override {}
    void Activate() override;
    void Deactivate() override;
    void ButtonDepress(int id) override;

    void OnElementDone(int item) override;
    void OnAllElementsShown() override;

    int Phase() const { return mPhase; }
    float FadeAlpha() const { return mFade; }
    // The story while the screen is shown (null before and after).
    PagedPopup* Popup() const { return mPopup.get(); }
    const AlphaStaticImage& Panel(int index) const { return mPanels[static_cast<size_t>(index)]; }
    Korvo::ButtonWidget* SkipButton() const { return mSkip; }

private:
    void StartFadingToBlack();
    void FadeOut(int index);

    UIDescription mUI;
    Korvo::ButtonWidget* mSkip = nullptr;
    std::array<AlphaStaticImage, kPanels> mPanels;
    std::unique_ptr<PagedPopup> mPopup;
    int mPhase = 0;
    float mFade = 0.0f;
    bool mLeft = false;
};
