/*
 * Cuts a picture into a grid of pieces and runs the swaps, turns, fades and drawing that the
 * puzzle boards share. A piece's index in the vector is its current cell and its id the cell it
 * belongs on; the board is solved when they agree and, with rotation, the pieces are upright.
 * StartMove exchanges only the targets of two pieces, UpdateF flies them there, and Update then
 * exchanges them in the vector and tells the listener if the picture is complete. Build must come
 * first, as it sizes the vector.
 */
#include "game/minigames/puzzles/PuzzleBoardBase.h"

#include "framework/app/KorvoAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/display/DDImage.h"
#include "platform/system/CRand.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace Korvo;

namespace {

constexpr float kQuarterTurn = 1.57079632679f;
// Radians per update: a quarter turn takes 32 updates, 31 of them covering 1.55 and the last
// landing on the target.
constexpr float kTurnStep = 0.05f;

// A copy of the rectangle of the picture, as a display image when the
// application has a display, else in memory.
MemoryImage* CutPiece(MemoryImage* picture, const Rect& rect)
{
    if (picture == nullptr)
        return nullptr;
    // The image passes to the caller; Build stores it in the piece, which keeps it.
    MemoryImage* piece = nullptr;
    if (gKorvoAppBase != nullptr)
        piece = gKorvoAppBase->CopyImageRect(picture, rect);
    if (piece == nullptr) {
        piece = new MemoryImage();
        piece->Create(rect.mWidth, rect.mHeight);
        Graphics g(piece);
        // Drawing at the negated corner brings the wanted part of the picture to the piece's own
        // origin.
        g.DrawImage(picture, -rect.mX, -rect.mY);
    }
    // The outline that keeps the pieces apart is drawn once, here. The
    // drawing keeps the image's copies in step itself: told that its bits
    // changed, a display image whose pixels lay on its surface would take
    // its empty bits for them, and the piece would show nothing.
    Graphics g(piece);
    g.SetColor(Color(0, 0, 0, 255));
    g.DrawRect(0, 0, rect.mWidth - 1, rect.mHeight - 1);
    return piece;
}

// The C library's random shuffle: each place from the second on swaps with
// a random one at or before it.
void ShuffleOrder(std::vector<PuzzlePiece>& pieces)
{
    for (size_t i = 1; i < pieces.size(); ++i) {
        const size_t j = static_cast<size_t>(platform::CRand()) % (i + 1);
        std::swap(pieces[i], pieces[j]);
    }
}

} // namespace

// Quarters keep counting past 3, so the target only falls as a piece is turned: going from 3 to 4
// carries on to a full circle instead of spinning back.
float PuzzlePiece::TargetAngle() const
{
    return static_cast<float>(quarters) * -kQuarterTurn;
}

PuzzleBoardBase::PuzzleBoardBase() = default;
PuzzleBoardBase::~PuzzleBoardBase() = default;

// True for exactly one step along one axis; the same cell and diagonal ones are not neighbours.
bool PuzzleBoardBase::Neighbours(int col1, int row1, int col2, int row2)
{
    const int dc = std::abs(col1 - col2), dr = std::abs(row1 - row2);
    return (dc == 1 && dr == 0) || (dc == 0 && dr == 1);
}

void PuzzleBoardBase::Build(MemoryImage* newPicture, int newRows, int newCols, bool newRotate, bool shuffle)
{
    // A grid without at least two cells could not be scrambled, so it becomes 2 by 2.
    if (newRows < 1 || newCols < 1 || newRows * newCols < 2) {
        newRows = 2;
        newCols = 2;
    }
    picture = newPicture;
    rows = newRows;
    cols = newCols;
    rotate = newRotate;
    // A picture with less than a pixel for each column or row is treated like none: the blank size
    // is used and the pieces get no image.
    const bool cut = picture != nullptr && picture->GetWidth() >= cols && picture->GetHeight() >= rows;
    // The division drops the remainder: a picture 100 wide in 3 columns gives pieces of 33, and
    // its last pixel column is left out.
    pieceWidth = (cut ? picture->GetWidth() : kBlankWidth) / cols;
    pieceHeight = (cut ? picture->GetHeight() : kBlankHeight) / rows;
    pieces.clear();
    pieces.resize(static_cast<size_t>(rows * cols));
    // -1 stands for no cell.
    selectedCol = selectedRow = targetCol = targetRow = hoverCol = hoverRow = -1;
    state = kIdle;
    pressCount = 0;
    for (int i = 0; i < Count(); ++i) {
        PuzzlePiece& piece = pieces[static_cast<size_t>(i)];
        piece.id = i;
        piece.source = Rect((i % cols) * pieceWidth, (i / cols) * pieceHeight, pieceWidth, pieceHeight);
        piece.image.reset(cut ? CutPiece(picture, piece.source) : nullptr);
        if (rotate) {
            // The scaling gives 0 to 3, and 4 only when CRand returns kCRandMax itself, which is
            // folded back to 0.
            int k = platform::CRand() * 4 / platform::kCRandMax;
            if (k == 4)
                k = 0;
            piece.quarters = k;
            // Starting at the target angle keeps the pieces from spinning into place when the
            // board opens.
            piece.angle = piece.TargetAngle();
        }
    }
    // Layout is virtual, so a derived board's version runs here, before the rest of its own Build.
    Layout(shuffle);
}

