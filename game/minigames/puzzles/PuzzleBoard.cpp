/*
 * Plays the neighbour-swap puzzle in two modes set by rotate. Without it, one press selects a
 * piece and the next swaps it with a neighbour; with it, a press adds a quarter turn and nothing
 * is selected or moved. The base animates both and detects the solution.
 */
#include "game/minigames/puzzles/PuzzleBoard.h"

#include "graphics/MemoryImage.h"

using namespace Korvo;

void PuzzleBoard::Build(MemoryImage* newPicture, int newRows, int newCols, bool newRotate, bool shuffle)
{
    // The turning variant scrambles the picture only by turning pieces.
    PuzzleBoardBase::Build(newPicture, newRows, newCols, newRotate, shuffle && !newRotate);
}

void PuzzleBoard::Hover(int x, int y)
{
    if (rotate) {
        hoverCol = hoverRow = -1;
        return;
    }
    PuzzleBoardBase::Hover(x, y);
}

void PuzzleBoard::MouseDown(int x, int y, int clickCount)
{
    int col = 0, row = 0;
    if (state != kIdle || !CellAt(x, y, true, col, row) || !PieceAt(col, row).visible)
        return;
    ++pressCount;
    if (clickCount != 1)
        return;
    if (rotate) {
        if (listener != nullptr)
            listener->OnPieceSelected();
        // The count is not wrapped, so quick clicks add up and the piece keeps turning the same
        // way.
        ++PieceAt(col, row).quarters;
        return;
    }
    if (!HasSelection()) {
        if (!PieceAt(col, row).Moving()) {
            Select(col, row);
            if (listener != nullptr)
                listener->OnPieceSelected();
        }
        return;
    }
    if (Neighbours(selectedCol, selectedRow, col, row)) {
        StartMove(col, row);
        return;
    }
    // A press out of reach moves the selection there, so the next press is measured from the new
    // piece.
    Select(col, row);
    if (listener != nullptr)
        listener->OnWrongMove();
}

void PuzzleBoard::Drag(int x, int y)
{
    if (rotate || !HasSelection() || state != kIdle || pressCount == 0)
        return;
    int col = 0, row = 0;
    if (!CellAt(x, y, false, col, row))
        return;
    if (Neighbours(selectedCol, selectedRow, col, row)) {
        MouseDown(x, y, 1);
        pressCount = 0;
    }
}
