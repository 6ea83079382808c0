// The board's pause box: it waits for the player and leaves, reporting 1,
// on the space bar, on any click anywhere (also beside its buttons) and on
// any of its buttons, all without a sound.
#pragma once

#include "game/ui/FlyWidget.h"

#include <string>

class PauseDialog : public FlyWidget_t {
public:
    explicit PauseDialog(const std::string& uiFileName);

    void KeyUp(int key) override;
    void MouseUpCount(int x, int y, int clickCount) override;
    void ButtonDepress(int id) override;

private:
    void Leave();
};
