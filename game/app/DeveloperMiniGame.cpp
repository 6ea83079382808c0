/*
 * Creates one mini-game by id, shows it as a dialog of the application and reports its progress on
 * standard output. Open points the game's and the dialog's listeners at Host, so winning,
 * finishing and skipping arrive as calls. Strokes, stones and puzzle order raise no call here:
 * Watch polls them and prints what differs from the state Host remembers. Host owns none of the
 * objects it points to.
 */
#include "game/app/DeveloperMiniGame.h"

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "game/minigames/ISpy/ISpyWidget.h"
#include "game/minigames/MiniGame.h"
#include "game/minigames/factory/MiniGameFactory.h"
#include "game/minigames/factory/MiniGameReport.h"
#include "game/minigames/jewels/JewelsWidget.h"
#include "game/minigames/puzzles/PuzzleGameWidget.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Korvo;

namespace {

void Say(const std::string& line)
{
    // Flushed line by line, because standard output sent to a pipe or file is normally buffered
    // and a reader would get the lines late.
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Pieces that are jewels don't count, even when placed: one placed jewel, one placed stone and one
// loose stone give 1.
int PlacedStones(const JewelsWidget& jewels)
{
    int placed = 0;
    for (const TreePiece* piece : jewels.board.pieces)
        placed += !piece->isJewel && piece->placed ? 1 : 0;
    return placed;
}

} // namespace

// Hears the game and its Skip button.
class DeveloperMiniGame::Host : public MiniGameListener, public DialogListener {
public:
    void OnMiniGameWon() override { Say("MiniGame " + std::to_string(mId) + " won"); }
    void OnMiniGameFinished() override { Say("MiniGame " + std::to_string(mId) + " finished"); }
    void DialogButtonPress(int, int) override {}
    void DialogButtonDepress(int, int buttonId) override
    {
        // Button 2 is Skip. The skipped mark is set first so that it already holds while Skip()
        // runs; after Forget() there is no game and the press is ignored.
        if (buttonId == 2 && mGame != nullptr) {
            mGame->skipped = 1;
            mGame->Skip();
        }
    }

    int mId = -1;
    MiniGame* mGame = nullptr;
    Dialog* mDialog = nullptr; // the game as the application's dialog
    PuzzleGameWidget* mPuzzle = nullptr;
    std::string mLastOrder;
    ISpyWidget* mSpy = nullptr;
    std::vector<int> mStrikes;
    JewelsWidget* mJewels = nullptr;
    int mPlaced = 0;

