/*
 * Draws a push button and turns mouse events into calls on its listener, which are tagged with the
 * button's id. Mouse handlers and Update change the hover fade and mark the widget dirty, and Draw
 * later picks the look from the pressed, hover, disabled and inverted state. A look is either an
 * image of its own or a rectangle cut from the one button image. With neither a button nor a down
 * image, Draw paints a bevelled frame from the widget's colours instead. The font is the widget's
 * own copy, or a default made on the first draw that has a label.
 */
#include "framework/widgets/ButtonWidget.h"

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/display/SysFont.h"

#include <algorithm>

namespace Korvo {

namespace {

// One row of red, green and blue per colour. The array size comes from NUM_COLORS: a surplus row
// does not compile, while a missing one is silently filled with zeros, which is black.
const int kButtonColors[ButtonWidget::NUM_COLORS][3] = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};

// Works on a copy, so the widget's stored colour keeps its own alpha.
Color WithAlpha(Color color, int alpha)
{
    color.mAlpha = alpha;
    return color;
}

} // namespace

ButtonWidget::ButtonWidget(int id, ButtonListener* listener) : mId(id), mButtonListener(listener)
{
    SetColors(kButtonColors, NUM_COLORS);
    mHasAlpha = true;
}

ButtonWidget::~ButtonWidget()
{
    delete mFont;
}

// A rectangle with a width takes precedence: the image passed in is then ignored and the part is
// cut from mButtonImage.
void ButtonWidget::DrawButtonImage(Graphics* g, Image* image, const Rect& rect, int x, int y)
{
    if (rect.mWidth != 0) {
        // The rectangles cut the looks out of the one button image.
        if (mButtonImage != nullptr)
            g->DrawImage(mButtonImage, x, y, rect);
    } else if (image != nullptr) {
        g->DrawImage(image, x, y);
    }
}

// Stores a duplicate, so the caller keeps ownership of the font it passes. After a null, the next
// Draw of a labelled button makes the default font.
void ButtonWidget::SetFont(Font* font)
{
    delete mFont;
    mFont = font != nullptr ? font->Duplicate() : nullptr;
}

// A held button looks released while the pointer is off it and pressed again when the pointer
// returns.
bool ButtonWidget::IsButtonDown()
{
    return mIsDown && mIsOver && !mDisabled;
}

// Must agree with DrawButtonImage on what makes a look exist, as Draw uses it to choose among the
// fallbacks.
bool ButtonWidget::HaveButtonImage(Image* image, const Rect& rect) const
{
    return image != nullptr || rect.mWidth != 0;
}

void ButtonWidget::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    if (HaveButtonImage(mDisabledImage, mDisabledRect))
        MarkDirty();
}

// A held button counts because IsButtonDown depends on the pointer being over it. Otherwise a
// redraw is worthwhile only with a hover look or a different label colour.
bool ButtonWidget::HoverChangesLook()
{
    return mIsDown || HaveButtonImage(mOverImage, mOverRect) || GetColor(COLOR_LABEL) != GetColor(COLOR_LABEL_HILITE);
}

void ButtonWidget::MouseEnter()
{
    // Without a fade-in, alpha 0 lets Draw show the hover look at full strength through mIsOver.
    // With a fade-in, what is left of a fade-out is kept, and the fade climbs on from there.
    if (mOverAlphaFadeInSpeed == 0 && mOverAlpha > 0)
        mOverAlpha = 0;
    if (HoverChangesLook())
        MarkDirty();
    if (mButtonListener != nullptr)
        mButtonListener->ButtonMouseEnter(mId);
}

void ButtonWidget::MouseLeave()
{
    // With a fade-out speed of 0 the hover look vanishes at once. With a speed of 0.25, a fade
    // from 1 takes four updates.
    if (mOverAlphaSpeed == 0 && mOverAlpha > 0)
        mOverAlpha = 0;
    else if (mOverAlphaSpeed > 0 && mOverAlpha == 0)
        mOverAlpha = 1; // a look that never faded in still fades out from full
    if (HoverChangesLook())
        MarkDirty();
    if (mButtonListener != nullptr)
        mButtonListener->ButtonMouseLeave(mId);
}

