// The field's presentation: drawing the text, selection and blinking cursor,
// scrolling the visible part, mouse selection and the system caret.
#include "framework/widgets/EditWidget.h"

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/display/SysFont.h"
#include "platform/window/Caret.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace Korvo {

namespace {

// Between the frame and the text on each side.
constexpr int kTextInset = 4;

} // namespace

int EditWidget::PrefixWidth(const std::u16string& s, int count)
{
    // The clamp lets callers pass a cursor that lies outside the text. They make sure that mFont
    // is set.
    count = std::clamp(count, 0, int(s.size()));
    return mFont->StringWidth(s.substr(0, size_t(count)));
}

void EditWidget::Draw(Graphics* g)
{
    // The field owns this default font like one from SetFont; the destructor deletes it.
    if (mFont == nullptr)
        mFont = new SysFont(App(), "Arial Unicode MS", 10, ANSI_CHARSET, false, false, false);
    const std::u16string& shown = GetDisplayString();
    // substr throws when its start is past the end, so a view position left over from a longer
    // text is clamped first.
    int left = std::clamp(mLeftPos, 0, int(shown.size()));
    std::u16string visible = shown.substr(size_t(left));
    int fontHeight = mFont->GetHeight();
    int top = (mHeight - fontHeight) / 2;
    int innerWidth = mWidth - 2 * kTextInset;

    g->SetColor(GetColor(COLOR_BKG));
    g->FillRect(0, 0, mWidth, mHeight);

    // The same text twice: plain, then inside the bar of the cursor or the
    // selection, which the second pass's clip cuts out.
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass sets its clip and colours on its own Graphics, not on g, which draws the frame
        // afterwards.
        std::unique_ptr<Graphics> pg(g->Create());
        pg->SetFont(mFont);
        if (pass == 0) {
            pg->ClipRect(kTextInset, 0, innerWidth, mHeight);
            pg->SetColor(GetColor(COLOR_TEXT));
        } else {
            int leftWidth = PrefixWidth(shown, left);
            int cursorX = PrefixWidth(shown, mCursorPos) - leftWidth;
            // Without a selection the bar is 2 pixels wide: a cursor at 30 gives 30 to 32. In the
            // hidden phase both edges are at 32.
            int selX = HasSelection() ? PrefixWidth(shown, mHilitePos) - leftWidth : cursorX + 2;
            // In the hidden phase the cursor's bar has no width.
            if (!mShowingCursor)
                cursorX += 2;
            // Both edges are held inside the text area, so a selection beginning 40 pixels left of
            // the view is drawn from 0.
            int x1 = std::max(0, std::min(cursorX, innerWidth));
            int x2 = std::max(0, std::min(selX, innerWidth));
            // The cursor may be at either end of the selection, hence the minimum and the absolute
            // width.
            pg->ClipRect(std::min(x1, x2) + kTextInset, top, std::abs(x2 - x1), fontHeight);
            if (mHasFocus || mDrawSelOverride) {
                pg->SetColor(GetColor(COLOR_HILITE));
                pg->FillRect(0, 0, mWidth, mHeight);
                pg->SetColor(GetColor(COLOR_HILITE_TEXT));
            } else {
                // Without focus the second pass repeats the text in its plain colour, so no bar
                // shows.
                pg->SetColor(GetColor(COLOR_TEXT));
            }
        }
        pg->DrawString(visible, kTextInset, top + mFont->GetAscent());
    }

    g->SetColor(GetColor(COLOR_OUTLINE));
    g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
}

void EditWidget::FocusCursor(bool bigJump)
{
    int step = bigJump ? 10 : 1;
    // With steps of ten, a view starting at 25 and a cursor at 12 give 15, then 5.
    while (mCursorPos < mLeftPos && mLeftPos > 0) {
        mLeftPos = std::max(0, mLeftPos - step);
        MarkDirty();
    }
    // Scrolling right needs text widths; scrolling left above needs positions only.
    if (mFont == nullptr)
        return;
    const std::u16string& shown = GetDisplayString();
    int lastLeft = int(shown.size()) - 1;
    // The 8 is the inset on both sides. In a field 8 wide or less the test would hold even with
    // the cursor at the view's start, so such fields do not scroll right.
    while (mWidth >= 9 && PrefixWidth(shown, mCursorPos) - PrefixWidth(shown, mLeftPos) >= mWidth - 8) {
        int next = std::min(mLeftPos + step, lastLeft);
        // The view stops at the last character. Leaving when no progress is made keeps the loop
        // finite, also for an empty text, where lastLeft is -1.
        if (next <= mLeftPos)
            break;
        mLeftPos = next;
        MarkDirty();
    }
}

int EditWidget::GetCharAt(int x, int)
{
    if (mFont == nullptr)
        return 0;
    const std::u16string& shown = GetDisplayString();
    int length = int(shown.size());
    int left = std::clamp(mLeftPos, 0, length);
    // A position is passed once the point reaches the middle of the character
    // before it.
    int result = 0;
    int before = 0;
    for (int i = left; i < length; ++i) {
        int after = mFont->StringWidth(shown.substr(size_t(left), size_t(i + 1 - left)));
        // With characters 10 pixels wide the middles are at 5 and 15, so x from 10 gives the
        // position after the first and x from 20 the one after the second.
        if (x >= (before + after) / 2 + 5)
            result = i + 1;
        before = after;
    }
    return result;
}

