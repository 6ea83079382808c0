// What the screen switch tells a screen it is about to show.
#pragma once

class TransitionCallback {
public:
    virtual ~TransitionCallback() = default;
    // The switch calls it with 0 on the new screen before it is shown.
    virtual void OnTransition(int) {}
    virtual void Transition2() {}
    virtual void Transition3() {}
};
