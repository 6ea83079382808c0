/*
 * Puts a running game into text by asking with dynamic_cast which kind it is, so a null game or a
 * kind not asked about gives an empty line or false. Both public functions list a puzzle's pieces
 * through the same Order, so their lists can be compared as text.
 */
#include "game/minigames/factory/MiniGameReport.h"

#include "game/minigames/ISpy/ISpyWidget.h"
#include "game/minigames/MiniGame.h"
#include "game/minigames/jewels/JewelsWidget.h"
#include "game/minigames/puzzles/PuzzleGameWidget.h"

namespace minigamereport {

namespace {

// The ids stand in the order of the board's piece list: pieces 2, 0, 1 give "2,0,1", and an empty
// board gives "".
std::string Order(const PuzzleBoardBase& board)
{
    std::string order;
    for (const PuzzlePiece& piece : board.pieces)
        order += (order.empty() ? "" : ",") + std::to_string(piece.id);
    return order;
}

} // namespace

std::string Opening(MiniGame* game)
{
    std::string line;
    if (auto* puzzle = dynamic_cast<PuzzleGameWidget*>(game)) {
        const PuzzleBoardBase& board = puzzle->Board();
        line += " grid " + std::to_string(board.cols) + "x" + std::to_string(board.rows) + " at " +
                std::to_string(board.originX) + "," + std::to_string(board.originY) + " piece " +
                std::to_string(board.pieceWidth) + "x" + std::to_string(board.pieceHeight) + " order " + Order(board);
    }
    auto* spy = dynamic_cast<ISpyWidget*>(game);
    if (spy != nullptr && spy->room != nullptr) {
        std::string listed;
        // Cells with an empty key are passed over, so no doubled comma appears.
        for (const ItemNameList::Cell& cell : spy->names.cells)
            if (!cell.key.empty())
                listed += (listed.empty() ? "" : ",") + cell.key;
        line += " room " + spy->room->name + " set " + std::to_string(spy->room->chosenSet) + " names " + listed;
    }
    if (auto* jewels = dynamic_cast<JewelsWidget*>(game)) {
        int stones = 0;
        for (const TreePiece* piece : jewels->board.pieces)
            stones += piece->isJewel ? 0 : 1;
        line += " stones " + std::to_string(stones);
    }
    return line;
}

// On false the caller's order is left as it was.
bool RestingOrder(MiniGame* game, std::string& order)
{
    auto* puzzle = dynamic_cast<PuzzleGameWidget*>(game);
    if (puzzle == nullptr || puzzle->Board().state == PuzzleBoardBase::kMoving)
        return false;
    order = Order(puzzle->Board());
    return true;
}

} // namespace minigamereport
