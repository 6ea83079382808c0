// The history pages of the current stage ("history/history<n>.txt", n the
// stage's number from 1) in the paged story pop-up over a fixed background,
// page by page at the player's pace; after the last page the screen goes to
// the map (code 24).
// The switch table has its codes (22, 23); nothing in the game leads there.
#pragma once

#include "game/effects/Picture.h"
#include "game/ui/BaseDialogWidget.h"
#include "game/ui/UIDescription.h"
#include "game/ui/dialogs/PagedPopup.h"

#include <memory>
#include <string>

namespace Korvo {
class ButtonWidget;
}

class HistoryWidjet2_t : public BaseDialogWidget {
public:
    static constexpr const char* kUiFile = "UI\\History.txt";
    static constexpr const char* kBackground = "history/begraund";

    HistoryWidjet2_t();
    ~HistoryWidjet2_t() override;

    // The history file of a stage index (0 = the first stage).
    static std::string HistoryFileOf(int stageIndex);

    void Update() override;
    void Draw(Korvo::Graphics* g) override;
    void MouseDownCount(int x, int y, int clickCount) override;
    void MouseDrag(int, int) override {}
    void Activate() override;
    void Deactivate() override;
    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;

    const std::string& HistoryFile() const { return mHistoryFile; }
    // The story while the screen is shown (null before and after).
    PagedPopup* Popup() const { return mPopup.get(); }
    Korvo::ButtonWidget* NextButton() const { return mNext; }

private:
    void Next();
    void UpdateNextLabel();

    UIDescription mUI;
    Korvo::ButtonWidget* mNext = nullptr;
    Picture mBackground;
    std::string mHistoryFile;
    std::unique_ptr<PagedPopup> mPopup;
    bool mLeaving = false;
    // The page the button's label was chosen for.
    int mLabelPage = -1;
};