void ButtonWidget::MouseMove(int x, int y)
{
    Widget::MouseMove(x, y);
    if (mButtonListener != nullptr)
        mButtonListener->ButtonMouseMove(mId, x, y);
}

void ButtonWidget::MouseDown(int x, int y, int button, int clickCount)
{
    Widget::MouseDown(x, y, button, clickCount);
    if (mButtonListener != nullptr)
        mButtonListener->ButtonPressClicks(mId, clickCount);
    MarkDirty();
}

void ButtonWidget::MouseUp(int x, int y, int button, int clickCount)
{
    Widget::MouseUp(x, y, button, clickCount);
    // A click needs the release over the button, in an active application.
    if (mIsOver && mWidgetManager != nullptr && mWidgetManager->mHasFocus && mButtonListener != nullptr)
        mButtonListener->ButtonDepress(mId);
    MarkDirty();
}

void ButtonWidget::Update()
{
    Widget::Update();
    // Sent on every update while the button is held under the pointer, not just once per press.
    if (mIsDown && mIsOver && mButtonListener != nullptr)
        mButtonListener->ButtonDownTick(mId);

    // Held with the pointer off it: the look stays as it is.
    if (mIsDown && !mIsOver)
        return;
    if (mIsOver) {
        if (mOverAlphaFadeInSpeed > 0 && mOverAlpha < 1) {
            // The limit stops the last step from overshooting: a speed of 0.3 gives 0.3, 0.6, 0.9
            // and then 1.
            mOverAlpha = std::min(1.0, mOverAlpha + mOverAlphaFadeInSpeed);
            MarkDirty();
        }
    } else if (mOverAlpha > 0) {
        if (mOverAlphaSpeed > 0)
            mOverAlpha = std::max(0.0, mOverAlpha - mOverAlphaSpeed);
        else
            mOverAlpha = 0;
        MarkDirty();
    }
}

// Called from Draw, so the global application is needed only once something is drawn. Without a
// label no font is made, and the drawing code copes with a null one.
void ButtonWidget::EnsureDefaultFont()
{
    if (mFont == nullptr && !mLabel.empty())
        mFont = new SysFont(gKorvoAppBase, "Arial Unicode MS", 10, ANSI_CHARSET, false, false, false);
}

void ButtonWidget::LabelPosition(int* x, int* y)
{
    *x = 0;
    *y = 0;
    if (mFont == nullptr)
        return;
    // Justify 0 centres the label, 1 sets it to the right and other values leave it at the left
    // edge. A label of 40 in a width of 100 starts at 30 or 60; one of 140 is centred at -20 and
    // sticks out equally on both sides.
    int width = mFont->StringWidth(mLabel);
    if (mLabelJustify == 0)
        *x = (mWidth - width) / 2;
    else if (mLabelJustify == 1)
        *x = mWidth - width;
    // With a height of 30 and an ascent of 12, y becomes (30 - 2 + 12 - 1) / 2 = 19.
    int ascent = mFont->GetAscent();
    *y = (mHeight - ascent / 6 + ascent - 1) / 2;
}

