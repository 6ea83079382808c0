#include "game/minigames/factory/MiniGameFactory.h"

#include "game/minigames/GreatWidget.h"
#include "game/minigames/MemoryWidget.h"
#include "game/minigames/MiniGame.h"
#include "game/minigames/PuzzleInfoList.h"
#include "game/minigames/PuzzleWidget.h"

#include <memory>

namespace {

// A picture puzzle of the list's entry (taken modulo the list's length),
// started; null while the list is empty.
template <typename Widget>
MiniGame* MakePicturePuzzle(int entry)
{
    const PuzzleInfo* info = gPuzzleInfoList.GetAt(entry);
    if (info == nullptr)
        return nullptr;
    auto game = std::make_unique<Widget>();
    game->SetPuzzle(*info);
    game->Activate();
    return game.release();
}

} // namespace

MiniGame* MiniGameFactory::Create(int id)
{
    if (id < 0 || id > 15) {
        return nullptr;
    }
    // Each game family adds its ids here as it is built.
    switch (id) {
    // The picture puzzles and the entries of "data/puzzles.txt" they show.
    case 0:
        return MakePicturePuzzle<PuzzleWidjet_t>(0);
    case 1:
        return MakePicturePuzzle<PuzzleWidjet_t>(7);
    case 2:
        return MakePicturePuzzle<P15Widjet_t>(1);
    case 3:
        return MakePicturePuzzle<P15Widjet_t>(2);
    case 5:
        return MakePicturePuzzle<PuzzleAnyWidjet_t>(4);
    case 6:
        return MakePicturePuzzle<PuzzleAnyWidjet_t>(6);
    case 7:
        return MakePicturePuzzle<PuzzleAnyWidjet_t>(3);
    case 8:
        return MakePicturePuzzle<PuzzleAnyWidjet_t>(5);
    // The great tree needs no data handed over.
    case 4: {
        auto great = std::make_unique<GreatWidget>();
        great->Activate();
        return great.release();
    }
    case 12:
    case 13:
    case 14:
    case 15: {
        // Memory pairs on the memory layouts 1 to 4.
        auto* game = new MemoryWidget2();
        if (!game->SetLayoutNumber(id - 12)) {
            game->Destroy();
            return nullptr;
        }
        game->Start();
        return game;
    }
    default:
        return nullptr;
    }
}

bool MiniGameFactory::IsISpyGame(int id)
{
    return id == 10 || id == 11;
}
