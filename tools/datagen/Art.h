// The game's default pictures: every image the resource manifest names,
// drawn here from shapes in one palette.
#pragma once

#include "tools/datagen/Canvas.h"

#include <functional>
#include <string>
#include <vector>

namespace datagen {

struct ImageSpec {
    std::string id;     // resource id, e.g. "IMAGE_TITLE_BACK"
    std::string path;   // below the program folder, e.g. "images/title/title_back.png"
    int width = 0;
    int height = 0;
    int cols = 1;       // cells side by side, each width / cols wide
    std::function<void(Canvas&)> draw;
};

// What the pictures take from outside the drawing: the folder of the DejaVu
// fonts their words are drawn with, and the points a mini-game won pays
// (the game's settings), which its banner shows.
struct ArtSources {
    std::string fontDir;
    int miniGameBonus = 0;
};

// Every image of the manifest, in resource-id order.
std::vector<ImageSpec> AllImages(const ArtSources& sources);

} // namespace datagen
