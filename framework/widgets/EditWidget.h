// The toolkit's single-line text field: a 16-bit text with a cursor, a
// selection, a one-step undo, optional limits on characters and pixels, an
// optional password character, the clipboard keys and word-wise movement.
// It asks its listener before keys, characters and new texts are accepted
// and tells it when Enter is pressed.
#pragma once

#include "framework/widgets/Widget.h"

#include <list>
#include <string>

namespace Korvo {

class Font;
class Graphics;
class KorvoAppBase;

class EditWidget : public Widget {
public:
    // A font the text must also fit, and its own pixel limit (above 0), or
    // the field's maximum pixels (-1).
    struct WidthCheckFont {
        Font* mFont = nullptr;
        int mMaxPixels = -1;
    };

    // Colour table meanings.
    enum {
        COLOR_BKG = 0,
        COLOR_OUTLINE = 1,
        COLOR_TEXT = 2,
        COLOR_HILITE = 3,
        COLOR_HILITE_TEXT = 4,
        NUM_COLORS = 5,
    };

    EditWidget(int id, EditListener* listener);
    ~EditWidget() override;

    void MarkDirty() override;
    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    bool WantsFocus() override;
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(char16_t c) override;
    void KeyDown(int key) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseDownCount(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void MouseUpCount(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;

    // One key (key code, character 0) or one character (key 0).
    virtual void ProcessKey(int key, char16_t c);
    // The word around the cursor becomes the selection; the character under
    // the cursor is always in it.
    virtual void SelectWord();
    // Keeps copies of the fonts; the width-check list then holds only the
    // second font, when given, under the field's maximum pixels.
    virtual void SetFont(Font* font, Font* widthCheckFont = nullptr);
    // Replaces the text and selects all of it; the undo data and the listener
    // are left alone.
    virtual void SetText(const std::u16string& text, bool leftPosToZero = true);
    virtual bool IsPartOfWord(char16_t c);
    // The cursor position for a widget-local point (y is not used).
    virtual int GetCharAt(int x, int y);
    // Scrolls the visible part until the cursor is in it, one character or
    // ten at a time.
    virtual void FocusCursor(bool bigJump);

    void AddWidthCheckFont(Font* font, int maxPixels = -1);
    void ClearWidthCheckFonts();
    // The text as shown: the text itself, or as many password characters.
    const std::u16string& GetDisplayString();
    // Cuts the text from its end until every pixel limit is kept.
    void EnforceMaxPixels();
    // Keeps the system caret by the field (tablet machines).
    void UpdateCaretPos();

    bool HasSelection() const { return mHilitePos != -1 && mHilitePos != mCursorPos; }

    int mId;
    std::u16string mString;
    std::u16string mPasswordDisplayString;
    Font* mFont = nullptr;
    std::list<WidthCheckFont> mWidthCheckList;
    EditListener* mEditListener;
    bool mShowingCursor = false;
    bool mDrawSelOverride = false; // the selection shows without focus too
    bool mHadDoubleClick = false;  // a double click is selecting words
    int mCursorPos = 0;
    int mHilitePos = -1; // the selection's other end; -1 none
    int mBlinkAcc = 0;
    int mBlinkDelay = 40;
    int mLeftPos = 0;
    int mMaxChars = -1;
    int mMaxPixels = -1;
    char16_t mPasswordChar = 0;
    std::u16string mUndoString;
    int mUndoCursor = 0;
    int mUndoHilitePos = 0;
    int mLastModifyIdx = 0;

private:
    KorvoAppBase* App();
    bool IsKeyHeld(int key);
    // The selection's bounds, inside the text.
    void SelectionBounds(int* start, int* end);
    void DeleteSelection();
    void CopySelection();
    void Paste(bool* undoWorthy);
    bool TypeChar(char16_t c, bool* undoWorthy);
    // Width of the display string's first count characters (count clamped).
    int PrefixWidth(const std::u16string& s, int count);
};

} // namespace Korvo
