// A button drawn as its label alone: underlined text in a colour and a hover
// colour, with an optional shadow, word wrap and a fading alpha.
#pragma once

#include "framework/widgets/ButtonWidget.h"
#include "graphics/Color.h"

namespace Korvo {

class HyperlinkWidget : public ButtonWidget {
public:
    HyperlinkWidget(int id, ButtonListener* listener);

    // The alpha, the alpha it moves to and the step it moves by per update.
    void SetAlphaFade(float alpha, float targetAlpha, float step);

    void Update() override;
    void Draw(Graphics* g) override;
    void MouseEnter() override;
    void MouseLeave() override;

    Color mColor{255, 255, 255, 255};
    Color mOverColor{255, 255, 255, 255};
    Color mShadowColor{0, 0, 0, 255};
    int mShadowOffsetX = 0; // the shadow shows only when both are above 0
    int mShadowOffsetY = 0;
    int mUnderlineSize = 1;
    int mUnderlineOffset = 3;
    // 0 left, 1 centre, 2 right; other values left.
    int mJustification = 1;
    // How far the text stands inside the box's left and right edges: a
    // letter drawn out past its pen (a J, a T) still stays in the box.
    int mInset = 0;
    bool mWordWrap = false;
    float mAlpha = 255;
    float mTargetAlpha = 255;
    float mAlphaStep = 0;
};

} // namespace Korvo
