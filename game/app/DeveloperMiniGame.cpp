#include "game/app/DeveloperMiniGame.h"

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "game/minigames/ISpy/ISpyWidget.h"
#include "game/minigames/JewelsWidget.h"
#include "game/minigames/MiniGame.h"
#include "game/minigames/PuzzleWidget.h"
#include "game/minigames/factory/MiniGameFactory.h"
#include "game/minigames/factory/MiniGameReport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Korvo;

namespace {

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Hears the game and its Skip button.
class DeveloperHost : public MiniGameListener, public DialogListener {
public:
    void OnMiniGameWon() override { Say("MiniGame " + std::to_string(mId) + " won"); }
    void OnMiniGameFinished() override { Say("MiniGame " + std::to_string(mId) + " finished"); }
    void DialogButtonPress(int, int) override {}
    void DialogButtonDepress(int, int buttonId) override
    {
        if (buttonId == 2 && mGame != nullptr) {
            mGame->skipped = 1;
            mGame->Skip();
        }
    }

    int mId = -1;
    MiniGame* mGame = nullptr;
    PuzzleGameWidget* mPuzzle = nullptr;
    std::string mLastOrder;
    ISpyWidget* mSpy = nullptr;
    std::vector<int> mStrikes;
    JewelsWidget* mJewels = nullptr;
    int mPlaced = 0;
};

int PlacedStones(const JewelsWidget& jewels)
{
    int placed = 0;
    for (const TreePiece* piece : jewels.board.pieces)
        placed += !piece->isJewel && piece->placed ? 1 : 0;
    return placed;
}

// The names a hidden-object room lists, in the panel's order, and each
// cell's stroke state.
void WatchNames(DeveloperHost& host)
{
    const std::vector<ItemNameList::Cell>& cells = host.mSpy->names.cells;
    host.mStrikes.resize(cells.size(), ItemNameList::kNotFound);
    for (size_t i = 0; i < cells.size(); ++i) {
        const ItemNameList::Cell& cell = cells[i];
        if (cell.strikeState == host.mStrikes[i])
            continue;
        host.mStrikes[i] = cell.strikeState;
        if (cell.strikeState == ItemNameList::kStruck)
            Say("MiniGame " + std::to_string(host.mId) + " struck " + cell.key + " cell " +
                std::to_string(cell.cellX) + "," + std::to_string(cell.cellY) + " " + std::to_string(cell.cellW) +
                "x" + std::to_string(cell.cellH));
    }
}

DeveloperHost gHost;

} // namespace

int DeveloperMiniGameAsked()
{
    const char* value = std::getenv("KORVO_MINIGAME");
    if (value == nullptr || *value == '\0')
        return -1;
    char* end = nullptr;
    const long id = std::strtol(value, &end, 10);
    return *end == '\0' && id >= 0 && id < 100 ? static_cast<int>(id) : -1;
}

void OpenDeveloperMiniGame(int id)
{
    KorvoAppBase* app = gKorvoAppBase;
    if (app == nullptr || id < 0)
        return;
    MiniGame* game = MiniGameFactory::Create(id);
    auto* dialog = dynamic_cast<Dialog*>(game);
    if (game == nullptr || dialog == nullptr) {
        if (game != nullptr)
            game->Destroy();
        Say("MiniGame " + std::to_string(id) + " none");
        return;
    }
    gHost.mId = id;
    gHost.mGame = game;
    game->listener = &gHost;
    dialog->mDialogListener = &gHost;
    // The hidden-object rooms wait for their host to start them.
    if (MiniGameFactory::IsISpyGame(id))
        game->Start();
    app->AddDialogWidget(dialog);
    dialog->Resize(0, 0, 1024, 768);
    if (app->mWidgetManager != nullptr)
        app->mWidgetManager->SetFocus(dialog);
    const std::string line = "MiniGame " + std::to_string(id) + " started" + minigamereport::Opening(game);
    gHost.mPuzzle = dynamic_cast<PuzzleGameWidget*>(game);
    if (gHost.mPuzzle != nullptr)
        minigamereport::RestingOrder(game, gHost.mLastOrder);
    gHost.mSpy = dynamic_cast<ISpyWidget*>(game);
    gHost.mJewels = dynamic_cast<JewelsWidget*>(game);
    if (gHost.mJewels != nullptr)
        gHost.mPlaced = PlacedStones(*gHost.mJewels);
    Say(line);
}

void WatchDeveloperMiniGame()
{
    if (gHost.mSpy != nullptr)
        WatchNames(gHost);
    if (gHost.mJewels != nullptr) {
        const int placed = PlacedStones(*gHost.mJewels);
        if (placed != gHost.mPlaced) {
            gHost.mPlaced = placed;
            Say("MiniGame " + std::to_string(gHost.mId) + " placed " + std::to_string(placed));
        }
    }
    std::string order;
    if (gHost.mPuzzle == nullptr || !minigamereport::RestingOrder(gHost.mGame, order) || order == gHost.mLastOrder)
        return;
    gHost.mLastOrder = order;
    Say("MiniGame " + std::to_string(gHost.mId) + " board " + order);
}
