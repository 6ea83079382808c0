// The free-swap puzzle's board: any two pieces swap, flying straight to
// each other's cells; with rotation any press but a single left click
// turns a piece.
#pragma once

#include "game/minigames/puzzles/PuzzleBoardBase.h"

namespace Korvo {
class Graphics;
class MemoryImage;
} // namespace Korvo

class PuzzleAnyBoard : public PuzzleBoardBase {
public:
    void MouseDown(int x, int y, int clickCount) override;
    void Drag(int x, int y) override;
    void UpdateF(float step) override;

protected:
    void DrawPieces(Korvo::Graphics* g) const override;
};
