/*
 * Paints a label with its shadow and underline straight over what lies beneath, and fades them
 * together. SetAlphaFade stores the fade, Update moves the alpha one step towards its target, and
 * Draw copies it into the colours just before painting. The hover state comes from the button base
 * class; entering and leaving add a full repaint.
 */
#include "framework/widgets/HyperlinkWidget.h"

#include "framework/app/KorvoAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/display/SysFont.h"

namespace Korvo {

HyperlinkWidget::HyperlinkWidget(int id, ButtonListener* listener) : ButtonWidget(id, listener)
{
    mDoFinger = true;
}

void HyperlinkWidget::SetAlphaFade(float alpha, float targetAlpha, float step)
{
    mAlpha = alpha;
    mTargetAlpha = targetAlpha;
    mAlphaStep = step;
}

void HyperlinkWidget::Update()
{
    ButtonWidget::Update();
    // The owner redraws the link while it fades.
    if (mAlphaStep != 0 && mAlpha != mTargetAlpha) {
        // From 0 to 255 by 100 the alpha goes 100, 200, then 255, as the last step is cut to the
        // target. A step that points away from the target lands on it at once.
        mAlpha += mAlphaStep;
        if ((mAlphaStep > 0 && mAlpha >= mTargetAlpha) || (mAlphaStep < 0 && mAlpha <= mTargetAlpha))
            mAlpha = mTargetAlpha;
    }
}

void HyperlinkWidget::MouseEnter()
{
    ButtonWidget::MouseEnter();
    // The link paints no background: what lies under it is drawn again too.
    MarkDirtyFull();
}

void HyperlinkWidget::MouseLeave()
{
    ButtonWidget::MouseLeave();
    MarkDirtyFull();
}

void HyperlinkWidget::Draw(Graphics* g)
{
    // The label is measured below, so a font must exist by now.
    if (mFont == nullptr)
        mFont = new SysFont(gKorvoAppBase, "SansSerif", 10, ANSI_CHARSET, false, false, false);

    const int stringWidth = mFont->StringWidth(mLabel);
    int x = mInset;
    if (mJustification == 1)
        x = (mWidth - stringWidth) / 2;
    else if (mJustification == 2)
        x = mWidth - stringWidth - mInset;
    // The words wrap between the insets.
    const Rect wrapBox(mInset, 0, mWidth - 2 * mInset, mHeight);
    g->SetFont(mFont);

    int y;
    if (mWordWrap)
        y = (mHeight - GetWordWrappedHeight(g, wrapBox.mWidth, mLabel, -1)) / 2 - 1;
    else
        y = (mFont->GetAscent() + mHeight) / 2 - 1;
    // The word wrap's justification: -1 left, 0 centre, 1 right.
    const int wrapJustify = (mJustification == 1 || mJustification == 2) ? mJustification - 1 : -1;

    const int alpha = int(mAlpha);
    // Overwrites the alpha of all three colours at each draw, so a transparency set in them
    // directly does not last; mAlpha is the one to change.
    mShadowColor.mAlpha = alpha;
    mColor.mAlpha = alpha;
    mOverColor.mAlpha = alpha;

    if (mShadowOffsetX > 0 && mShadowOffsetY > 0) {
        g->SetColor(mShadowColor);
        if (mWordWrap)
            WriteWordWrapped(g, Rect(wrapBox.mX + mShadowOffsetX, y + mShadowOffsetY, wrapBox.mWidth, mHeight),
                             mLabel, -1, wrapJustify);
        else
            g->DrawString(mLabel, x + mShadowOffsetX, y + mShadowOffsetY);
    }

    g->SetColor(mIsOver ? mOverColor : mColor);
    if (mWordWrap)
        WriteWordWrapped(g, Rect(wrapBox.mX, y, wrapBox.mWidth, mHeight), mLabel, -1, wrapJustify);
    else
        g->DrawString(mLabel, x, y);

    for (int i = 0; i < mUnderlineSize; ++i)
        g->FillRect(x, y + mUnderlineOffset + i, stringWidth, 1);
}

} // namespace Korvo
