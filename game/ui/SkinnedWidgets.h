// The framework's button, dialog button, check box and slider as the game's
// UI files create them: each keeps the names of the images its style gave
// it, for a designer's look at a live widget; drawing is the framework's.
#pragma once

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/Slider.h"

#include <string>

class ZELButtonWidget : public Korvo::ButtonWidget {
public:
    ZELButtonWidget(int id, Korvo::ButtonListener* listener) : ButtonWidget(id, listener) {}

    // Normal, over, down and disabled.
    std::string mImageNames[4];
};

class ZELDialogButton : public Korvo::DialogButton {
public:
    ZELDialogButton(Korvo::Image* componentImage, int id, Korvo::ButtonListener* listener)
        : DialogButton(componentImage, id, listener)
    {
    }

    std::string mImageNames[4];
};

class ZELCheckbox : public Korvo::Checkbox {
public:
    ZELCheckbox(Korvo::Image* uncheckedImage, Korvo::Image* checkedImage, int id, Korvo::CheckboxListener* listener)
        : Checkbox(uncheckedImage, checkedImage, id, listener)
    {
    }

    // Unchecked and checked.
    std::string mImageNames[2];
};

class ZELSlider : public Korvo::Slider {
public:
    ZELSlider(Korvo::Image* trackImage, Korvo::Image* thumbImage, int id, Korvo::SliderListener* listener)
        : Slider(trackImage, thumbImage, id, listener)
    {
    }

    // Track and thumb.
    std::string mImageNames[2];
};
