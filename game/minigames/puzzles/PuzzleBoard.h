// The swap puzzle's board: a piece swaps with an orthogonal neighbour; with
// rotation the pieces stay on their cells and every click turns one.
#pragma once

#include "game/minigames/puzzles/PuzzleBoardBase.h"

namespace Korvo {
class Graphics;
class MemoryImage;
} // namespace Korvo

class PuzzleBoard : public PuzzleBoardBase {
public:
    void Build(Korvo::MemoryImage* picture, int rows, int cols, bool rotate, bool shuffle) override;
    void Hover(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void Drag(int x, int y) override;
};
