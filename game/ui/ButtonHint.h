// The board's hint button: after each use it is unusable while it refills,
// and its face shows the refill growing from the left, the usable look over
// the used-up one. When the refill ends the listener hears
// ButtonHoverTimeout and the button is usable again.
#pragma once

#include "framework/widgets/ButtonWidget.h"

class ButtonHint : public Korvo::ButtonWidget {
public:
    static constexpr int kDefaultReload = 6000; // updates of 10 ms: one minute

    ButtonHint(int id, Korvo::ButtonListener* listener);

    // Counts the refill down while disabled; at 0 the listener hears
    // ButtonHoverTimeout (id) and the button is enabled.
    void Update() override;
    // While refilling with a disabled look: the normal look cut to the part
    // refilled, the disabled look over the rest. Disabled otherwise: the
    // disabled look.
    void Draw(Korvo::Graphics* g) override;
    // A release over a usable button delivers the click and starts the
    // refill; a release while it refills, or off the button, delivers
    // nothing and starts nothing.
    void MouseUp(int x, int y, int button, int clickCount) override;

    // Copies what the UI file gave a plain button: id, place, looks, colours,
    // font and label.
    void CopyFrom(Korvo::ButtonWidget& source);

    // The width of the refilled part for the current countdown.
    int RefilledWidth() const;

    int mCountdown = kDefaultReload;
    int mReload = kDefaultReload;
    bool mCountdownEnabled = true;
    // Between a click and the end of its refill.
    bool mRefilling = false;
};
