// The developer's start screen: which values open the map, the level list,
// the board, the comic, the ending or the history pages, in which mode, and that anything else asks for
// nothing.
#include "game/app/DeveloperStart.h"

#include <gtest/gtest.h>

TEST(DeveloperStart, ValuesNameTheScreenAndItsMode)
{
    struct Case {
        const char* value;
        int code;
        GameMode mode;
    };
    const Case cases[] = {
        {"map", 17, GameMode::Adventure}, {"list", 18, GameMode::Simple}, {nullptr, 0, GameMode::Adventure},
        {"", 0, GameMode::Adventure},     {"Map", 0, GameMode::Adventure}, {"map ", 0, GameMode::Adventure},
        {"board", 15, GameMode::Adventure}, {"board-simple", 20, GameMode::Simple}, {"Board", 0, GameMode::Adventure},
        {"comix", 27, GameMode::Adventure}, {"gameover", 25, GameMode::Adventure},
        {"history", 22, GameMode::Adventure},
        {"clothes", 29, GameMode::Adventure},
    };
    for (const Case& c : cases) {
        const devstart::StartScreen start = devstart::Parse(c.value);
        EXPECT_EQ(start.code, c.code) << (c.value != nullptr ? c.value : "(none)");
        EXPECT_EQ(start.mode, c.mode) << (c.value != nullptr ? c.value : "(none)");
    }
}