// Puts the pieces where their place in the vector says, with position, start and target equal so
// that none is in flight. It has to follow a change of order, which by itself moves nothing on the
// screen.
void PuzzleBoardBase::PlaceOnCells()
{
    for (int i = 0; i < Count(); ++i) {
        PuzzlePiece& piece = pieces[static_cast<size_t>(i)];
        piece.x = piece.targetX = piece.startX = CellX(i);
        piece.y = piece.targetY = piece.startY = CellY(i);
        piece.dx = piece.dy = 0;
    }
}

void PuzzleBoardBase::Layout(bool shuffle)
{
    if (shuffle && Count() > 1) {
        // Shuffles again if chance gave the finished picture. The count check above matters: a
        // single upright piece is always solved and would loop forever.
        do
            ShuffleOrder(pieces);
        while (IsSolved());
    }
    PlaceOnCells();
}

void PuzzleBoardBase::SetAlphaFade(float from, float to, int ticks)
{
    alpha = from;
    targetAlpha = to;
    // The change for each update, with at least one tick to avoid dividing by zero: 255 to 0 in 50
    // ticks gives -5.1.
    alphaStep = std::fabs(to - from) / static_cast<float>(std::max(ticks, 1));
    if (to < from)
        alphaStep = -alphaStep;
}

bool PuzzleBoardBase::IsSolved() const
{
    for (int i = 0; i < Count(); ++i) {
        const PuzzlePiece& piece = pieces[static_cast<size_t>(i)];
        if (piece.id != i)
            return false;
        if (rotate && !piece.Upright())
            return false;
    }
    return true;
}

// Division rounds toward zero, so without nonNegative a point less than one cell left of or above
// the board still lands in the first column or row: -20 / 50 is 0. Presses pass true to refuse
// such points. On false, col and row may hold a cell off the board.
bool PuzzleBoardBase::CellAt(int x, int y, bool nonNegative, int& col, int& row) const
{
    if (pieceWidth <= 0 || pieceHeight <= 0)
        return false;
    const int ox = x - originX, oy = y - originY;
    if (nonNegative && (ox < 0 || oy < 0))
        return false;
    col = ox / pieceWidth;
    row = oy / pieceHeight;
    return col >= 0 && col < cols && row >= 0 && row < rows;
}

void PuzzleBoardBase::Hover(int x, int y)
{
    hoverCol = hoverRow = -1;
    int col = 0, row = 0;
    // A board still fading shows no hover.
    if (CellAt(x, y, false, col, row) && alpha == 255.0f) {
        hoverCol = col;
        hoverRow = row;
    }
}

// Expects a valid selected cell and sends its piece and the one at (col, row) to each other's
// places. The vector keeps its order until Update sees both landed, so PieceAt still finds each
// piece under its old cell during the flight.
void PuzzleBoardBase::StartMove(int col, int row)
{
    targetCol = col;
    targetRow = row;
    PuzzlePiece& a = PieceAt(selectedCol, selectedRow);
    PuzzlePiece& b = PieceAt(col, row);
    if (selectedCol != col)
        std::swap(a.targetX, b.targetX);
    if (selectedRow != row)
        std::swap(a.targetY, b.targetY);
    // Each axis gets a sign only, and the other piece the opposite one: moving from column 0 to 1
    // gives 1 here and -1 there.
    const int dc = col > selectedCol ? 1 : (col < selectedCol ? -1 : 0);
    const int dr = row > selectedRow ? 1 : (row < selectedRow ? -1 : 0);
    a.dx = dc;
    a.dy = dr;
    b.dx = -dc;
    b.dy = -dr;
    a.startX = a.x;
    a.startY = a.y;
    b.startX = b.x;
    b.startY = b.y;
    state = kMoving;
    if (listener != nullptr)
        listener->OnPieceMoved();
}

