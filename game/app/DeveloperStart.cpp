/*
 * Turns the text of the start-screen variable into the screen code and game mode to open with,
 * which DeveloperSwitches::ShowStartScreen then acts on.
 */
#include "game/app/DeveloperStart.h"
#include "game/ui/ScreenSwitch.h"

#include <cstring>

namespace devstart {

StartScreen Parse(const char* value)
{
    StartScreen start;
    // getenv gives null for an unset variable, and strcmp must not be handed null, so this test
    // comes first.
    if (value == nullptr)
        return start;
    // Whole, case-sensitive matches: "board-simple" never stops at "board", and "Map" matches
    // nothing, leaving code 0.
    if (std::strcmp(value, "map") == 0)
        start = {ScreenCode::kMainMenuToMap, GameMode::Adventure};
    else if (std::strcmp(value, "list") == 0)
        start = {ScreenCode::kMainMenuToSimpleList, GameMode::Simple};
    else if (std::strcmp(value, "comix") == 0)
        start = {ScreenCode::kMainMenuToComix, GameMode::Adventure};
    else if (std::strcmp(value, "gameover") == 0)
        start = {ScreenCode::kBoardToGameOver, GameMode::Adventure};
    else if (std::strcmp(value, "history") == 0)
        start = {ScreenCode::kMainMenuToHistory, GameMode::Adventure};
    else if (std::strcmp(value, "board") == 0)
        start = {ScreenCode::kMapToBoard, GameMode::Adventure};
    else if (std::strcmp(value, "board-simple") == 0)
        start = {ScreenCode::kSimpleListToBoard, GameMode::Simple};
    else if (std::strcmp(value, "clothes") == 0)
        start = {ScreenCode::kBoardToClothes, GameMode::Adventure};
    return start;
}

} // namespace devstart
