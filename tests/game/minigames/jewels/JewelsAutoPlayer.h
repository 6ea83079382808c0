// Plays the jewel game as a player would, through the game's pointer
// operations only: each stone is pressed on a pixel where a press takes it,
// dragged so that its centre lands on a free place it may take, and
// released with a single click, with a few updates in between.
#pragma once

#include "game/minigames/jewels/JewelsWidget.h"

#include <string>

namespace jewelstest {

// A pixel of the stone where a press takes it (no piece later in the list
// is hit there); false when there is none.
inline bool GrabPoint(TreeBoard& board, TreePiece& stone, int& x, int& y)
{
    const int left = stone.centreX - stone.width / 2;
    const int top = stone.centreY - stone.height / 2;
    std::size_t at = 0;
    while (at < board.pieces.size() && board.pieces[at] != &stone)
        ++at;
    // From the middle outwards is where a player would press.
    for (int ring = 0; ring <= stone.width + stone.height; ++ring) {
        for (int dy = -ring; dy <= ring; ++dy) {
            for (int dx = -ring; dx <= ring; dx += (dy == -ring || dy == ring) ? 1 : 2 * ring) {
                const int px = stone.centreX + dx;
                const int py = stone.centreY + dy;
                if (px < left || py < top || px >= left + stone.width || py >= top + stone.height)
                    continue;
                if (!TreeBoard::PixelTest(stone, px, py))
                    continue;
                bool covered = false;
                for (std::size_t i = at + 1; i < board.pieces.size() && !covered; ++i)
                    covered = board.pieces[i]->movable && TreeBoard::PixelTest(*board.pieces[i], px, py);
                if (!covered) {
                    x = px;
                    y = py;
                    return true;
                }
            }
            if (ring == 0)
                break;
        }
    }
    return false;
}

// Places every stone; false with the reason when one cannot be.
inline bool PlaceEveryStone(JewelsWidget& game, std::string& why)
{
    MiniGame& host = game;
    TreeBoard& board = game.board;
    for (TreeJewel* jewel : std::vector<TreeJewel*>(board.jewels)) {
        for (TreeStone* stone : jewel->stones) {
            if (stone->placed)
                continue;
            int target = -1;
            for (std::size_t i = 0; i < jewel->places.size() && target < 0; ++i) {
                if (jewel->occupants[i] != nullptr)
                    continue;
                for (const TreePlace& own : stone->places)
                    if (own.x == jewel->places[i].x && own.y == jewel->places[i].y)
                        target = static_cast<int>(i);
            }
            if (target < 0) {
                why = "no free place for the stone " + stone->imageName;
                return false;
            }
            int gx = 0;
            int gy = 0;
            if (!GrabPoint(board, *stone, gx, gy)) {
                why = "no pixel of the stone " + stone->imageName + " can be pressed";
                return false;
            }
            const TreePlace at = TreeBoard::PlaceNow(*jewel, jewel->places[static_cast<std::size_t>(target)]);
            // The pointer keeps its offset from the stone's centre.
            const int tx = at.x + stone->width / 2 + gx - stone->centreX;
            const int ty = at.y + stone->height / 2 + gy - stone->centreY;
            host.MouseDown(gx, gy, 1);
            host.Update();
            host.MouseDrag((gx + tx) / 2, (gy + ty) / 2);
            host.Update();
            host.MouseDrag(tx, ty);
            host.MouseUp(tx, ty, 1);
            host.Update();
            if (!stone->placed) {
                why = "the stone " + stone->imageName + " did not stay on its place";
                return false;
            }
        }
    }
    return true;
}

} // namespace jewelstest