void PuzzleBoardBase::Update()
{
    ++tick;
    // The clamp makes a fade to 0 or 255 end exactly on its target in spite of rounding, so this
    // test turns false.
    if (alpha != targetAlpha)
        alpha = std::clamp(alpha + alphaStep, 0.0f, 255.0f);
    if (state == kMoving) {
        const bool moving = std::any_of(pieces.begin(), pieces.end(),
                                        [](const PuzzlePiece& p) { return p.visible && p.Moving(); });
        // UpdateF does the flying; until the last visible piece lands, only the fade advances
        // here.
        if (moving)
            return;
        const int a = selectedRow * cols + selectedCol, b = targetRow * cols + targetCol;
        std::swap(pieces[static_cast<size_t>(a)], pieces[static_cast<size_t>(b)]);
        for (int i : {a, b}) {
            PuzzlePiece& piece = pieces[static_cast<size_t>(i)];
            // Both pieces are set exactly on their new cells, so no error carries over to the next
            // swap.
            piece.x = piece.targetX = piece.startX = CellX(i);
            piece.y = piece.targetY = piece.startY = CellY(i);
        }
        selectedCol = selectedRow = targetCol = targetRow = hoverCol = hoverRow = -1;
        if (IsSolved()) {
            // The state is set before the call, so the listener already finds the board solved.
            state = kSolved;
            if (listener != nullptr)
                listener->OnPuzzleCompleted();
        } else {
            state = kIdle;
        }
        return;
    }
    if (state == kIdle) {
        // The selection's glow changes by 5 on every second update, so rising from 0 to 255 takes
        // 102 updates.
        if (tick % 2 == 0) {
            pulseAlpha += 5.0f * static_cast<float>(pulseDirection);
            if (pulseAlpha > 255.0f) {
                pulseAlpha = 255.0f;
                pulseDirection = -1;
            } else if (pulseAlpha < 0.0f) {
                pulseAlpha = 0.0f;
                pulseDirection = 1;
            }
            selectionColor = Color(5, 5, 186, static_cast<int>(pulseAlpha));
        }
        // Pieces turn only while the board is idle; a turn under way waits during a swap.
        TurnStep();
    }
}

// A selected piece on an idle board counts as motion because its highlight pulses.
bool PuzzleBoardBase::Moving() const
{
    if ((alpha != targetAlpha && alphaStep != 0.0f) || state == kMoving || (state == kIdle && HasSelection()))
        return true;
    return std::any_of(pieces.begin(), pieces.end(),
                       [](const PuzzlePiece& p) { return p.visible && (p.Moving() || p.Turning()); });
}

Korvo::Rect PuzzleBoardBase::DrawnBounds() const
{
    // A piece turned about its middle stays inside the circle through its
    // corners; two pixels more cover a place between pixels and its rounding.
    auto turnedBox = [](float x, float y, int width, int height) {
        // A piece of 60 by 80 has a diagonal of 100, so it reaches 52 from its middle and its box
        // is 105 on a side.
        const int reach = static_cast<int>(std::ceil(std::hypot(width, height) / 2.0)) + 2;
        const int cx = static_cast<int>(std::floor(x + static_cast<float>(width) / 2.0f));
        const int cy = static_cast<int>(std::floor(y + static_cast<float>(height) / 2.0f));
        return Korvo::Rect(cx - reach, cy - reach, 2 * reach + 1, 2 * reach + 1);
    };
    // The cells, turned or not, for their highlights.
    Korvo::Rect box;
    for (int i = 0; i < cols * rows; ++i) {
        const Korvo::Rect cell = turnedBox(CellX(i), CellY(i), pieceWidth, pieceHeight);
        // The first cell replaces the default rectangle, which would otherwise take part in the
        // union.
        box = i == 0 ? cell : box.Bounding(cell);
    }
    for (const PuzzlePiece& piece : pieces) {
        const int width = piece.image != nullptr ? piece.image->GetWidth() : pieceWidth;
        const int height = piece.image != nullptr ? piece.image->GetHeight() : pieceHeight;
        // The shadow: offset by up to 10 pixels, as large as its picture (a
        // plain one as large as the piece's part of the picture).
        const int shadowWidth = shadowImage != nullptr ? shadowImage->GetWidth() : std::max(width, piece.source.mWidth);
        const int shadowHeight =
            shadowImage != nullptr ? shadowImage->GetHeight() : std::max(height, piece.source.mHeight);
        // The 13 makes up for the pixel taken off at the left and top, then adds the offset of 10
        // and two pixels to spare.
        const Korvo::Rect shadow(static_cast<int>(std::floor(piece.x)) - 1, static_cast<int>(std::floor(piece.y)) - 1,
                                 shadowWidth + 13, shadowHeight + 13);
        box = box.Bounding(turnedBox(piece.x, piece.y, width, height)).Bounding(shadow);
    }
    return box;
}