void ButtonWidget::Draw(Graphics* g)
{
    if (mBtnNoDraw)
        return;
    EnsureDefaultFont();

    // The inequality flips the state: an inverted button looks pressed at rest and released while
    // held.
    bool isDown = IsButtonDown() != mInverted;
    int fontX = 0;
    int fontY = 0;
    LabelPosition(&fontX, &fontY);
    g->SetFont(mFont);

    if (mButtonImage != nullptr || mDownImage != nullptr) {
        if (mButtonAlpha < 255) {
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, mButtonAlpha));
        }
        if (!isDown) {
            if (mDisabled && HaveButtonImage(mDisabledImage, mDisabledRect)) {
                DrawButtonImage(g, mDisabledImage, mDisabledRect, 0, 0);
            } else if (mOverAlpha > 0 && HaveButtonImage(mOverImage, mOverRect)) {
                // During a fade the normal look lies underneath, so the hover look blends over it;
                // at full alpha it is left out.
                if (HaveButtonImage(mButtonImage, mNormalRect) && mOverAlpha < 1)
                    DrawButtonImage(g, mButtonImage, mNormalRect, 0, 0);
                g->SetColorizeImages(true);
                g->SetColor(Color(255, 255, 255, int(mOverAlpha * 255)));
                DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
                g->SetColorizeImages(false);
            } else if ((mIsOver || mIsDown) && HaveButtonImage(mOverImage, mOverRect)) {
                DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
            } else if (HaveButtonImage(mButtonImage, mNormalRect)) {
                DrawButtonImage(g, mButtonImage, mNormalRect, 0, 0);
            }
            g->SetColor(WithAlpha(GetColor(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL), mButtonAlpha));
            if (mFont != nullptr)
                g->DrawString(mLabel, fontX, fontY);
        } else {
            // Without a down look, the hover or normal one is moved by one pixel right and down to
            // suggest the press. The label moves likewise.
            if (HaveButtonImage(mDownImage, mDownRect))
                DrawButtonImage(g, mDownImage, mDownRect, 0, 0);
            else if (HaveButtonImage(mOverImage, mOverRect))
                DrawButtonImage(g, mOverImage, mOverRect, 1, 1);
            else if (HaveButtonImage(mButtonImage, mNormalRect))
                DrawButtonImage(g, mButtonImage, mNormalRect, 1, 1);
            g->SetColor(WithAlpha(GetColor(COLOR_LABEL_HILITE), mButtonAlpha));
            if (mFont != nullptr)
                g->DrawString(mLabel, fontX + 1, fontY + 1);
        }
        if (mButtonAlpha < 255)
            g->SetColorizeImages(false);
        return;
    }

    if (!mFrameNoDraw) {
        g->SetColor(GetColor(COLOR_BKG));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    // Raised bevel: light along the top and left, dark along the bottom and right, medium just
    // inside the dark edges. At a width of 100, the dark column is x = 99 and the medium one x =
    // 98.
    if (!isDown) {
        if (!mFrameNoDraw) {
            g->SetColor(GetColor(COLOR_LIGHT_OUTLINE));
            g->FillRect(0, 0, mWidth - 1, 1);
            g->FillRect(0, 0, 1, mHeight - 1);
            g->SetColor(GetColor(COLOR_DARK_OUTLINE));
            g->FillRect(0, mHeight - 1, mWidth, 1);
            g->FillRect(mWidth - 1, 0, 1, mHeight);
            g->SetColor(GetColor(COLOR_MEDIUM_OUTLINE));
            g->FillRect(1, mHeight - 2, mWidth - 2, 1);
            g->FillRect(mWidth - 2, 1, 1, mHeight - 2);
        }
        g->SetColor(GetColor(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL));
        if (mFont != nullptr)
            g->DrawString(mLabel, fontX, fontY);
    } else {
        // Sunken bevel: light and dark swap sides, and the medium line moves inside the top and
        // left edges.
        if (!mFrameNoDraw) {
            g->SetColor(GetColor(COLOR_DARK_OUTLINE));
            g->FillRect(0, 0, mWidth - 1, 1);
            g->FillRect(0, 0, 1, mHeight - 1);
            g->SetColor(GetColor(COLOR_LIGHT_OUTLINE));
            g->FillRect(0, mHeight - 1, mWidth, 1);
            g->FillRect(mWidth - 1, 0, 1, mHeight);
            g->SetColor(GetColor(COLOR_MEDIUM_OUTLINE));
            g->FillRect(1, 1, mWidth - 3, 1);
            g->FillRect(1, 1, 1, mHeight - 3);
        }
        g->SetColor(GetColor(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL));
        if (mFont != nullptr)
            g->DrawString(mLabel, fontX + 1, fontY + 1);
    }
}

} // namespace Korvo
