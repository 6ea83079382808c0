// The sliding puzzle's board: the bottom-right piece is the hole, and a
// piece next to it slides in. It is scrambled by random slides from the
// finished picture, so every start can be solved, and its pieces are never
// turned: nothing in this game could turn them back.
#pragma once

#include "game/minigames/puzzles/PuzzleBoardBase.h"

namespace Korvo {
class Graphics;
class MemoryImage;
} // namespace Korvo

class P15Board : public PuzzleBoardBase {
public:
    // The shuffle makes 40 slides a piece, at most this many.
    static constexpr int kMaxShuffleSlides = 20000;

    void Build(Korvo::MemoryImage* picture, int rows, int cols, bool rotate, bool shuffle) override;
    void Layout(bool shuffle) override;
    void MouseDown(int x, int y, int clickCount) override;
    void Drag(int x, int y) override;
    void Hover(int x, int y) override;
    void Draw(Korvo::Graphics* g) override;

    // The hole's cell (its board index).
    int HoleIndex() const;
    // Slides the piece at that board index into the hole at once, when it
    // borders the hole (the shuffle's step).
    void Slide(int index);
};
