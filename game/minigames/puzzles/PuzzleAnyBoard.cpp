/*
 * Lets two pieces anywhere on the board trade places. The first press selects a piece and a press
 * on another starts the swap through the base's StartMove; UpdateF here replaces the base's
 * axis-by-axis motion with a straight flight, and the base's Update finishes the swap after
 * landing.
 */
#include "game/minigames/puzzles/PuzzleAnyBoard.h"

#include "graphics/Graphics.h"

#include <cmath>

using namespace Korvo;

void PuzzleAnyBoard::MouseDown(int x, int y, int clickCount)
{
    int col = 0, row = 0;
    if (state != kIdle || !CellAt(x, y, true, col, row) || !PieceAt(col, row).visible)
        return;
    ++pressCount;
    if (clickCount != 1) {
        // The right or middle button, or the second press of a double click.
        if (rotate)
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
    if (col != selectedCol || row != selectedRow) {
        StartMove(col, row);
        return;
    }
    // Pressing the selected piece again counts as a wrong move and leaves it selected.
    if (listener != nullptr)
        listener->OnWrongMove();
}

void PuzzleAnyBoard::Drag(int x, int y)
{
    if (!HasSelection() || state != kIdle || pressCount == 0)
        return;
    int col = 0, row = 0;
    if (CellAt(x, y, false, col, row) && (col != selectedCol || row != selectedRow)) {
        MouseDown(x, y, 1);
        pressCount = 0;
    }
}

void PuzzleAnyBoard::UpdateF(float step)
{
    for (PuzzlePiece& piece : pieces) {
        if (!piece.visible || !piece.Moving())
            continue;
        // The step follows the unit vector to the target, not dx and dy: with 30 and 40 left to go
        // and speed * step at 5, the piece moves by 3 and 4.
        const float vx = piece.targetX - piece.x, vy = piece.targetY - piece.y;
        const float length = std::sqrt(vx * vx + vy * vy);
        if (length > 0.0f) {
            piece.x += vx / length * piece.speed * step;
            piece.y += vy / length * piece.speed * step;
        }
        const float gone = (piece.x - piece.startX) * (piece.x - piece.startX) + (piece.y - piece.startY) * (piece.y - piece.startY);
        const float whole = (piece.targetX - piece.startX) * (piece.targetX - piece.startX) +
                            (piece.targetY - piece.startY) * (piece.targetY - piece.startY);
        // Squared distances from the start show when the target is reached or passed: a flight of
        // 100 that gets to 104 compares 10816 with 10000 and snaps back to the target.
        if (gone >= whole || length == 0.0f) {
            piece.x = piece.startX = piece.targetX;
            piece.y = piece.startY = piece.targetY;
            piece.dx = piece.dy = 0;
        }
    }
}

void PuzzleAnyBoard::DrawPieces(Graphics* g) const
{
    // Moving pieces pass over the resting ones, turning ones over both.
    for (const PuzzlePiece& piece : pieces)
        if (piece.visible && !piece.Turning() && !piece.Moving())
            DrawPiece(g, piece);
    for (const PuzzlePiece& piece : pieces)
        if (piece.visible && !piece.Turning() && piece.Moving())
            DrawPiece(g, piece);
    for (const PuzzlePiece& piece : pieces)
        if (piece.visible && piece.Turning())
            DrawPiece(g, piece);
}
