/*
 * Edits a line of text by turning key presses and characters into changes of the text, the cursor
 * and the selection. KeyDown and KeyChar lead to ProcessKey, which notes the old state, runs one
 * branch (movement, deletion, clipboard, undo or typing), applies the limits, scrolls, and then
 * asks the listener. A refused text puts the noted state back, while an accepted edit that begins
 * a new step turns it into the undo data. The cursor and the selection's other end are positions
 * between characters, and mLastModifyIdx joins neighbouring edits into one undo step.
 */
#include "framework/widgets/EditWidget.h"

#include "core/StringUtil.h"
#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/Font.h"

#include <algorithm>
#include <utility>

namespace Korvo {

namespace {

// Windows virtual-key codes of the keys the field handles.
enum {
    KEY_BACK = 8,
    KEY_RETURN = 13,
    KEY_SHIFT = 16,
    KEY_CONTROL = 17,
    KEY_END = 35,
    KEY_HOME = 36,
    KEY_LEFT = 37,
    KEY_RIGHT = 39,
    KEY_DELETE = 46,
    // The first and last of the letter keys that KeyDown leaves to KeyChar.
    KEY_A = 65,
    KEY_Y = 89,
};

// The characters the window delivers for the Control combinations.
enum : char16_t {
    // Control with a letter gives the letter's place in the alphabet: C is 3, V is 22, X is 24, Z
    // is 26.
    CHAR_COPY = 3,
    CHAR_PASTE = 22,
    CHAR_CUT = 24,
    CHAR_UNDO = 26,
};

// The rows stand in the order of the COLOR_ values, which index them.
const int kColors[EditWidget::NUM_COLORS][3] = {
    {255, 255, 255}, // background
    {0, 0, 0},       // frame
    {0, 0, 0},       // text
    {0, 0, 0},       // selection and cursor bar
    {255, 255, 255}, // text inside the bar
};

} // namespace

EditWidget::EditWidget(int id, EditListener* listener) : mId(id), mEditListener(listener)
{
    SetColors(kColors, NUM_COLORS);
}

EditWidget::~EditWidget()
{
    delete mFont;
    ClearWidthCheckFonts();
}

KorvoAppBase* EditWidget::App()
{
    // A field outside any manager falls back to the global application, which may be null as well.
    if (mWidgetManager != nullptr && mWidgetManager->mApp != nullptr)
        return mWidgetManager->mApp;
    return gKorvoAppBase;
}

bool EditWidget::IsKeyHeld(int key)
{
    return mWidgetManager != nullptr && mWidgetManager->IsKeyDown(key);
}

bool EditWidget::WantsFocus()
{
    return true;
}

void EditWidget::SetFont(Font* font, Font* widthCheckFont)
{
    delete mFont;
    mFont = font != nullptr ? font->Duplicate() : nullptr;
    ClearWidthCheckFonts();
    if (widthCheckFont != nullptr)
        AddWidthCheckFont(widthCheckFont, -1);
}

void EditWidget::AddWidthCheckFont(Font* font, int maxPixels)
{
    if (font == nullptr)
        return;
    mWidthCheckList.push_back(WidthCheckFont{font->Duplicate(), maxPixels});
}

void EditWidget::ClearWidthCheckFonts()
{
    // The list owns its font copies, so they are deleted before the entries go.
    for (WidthCheckFont& entry : mWidthCheckList)
        delete entry.mFont;
    mWidthCheckList.clear();
}

void EditWidget::SetText(const std::u16string& text, bool leftPosToZero)
{
    mString = text;
    // The cursor at the end and the other end at 0 select everything; for an empty text both are
    // 0, which HasSelection counts as no selection.
    mCursorPos = int(mString.size());
    mHilitePos = 0;
    if (leftPosToZero) {
        mLeftPos = 0;
    } else {
        FocusCursor(true);
    }
    MarkDirty();
}

const std::u16string& EditWidget::GetDisplayString()
{
    // Both strings have the same length, so cursor and selection positions fit either of them.
    if (mPasswordChar == 0)
        return mString;
    if (mPasswordDisplayString.size() != mString.size())
        mPasswordDisplayString.assign(mString.size(), mPasswordChar);
    return mPasswordDisplayString;
}

bool EditWidget::IsPartOfWord(char16_t c)
{
    // The range 0x0410 to 0x044F holds the basic Russian letters. Letters outside these ranges,
    // such as an accented Latin one, end a word.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           (c >= 0x0410 && c <= 0x044F) || c == u'_';
}

void EditWidget::EnforceMaxPixels()
{
    if (mMaxPixels <= 0 && mWidthCheckList.empty())
        return;
    // Each loop stops at an empty text, whatever an empty text measures.
    if (mWidthCheckList.empty()) {
        if (mFont == nullptr)
            return;
        while (!mString.empty() && mFont->StringWidth(mString) > mMaxPixels)
            mString.pop_back();
        return;
    }
    for (WidthCheckFont& entry : mWidthCheckList) {
        // An entry without a limit of its own uses the field's; if that is not above 0 either, the
        // entry is skipped. Cuts made for one font stay in place when the next one is measured.
        int limit = entry.mMaxPixels > 0 ? entry.mMaxPixels : mMaxPixels;
        if (limit <= 0)
            continue;
        while (!mString.empty() && entry.mFont->StringWidth(mString) > limit)
            mString.pop_back();
    }
}

void EditWidget::SelectionBounds(int* start, int* end)
{
    int length = int(mString.size());
    *start = std::clamp(std::min(mCursorPos, mHilitePos), 0, length);
    *end = std::clamp(std::max(mCursorPos, mHilitePos), 0, length);
}

void EditWidget::DeleteSelection()
{
    int start = 0;
    int end = 0;
    // The bounds are in order and inside the text, whichever end the cursor is at, so erase gets a
    // valid range.
    SelectionBounds(&start, &end);
    mString.erase(size_t(start), size_t(end - start));
    mCursorPos = start;
    mHilitePos = -1;
}

void EditWidget::CopySelection()
{
    int start = 0;
    int end = 0;
    SelectionBounds(&start, &end);
    // What is shown is copied: a password field gives password characters.
    const std::u16string& shown = GetDisplayString();
    std::string text = NarrowString(shown.substr(size_t(start), size_t(end - start)));
    if (KorvoAppBase* app = App())
        app->CopyToClipboard(text);
}

void EditWidget::Paste(bool* undoWorthy)
{
    KorvoAppBase* app = App();
    std::string clip = app != nullptr ? app->GetClipboard() : std::string();
    if (clip.empty())
        return;
    std::u16string wide = WidenString(clip);
    // Only the clipboard's first line is pasted, as the field holds a single one.
    size_t lineEnd = wide.find_first_of(u"\r\n");
    if (lineEnd != std::u16string::npos)
        wide.resize(lineEnd);
    std::u16string kept;
    for (char16_t c : wide) {
        if (mFont == nullptr || mFont->CharWidth(c) == 0)
            continue;
        if (mEditListener != nullptr && !mEditListener->AllowChar(mId, c))
            continue;
        kept += c;
    }
    if (HasSelection()) {
        int start = 0;
        int end = 0;
        SelectionBounds(&start, &end);
        // With "abcdef", the cursor at 5 and the other end at 2, pasting "XY" gives "abXYf"; the
        // cursor goes to 2 here and to 4 below.
        mString.replace(size_t(start), size_t(end - start), kept);
        mCursorPos = start;
        mHilitePos = -1;
    } else {
        mCursorPos = std::clamp(mCursorPos, 0, int(mString.size()));
        mString.insert(size_t(mCursorPos), kept);
    }
    mCursorPos += int(kept.size());
    *undoWorthy = true;
}

bool EditWidget::TypeChar(char16_t c, bool* undoWorthy)
{
    // The range test looks at the character's low 8 bits only, so some
    // characters beyond Latin-1 pass and others do not (U+0430 passes as
    // 0x30, U+0410 is refused as 0x10). Kept as it is: recorded demos replay
    // their typing through this filter and must give the same texts, and the
    // font and the listener still judge every character that passes.
    int low = c & 0xFF;
    KorvoAppBase* app = App();
    bool allowHigh = app == nullptr || app->mAllowExtendedChars;
    if (low < 32 || (low > 127 && !allowHigh))
        return false;
    // Without a font nothing can be typed; Draw creates a default one when none was set.
    if (mFont == nullptr || mFont->StringWidth(std::u16string(1, c)) <= 0)
        return false;
    if (mEditListener != nullptr && !mEditListener->AllowChar(mId, c))
        return false;

    if (HasSelection()) {
        int start = 0;
        int end = 0;
        SelectionBounds(&start, &end);
        mString.replace(size_t(start), size_t(end - start), 1, c);
        mCursorPos = start;
        *undoWorthy = true;
    } else {
        mCursorPos = std::clamp(mCursorPos, 0, int(mString.size()));
        mString.insert(size_t(mCursorPos), 1, c);
        // Typing right after the previous character continues its undo step.
        if (mCursorPos != mLastModifyIdx + 1)
            *undoWorthy = true;
        // A character typed at 3 leaves 3 here and the cursor at 4, so the next one finds 4 == 3 +
        // 1 and joins the same undo step.
        mLastModifyIdx = mCursorPos;
    }
    ++mCursorPos;
    mHilitePos = -1;
    // Scrolls one character at a time while typing, so the jump of ten in ProcessKey normally
    // finds the cursor already in view.
    FocusCursor(false);
    return true;
}

void EditWidget::ProcessKey(int key, char16_t c)
{
    // A modifier alone does nothing; its state is read when another key arrives.
    if (key == KEY_SHIFT || key == KEY_CONTROL)
        return;

    bool shift = IsKeyHeld(KEY_SHIFT);
    bool control = IsKeyHeld(KEY_CONTROL);
    bool clearSelection = !shift;
    bool undoWorthy = false;
    // The position before the move becomes the selection's fixed end. If the cursor does not move,
    // both ends stay equal and the mark is dropped below.
    if (shift && mHilitePos == -1)
        mHilitePos = mCursorPos;

    // Taken before any branch runs, because this state serves either as undo data or to take back
    // a refused text.
    std::u16string oldString = mString;
    int oldCursor = mCursorPos;
    int oldHilite = mHilitePos;
    int oldLeft = mLeftPos;
    int length = int(mString.size());

    if (c == CHAR_COPY || c == CHAR_CUT) {
        if (HasSelection()) {
            CopySelection();
            if (c == CHAR_CUT) {
                DeleteSelection();
                undoWorthy = true;
            } else {
                clearSelection = false;
            }
        }
    } else if (c == CHAR_PASTE) {
        Paste(&undoWorthy);
    } else if (c == CHAR_UNDO) {
        // The undo data holds the other side, so a second undo redoes.
        mLastModifyIdx = -1;
        // undoWorthy stays false here, so the step below does not overwrite the side just stored
        // for redoing.
        std::swap(mString, mUndoString);
        std::swap(mCursorPos, mUndoCursor);
        std::swap(mHilitePos, mUndoHilitePos);
        clearSelection = false;
    } else if (key == KEY_BACK) {
        if (!mString.empty()) {
            if (HasSelection()) {
                DeleteSelection();
                undoWorthy = true;
            } else if (mCursorPos > 0 && mCursorPos <= length) {
                // Only a removal counts: a Backspace at the start would
                // otherwise replace the undo data with the unchanged text.
                mString.erase(size_t(mCursorPos - 1), 1);
                --mCursorPos;
                mHilitePos = -1;
                // After "c" is typed at 2, Backspace brings the cursor back to 2, equal to the
                // index, so it joins the typing's undo step. The index then becomes 1, ready for
                // the next Backspace.
                if (mCursorPos != mLastModifyIdx)
                    undoWorthy = true;
                mLastModifyIdx = mCursorPos - 1;
            }
        }
    } else if (key == KEY_RETURN) {
        if (mEditListener != nullptr)
            mEditListener->EditWidgetText(mId, mString);
    } else if (key == KEY_END) {
        mCursorPos = length;
    } else if (key == KEY_HOME) {
        mCursorPos = 0;
    } else if (key == KEY_LEFT) {
        if (control) {
            mCursorPos = std::clamp(mCursorPos, 0, length);
            // First over the separators, then over the word: in "foo bar" the cursor goes from 7
            // to 4, and from 4 to 0.
            while (mCursorPos > 0 && !IsPartOfWord(mString[size_t(mCursorPos - 1)]))
                --mCursorPos;
            while (mCursorPos > 0 && IsPartOfWord(mString[size_t(mCursorPos - 1)]))
                --mCursorPos;
        } else if (!shift && mHilitePos != -1) {
            // Without Shift the arrow only collapses the selection to its left end; it moves no
            // further.
            mCursorPos = std::min(mCursorPos, mHilitePos);
        } else {
            --mCursorPos;
        }
    } else if (key == KEY_RIGHT) {
        if (control) {
            mCursorPos = std::max(mCursorPos, -1);
            // Looks one character ahead, and the step below completes the move. In "foo bar" from
            // 0 the loops stop at 3, and the step gives 4, the start of "bar".
            while (mCursorPos < length - 1 && IsPartOfWord(mString[size_t(mCursorPos + 1)]))
                ++mCursorPos;
            while (mCursorPos < length - 1 && !IsPartOfWord(mString[size_t(mCursorPos + 1)]))
                ++mCursorPos;
        }
        if (shift || mHilitePos == -1)
            ++mCursorPos;
        else
            mCursorPos = std::max(mCursorPos, mHilitePos);
    } else if (key == KEY_DELETE) {
        if (!mString.empty()) {
            if (HasSelection()) {
                DeleteSelection();
                undoWorthy = true;
            } else if (mCursorPos >= 0 && mCursorPos < length) {
                // Only a removal counts, as for Backspace.
                mString.erase(size_t(mCursorPos), 1);
                // Delete leaves the cursor where it is, so repeated presses at one place share an
                // undo step.
                if (mCursorPos != mLastModifyIdx)
                    undoWorthy = true;
                mLastModifyIdx = mCursorPos;
            }
        }
    } else if (!TypeChar(c, &undoWorthy)) {
        // Keys without a branch also come here with character 0, which TypeChar refuses. Keeping
        // the selection matters for a digit key: its key press must not clear what its character
        // is about to replace.
        clearSelection = false;
    }

    // The cut is at the end, not at the cursor: with a limit of 3, typing X after the "a" of "abc"
    // gives "aXb". A negative limit means none.
    if (mMaxChars >= 0 && int(mString.size()) > mMaxChars)
        mString.resize(size_t(mMaxChars));
    EnforceMaxPixels();
    length = int(mString.size());
    // This also catches Left at the start and Right at the end, which step outside the text by
    // one.
    mCursorPos = std::clamp(mCursorPos, 0, length);
    // A text the limits shortened keeps the selection's end inside it.
    if (mHilitePos > length)
        mHilitePos = length;
    // A moved cursor starts a fresh blink period in its visible phase.
    if (mCursorPos != oldCursor) {
        mBlinkAcc = 0;
        mShowingCursor = true;
    }
    FocusCursor(true);
    if (clearSelection || mHilitePos == mCursorPos)
        mHilitePos = -1;

    // The listener is asked after the limits, so it judges the text that would really stay. It is
    // asked after mere movements too.
    if (mEditListener != nullptr && !mEditListener->AllowText(mId, mString)) {
        // The view goes back with the text, so it never starts past its end.
        mString = std::move(oldString);
        mCursorPos = oldCursor;
        mHilitePos = oldHilite;
        mLeftPos = oldLeft;
    } else if (undoWorthy) {
        mUndoString = std::move(oldString);
        mUndoCursor = oldCursor;
        mUndoHilitePos = oldHilite;
    }
    MarkDirty();
}

void EditWidget::KeyDown(int key)
{
    // Letters other than Z arrive as characters; Z stays a key for Ctrl+Z.
    if (key < KEY_A || key > KEY_Y) {
        if (mEditListener == nullptr || mEditListener->AllowKey(mId, key))
            ProcessKey(key, 0);
    }
    // The base class gets every key, also those the listener refused.
    Widget::KeyDown(key);
}

void EditWidget::KeyChar(char16_t c)
{
    ProcessKey(0, c);
}

} // namespace Korvo
