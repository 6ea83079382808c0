// The names of the items to find, in a grid on the game's panel: the first
// rows x columns names in reading order, each centred in its cell, and a
// stroke drawn across a found one from left to right over 70 updates.
#pragma once

#include "game/effects/Picture.h"
#include "graphics/Color.h"

#include <string>
#include <vector>

namespace Korvo {
class Font;
class Graphics;
} // namespace Korvo

class ItemNameList {
public:
    static constexpr int kStrikeTicks = 70;
    enum StrikeState { kNotFound = 0, kStriking = 1, kStruck = 2 };

    struct Cell {
        std::string key;
        std::u16string text;
        int strikeTicks = 0;
        int strikeState = kNotFound;
        int textX = 0, textY = 0;
        int cellX = 0, cellY = 0, cellW = 0, cellH = 0;
        Korvo::Font* font = nullptr;
        Picture strike;
    };

    // Lays the names out over the rectangle; names beyond rows x columns are
    // not listed. Empty cells stay in the grid with no name.
    void Layout(const std::vector<std::string>& names, int x, int y, int width, int height, int rows, int columns);
    void Update();
    void Draw(Korvo::Graphics& g);
    // The first cell of that name not struck yet starts its stroke.
    void SetFound(const std::string& name);

    Korvo::Color color{0, 0, 0, 255};
    int originX = 0, originY = 0;
    std::vector<Cell> cells;
};
