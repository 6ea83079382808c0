/*
 * Draws a two-state button and reports its state to a listener. Draw tries the look for the
 * current mouse or disabled state first and falls back to the checked or unchecked look, then lays
 * the label on top. MouseUp and SetChecked change only this button, so the listener has to keep
 * the group consistent.
 */
#include "game/ui/RadioButton.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

using namespace Korvo;

RadioButton::RadioButton(Image* uncheckedImage, Image* checkedImage, int id, CheckboxListener* listener,
                         Image* overImage, Image* downImage, Image* disabledImage)
    : mListener(listener), mId(id), mUncheckedImage(uncheckedImage), mCheckedImage(checkedImage),
      mOverImage(overImage), mDownImage(downImage), mDisabledImage(disabledImage)
{
    // Colour 0 is the label's, 1 the label's under the pointer.
    static const int kColors[6][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212}};
    // Both label colours start out black, so the label looks the same under the pointer until
    // colour 1 is changed.
    SetColors(kColors, 6);
    mDoFinger = true;
}

RadioButton::~RadioButton() { delete mFont; }

void RadioButton::SetChecked(bool checked, bool tell)
{
    mChecked = checked;
    if (tell && mListener != nullptr)
        mListener->CheckboxChecked(mId, mChecked);
    MarkDirty();
}

void RadioButton::SetFont(Font* font)
{
    delete mFont;
    // A duplicate is kept, so the caller's font may go away while the button lives; the destructor
    // deletes the duplicate.
    mFont = font != nullptr ? font->Duplicate() : nullptr;
}

void RadioButton::MouseUp(int x, int y, int button, int clickCount)
{
    Widget::MouseUp(x, y, button, clickCount);
    // The new state depends only on where the release happens, not on the old state, so a second
    // click cannot uncheck the button.
    mChecked = mIsOver;
    if (mListener != nullptr)
        mListener->CheckboxChecked(mId, mChecked);
    MarkDirty();
}

void RadioButton::Draw(Graphics* g)
{
    // A look is drawn from its own image when it has one, else from its
    // rectangle of the sheet when that has a width; false when neither.
    auto look = [&](Image* image, const Rect& rect) {
        if (image != nullptr) {
            g->DrawImage(image, 0, 0);
            return true;
        }
        if (rect.mWidth != 0 && mUncheckedImage != nullptr) {
            g->DrawImage(mUncheckedImage, 0, 0, rect);
            return true;
        }
        return false;
    };

    bool drawn = false;
    int offset = 0;
    if (mDisabled)
        drawn = look(mDisabledImage, mDisabledRect);
    if (!drawn && mIsDown && mIsOver && !mDisabled) {
        drawn = look(mDownImage, mDownRect);
        // The label moves one pixel right and down while pressed, even when there is no down look.
        offset = 1;
    } else if (!drawn && mIsOver && !mChecked && !mDisabled) {
        drawn = look(mOverImage, mOverRect);
    }
    if (!drawn) {
        // The width of mCheckedRect chooses the source: 0 means two separate images, anything else
        // means rectangles of the unchecked image.
        if (mCheckedRect.mWidth == 0 && mCheckedImage != nullptr && mUncheckedImage != nullptr) {
            g->DrawImage(mChecked ? mCheckedImage : mUncheckedImage, 0, 0);
        } else if (mCheckedRect.mWidth != 0 && mUncheckedImage != nullptr) {
            g->DrawImage(mUncheckedImage, 0, 0, mChecked ? mCheckedRect : mUncheckedRect);
        } else if (mCheckedImage == nullptr && mUncheckedImage == nullptr) {
            g->SetColor(mFrameColor);
            g->FillRect(0, 0, mWidth, mHeight);
            g->SetColor(mInsideColor);
            g->FillRect(1, 1, mWidth - 2, mHeight - 2);
            if (mChecked) {
                g->SetColor(mCrossColor);
                g->DrawLine(1, 1, mWidth - 2, mHeight - 2);
                g->DrawLine(mWidth - 1, 1, 1, mHeight - 2);
            }
        }
    }

    if (mLabel.empty())
        return;
    int x = 0;
    int y = 0;
    if (mFont != nullptr) {
        const int textWidth = mFont->StringWidth(mLabel);
        // In a button 100 wide, a text 40 wide starts at 30 when centred, at 60 against the right
        // edge and at 0 otherwise.
        x = mJustification == 0 ? (mWidth - textWidth) / 2 : mJustification == 1 ? mWidth - textWidth : 0;
        const int ascent = mFont->GetAscent();
        // Centres the letters vertically by their baseline: height 20 and ascent 12 give (20 + 12
        // - 2 - 1) / 2 = 14.
        y = (mHeight + ascent - ascent / 6 - 1) / 2;
    }
    g->SetFont(mFont);
    g->SetColor(GetColor(mIsOver ? 1 : 0));
    g->DrawString(mLabel, x + offset, y + offset);
}
