// The pictures of the menus and the map: the board's backdrop, the map and
// its arrows, the main menu's bands, plaque and clouds, the help page, the
// game-type badges.
#pragma once

#include "tools/datagen/Canvas.h"

#include <cstdint>

namespace datagen {

void GameBack(Canvas& c);
// The map's scenery, or with `overlay` its foreground clouds.
void MapBack(Canvas& c, bool overlay);
void MainBar(Canvas& c, bool top);
void MainTitle(Canvas& c);
void HelpBack(Canvas& c);
void Clouds(Canvas& c, uint32_t seed);
void Arrow(Canvas& c, bool bright);
// A badge of the game type: 0 classic, 1 swap collection, 2 one collection.
void GameType(Canvas& c, int type);

} // namespace datagen
