#include "framework/widgets/ScrollbarWidget.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"

namespace Korvo {

ScrollbuttonWidget::ScrollbuttonWidget(int id, ButtonListener* listener) : ButtonWidget(id, listener) {}

ScrollbuttonWidget::~ScrollbuttonWidget() = default;

void ScrollbuttonWidget::Draw(Graphics* g)
{
    const int w = mWidth;
    const int h = mHeight;
    g->SetColor(mLook.face);
    g->FillRect(0, 0, w, h);

    // Pressed with the pointer on it: a flat outline and the arrow one pixel
    // down and right; otherwise the raised bevel of the thumb.
    int d = 0;
    if (mIsDown && mIsOver && !mDisabled) {
        g->SetColor(mLook.shadow);
        g->DrawRect(0, 0, w - 1, h - 1);
        d = 1;
    } else {
        g->SetColor(mLook.light);
        g->FillRect(1, 1, w - 2, 1);
        g->FillRect(1, 1, 1, h - 2);
        g->SetColor(mLook.dark);
        g->FillRect(0, h - 1, w, 1);
        g->FillRect(w - 1, 0, 1, h);
        g->SetColor(mLook.shadow);
        g->FillRect(1, h - 2, w - 2, 1);
        g->FillRect(w - 2, 1, 1, h - 2);
    }

    g->SetColor(mDisabled ? mLook.arrowDisabled : mLook.arrow);
    // Four lines of 1, 3, 5 and 7 pixels; the one-pixel line is the tip.
    const bool vertical = !mHorizontal && mType != ARROW_LEFT && mType != ARROW_HORIZONTAL_BY_ID;
    if (vertical) {
        const bool down = mId != 0 && mType != ARROW_UP;
        for (int k = 0; k < 4; ++k) {
            const int y = down ? (h - 4) / 2 + d - k + 3 : (h - 4) / 2 + d + k;
            g->FillRect(w / 2 - k - 1 + d, y, 2 * k + 1, 1);
        }
    } else {
        const bool right = mId != 0 && mType != ARROW_LEFT;
        for (int k = 0; k < 4; ++k) {
            const int x = right ? (w - 4) / 2 + d - k + 3 : (w - 4) / 2 + d + k;
            g->FillRect(x, h / 2 - k - 1 + d, 1, 2 * k + 1);
        }
    }
}

} // namespace Korvo
