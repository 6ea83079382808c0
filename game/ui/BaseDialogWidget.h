// The base of every screen and pop-up of the game: a framework dialog
// without footer buttons that listens to every kind of child widget and to
// the screen switch. A screen is created once; the switch calls Activate
// when it becomes the current screen and Deactivate when it is left, and
// sets its entry parameter (the first of its six integers) before it shows
// it. The screen reads the parameter in Activate and sets it back to 0.
#pragma once

#include "framework/widgets/Dialog.h"
#include "game/ui/TransitionCallback.h"

class BaseDialogWidget : public Korvo::Dialog,
                         public TransitionCallback,
                         public Korvo::ListListener,
                         public Korvo::CheckboxListener,
                         public Korvo::SliderListener,
                         public Korvo::EditListener,
                         public Korvo::DialogListener {
public:
    BaseDialogWidget(int dialogId, bool modal);

    virtual void Reserved76() {}
    // Becomes the current screen (at the middle of the transition); a
    // mini-game starts here.
    virtual void Activate() {}
    // Is left; a mini-game stops here.
    virtual void Deactivate() {}

    // Every listener operation is empty unless a screen overrides it; a
    // press with its clicks is a press.
    void ButtonPressClicks(int id, int clickCount) override;
    void ButtonPress(int) override {}
    void ButtonDepress(int) override {}

    // mParams[0] is the entry parameter, mParams[1] the second one; the
    // other four are the screens' own.
    int mParams[6] = {};
};

// Whether the framework delivers the fractional update itself (full screen,
// paced by vertical sync); otherwise a screen that moves things in UpdateF
// calls its own UpdateF with 1.0 at the end of its Update.
bool AppDrivesFractionalUpdates();
