#include "game/ui/ButtonHint.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

using namespace Korvo;

ButtonHint::ButtonHint(int id, ButtonListener* listener) : ButtonWidget(id, listener) { mDisabled = false; }

void ButtonHint::CopyFrom(ButtonWidget& source)
{
    mId = source.mId;
    Resize(source.mX, source.mY, source.mWidth, source.mHeight);
    mButtonImage = source.mButtonImage;
    mOverImage = source.mOverImage;
    mDownImage = source.mDownImage;
    mDisabledImage = source.mDisabledImage;
    mNormalRect = source.mNormalRect;
    mOverRect = source.mOverRect;
    mDownRect = source.mDownRect;
    mDisabledRect = source.mDisabledRect;
    for (int i = 0; i < NUM_COLORS; ++i)
        SetColor(i, source.GetColor(i));
    SetFont(source.mFont);
    mLabel = source.mLabel;
    mLabelJustify = source.mLabelJustify;
    mDoFinger = source.mDoFinger;
}

int ButtonHint::RefilledWidth() const
{
    if (mReload <= 0)
        return mWidth;
    const double left = static_cast<double>(mCountdown) / static_cast<double>(mReload);
    return static_cast<int>((1.0 - left) * mWidth);
}

void ButtonHint::Update()
{
    if (mCountdownEnabled && mRefilling && mDisabled && mCountdown > 0) {
        --mCountdown;
        if (mCountdown == 0) {
            mRefilling = false;
            SetDisabled(false);
            if (mButtonListener != nullptr)
                mButtonListener->ButtonHoverTimeout(mId);
        } else if (HaveButtonImage(mDisabledImage, mDisabledRect)) {
            MarkDirty();
        }
    }
    ButtonWidget::Update();
}

void ButtonHint::MouseUp(int x, int y, int button, int clickCount)
{
    if (mDisabled)
        return;
    // A press dragged off the button and let go is no click: it costs no
    // refill.
    if (!mIsOver) {
        ButtonWidget::MouseUp(x, y, button, clickCount);
        return;
    }
    // The click is delivered while the button is still usable: disabling it
    // takes the pointer off it in the manager's eyes, and the release would
    // no longer count as a click. The refill is under way before the
    // listener hears it, so that its own look at the buttons keeps this one
    // grey.
    mCountdown = mReload;
    mRefilling = true;
    ButtonWidget::MouseUp(x, y, button, clickCount);
    SetDisabled(true);
}

void ButtonHint::Draw(Graphics* g)
{
    // Disabled for another reason than its refill (a pause, the level's
    // end), the button shows the plain disabled look: with nothing to
    // refill its face would read as usable.
    if (!mDisabled || !mRefilling || !HaveButtonImage(mDisabledImage, mDisabledRect) || mBtnNoDraw) {
        ButtonWidget::Draw(g);
        return;
    }
    EnsureDefaultFont();
    const int b = RefilledWidth();
    const int rest = mWidth - b;
    if (b > 0 && HaveButtonImage(mButtonImage, mNormalRect)) {
        if (mNormalRect.mWidth != 0)
            g->DrawImage(mButtonImage, 0, 0, Rect(mNormalRect.mX, mNormalRect.mY, b, mNormalRect.mHeight));
        else
            g->DrawImage(mButtonImage, 0, 0, Rect(0, 0, b, mButtonImage->GetHeight()));
    }
    if (rest > 0) {
        if (mDisabledRect.mWidth != 0) {
            if (mButtonImage != nullptr)
                g->DrawImage(mButtonImage, b, 0,
                             Rect(mDisabledRect.mX + b, mDisabledRect.mY, mDisabledRect.mWidth - b, mDisabledRect.mHeight));
        } else if (mDisabledImage != nullptr) {
            g->DrawImage(mDisabledImage, b, 0, Rect(b, 0, mDisabledImage->GetWidth() - b, mDisabledImage->GetHeight()));
        }
    }
    int fontX = 0;
    int fontY = 0;
    LabelPosition(&fontX, &fontY);
    g->SetFont(mFont);
    g->SetColor(GetColor(COLOR_LABEL));
    if (mFont != nullptr)
        g->DrawString(mLabel, fontX, fontY);
}
