// The four layouts the game keeps for the whole run, one per layout class,
// and their place in the game's start-up.
#pragma once

#include "game/board/layout/Layout.h"
#include "game/board/layout/LayoutMemory.h"
#include "game/board/layout/LayoutOneColl.h"
#include "game/board/layout/LayoutSwapColl.h"

class GameApp;

extern Layout_t gLayoutUsual;           // game type 0, "GameUsual"
extern LayoutSwapColl_t gLayoutSwapColl; // game type 1, "GameSwapColl"
extern LayoutOneColl_t gLayoutOneColl;   // game type 2, "GameOneColl"
extern LayoutMemory_t gLayoutMemory;     // the memory mini-game

// Has the application set up the graphics of the four layouts at its
// layout-graphics step of the start-up (after the logos).
void InstallLayouts(GameApp& app);