    // Nothing is watched any more (the game went, or another comes).
    void Forget()
    {
        mId = -1;
        mGame = nullptr;
        mDialog = nullptr;
        mPuzzle = nullptr;
        mLastOrder.clear();
        mSpy = nullptr;
        mStrikes.clear();
        mJewels = nullptr;
        mPlaced = 0;
    }
    void WatchNames();
};

// Needs mSpy set. Cells seen for the first time count as kNotFound, so one that is already struck
// is still reported. Every change of state is remembered but only the change to kStruck is
// printed, which gives one line per stroke.
void DeveloperMiniGame::Host::WatchNames()
{
    const std::vector<ItemNameList::Cell>& cells = mSpy->names.cells;
    mStrikes.resize(cells.size(), ItemNameList::kNotFound);
    for (size_t i = 0; i < cells.size(); ++i) {
        const ItemNameList::Cell& cell = cells[i];
        if (cell.strikeState == mStrikes[i])
            continue;
        mStrikes[i] = cell.strikeState;
        if (cell.strikeState == ItemNameList::kStruck)
            Say("MiniGame " + std::to_string(mId) + " struck " + cell.key + " cell " + std::to_string(cell.cellX) +
                "," + std::to_string(cell.cellY) + " " + std::to_string(cell.cellW) + "x" + std::to_string(cell.cellH));
    }
}

int DeveloperMiniGameAsked()
{
    // An empty value is refused here because strtol would read it as 0 and stop at the terminator,
    // which would pass for game 0.
    const char* value = std::getenv("KORVO_MINIGAME");
    if (value == nullptr || *value == '\0')
        return -1;
    char* end = nullptr;
    const long id = std::strtol(value, &end, 10);
    // The whole text must be a number: "7" gives 7, while "7x", "-1" and "100" give -1. Ids up to
    // 99 pass, and one the factory doesn't make ends in the "none" line of Open.
    return *end == '\0' && id >= 0 && id < 100 ? static_cast<int>(id) : -1;
}

DeveloperMiniGame::DeveloperMiniGame(KorvoAppBase& app) : mApp(app), mHost(std::make_unique<Host>()) {}

// The application deletes its dialogs, the game among them, before this.
DeveloperMiniGame::~DeveloperMiniGame() = default;

void DeveloperMiniGame::Open(int id)
{
    if (id < 0)
        return;
    MiniGame* game = MiniGameFactory::Create(id);
    auto* dialog = dynamic_cast<Dialog*>(game);
    // The cast of a null game is null too. A game that isn't a Dialog can't be shown, and nothing
    // else has taken it yet, so it is destroyed here.
    if (game == nullptr || dialog == nullptr) {
        if (game != nullptr)
            game->Destroy();
        Say("MiniGame " + std::to_string(id) + " none");
        return;
    }
    // What was said of an earlier game goes with it.
    Host& host = *mHost;
    host.Forget();
    host.mId = id;
    host.mGame = game;
    host.mDialog = dialog;
    // Both listeners are set before Start() and AddDialogWidget(), so whatever the game reports
    // during those calls is heard.
    game->listener = &host;
    dialog->mDialogListener = &host;
    // The hidden-object rooms wait for their host to start them.
    if (MiniGameFactory::IsISpyGame(id))
        game->Start();
    mApp.AddDialogWidget(dialog);
    dialog->Resize(0, 0, 1024, 768);
    if (mApp.mWidgetManager != nullptr)
        mApp.mWidgetManager->SetFocus(dialog);
    const std::string line = "MiniGame " + std::to_string(id) + " started" + minigamereport::Opening(game);
    host.mPuzzle = dynamic_cast<PuzzleGameWidget*>(game);
    // The opening order is stored without a "board" line, so Watch prints only an order that
    // differs from it. The count of placed stones gets its starting value the same way below.
    if (host.mPuzzle != nullptr)
        minigamereport::RestingOrder(game, host.mLastOrder);
    host.mSpy = dynamic_cast<ISpyWidget*>(game);
    host.mJewels = dynamic_cast<JewelsWidget*>(game);
    if (host.mJewels != nullptr)
        host.mPlaced = PlacedStones(*host.mJewels);
    Say(line);
}

void DeveloperMiniGame::Watch()
{
    Host& host = *mHost;
    if (host.mDialog == nullptr)
        return;
    // The game is the application's dialog for as long as it lives.
    if (mApp.GetDialog(host.mDialog->mId) != host.mDialog) {
        host.Forget();
        return;
    }
    if (host.mSpy != nullptr)
        host.WatchNames();
    if (host.mJewels != nullptr) {
        const int placed = PlacedStones(*host.mJewels);
        // Compared for difference, not growth, so a count that falls from 3 to 2 is written as
        // well.
        if (placed != host.mPlaced) {
            host.mPlaced = placed;
            Say("MiniGame " + std::to_string(host.mId) + " placed " + std::to_string(placed));
        }
    }
    std::string order;
    // While RestingOrder returns false the remembered order stays, so a move that ends in the same
    // order prints nothing.
    if (host.mPuzzle == nullptr || !minigamereport::RestingOrder(host.mGame, order) || order == host.mLastOrder)
        return;
    host.mLastOrder = order;
    Say("MiniGame " + std::to_string(host.mId) + " board " + order);
}
