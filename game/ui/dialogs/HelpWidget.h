// The help dialog: the pages of "data/help.txt" on the help panel, which
// stands in the middle of the screen with the size of its picture; turned
// with "Next" and "Prev" (or a click on the panel), closed with "Close",
// Escape or by turning past the last page. The board opens it on one page in
// single-page mode, with only "Close". An optional "DontShow" check box
// keeps the player's wish not to see it again in the progress record.
//
// Closing tells the dialog listener (333, button): 1 after the last page,
// 2 from "Close"; the listener kills the dialog.
#pragma once

#include "game/ui/BaseDialogWidget.h"
#include "game/ui/UIDescription.h"
#include "game/ui/dialogs/HelpPages.h"

#include <string>

class HelpWidget_t : public BaseDialogWidget {
public:
    static constexpr int kDialogId = 333;
    // The panel's size when its picture (IMAGE_HELP_BACK) is missing.
    static constexpr int kPanelWidth = 640;
    static constexpr int kPanelHeight = 480;
    enum Button { kNext = 1, kClose = 2, kPrev = 3 };

    static constexpr const char* kUiFile = "UI/Help.txt";
    static constexpr const char* kPagesFile = "data/help.txt";

    // showDontShow: the "DontShow" box and its label are shown.
    explicit HelpWidget_t(bool showDontShow, const std::string& uiFile = kUiFile,
                          const std::string& pagesFile = kPagesFile);
    ~HelpWidget_t() override;

    // The help opens in the middle of play (the board offers a page, the
    // menus open it): its layout, its pages and their pictures are read and
    // made ready to draw here, when the level or the screen starts, so
    // opening it reads no file.
    static void KeepFiles(const std::string& uiFile = kUiFile, const std::string& pagesFile = kPagesFile);

    // Single-page mode shows only "Close"; leaving it shows "Next" again.
    void SetSinglePageMode(bool single);
    // Turns n pages on (the board opens the help on page n).
    void SkipPages(int n);

    void Draw(Korvo::Graphics* g) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void ButtonDepress(int id) override;
    // Escape closes it, as "Close" does.
    void KeyUp(int key) override;
    void ButtonMouseEnter(int id) override;
    void CheckboxChecked(int id, bool checked) override;

    HelpPages& Pages() { return mPages; }
    UIDescription& GetUIDescription() { return mUI; }
    bool IsSinglePageMode() const { return mSinglePage; }
    // The pressed button that closed it, 0 while open.
    int ClosedWith() const { return mClosedWith; }

private:
    void UpdateButtons();
    void Close(int button);

    UIDescription mUI;
    HelpPages mPages;
    bool mSinglePage = false;
    int mClosedWith = 0;
};
