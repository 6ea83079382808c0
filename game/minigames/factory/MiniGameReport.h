// What the developer's output (and the tests that read it) says of a
// mini-game: how a new game lies, and a picture puzzle's pieces at rest.
#pragma once

#include <string>

class MiniGame;

namespace minigamereport {

// Appended to "MiniGame <id> started": for a picture puzzle " grid <cols>x
// <rows> at <x>,<y> piece <w>x<h> order <ids>", for a hidden-object room
// " room <name> set <n> names <a,b,...>" (the names its panel lists), for
// the jewel game " stones <count>"; "" for any other game.
std::string Opening(MiniGame* game);

// A picture puzzle's piece ids in board order, while no piece moves; false
// while one does, and for any other game.
bool RestingOrder(MiniGame* game, std::string& order);

} // namespace minigamereport
