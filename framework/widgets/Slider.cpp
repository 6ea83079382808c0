/*
 * Turns pointer positions along one axis into a value from 0 to 1 and paints a track and a thumb
 * from it. Drawing, the hover test and the press test derive the thumb's place from mVal through
 * ThumbStart, so no separate position has to be kept in step. A press on the thumb stores the grab
 * offset and sets mDragging; MouseDrag then converts the pointer less that offset into a value,
 * and the release ends the drag. A press beside the thumb changes the value without starting a
 * drag, and the listener hears of it at the release.
 */
#include "framework/widgets/Slider.h"

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <cmath>

namespace Korvo {

Slider::Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener)
    : mListener(listener), mId(id), mTrackImage(trackImage), mThumbImage(thumbImage)
{
}

void Slider::SetValue(double value)
{
    // Kept within 0 .. 1 whatever the caller computed; a NaN counts as 0.
    mVal = std::isnan(value) ? 0.0 : value;
    // Both comparisons are false for a NaN, so without the test above it would pass the clamp
    // unchanged.
    if (mVal < 0.0)
        mVal = 0.0;
    else if (mVal > 1.0)
        mVal = 1.0;
    MarkDirtyFull();
}

bool Slider::HasTransparencies()
{
    return true;
}

int Slider::AxisLength() const
{
    return mHorizontal ? mWidth : mHeight;
}

int Slider::ThumbLength() const
{
    if (mThumbImage == nullptr)
        return 0;
    return mHorizontal ? mThumbImage->GetWidth() : mThumbImage->GetHeight();
}

int Slider::ThumbStart() const
{
    // The thumb moves over the axis less its own length: with an axis of 200 and a thumb of 20, a
    // value of 0.5 gives 90 and 1.0 gives 180, where the thumb ends flush with the track.
    return static_cast<int>((AxisLength() - ThumbLength()) * mVal);
}

void Slider::SetCursorKind(int kind)
{
    KorvoAppBase* app = mWidgetManager != nullptr ? mWidgetManager->mApp : gKorvoAppBase;
    if (app != nullptr)
        app->SetCursor(kind);
}

void Slider::Draw(Graphics* g)
{
    if (mTrackImage != nullptr) {
        const int cellWidth = mHorizontal ? mTrackImage->GetWidth() / 3 : mTrackImage->GetWidth();
        const int cellHeight = mHorizontal ? mTrackImage->GetHeight() : mTrackImage->GetHeight() / 3;
        // A track image too small to hold three cells has nothing to tile
        // (and a cell of 0 pixels would never advance the tiling).
        if (cellWidth > 0 && cellHeight > 0) {
            if (mHorizontal) {
                const int y = (mHeight - cellHeight) / 2;
                g->DrawImage(mTrackImage, 0, y, Rect(0, 0, cellWidth, cellHeight));
                // The middle length divided by the cell, rounded up: a width of 100 with cells of
                // 30 leaves 40 pixels to fill and gives 69 / 30 = 2 pieces. The clip below cuts
                // the second one where the end cap begins.
                const int pieces = (mWidth - cellWidth - 1) / cellWidth;
                if (pieces > 0) {
                    Graphics clipped(*g);
                    clipped.ClipRect(cellWidth, y, mWidth - 2 * cellWidth, cellHeight);
                    for (int i = 1; i <= pieces; ++i)
                        clipped.DrawImage(mTrackImage, i * cellWidth, y, Rect(cellWidth, 0, cellWidth, cellHeight));
                }
                g->DrawImage(mTrackImage, mWidth - cellWidth, y, Rect(2 * cellWidth, 0, cellWidth, cellHeight));
            } else {
                g->DrawImage(mTrackImage, 0, 0, Rect(0, 0, cellWidth, cellHeight));
                const int pieces = (mHeight - cellHeight - 1) / cellHeight;
                if (pieces > 0) {
                    Graphics clipped(*g);
                    clipped.ClipRect(0, cellHeight, cellWidth, mHeight - 2 * cellHeight);
                    for (int i = 1; i <= pieces; ++i)
                        clipped.DrawImage(mTrackImage, 0, i * cellHeight, Rect(0, cellHeight, cellWidth, cellHeight));
                }
                g->DrawImage(mTrackImage, 0, mHeight - cellHeight, Rect(0, 2 * cellHeight, cellWidth, cellHeight));
            }
        }
    }
    if (mThumbImage != nullptr) {
        const int start = ThumbStart();
        if (mHorizontal)
            g->DrawImage(mThumbImage, start, (mHeight - mThumbImage->GetHeight()) / 2);
        else
            g->DrawImage(mThumbImage, (mWidth - mThumbImage->GetWidth()) / 2, start);
    }
}

void Slider::MouseLeave()
{
    // A pointer that slips off the slider during a drag keeps the dragging cursor; the release
    // resets it.
    if (!mDragging)
        SetCursorKind(CURSOR_POINTER);
}

void Slider::MouseMove(int x, int y)
{
    const int c = AxisCoord(x, y);
    const int start = ThumbStart();
    SetCursorKind(c >= start && c < start + ThumbLength() ? CURSOR_DRAGGING : CURSOR_POINTER);
}

void Slider::MouseDownCount(int x, int y, int)
{
    const int c = AxisCoord(x, y);
    const int start = ThumbStart();
    if (c >= start && c < start + ThumbLength()) {
        SetCursorKind(CURSOR_DRAGGING);
        // Remembers where inside the thumb it was grabbed, so that the thumb does not jump under
        // the pointer: a press at 97 on a thumb starting at 90 stores 7.
        if (mHorizontal)
            mRelX = c - start;
        else
            mRelY = c - start;
        mDragging = true;
        return;
    }
    // A slider of no length has no place to jump to.
    const int length = AxisLength();
    // Divides by the whole axis, not by the thumb's travel: a press at 50 on an axis of 200 gives
    // 0.25, and a thumb of 20 then starts at 45.
    if (length != 0)
        SetValue(static_cast<double>(c) / length);
}

void Slider::MouseUpAt(int, int)
{
    mDragging = false;
    SetCursorKind(CURSOR_POINTER);
    if (mListener != nullptr)
        mListener->SliderVal(mId, mVal);
}

void Slider::MouseDrag(int x, int y)
{
    if (!mDragging)
        return;
    const int travel = AxisLength() - ThumbLength();
    // A thumb that fills the whole axis cannot move.
    if (travel == 0)
        return;
    const double old = mVal;
    const int grab = mHorizontal ? mRelX : mRelY;
    // Inverse of ThumbStart with the grab offset taken off: pointer 142, grab 7 and travel 180
    // give 135 / 180 = 0.75. A pointer beyond either end is clamped below.
    mVal = static_cast<double>(AxisCoord(x, y) - grab) / travel;
    if (mVal < 0.0)
        mVal = 0.0;
    else if (mVal > 1.0)
        mVal = 1.0;
    // Pointer moves past an end keep the clamped value, so they neither call the listener again
    // nor cause a redraw.
    if (mVal != old) {
        if (mListener != nullptr)
            mListener->SliderVal(mId, mVal);
        MarkDirtyFull();
    }
}

} // namespace Korvo
