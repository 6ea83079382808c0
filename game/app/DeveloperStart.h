// The developer's way straight to a screen: the environment variable
// KORVO_START_SCREEN names the screen the game shows once loading is done,
// in place of the title's hand-over to the main menu.
#pragma once

#include "game/base/GameServices.h"

namespace devstart {

// The name of the variable.
inline constexpr const char* kVariable = "KORVO_START_SCREEN";

// What a value asks for: "map" the stage map in adventure mode (code 17),
// "list" the level list in simple mode (code 18), "comix" the opening comic
// (code 27), "gameover" the ending's pages (code 25), "history" the history
// pages of the current player's stage (code 22), "board" the board on
// the current player's level in adventure mode (code 15), "board-simple" the
// same in simple mode (code 20), "clothes" the clothes screen as the board
// opens it (code 29: the newest item fades in). Any other value, and none,
// asks for nothing: code 0, mode unchanged.
struct StartScreen {
    int code = 0;
    GameMode mode = GameMode::Adventure;
};
StartScreen Parse(const char* value);

} // namespace devstart
