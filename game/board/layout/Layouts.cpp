/*
 * Holds the one instance of each layout class and registers a callback with the application that
 * initialises the graphics of all four.
 */
#include "game/board/layout/Layouts.h"

#include "game/app/GameApp.h"

Layout_t gLayoutUsual;
LayoutSwapColl_t gLayoutSwapColl;
LayoutOneColl_t gLayoutOneColl;
LayoutMemory_t gLayoutMemory;

void InstallLayouts(GameApp& app)
{
    app.SetLayoutGraphicsInit([] {
        gLayoutUsual.InitGraphics();
        gLayoutSwapColl.InitGraphics();
        gLayoutOneColl.InitGraphics();
        gLayoutMemory.InitGraphics();
    });
}
