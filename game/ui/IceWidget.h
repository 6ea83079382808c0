// The transition overlay: a full-screen widget that darkens the window to
// black over 85 updates, tells its listener at that midpoint (the screens
// are swapped while all is dark), brightens again over 85 more and tells the
// listener once more. It draws in the overlay pass, after the whole widget
// tree.
#pragma once

#include "framework/widgets/Widget.h"
#include "game/effects/BackShadow.h"

class IceWidgetListener {
public:
    virtual ~IceWidgetListener() = default;
    // The overlay is fully dark.
    virtual void OnTransitionMidpoint() = 0;
    // The overlay has faded out.
    virtual void OnTransitionFinished() = 0;
};

class IceWidget : public Korvo::Widget {
public:
    explicit IceWidget(IceWidgetListener* listener);

    // Starts a run: toward black by 3 a tick. The alpha is left as it is (0
    // at the end of every run).
    void Start();
    bool IsRunning() const { return !mFinished; }

    void Update() override;
    // Asks for the overlay pass (priority 2).
    void Draw(Korvo::Graphics* g) override;
    void DrawOverlayPriority(Korvo::Graphics* g) override;

    IceWidgetListener* mListener;
    BackShadow mShadow;
    int mPhase = 0; // 0 darkening, 1 brightening
    bool mFinished = true;
};
