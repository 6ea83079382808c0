#include "game/minigames/factory/MiniGameFactory.h"

#include "game/minigames/ISpy/ISpyWidget.h"
#include "game/minigames/ISpy/RoomList.h"
#include "game/minigames/MiniGame.h"
#include "game/minigames/greattree/GreatWidget.h"
#include "game/minigames/jewels/JewelsWidget.h"
#include "game/minigames/memory/MemoryWidget2.h"
#include "game/minigames/puzzles/P15Widjet.h"
#include "game/minigames/puzzles/PuzzleAnyWidjet.h"
#include "game/minigames/puzzles/PuzzleInfoList.h"
#include "game/minigames/puzzles/PuzzleWidjet.h"

#include <iterator>
#include <memory>
#include <string>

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

// The entry of the picture list each picture puzzle id (0 to 8) shows;
// -1 for id 4, the great tree.
constexpr int kPuzzleEntryOfId[] = {0, 7, 1, 2, -1, 4, 6, 3, 5};

int PuzzleEntryOf(int id)
{
    return id >= 0 && id < static_cast<int>(std::size(kPuzzleEntryOfId)) ? kPuzzleEntryOfId[id] : -1;
}

// A hidden-object room: the room list gets the one room ready (its set
// drawn when it was not the room in use) and the game takes it at its
// start. A room that is missing, or whose item list is broken, makes no
// game: the host goes on as if the level had none. The host starts the
// game itself once its transition covers the screen.
MiniGame* CreateISpyGame(const std::string& roomName)
{
    gRoomList.ActivateRooms({roomName}, true);
    Room* room = gRoomList.SelectRoom(roomName);
    if (room == nullptr || room->HasItemsError())
        return nullptr;
    gRoomList.VisitActiveRooms();
    gRoomList.PrepareActiveRooms();
    return new ISpyWidget();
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
        return MakePicturePuzzle<PuzzleWidjet_t>(PuzzleEntryOf(0));
    case 1:
        return MakePicturePuzzle<PuzzleWidjet_t>(PuzzleEntryOf(1));
    case 2:
        return MakePicturePuzzle<P15Widjet_t>(PuzzleEntryOf(2));
    case 3:
        return MakePicturePuzzle<P15Widjet_t>(PuzzleEntryOf(3));
    case 5:
        return MakePicturePuzzle<PuzzleAnyWidjet_t>(PuzzleEntryOf(5));
    case 6:
        return MakePicturePuzzle<PuzzleAnyWidjet_t>(PuzzleEntryOf(6));
    case 7:
        return MakePicturePuzzle<PuzzleAnyWidjet_t>(PuzzleEntryOf(7));
    case 8:
        return MakePicturePuzzle<PuzzleAnyWidjet_t>(PuzzleEntryOf(8));
    // The great tree needs no data handed over.
    case 4: {
        auto great = std::make_unique<GreatWidget>();
        great->Activate();
        return great.release();
    }
    case 10:
        return CreateISpyGame("ispy2");
    case 11:
        return CreateISpyGame("ispy1");
    case 9: {
        // Jewel placing: no game without its board file and pictures.
        auto* jewels = new JewelsWidget();
        jewels->Start();
        if (!jewels->IsPlayable()) {
            jewels->Destroy();
            return nullptr;
        }
        return jewels;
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

void MiniGameFactory::KeepFiles(int id)
{
    const int kept = PuzzleEntryOf(id);
    for (int other = 0; other < static_cast<int>(std::size(kPuzzleEntryOfId)); ++other)
        if (const int entry = PuzzleEntryOf(other); entry >= 0 && entry != kept)
            if (const PuzzleInfo* info = gPuzzleInfoList.GetAt(entry))
                PuzzleGameWidget::LetGoFiles(*info);
    if (const int entry = PuzzleEntryOf(id); entry >= 0)
        if (const PuzzleInfo* info = gPuzzleInfoList.GetAt(entry))
            PuzzleGameWidget::KeepFiles(*info);
}
