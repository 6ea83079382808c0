// The pop-up that says a room is clear: "ui/RoomClear.txt" (dialog id 100,
// its button id 1), modal. Only button 1 sends it away, silently; Escape
// and Enter do the same.
#pragma once

#include "game/ui/FlyWidget.h"

class RoomClearMessage : public FlyWidget_t {
public:
    static constexpr const char* kUiFile = "ui/RoomClear.txt";
    static constexpr int kDialogId = 100;

    RoomClearMessage();

    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;
    void KeyUp(int key) override;
};
