/*
 * Supplies the default behaviour of a widget: state changes that mark it for redrawing, input
 * handlers, a colour table, and helpers for text and digits. SetVisible, SetDisabled and Resize
 * return early when nothing changes; otherwise they mark the widget and, where the pointer's
 * target may have changed, have the manager look at the pointer again. Presses and releases arrive
 * with a signed click count, which is decoded here and passed on as a button and a positive count.
 * Many handlers and listener callbacks are empty, so a subclass or listener overrides just what it
 * needs.
 */
#include "framework/widgets/Widget.h"

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <algorithm>
#include <cstdlib>

namespace Korvo {

bool Widget::sWriteColoredString = true;

namespace {

// Kept at namespace scope because GetColor returns a reference to it, which has to outlive the
// call. It also fills gaps in the colour table.
const Color kBlack(0, 0, 0, 255);

// Sets the graphics' colour-tag option for one text call and puts it back.
class ColorTagScope {
public:
    // The initialiser saves the current option before the body overwrites it.
    explicit ColorTagScope(Graphics* g) : mGraphics(g), mOld(g->mWriteColoredString)
    {
        g->mWriteColoredString = Widget::sWriteColoredString;
    }
    ~ColorTagScope() { mGraphics->mWriteColoredString = mOld; }
    // Not copyable, since a second object would write the saved option back at a time of its own.
    ColorTagScope(const ColorTagScope&) = delete;
    ColorTagScope& operator=(const ColorTagScope&) = delete;

private:
    Graphics* mGraphics;
    bool mOld;
};

} // namespace

void DecodeClickCount(int signedCount, int* button, int* clickCount)
{
    // Tested before the general case, so 3 means one middle click and a left triple click cannot
    // be expressed. By the other branches, -2 is a right double click and 2 a left double click.
    if (signedCount == 3) {
        *button = 2;
        *clickCount = 1;
    } else if (signedCount < 0) {
        *button = 1;
        *clickCount = -signedCount;
    } else {
        *button = 0;
        *clickCount = signedCount;
    }
}

Widget::Widget() = default;

Widget::~Widget() = default;

void Widget::OrderInManagerChanged() {}

void Widget::SetVisible(bool visible)
{
    if (mVisible == visible)
        return;
    mVisible = visible;
    // Showing a widget needs it and what overlaps it from above painted; hiding it also uncovers
    // what lies beneath, hence the full mark.
    if (visible)
        MarkDirty();
    else
        MarkDirtyFull();
    if (mWidgetManager != nullptr)
        mWidgetManager->RehupMouse();
}

void Widget::SetColorsRGBA(const int (*rows)[4], int count)
{
    // Replaces the whole table: entries from count upwards are gone, and lookups there fall back
    // to their defaults again.
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(rows[i][0], rows[i][1], rows[i][2], rows[i][3]));
    MarkDirty();
}

void Widget::SetColors(const int (*rows)[3], int count)
{
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(rows[i][0], rows[i][1], rows[i][2]));
    MarkDirty();
}

void Widget::SetColor(int index, const Color& color)
{
    if (index < 0)
        return;
    // Writing past the end grows the table and fills the gap with opaque black: setting index 4 in
    // an empty table makes five entries, 0 to 3 black. GetColorOr then returns that black for
    // them, not the caller's default.
    if (static_cast<size_t>(index) >= mColors.size())
        mColors.resize(static_cast<size_t>(index) + 1, kBlack);
    mColors[static_cast<size_t>(index)] = color;
    MarkDirty();
}

Color Widget::GetColorOr(int index, const Color& defaultColor)
{
    if (index < 0 || static_cast<size_t>(index) >= mColors.size())
        return defaultColor;
    return mColors[static_cast<size_t>(index)];
}

const Color& Widget::GetColor(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= mColors.size())
        return kBlack;
    return mColors[static_cast<size_t>(index)];
}

void Widget::SetDisabled(bool disabled)
{
    if (mDisabled == disabled)
        return;
    // Set before the manager is told, so code it runs in response already finds the widget
    // disabled.
    mDisabled = disabled;
    if (disabled && mWidgetManager != nullptr)
        mWidgetManager->DisableWidget(this);
    MarkDirty();
    // Enabled under a resting pointer: re-test the hover at once. This is the
    // manager's own pointer move, not a move of the player's: a widget that
    // holds a button gets no drag from it.
    if (!disabled && mWidgetManager != nullptr &&
        Contains(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY))
        mWidgetManager->MouseMove(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY);
}

