/*
 * Maps a value, page size and maximum onto a thumb along the track, and turns presses, drags and
 * held buttons back into values. Each change of value passes through ClampValue, which also
 * enables or disables the bar and its arrows. A press on the track pages once and sets a mode from
 * which Update repeats. The geometry reads the arrows' width, so ResizeScrollbar has to run before
 * thumb positions mean anything.
 */
#include "framework/widgets/ScrollbarWidget.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"

#include <cmath>

namespace Korvo {

namespace {

constexpr int kMinThumbSize = 8;
// Far beyond any screen, yet a thumb position plus its size stays an int.
constexpr int kCoordLimit = 1 << 28;

// Truncates toward zero, held to +-kCoordLimit (NaN gives 0): the bar's
// doubles come from its owner, and a wild one (a NaN value, a negative
// maximum) must become neither an undefined conversion nor an int overflow
// in the geometry built on it.
int TruncToCoord(double value)
{
    // NaN fails both comparisons below and would reach the cast, so it is caught first.
    if (std::isnan(value))
        return 0;
    if (value >= kCoordLimit)
        return kCoordLimit;
    if (value <= -kCoordLimit)
        return -kCoordLimit;
    return static_cast<int>(value);
}

} // namespace

ScrollbarWidget::ScrollbarWidget(int id, ScrollListener* listener) : mId(id), mScrollListener(listener)
{
    // The maximum and page size both start at 0, which leaves nothing to scroll; ClampValue
    // enables the bar and arrows once the page is smaller than the maximum.
    Widget::SetDisabled(true);
    mUpButton = new ScrollbuttonWidget(UP_BUTTON_ID, this);
    mUpButton->SetDisabled(true);
    mDownButton = new ScrollbuttonWidget(DOWN_BUTTON_ID, this);
    mDownButton->SetDisabled(true);
    AddWidget(mUpButton);
    AddWidget(mDownButton);
}

ScrollbarWidget::~ScrollbarWidget()
{
    RemoveAllWidgets(true);
}

void ScrollbarWidget::SetInvisIfNoScroll(bool invisIfNoScroll)
{
    mInvisIfNoScroll = invisIfNoScroll;
    if (invisIfNoScroll) {
        // Hides at once whatever the current values are; the next ClampValue shows the bar and
        // arrows again if there is something to scroll.
        SetVisible(false);
        mDownButton->SetVisible(false);
        mUpButton->SetVisible(false);
    }
}

void ScrollbarWidget::SetMaxValue(double maxValue)
{
    mMaxValue = maxValue;
    // A smaller maximum can pull the value back and notify the listener: with page 20 and value
    // 80, a new maximum of 50 moves the value to 30.
    ClampValue();
    MarkDirty();
}

void ScrollbarWidget::SetPageSize(double pageSize)
{
    mPageSize = pageSize;
    ClampValue();
    MarkDirty();
}

void ScrollbarWidget::SetValue(double value)
{
    mValue = value;
    ClampValue();
    if (mScrollListener != nullptr)
        mScrollListener->ScrollPosition(mId, mValue);
    MarkDirty();
}

void ScrollbarWidget::SetHorizontal(bool horizontal)
{
    // Only the flags change here. ResizeScrollbar reads mHorizontal to place the arrows, so it
    // must run after this.
    mHorizontal = horizontal;
    mUpButton->mHorizontal = horizontal;
    mDownButton->mHorizontal = horizontal;
}

void ScrollbarWidget::ResizeScrollbar(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    if (mHorizontal) {
        mUpButton->Resize(0, 0, height, height);
        mDownButton->Resize(width - height, 0, height, height);
    } else {
        mUpButton->Resize(0, 0, width, width);
        // Child positions are relative to the bar: a vertical bar 20 wide and 200 high has its
        // arrows at 0 and 180.
        mDownButton->Resize(0, height - width, width, width);
    }
}

bool ScrollbarWidget::AtBottom()
{
    // Allows one unit of slack: with maximum 100 and page 20, values from 79 up count as the
    // bottom.
    return mMaxValue - mPageSize - mValue <= 1.0;
}

void ScrollbarWidget::GoToBottom()
{
    mValue = mMaxValue - mPageSize;
    // A page larger than the maximum gives a negative value here, which the clamp turns into 0.
    ClampValue();
    SetValue(mValue);
}

int ScrollbarWidget::GetTrackSize()
{
    // The arrows are square, so their width is also their length along a vertical bar.
    return (mHorizontal ? mWidth : mHeight) - 2 * mUpButton->mWidth;
}

int ScrollbarWidget::GetThumbSize()
{
    // No thumb when the page exceeds the maximum; Draw skips a size of 0.
    if (mPageSize > mMaxValue)
        return 0;
    // Nothing to scroll and nothing shown: the smallest thumb, not 0 / 0.
    if (mMaxValue == 0.0)
        return kMinThumbSize;
    // A track of 160 with maximum 100 and page 20 gives 32; a page of 1 would give 2 and is raised
    // to 8.
    const int size = TruncToCoord(static_cast<double>(GetTrackSize()) / mMaxValue * mPageSize + 0.5);
    return size < kMinThumbSize ? kMinThumbSize : size;
}

int ScrollbarWidget::GetThumbPosition()
{
    const int buttonSize = mUpButton->mWidth;
    const double range = mMaxValue - mPageSize;
    // Also keeps the division below away from a zero range.
    if (mPageSize > mMaxValue || range == 0.0)
        return buttonSize;
    const int travel = GetTrackSize() - GetThumbSize();
    // With travel 128, value 40, range 80 and arrows of 20, the thumb starts at 64 + 20 = 84.
    return TruncToCoord(static_cast<double>(travel) * mValue / range + 0.5) + buttonSize;
}

void ScrollbarWidget::SetThumbPosition(int position)
{
    const int travel = GetTrackSize() - GetThumbSize();
    if (travel <= 0)
        return;
    // The inverse of GetThumbPosition: position 84 gives 80 * 64 / 128 = 40. A position beyond the
    // track needs no check, since SetValue clamps the result.
    SetValue((mMaxValue - mPageSize) * (position - mUpButton->mWidth) / travel);
}

int ScrollbarWidget::ThumbCompare(int x, int y)
{
    const int c = mHorizontal ? x : y;
    const int position = GetThumbPosition();
    if (c < position)
        return -1;
    // The end is exclusive: a thumb of 32 at 84 covers 84 to 115, and 116 is already after it.
    if (c >= position + GetThumbSize())
        return 1;
    return 0;
}

void ScrollbarWidget::ClampValue()
{
    const double old = mValue;
    // The upper limit goes first, so that when the page exceeds the maximum the negative result is
    // then lifted to 0.
    if (mMaxValue - mPageSize < mValue)
        mValue = mMaxValue - mPageSize;
    if (mValue < 0.0)
        mValue = 0.0;

    const bool scrollable = mPageSize < mMaxValue;
    Widget::SetDisabled(!scrollable);
    mUpButton->SetDisabled(!scrollable);
    mDownButton->SetDisabled(!scrollable);
    if (mInvisIfNoScroll) {
        SetVisible(scrollable);
        mDownButton->SetVisible(scrollable);
        mUpButton->SetVisible(scrollable);
    }
    // Tells the listener only if the clamp itself moved the value; SetValue does its own
    // notifying.
    if (mValue != old && mScrollListener != nullptr)
        mScrollListener->ScrollPosition(mId, mValue);
}

void ScrollbarWidget::MouseDown(int x, int y, int button, int clickCount)
{
    Widget::MouseDown(x, y, button, clickCount);
    if (!mDisabled) {
        switch (ThumbCompare(x, y)) {
        case -1:
            // The first page moves at once; the mode and the cleared counter let Update repeat it
            // after the full delay.
            SetValue(mValue - mPageSize);
            mUpdateMode = PAGING_BACK;
            mUpdateAcc = 0;
            break;
        case 1:
            SetValue(mValue + mPageSize);
            mUpdateMode = PAGING_FORWARD;
            mUpdateAcc = 0;
            break;
        default:
            mPressedOnThumb = true;
            // Drags are measured from this starting point, so the thumb keeps its offset to the
            // pointer and rounding does not build up.
            mMouseDownThumbPos = GetThumbPosition();
            mMouseDownX = x;
            mMouseDownY = y;
            break;
        }
    }
    // Update compares this point with the thumb to decide whether paging goes on.
    mLastMouseX = x;
    mLastMouseY = y;
}

void ScrollbarWidget::MouseDrag(int x, int y)
{
    if (mPressedOnThumb)
        SetThumbPosition(mMouseDownThumbPos + (mHorizontal ? x - mMouseDownX : y - mMouseDownY));
    mLastMouseX = x;
    mLastMouseY = y;
}

void ScrollbarWidget::MouseUp(int, int, int, int)
{
    mUpdateMode = PAGING_NONE;
    mPressedOnThumb = false;
    // Repaints because the paged part of the track loses its dark colour.
    MarkDirty();
}

void ScrollbarWidget::Update()
{
    Widget::Update();
    if (mUpdateMode == PAGING_NONE)
        return;
    const int toward = mUpdateMode == PAGING_BACK ? -1 : 1;
    // Paging goes on until the thumb has reached the pointer.
    if (ThumbCompare(mLastMouseX, mLastMouseY) != toward) {
        mUpdateMode = PAGING_NONE;
        MarkDirty();
        return;
    }
    // The first repeat comes after 25 updates, later ones every 5, as the counter restarts at 20.
    if (++mUpdateAcc >= REPEAT_DELAY) {
        Page(toward);
        mUpdateAcc = PAGE_REPEAT_RESTART;
    }
}

void ScrollbarWidget::Page(int direction)
{
    SetValue(mValue + direction * mPageSize);
}

void ScrollbarWidget::StepArrow(int buttonId)
{
    SetValue(buttonId == UP_BUTTON_ID ? mValue - 1.0 : mValue + 1.0);
}

void ScrollbarWidget::ButtonPress(int id)
{
    // Clearing the counter makes each new press wait the full delay before its steps repeat.
    mButtonAcc = 0;
    StepArrow(id);
}

void ScrollbarWidget::ButtonDownTick(int id)
{
    if (++mButtonAcc >= REPEAT_DELAY) {
        StepArrow(id);
        // Restarting at 24 makes every further tick a step.
        mButtonAcc = ARROW_REPEAT_RESTART;
    }
}

void ScrollbarWidget::SetLook(const ScrollbarLook& look)
{
    mLook = look;
    mUpButton->mLook = look;
    mDownButton->mLook = look;
    MarkDirty();
}

void ScrollbarWidget::Fill(Graphics* g, const Color& colour, int x, int y, int width, int height)
{
    g->SetColor(colour);
    g->FillRect(x, y, width, height);
}

void ScrollbarWidget::DrawThumb(Graphics* g, int x, int y, int width, int height)
{
    Fill(g, mLook.face, x, y, width, height);
    Fill(g, mLook.light, x + 1, y + 1, width - 2, 1);
    // Uses the colour the Fill above has just set, as do the other direct FillRect calls here.
    g->FillRect(x + 1, y + 1, 1, height - 2);
    Fill(g, mLook.dark, x, y + height - 1, width, 1);
    g->FillRect(x + width - 1, y, 1, height);
    // Drawn last, so the shadow covers the far ends of the two light lines.
    Fill(g, mLook.shadow, x + 1, y + height - 2, width - 2, 1);
    g->FillRect(x + width - 2, y + 1, 1, height - 2);
}

void ScrollbarWidget::Draw(Graphics* g)
{
    // Without a thumb the size is 0 and the two track parts meet, so the whole bar is still
    // filled.
    const int size = GetThumbSize();
    const int position = GetThumbPosition();
    // The part of the track being paged shows dark while the press lasts.
    const Color& before = mUpdateMode == PAGING_BACK ? mLook.trackPaged : mLook.track;
    const Color& after = mUpdateMode == PAGING_FORWARD ? mLook.trackPaged : mLook.track;
    // The fills run under the arrows too; the arrows are children and are
    // drawn over them.
    if (mHorizontal) {
        Fill(g, before, 0, 0, position, mHeight);
        if (size > 0)
            DrawThumb(g, position, 0, size, mHeight);
        Fill(g, after, position + size, 0, mWidth - position - size, mHeight);
    } else {
        Fill(g, before, 0, 0, mWidth, position);
        if (size > 0)
            DrawThumb(g, 0, position, mWidth, size);
        Fill(g, after, 0, position + size, mWidth, mHeight - position - size);
    }
}

} // namespace Korvo
