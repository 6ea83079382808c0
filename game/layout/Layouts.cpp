/*
 * Defines the global layouts; their graphics wait for the explicit InitLayoutsGraphics call,
 * separate from construction.
 */
#include "game/layout/Layouts.h"

Layout_t gLayoutUsual;
LayoutSwapColl_t gLayoutSwapColl;
LayoutOneColl_t gLayoutOneColl;
LayoutMemory_t gLayoutMemory;

void InitLayoutsGraphics()
{
    gLayoutUsual.InitGraphics();
    gLayoutSwapColl.InitGraphics();
    gLayoutOneColl.InitGraphics();
    gLayoutMemory.InitGraphics();
}
