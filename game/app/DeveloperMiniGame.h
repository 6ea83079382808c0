// A developer's switch that starts one mini-game over the title once
// loading is done, without a level around it: the environment variable
// KORVO_MINIGAME gives its id (0 to 15). The game fills the screen
// and takes the mouse; its Skip button skips it. The program writes on
// standard output "MiniGame <id> started" (for a picture puzzle followed by
// its grid, origin, piece size and piece order; for a hidden-object room by
// "room <name> set <n> names <a,b,...>", the names its panel lists; for the
// jewel game by "stones <count>"), "MiniGame <id> board <order>" each time a
// picture puzzle's pieces come to rest in a new order, "MiniGame <id> struck
// <name> cell <x>,<y> <w>x<h>" when a listed name's stroke is complete (with
// the panel's cell of the name), "MiniGame <id> placed <count>" when the
// number of stones on their places changes,
// "MiniGame <id> won" and "MiniGame <id> finished" as the game reports
// them, or "MiniGame <id> none" when the factory makes no game of the id.
// With KORVO_START_SCREEN=board the game is hosted on the board instead, in
// place of the level's own, and the board writes its own lines.
#pragma once

#include <memory>

namespace Korvo {
class KorvoAppBase;
}

// The id asked for, -1 when none (or not a number).
int DeveloperMiniGameAsked();

// The game the switch started and what is said of it. The application owns
// it: a game is the application's dialog, and another application (tests
// start several in one process) has its own.
class DeveloperMiniGame {
public:
    explicit DeveloperMiniGame(Korvo::KorvoAppBase& app);
    ~DeveloperMiniGame();
    DeveloperMiniGame(const DeveloperMiniGame&) = delete;
    DeveloperMiniGame& operator=(const DeveloperMiniGame&) = delete;

    // Starts the game of that id over whatever shows.
    void Open(int id);
    // Once per update: writes the puzzle's new order, the names struck and
    // the stones placed when they changed. A game the application no
    // longer holds is forgotten.
    void Watch();

private:
    class Host;
    Korvo::KorvoAppBase& mApp;
    std::unique_ptr<Host> mHost;
};
