// The framework's message box: a header line, word-wrapped body lines, a
// footer line and up to two footer buttons that report through a dialog
// listener. Modal or modeless, optionally draggable; it lays its buttons out
// along its bottom edge and tells the height it needs for a width.
//
// The footer buttons are top-level siblings of the dialog, kept directly in
// front of it, so a dialog is used as a direct child of the widget manager.
#pragma once

#include "framework/widgets/Widget.h"

#include <climits>
#include <memory>
#include <string>

namespace Korvo {

class DialogButton;
class Font;
class Image;

class Dialog : public Widget, public ButtonListener {
public:
    enum {
        BUTTONS_NONE = 0,
        BUTTONS_YES_NO = 1,
        BUTTONS_OK_CANCEL = 2,
        BUTTONS_FOOTER = 3,
    };
    enum {
        ID_YES = 1000,
        ID_NO = 1001,
        ID_OK = 1000,
        ID_CANCEL = 1001,
        ID_FOOTER = 1000,
    };
    enum {
        COLOR_HEADER = 0,
        COLOR_LINES = 1,
        COLOR_FOOTER = 2,
        COLOR_BUTTON_TEXT = 3,
        COLOR_BUTTON_TEXT_HILITE = 4,
        COLOR_BKG = 5,
        COLOR_OUTLINE = 6,
        NUM_COLORS = 7,
    };
    // The result while no footer button has been clicked.
    static constexpr int NO_RESULT = INT_MAX;

    Dialog(Image* componentImage, Image* buttonComponentImage, int id, bool isModal, const std::u16string& header,
           const std::u16string& lines, const std::u16string& footer, int buttonMode);
    ~Dialog() override;

    // Each footer button keeps its own copy.
    virtual void SetButtonFont(Font* font);
    // The dialog keeps a copy.
    virtual void SetHeaderFont(Font* font);
    virtual void SetLinesFont(Font* font);
    virtual int GetPreferredHeight(int width);
    virtual bool IsModal();
    // Runs application steps until a footer button is clicked, the dialog
    // leaves the widget tree or the application stops; then, with killWhenDone,
    // the application's KillDialog of the dialog's id. The result, or
    // NO_RESULT when the dialog went away without a click.
    virtual int WaitForResult(bool killWhenDone = true);

    void AddedToManager(WidgetManager* manager) override;
    void RemovedFromManager(WidgetManager* manager) override;
    void Draw(Graphics* g) override;
    // The opaque part of the box picture as the last draw laid it, when it
    // was drawn plainly (normal mode, not colourised, on the 2D road).
    Rect CoveredArea() const override { return mCovered; }
    void OrderInManagerChanged() override;
    void SetColor(int index, const Color& color) override;
    void Resize(int x, int y, int width, int height) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;

    void ButtonPress(int id) override;
    void ButtonDepress(int id) override;

    // Labels of the footer buttons, for every dialog.
    static std::u16string sYesStr;
    static std::u16string sNoStr;
    static std::u16string sOkStr;
    static std::u16string sCancelStr;
    // The colours every new dialog starts with. A dialog made without a
    // button component image sets the two button-label rows to black first.
    static int sDialogColors[NUM_COLORS][3];

    DialogListener* mDialogListener;
    Image* mComponentImage;
    DialogButton* mYesButton = nullptr; // owned
    DialogButton* mNoButton = nullptr;  // owned
    std::u16string mDialogHeader;
    std::u16string mDialogFooter;
    std::u16string mDialogLines;
    int mButtonMode;
    Font* mHeaderFont = nullptr; // owned
    Font* mLinesFont = nullptr;  // owned
    int mTextAlign = 0;          // of the lines: -1 left, 0 centred, 1 right
    int mLineSpacingOffset = 0;
    int mButtonHeight;
    Insets mBackgroundInsets;
    Insets mContentInsets{24, 24, 24, 24};
    int mSpaceAfterHeader = 10;
    bool mDragging = false;
    int mDragMouseX = 0;
    int mDragMouseY = 0;
    int mId;
    bool mIsModal;
    int mResult = NO_RESULT;
    int mButtonHorzSpacing = 8;
    int mButtonSidePadding = 0;
    bool mDragEnabled = false;

private:
    // Makes the default header and lines fonts where none is set.
    void EnsureFonts();
    void SetCursorKind(int kind);
    // The box's covered part after a draw of the box (see CoveredArea).
    void NoteCoveredBox(Graphics* g, const Rect& box);

    Rect mCovered;
    // The opaque part of the box picture laid over a box of a size, kept
    // for the picture and the size it was found for.
    struct OpaqueBox {
        const Image* mImage = nullptr;
        int mWidth = -1;
        int mHeight = -1;
        Rect mOpaque;
    };
    OpaqueBox mOpaqueBox;

    // Outlives the dialog, so a wait that runs application steps learns when
    // one of them deleted the dialog, and with what result.
    struct Life {
        bool mAlive = true;
        int mResult = NO_RESULT;
    };
    std::shared_ptr<Life> mLife = std::make_shared<Life>();
};

} // namespace Korvo
