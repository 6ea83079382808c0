// The four layouts the game keeps for the whole run, one per layout class.
#pragma once

#include "game/layout/Layout.h"
#include "game/layout/LayoutMemory.h"
#include "game/layout/LayoutOneColl.h"
#include "game/layout/LayoutSwapColl.h"

extern Layout_t gLayoutUsual;           // game type 0, "GameUsual"
extern LayoutSwapColl_t gLayoutSwapColl; // game type 1, "GameSwapColl"
extern LayoutOneColl_t gLayoutOneColl;   // game type 2, "GameOneColl"
extern LayoutMemory_t gLayoutMemory;     // the memory mini-game

// Sets up the graphics of the four layouts; the application calls it at the
// layout-graphics step of its start-up (after the logos).
void InitLayoutsGraphics();
