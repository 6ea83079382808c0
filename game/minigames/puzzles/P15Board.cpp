/*
 * Runs the sliding puzzle on the shared swap machinery: the hole is an ordinary piece flagged as
 * such, and a slide is its swap with a neighbour. Build flags the hole, then Layout scrambles by
 * walking it about. A press makes the hole the selected cell and hands the clicked neighbour to
 * StartMove, after which the base's UpdateF and Update carry the swap out. Draw leaves the hole's
 * piece out.
 */
#include "game/minigames/puzzles/P15Board.h"

#include "graphics/Graphics.h"
#include "platform/system/CRand.h"

#include <algorithm>

using namespace Korvo;

void P15Board::Build(MemoryImage* newPicture, int newRows, int newCols, bool, bool shuffle)
{
    // Nothing in this game turns a piece, so none starts turned.
    PuzzleBoardBase::Build(newPicture, newRows, newCols, false, false);
    // The base has already called Layout without a shuffle, so the last piece is still the
    // bottom-right one. The hole must be flagged before the next line, since the shuffle does
    // nothing without one.
    pieces.back().hole = true;
    Layout(shuffle);
}

int P15Board::HoleIndex() const
{
    for (int i = 0; i < Count(); ++i)
        if (pieces[static_cast<size_t>(i)].hole)
            return i;
    return -1;
}

void P15Board::Slide(int index)
{
    const int hole = HoleIndex();
    if (hole < 0 || index < 0 || index >= Count() || !Neighbours(index % cols, index / cols, hole % cols, hole / cols))
        return;
    // Only the order changes; the pieces' coordinates stay stale until PlaceOnCells runs.
    std::swap(pieces[static_cast<size_t>(index)], pieces[static_cast<size_t>(hole)]);
}

void P15Board::Layout(bool shuffle)
{
    if (shuffle && Count() > 1 && HoleIndex() >= 0) {
        // Random slides from the finished picture: whatever they reach,
        // sliding back reaches the picture again. A slide never undoes the
        // one before while there is another way to go.
        std::sort(pieces.begin(), pieces.end(), [](const PuzzlePiece& a, const PuzzlePiece& b) { return a.id < b.id; });
        // A 4 by 4 board gets 640 slides; the cap takes over above 500 pieces.
        const int slides = std::min(40 * Count(), kMaxShuffleSlides);
        int hole = HoleIndex();
        int previous = -1;
        for (int n = 0; n < slides; ++n) {
            const int hc = hole % cols, hr = hole / cols;
            int options[4];
            int count = 0;
            const int around[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto& d : around) {
                const int c = hc + d[0], r = hr + d[1];
                if (c >= 0 && c < cols && r >= 0 && r < rows && r * cols + c != previous)
                    options[count++] = r * cols + c;
            }
            // A dead end, such as the end of a single-row board: the only way on is back.
            if (count == 0) {
                options[0] = previous;
                count = 1;
            }
            const int next = options[platform::CRand() % count];
            std::swap(pieces[static_cast<size_t>(next)], pieces[static_cast<size_t>(hole)]);
            previous = hole;
            hole = next;
        }
        // One slide more from the finished picture leaves it unfinished.
        if (IsSolved()) {
            // Solved means the hole is in the last cell, so it has a piece to its left, or above
            // it on a single-column board: hole 8 of a 3 by 3 board trades with 7.
            const int hole = HoleIndex();
            Slide(hole % cols > 0 ? hole - 1 : hole - cols);
        }
    }
    PlaceOnCells();
}

void P15Board::MouseDown(int x, int y, int clickCount)
{
    int col = 0, row = 0;
    const int hole = HoleIndex();
    if (state != kIdle || hole < 0 || !CellAt(x, y, true, col, row) || !PieceAt(col, row).visible)
        return;
    ++pressCount;
    // The hole takes the selection first, replacing whatever a wrong press left there, because
    // StartMove swaps the selected cell with the clicked one.
    Select(hole % cols, hole / cols);
    if (clickCount != 1 || rotate)
        return;
    if (Neighbours(selectedCol, selectedRow, col, row)) {
        StartMove(col, row);
        return;
    }
    Select(col, row);
    if (listener != nullptr)
        listener->OnWrongMove();
}

void P15Board::Drag(int x, int y)
{
    if (!HasSelection() || state != kIdle || pressCount == 0)
        return;
    int col = 0, row = 0;
    if (CellAt(x, y, false, col, row) && Neighbours(selectedCol, selectedRow, col, row)) {
        MouseDown(x, y, 1);
        // MouseDown has just raised the count; clearing it allows one dragged slide for each
        // press.
        pressCount = 0;
    }
}

void P15Board::Hover(int x, int y)
{
    hoverCol = hoverRow = -1;
    int col = 0, row = 0;
    if (CellAt(x, y, false, col, row)) {
        hoverCol = col;
        hoverRow = row;
    }
}

void P15Board::Draw(Graphics* g)
{
    g->PushState();
    g->SetColorizeImages(alpha != 255.0f);
    g->SetDrawMode(DRAWMODE_NORMAL);
    g->SetColor(Color(255, 255, 255, static_cast<int>(alpha)));
    const int hole = HoleIndex();
    auto isHole = [&](int c, int r) { return c < cols && r < rows && r * cols + c == hole; };
    for (int i = 0; i < Count(); ++i) {
        const PuzzlePiece& piece = pieces[static_cast<size_t>(i)];
        if (!piece.visible || piece.hole)
            continue;
        const int c = i % cols, r = i / cols;
        // A shadow can show only at the right and bottom edges or where the hole lies right, below
        // or diagonally below.
        if (c == cols - 1 || r == rows - 1 || isHole(c + 1, r) || isHole(c, r + 1) || isHole(c + 1, r + 1))
            DrawShadow(g, piece, 4);
    }
    for (const PuzzlePiece& piece : pieces)
        if (piece.visible && !piece.hole && !piece.Turning())
            DrawPiece(g, piece);
    g->PopState();
}
