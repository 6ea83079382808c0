// The hidden-object rooms' pictures: each room's scene ("back"), every item
// hidden in it as a picture of its own, and the panel the names lie on.
// The items are drawn for their place: their colours lean toward the scene
// behind them, and an item tucked behind something in the scene is cut
// where that thing stands in front of it. The places here are the ones the
// rooms' "Items.txt" give.
#pragma once

#include "tools/datagen/Art.h"

#include <functional>
#include <string>
#include <vector>

namespace datagen {

struct HiddenItem {
    std::string name; // the picture's file name and the text key of its name
    int x = 0, y = 0; // top-left corner in the room
    int w = 0, h = 0;
    std::function<void(Canvas&)> draw;
    // Screen points where the scene stands in front of the item; none when
    // null.
    std::function<bool(float x, float y)> inFront;
};

struct HiddenRoom {
    std::string folder; // e.g. "images/minigames/ispy1/"
    std::function<void(Canvas&)> back;
    std::vector<HiddenItem> items;
};

std::vector<HiddenRoom> HiddenRooms();

std::vector<ImageSpec> ISpyImages();

} // namespace datagen
