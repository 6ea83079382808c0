/*
 * Draws a dialog's button from one component image, either as a single stretched face or, when
 * mNormalRect has a width, from a rectangle per look. Without an image the base class draws it.
 * Pointer state, the over fade and the label come from ButtonWidget; this class adds the held-down
 * shift and the text offsets.
 */
#include "framework/widgets/DialogButton.h"

#include "framework/app/KorvoAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/display/SysFont.h"

namespace Korvo {

namespace {

// Rows follow the COLOR_ order of ButtonWidget, from label to background.
const int kDialogButtonColors[ButtonWidget::NUM_COLORS][3] = {
    {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};

} // namespace

DialogButton::DialogButton(Image* componentImage, int id, ButtonListener* listener)
    : ButtonWidget(id, listener), mComponentImage(componentImage)
{
    SetColors(kDialogButtonColors, NUM_COLORS);
    mDoFinger = true;
}

void DialogButton::Draw(Graphics* g)
{
    if (mBtnNoDraw)
        return;
    if (mComponentImage == nullptr) {
        ButtonWidget::Draw(g);
        return;
    }
    // Made at the first draw that has a label; without font and label the text step is skipped.
    if (mFont == nullptr && !mLabel.empty())
        mFont = new SysFont(gKorvoAppBase, "Arial Unicode MS", 12, DEFAULT_CHARSET, false, false, false);

    const bool down = IsButtonDown();
    const Rect face(0, 0, mWidth, mHeight);
    if (mNormalRect.mWidth != 0) {
        // The component image holds the looks; only the label moves when held.
        if (mDisabled && mDisabledRect.mWidth > 0 && mDisabledRect.mHeight > 0) {
            g->DrawImageBox(mDisabledRect, face, mComponentImage);
        } else if (down) {
            g->DrawImageBox(mDownRect, face, mComponentImage);
        } else if (mOverAlpha > 0) {
            // While the fade is partial, the normal look must lie beneath for the over look to
            // blend with. At 0.5 the alpha below is int(127.5) = 127.
            if (mOverAlpha < 1)
                g->DrawImageBox(mNormalRect, face, mComponentImage);
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, int(mOverAlpha * 255)));
            g->DrawImageBox(mOverRect, face, mComponentImage);
            g->SetColorizeImages(false);
        } else if (mIsOver) {
            g->DrawImageBox(mOverRect, face, mComponentImage);
        } else {
            g->DrawImageBox(mNormalRect, face, mComponentImage);
        }
        // Shifted after the face is drawn, so the face stays in place.
        if (down)
            g->Translate(mTranslateX, mTranslateY);
    } else {
        // One face for every look: face and label move together.
        if (down)
            g->Translate(mTranslateX, mTranslateY);
        g->DrawImageBox(face, mComponentImage);
    }

    if (mFont != nullptr) {
        g->SetFont(mFont);
        g->SetColor(GetColor(mIsOver ? COLOR_LABEL_HILITE : COLOR_LABEL));
        int ascent = mFont->GetAscent();
        int x = (mWidth - mFont->StringWidth(mLabel)) / 2 + mTextOffsetX;
        // Centres the text by its baseline: height 24, ascent 12 and padding 2 give (24 - 2 - 2 +
        // 12 - 1) / 2 = 15.
        int y = (mHeight - ascent / 6 - mFont->GetAscentPadding() + ascent - 1) / 2 + mTextOffsetY;
        g->DrawString(mLabel, x, y);
    }

    // Takes the shift back so that it does not carry over into later drawing with the same
    // Graphics.
    if (down)
        g->Translate(-mTranslateX, -mTranslateY);
}

} // namespace Korvo