void EditWidget::SelectWord()
{
    // The shown text is searched, so in a password field the selection does not give away where
    // the hidden words end.
    const std::u16string& shown = GetDisplayString();
    int length = int(shown.size());
    if (mCursorPos < 0 || mCursorPos >= length)
        return;
    // In "foo bar" with the cursor at 5, this end goes back to 4 and the cursor on to 6, then past
    // the last letter to 7, which selects "bar".
    mHilitePos = mCursorPos;
    while (mHilitePos > 0 && IsPartOfWord(shown[size_t(mHilitePos - 1)]))
        --mHilitePos;
    while (mCursorPos < length - 1 && IsPartOfWord(shown[size_t(mCursorPos + 1)]))
        ++mCursorPos;
    ++mCursorPos;
}

void EditWidget::MouseDown(int x, int y, int button, int clickCount)
{
    Widget::MouseDown(x, y, button, clickCount);
    mHilitePos = -1;
    mCursorPos = GetCharAt(x, y);
    if (clickCount > 1) {
        // Tells MouseUp to select the word again at the release point.
        mHadDoubleClick = true;
        SelectWord();
    }
    MarkDirty();
    FocusCursor(false);
}

void EditWidget::MouseDownCount(int x, int y, int clickCount)
{
    Widget::MouseDownCount(x, y, clickCount);
}

void EditWidget::MouseDrag(int x, int y)
{
    // The first drag step fixes the selection's other end at the pressed position; this must come
    // before the cursor moves.
    if (mHilitePos == -1)
        mHilitePos = mCursorPos;
    mCursorPos = GetCharAt(x, y);
    MarkDirty();
    FocusCursor(false);
}

void EditWidget::MouseUp(int x, int y, int, int)
{
    // A drag that came back to its start leaves no selection.
    if (mHilitePos == mCursorPos)
        mHilitePos = -1;
    if (mHadDoubleClick) {
        // The word under the release point becomes the selection.
        mHilitePos = -1;
        mCursorPos = GetCharAt(x, y);
        mHadDoubleClick = false;
        SelectWord();
    }
    MarkDirty();
}

void EditWidget::MouseUpCount(int x, int y, int clickCount)
{
    Widget::MouseUpCount(x, y, clickCount);
}

void EditWidget::MouseEnter()
{
    if (KorvoAppBase* app = App())
        app->SetCursor(CURSOR_TEXT);
}

void EditWidget::MouseLeave()
{
    if (KorvoAppBase* app = App())
        app->SetCursor(CURSOR_POINTER);
}

void EditWidget::GotFocus()
{
    Widget::GotFocus();
    KorvoAppBase* app = App();
    if (mWidgetManager != nullptr && app != nullptr && app->mTabletPC) {
        // The caret has to exist before it is placed and shown; LostFocus takes it down in the
        // reverse order.
        platform::CreateCaret(app->mHWnd, 0, 0);
        UpdateCaretPos();
        platform::ShowCaret(app->mHWnd);
    }
    mShowingCursor = true;
    mBlinkAcc = 0;
    MarkDirty();
}

void EditWidget::LostFocus()
{
    Widget::LostFocus();
    KorvoAppBase* app = App();
    if (app != nullptr && app->mTabletPC) {
        platform::HideCaret(app->mHWnd);
        platform::DestroyCaret();
    }
    mShowingCursor = false;
    MarkDirty();
}

void EditWidget::UpdateCaretPos()
{
    KorvoAppBase* app = App();
    if (app == nullptr)
        return;
    // The caret marks the field, kept inside the screen's edges.
    Point pos = GetAbsPos();
    int x = pos.mX < 10 ? 10 : pos.mX;
    int y = pos.mY < 10 ? 10 : pos.mY;
    // On a screen 800 wide, a field at 795 puts the caret at 790, and one at 3 puts it at 10.
    x = std::min(x, app->mWidth - 10);
    y = std::min(y, app->mHeight - 10);
    platform::SetCaretPos(x, y);
}

void EditWidget::Update()
{
    Widget::Update();
    // Only the focused field blinks or moves the caret.
    if (!mHasFocus)
        return;
    KorvoAppBase* app = App();
    if (app != nullptr && app->mTabletPC)
        UpdateCaretPos();
    // With the delay of 40 the cursor changes phase on every 41st update.
    if (++mBlinkAcc > mBlinkDelay) {
        MarkDirty();
        mShowingCursor = !mShowingCursor;
        mBlinkAcc = 0;
    }
}

void EditWidget::MarkDirty()
{
    if (mParent == nullptr) {
        mDirty = true;
        return;
    }
    // What shows through a translucent field is drawn again with it.
    if (GetColor(COLOR_BKG).mAlpha == 255)
        mParent->MarkChildDirty(this);
    else
        mParent->MarkChildDirtyFull(this);
}

void EditWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    // A narrower field may leave the cursor outside the visible part, so the view scrolls until it
    // shows again.
    FocusCursor(false);
}

} // namespace Korvo
