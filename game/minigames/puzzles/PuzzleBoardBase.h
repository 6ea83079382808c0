// The piece board of the picture puzzles: the picture cut into a grid of
// pieces, each with its own image, laid out from an origin on the screen,
// moved and turned by the rules of one game, and tested for the finished
// picture. PuzzleBoardBase holds what the three games share; each game's
// board derives from it in a file of its own: PuzzleBoard the swap puzzle's
// (neighbours swap; with rotation, pieces turn in place), P15Board the
// sliding puzzle's, PuzzleAnyBoard the free swap's.
//
// Time counts board updates (10 ms); moves advance in UpdateF by 8 pixels
// a frame step, a quarter turn takes 32 updates. Angles are radians, and a
// piece's target is held as a count of quarter turns, so four turns are
// exactly upright again.
#pragma once

#include "graphics/Color.h"
#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"

#include <memory>
#include <vector>

namespace Korvo {
class Graphics;
class Image;
} // namespace Korvo

// What a board tells its game.
class PuzzleListener {
public:
    virtual ~PuzzleListener() = default;
    virtual void OnWrongMove() {}
    virtual void OnPieceMoved() {}
    virtual void OnPieceSelected() {}
    virtual void OnPuzzleCompleted() {}
};

struct PuzzlePiece {
    static constexpr float kSpeed = 8.0f;

    int id = 0;
    float x = 0.0f, y = 0.0f;
    float targetX = 0.0f, targetY = 0.0f;
    // Where the current straight move began (the free swap's).
    float startX = 0.0f, startY = 0.0f;
    float angle = 0.0f;
    // Quarter turns clockwise-back the piece is turned by (target angle =
    // quarters x -90 degrees).
    int quarters = 0;
    float speed = kSpeed;
    int dx = 0, dy = 0;
    bool visible = true;
    // The sliding puzzle's hole.
    bool hole = false;
    Korvo::Rect source;
    std::unique_ptr<Korvo::MemoryImage> image;

    float TargetAngle() const;
    bool Turning() const { return angle != TargetAngle(); }
    bool Moving() const { return dx != 0 || dy != 0; }
    bool Upright() const { return quarters % 4 == 0 && !Turning(); }
};

class PuzzleBoardBase {
public:
    enum State { kIdle = 0, kMoving = 1, kSolved = 2 };
    // The size a board takes when it has no picture to cut (a picture that
    // could not be loaded): plain coloured pieces instead.
    static constexpr int kBlankWidth = 400;
    static constexpr int kBlankHeight = 300;

    PuzzleBoardBase();
    virtual ~PuzzleBoardBase();
    PuzzleBoardBase(const PuzzleBoardBase&) = delete;
    PuzzleBoardBase& operator=(const PuzzleBoardBase&) = delete;

    // Cuts the picture (not owned; null: blank pieces) into rows x cols
    // pieces and lays them out, shuffled when asked. A grid below 1 x 2
    // pieces is made 2 x 2: such grids never reach a board from the list.
    virtual void Build(Korvo::MemoryImage* picture, int rows, int cols, bool rotate, bool shuffle);
    // Optionally scrambles the order, then puts every piece on its cell.
    virtual void Layout(bool shuffle);
    void SetAlphaFade(float from, float to, int ticks);
    // Every piece on its own cell, in order; with rotation also upright.
    bool IsSolved() const;

    virtual void Hover(int x, int y);
    virtual void MouseDown(int x, int y, int clickCount) = 0;
    virtual void Drag(int x, int y) = 0;
    void ReleaseLeft() { pressCount = 0; }

    void Update();
    virtual void UpdateF(float step);
    // Something of the board changes at the next update: its fade, a piece
    // moving or turning, the selected piece's pulse.
    bool Moving() const;
    // The box of all the board can draw with its pieces where they are now:
    // each piece turned any way about its middle, its shadow, and the
    // highlights of the cells.
    Korvo::Rect DrawnBounds() const;
    virtual void Draw(Korvo::Graphics* g);
    // The picture put together at once.
    virtual void Skip();

    // The cell under a screen point, or false outside the grid (or before
    // the origin when nonNegative is asked).
    bool CellAt(int x, int y, bool nonNegative, int& col, int& row) const;
    PuzzlePiece& PieceAt(int col, int row) { return pieces[static_cast<size_t>(row * cols + col)]; }
    int Count() const { return static_cast<int>(pieces.size()); }
    // Where the cell's top-left corner lies on the screen.
    float CellX(int index) const { return static_cast<float>(originX + (index % cols) * pieceWidth); }
    float CellY(int index) const { return static_cast<float>(originY + (index / cols) * pieceHeight); }
    static bool Neighbours(int col1, int row1, int col2, int row2);

    std::vector<PuzzlePiece> pieces;
    int selectedCol = -1, selectedRow = -1;
    int targetCol = -1, targetRow = -1;
    int hoverCol = -1, hoverRow = -1;
    int tick = 0;
    PuzzleListener* listener = nullptr;
    int pressCount = 0;
    int state = kIdle;
    int originX = 235, originY = 105;
    int rows = 2, cols = 2;
    int pieceWidth = 0, pieceHeight = 0;
    bool rotate = false;
    Korvo::MemoryImage* picture = nullptr;
    Korvo::Image* shadowImage = nullptr;
    Korvo::Color selectionColor{5, 5, 186, 0};
    float pulseAlpha = 0.0f;
    int pulseDirection = 1;
    float alpha = 255.0f, targetAlpha = 255.0f, alphaStep = 0.0f;

protected:
    void Select(int col, int row)
    {
        selectedCol = col;
        selectedRow = row;
    }
    bool HasSelection() const { return selectedCol >= 0; }
    // Starts the move of the selected piece and the one on (col, row).
    void StartMove(int col, int row);
    // The turning step: true when a turn finished with the picture whole.
    void TurnStep();
    // The pieces in their drawing order: resting ones, then turning ones
    // over them.
    virtual void DrawPieces(Korvo::Graphics* g) const;
    void DrawPiece(Korvo::Graphics* g, const PuzzlePiece& piece) const;
    void DrawShadow(Korvo::Graphics* g, const PuzzlePiece& piece, int offset) const;
    void DrawHighlight(Korvo::Graphics* g, int col, int row, const Korvo::Color& color);
    void PlaceOnCells();
};
