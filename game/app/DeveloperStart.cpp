#include "game/app/DeveloperStart.h"

#include <cstring>

namespace devstart {

StartScreen Parse(const char* value)
{
    StartScreen start;
    if (value == nullptr)
        return start;
    if (std::strcmp(value, "map") == 0)
        start = {17, GameMode::Adventure};
    else if (std::strcmp(value, "list") == 0)
        start = {18, GameMode::Simple};
    else if (std::strcmp(value, "comix") == 0)
        start = {27, GameMode::Adventure};
    else if (std::strcmp(value, "gameover") == 0)
        start = {25, GameMode::Adventure};
    else if (std::strcmp(value, "history") == 0)
        start = {22, GameMode::Adventure};
    else if (std::strcmp(value, "board") == 0)
        start = {15, GameMode::Adventure};
    else if (std::strcmp(value, "board-simple") == 0)
        start = {20, GameMode::Simple};
    else if (std::strcmp(value, "clothes") == 0)
        start = {29, GameMode::Adventure};
    return start;
}

} // namespace devstart