void PuzzleBoardBase::TurnStep()
{
    bool arrived = false;
    for (PuzzlePiece& piece : pieces) {
        if (!piece.visible || !piece.Turning())
            continue;
        const float target = piece.TargetAngle();
        // Targets fall with each quarter, so a turn runs downward; an angle at or below its target
        // is set straight to it.
        if (piece.angle > target) {
            piece.angle -= kTurnStep;
            if (piece.angle <= target) {
                piece.angle = target;
                arrived = true;
            }
        } else {
            piece.angle = target;
            arrived = true;
        }
    }
    // The order is checked only when a turn has just ended, as nothing else here can complete the
    // picture.
    if (arrived && IsSolved()) {
        state = kSolved;
        if (listener != nullptr)
            listener->OnPuzzleCompleted();
    }
}

// Moves each piece along its dx and dy. An axis ends on its own when the piece reaches or passes
// the target in its direction, and is snapped there, so a long step cannot overshoot.
void PuzzleBoardBase::UpdateF(float step)
{
    for (PuzzlePiece& piece : pieces) {
        if (!piece.visible || !piece.Moving())
            continue;
        piece.x += static_cast<float>(piece.dx) * piece.speed * step;
        piece.y += static_cast<float>(piece.dy) * piece.speed * step;
        if (piece.dy != 0 && (piece.dy > 0 ? piece.y >= piece.targetY : piece.y <= piece.targetY)) {
            piece.y = piece.targetY;
            piece.dy = 0;
        }
        if (piece.dx != 0 && (piece.dx > 0 ? piece.x >= piece.targetX : piece.x <= piece.targetX)) {
            piece.x = piece.targetX;
            piece.dx = 0;
        }
    }
}

void PuzzleBoardBase::DrawPiece(Graphics* g, const PuzzlePiece& piece) const
{
    if (piece.image == nullptr) {
        // No picture: a plain tile in the palette, told apart by its shade.
        const int shade = 150 + (piece.id * 37) % 90;
        g->SetColor(Color(shade, 200, 170, static_cast<int>(alpha)));
        g->FillRect(static_cast<int>(piece.x), static_cast<int>(piece.y), pieceWidth - 1, pieceHeight - 1);
        // White goes back in so that the next image is not tinted by the tile's colour.
        g->SetColor(Color(255, 255, 255, static_cast<int>(alpha)));
        return;
    }
    const bool accelerated = gKorvoAppBase != nullptr && gKorvoAppBase->Is3DAccelerated();
    Image* image = piece.image.get();
    // Tests the count, not the picture's look: a piece at rest after four quarters still takes the
    // rotated path.
    if (piece.quarters == 0 && !piece.Turning()) {
        if (accelerated)
            g->DrawImageF(image, piece.x, piece.y);
        else
            g->DrawImage(image, static_cast<int>(piece.x), static_cast<int>(piece.y));
        return;
    }
    const float cx = static_cast<float>(image->GetWidth()) / 2.0f, cy = static_cast<float>(image->GetHeight()) / 2.0f;
    if (accelerated)
        g->DrawImageRotatedF(image, piece.x, piece.y, piece.angle, cx, cy);
    else
        g->DrawImageRotated(image, static_cast<int>(piece.x), static_cast<int>(piece.y), piece.angle,
                            static_cast<int>(cx), static_cast<int>(cy));
}