void Widget::ShowFinger(bool on)
{
    if (mWidgetManager != nullptr && mWidgetManager->mApp != nullptr)
        mWidgetManager->mApp->SetCursor(on ? CURSOR_HAND : CURSOR_POINTER);
}

void Widget::ResizeToRect(const Rect& rect)
{
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Widget::Resize(int x, int y, int width, int height)
{
    if (mX == x && mY == y && mWidth == width && mHeight == height)
        return;
    // Has to run before the fields change, because the neighbours to redraw are found by the
    // widget's current rectangle; afterwards the place it leaves would be unknown.
    MarkDirtyFull();
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    MarkDirty();
    if (mWidgetManager != nullptr)
        mWidgetManager->RehupMouse();
}

void Widget::Move(int x, int y)
{
    Resize(x, y, mWidth, mHeight);
}

bool Widget::WantsFocus()
{
    return mWantsFocus;
}

void Widget::DrawOverlay(Graphics* g, int)
{
    // Drops the priority, so a subclass with a single overlay can override the shorter method
    // instead.
    DrawOverlayPriority(g);
}

void Widget::DrawOverlayPriority(Graphics*) {}

void Widget::GotFocus()
{
    mHasFocus = true;
}

void Widget::LostFocus()
{
    mHasFocus = false;
}

void Widget::KeyChar(char16_t) {}

void Widget::KeyDown(int key)
{
    if (key != KEYCODE_TAB || mWidgetManager == nullptr)
        return;
    // Shift reverses the direction. A missing neighbour in the tab chain leaves the focus where it
    // is.
    Widget* target = mWidgetManager->IsKeyDown(KEYCODE_SHIFT) ? mTabPrev : mTabNext;
    if (target != nullptr)
        mWidgetManager->SetFocus(target);
}

void Widget::KeyUp(int) {}

void Widget::MouseEnter() {}

void Widget::MouseLeave() {}

void Widget::MouseMove(int, int) {}

void Widget::MouseDown(int x, int y, int, int clickCount)
{
    // Later clicks of a series do not overwrite the position, so during a double click it still
    // tells where the first press fell.
    if (clickCount == 1) {
        mLastClickX = x;
        mLastClickY = y;
    }
}

void Widget::MouseDownCount(int x, int y, int clickCount)
{
    int button = 0;
    int count = 0;
    // This is where the signed count becomes a button. A class that overrides this method without
    // calling the base, as Slider does, gets no MouseDown.
    DecodeClickCount(clickCount, &button, &count);
    MouseDown(x, y, button, count);
}

void Widget::MouseUp(int, int, int, int) {}

void Widget::MouseUpCount(int x, int y, int clickCount)
{
    // The plain release comes first; the version with button and count follows it, so a subclass
    // overriding both is called twice per release.
    MouseUpAt(x, y);
    int button = 0;
    int count = 0;
    DecodeClickCount(clickCount, &button, &count);
    MouseUp(x, y, button, count);
}

void Widget::MouseUpAt(int, int) {}

void Widget::MouseDrag(int, int) {}

void Widget::MouseWheel(int) {}

bool Widget::IsPointVisible(int, int)
{
    return true;
}

Rect Widget::WriteCenteredLineShadow(Graphics* g, int y, const std::u16string& text, const Color& color,
                                     const Color& shadowColor, const Point& shadowOffset)
{
    Font* font = g->GetFont();
    if (font == nullptr)
        return Rect();
    int width = font->StringWidth(text);
    int x = (mWidth - width) / 2;
    // The shadow is drawn first so that the text lies over it. The graphics is left with the text
    // colour set.
    g->SetColor(shadowColor);
    g->DrawString(text, x + shadowOffset.mX, y + shadowOffset.mY);
    g->SetColor(color);
    g->DrawString(text, x, y);
    // The box around text and shadow together, with y as the baseline and the ascent leading up to
    // the top. An offset of (-2, 3) moves the left edge 2 pixels left, keeps the top, and adds 2
    // to the width and 3 to the height.
    return Rect(x + std::min(shadowOffset.mX, 0), y + std::min(shadowOffset.mY, 0) - font->GetAscent(),
                width + std::abs(shadowOffset.mX), font->GetHeight() + std::abs(shadowOffset.mY));
}

Rect Widget::WriteCenteredLine(Graphics* g, int y, const std::u16string& text)
{
    Font* font = g->GetFont();
    if (font == nullptr)
        return Rect();
    int width = font->StringWidth(text);
    // Text wider than the widget gives a negative x and overhangs both sides about equally.
    int x = (mWidth - width) / 2;
    g->DrawString(text, x, y);
    return Rect(x, y - font->GetAscent(), width, font->GetHeight());
}

int Widget::WriteString(Graphics* g, const std::u16string& text, int x, int y, int width, int justification,
                        bool draw, int offset, int length)
{
    ColorTagScope scope(g);
    return g->WriteString(text, x, y, width, justification, draw, offset, length);
}

int Widget::WriteWordWrapped(Graphics* g, const Rect& rect, const std::u16string& text, int lineSpacing,
                             int justification)
{
    ColorTagScope scope(g);
    return g->WriteWordWrapped(rect, text, lineSpacing, justification);
}

int Widget::GetWordWrappedHeight(Graphics* g, int width, const std::u16string& text, int lineSpacing)
{
    return g->GetWordWrappedHeight(width, text, lineSpacing);
}

int Widget::GetNumDigits(int number)
{
    // Starts at 1, so zero and negative numbers count as one digit; 100 passes the powers 10 and
    // 100 and gives 3.
    int digits = 1;
    // In 64 bits so the power past the largest int does not overflow.
    for (long long power = 10; power <= number; power *= 10)
        ++digits;
    return digits;
}

void Widget::WriteNumberFromStrip(Graphics* g, int number, int x, int y, Image* strip, int spacing)
{
    if (number < 0)
        number = 0;
    // The strip holds the ten digits side by side in equal cells, 0 at the left.
    int cellWidth = strip->GetWidth() / 10;
    int digits = GetNumDigits(number);
    int divisor = 1;
    // Finds the power of ten of the leading digit: 305 has three digits, so the divisor is 100 and
    // the loop below yields 3, 0 and 5.
    for (int i = 1; i < digits; ++i)
        divisor *= 10;
    int offset = 0;
    for (int i = 0; i < digits; ++i) {
        int digit = (number / divisor) % 10;
        divisor /= 10;
        // A fresh copy for every digit, so that one digit's clip does not cut off the next.
        Graphics cell(*g);
        cell.ClipRect(x + offset, y, cellWidth, strip->GetHeight());
        // Shifts the whole strip left until the wanted cell lies in the clip: digit 3 with cells
        // of 8 pixels moves it by 24.
        cell.DrawImage(strip, x + offset - cellWidth * digit, y);
        offset += cellWidth + spacing;
    }
}

bool Widget::Contains(int x, int y)
{
    // Far edges are exclusive: an x of 10 with a width of 5 covers 10 to 14, and a widget without
    // width or height contains no point.
    return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
}

Rect Widget::GetInsetRect()
{
    return Rect(mX + mMouseInsets.mLeft, mY + mMouseInsets.mTop,
                mWidth - mMouseInsets.mLeft - mMouseInsets.mRight,
                mHeight - mMouseInsets.mTop - mMouseInsets.mBottom);
}

void Widget::DeferOverlay(int priority)
{
    if (mWidgetManager == nullptr)
        return;
    mWidgetManager->mDeferredOverlayWidgets.push_back(DeferredOverlay{this, priority, false});
    // DrawAll compares this minimum with a container's priority to decide whether queued overlays
    // must be flushed first, so it has to follow each entry queued here.
    mWidgetManager->mMinDeferredOverlayPriority = std::min(mWidgetManager->mMinDeferredOverlayPriority, priority);
}

void ButtonListener::ButtonPressClicks(int id, int)
{
    // Drops the click count, so a listener that does not care about it overrides ButtonPress
    // alone.
    ButtonPress(id);
}
void ButtonListener::ButtonPress(int) {}
void ButtonListener::ButtonDepress(int) {}
void ButtonListener::ButtonDownTick(int) {}
void ButtonListener::ButtonMouseEnter(int) {}
void ButtonListener::ButtonMouseLeave(int) {}
void ButtonListener::ButtonMouseMove(int, int, int) {}
void ButtonListener::ButtonHoverTimeout(int) {}

void DialogListener::DialogButtonPress(int, int) {}
void DialogListener::DialogButtonDepress(int, int) {}

void CheckboxListener::CheckboxChecked(int, bool) {}

void SliderListener::SliderVal(int, double) {}

void ScrollListener::ScrollPosition(int, double) {}

void ListListener::ListClicked(int, int, int) {}
void ListListener::ListClosed(int) {}
void ListListener::ListHiliteChanged(int, int, int) {}

void EditListener::EditWidgetText(int, const std::u16string&) {}
bool EditListener::AllowKey(int, int)
{
    // The three Allow questions answer yes by default: a listener filters input only by overriding
    // them.
    return true;
}
bool EditListener::AllowChar(int, char16_t)
{
    return true;
}
bool EditListener::AllowText(int, const std::u16string&)
{
    return true;
}

} // namespace Korvo
