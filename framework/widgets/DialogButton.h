// The footer button of a dialog: a stretchable nine-piece face cut from one
// component image, with the label shifted while the button is held.
#pragma once

#include "framework/widgets/ButtonWidget.h"

namespace Korvo {

class Image;

class DialogButton : public ButtonWidget {
public:
    DialogButton(Image* componentImage, int id, ButtonListener* listener);

    void Draw(Graphics* g) override;

    Image* mComponentImage;
    int mTranslateX = 1; // label shift while held
    int mTranslateY = 1;
    int mTextOffsetX = 0;
    int mTextOffsetY = 0;
};

} // namespace Korvo