// The offset applies to a shadow image; the plain shadow sits 10 pixels off whatever is passed.
void PuzzleBoardBase::DrawShadow(Graphics* g, const PuzzlePiece& piece, int offset) const
{
    if (shadowImage != nullptr) {
        g->DrawImage(shadowImage, static_cast<int>(piece.x) + offset, static_cast<int>(piece.y) + offset);
        return;
    }
    // The shadow fades with the board: 200 at full alpha, 100 at 128.
    g->SetColor(Color(80, 80, 80, 200 * static_cast<int>(alpha) / 255));
    g->FillRect(static_cast<int>(piece.x) + 10, static_cast<int>(piece.y) + 10, piece.source.mWidth, piece.source.mHeight);
    g->SetColor(Color(255, 255, 255, static_cast<int>(alpha)));
}

// Marks the cell rather than the piece's position. For a turning piece the cell's four corners are
// rotated about its middle by the piece's angle. The colour stays set afterwards, so Draw's
// PopState has to restore it.
void PuzzleBoardBase::DrawHighlight(Graphics* g, int col, int row, const Color& color)
{
    g->SetColor(color);
    const PuzzlePiece& piece = PieceAt(col, row);
    const int x = originX + col * pieceWidth, y = originY + row * pieceHeight;
    if (!piece.Turning()) {
        g->FillRect(x, y, pieceWidth, pieceHeight);
        return;
    }
    const float cx = static_cast<float>(x) + static_cast<float>(pieceWidth) / 2.0f;
    const float cy = static_cast<float>(y) + static_cast<float>(pieceHeight) / 2.0f;
    const float c = std::cos(piece.angle), s = std::sin(piece.angle);
    Point corners[4];
    const float hx[4] = {-1, 1, 1, -1}, hy[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        const float px = hx[i] * static_cast<float>(pieceWidth) / 2.0f, py = hy[i] * static_cast<float>(pieceHeight) / 2.0f;
        corners[i] = Point(static_cast<int>(cx + px * c - py * s), static_cast<int>(cy + px * s + py * c));
    }
    g->PolyFill(corners, 4, true);
}

// Turning pieces come last because their corners reach over the neighbours.
void PuzzleBoardBase::DrawPieces(Graphics* g) const
{
    for (const PuzzlePiece& piece : pieces)
        if (piece.visible && !piece.Turning())
            DrawPiece(g, piece);
    for (const PuzzlePiece& piece : pieces)
        if (piece.visible && piece.Turning())
            DrawPiece(g, piece);
}

void PuzzleBoardBase::Draw(Graphics* g)
{
    g->PushState();
    g->SetColorizeImages(true);
    g->SetDrawMode(DRAWMODE_NORMAL);
    g->SetColor(Color(255, 255, 255, static_cast<int>(alpha)));
    for (int i = 0; i < Count(); ++i) {
        const PuzzlePiece& piece = pieces[static_cast<size_t>(i)];
        // Other resting pieces have neighbours to the right and below that cover their shadow.
        if (piece.visible && !piece.Turning() && (i % cols == cols - 1 || i / cols == rows - 1))
            DrawShadow(g, piece, 10);
    }
    DrawPieces(g);
    if (state == kIdle) {
        g->SetDrawMode(DRAWMODE_ADDITIVE);
        // The selected cell has its own highlight; adding the hover light to it would brighten it
        // twice.
        if (hoverCol >= 0 && !(hoverCol == selectedCol && hoverRow == selectedRow))
            DrawHighlight(g, hoverCol, hoverRow, Color(127, 127, 127, 127));
        if (HasSelection())
            DrawHighlight(g, selectedCol, selectedRow, selectionColor);
    }
    g->PopState();
}

// Works in the middle of a swap too: sorting by id puts each piece on its own cell, and dropping
// the selection and leaving kMoving cancels the pending exchange. The listener gets the same call
// as for a real solution, on each call of Skip.
void PuzzleBoardBase::Skip()
{
    std::sort(pieces.begin(), pieces.end(), [](const PuzzlePiece& a, const PuzzlePiece& b) { return a.id < b.id; });
    selectedCol = selectedRow = targetCol = targetRow = hoverCol = hoverRow = -1;
    for (PuzzlePiece& piece : pieces) {
        piece.quarters = 0;
        piece.angle = 0.0f;
    }
    PlaceOnCells();
    state = kSolved;
    if (listener != nullptr)
        listener->OnPuzzleCompleted();
}
