// The developer's switches read from the environment once loading is done:
// a start screen in place of the title's hand-over (KORVO_START_SCREEN,
// game/app/DeveloperStart.h), the first player's name asked before the
// main menu would ask it (KORVO_ASK_FIRST_PLAYER=1), and a mini-game opened
// over the title (KORVO_MINIGAME, game/app/DeveloperMiniGame.h). None of
// them changes the game a player starts without them.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Korvo {
class DialogListener;
}

class DeveloperMiniGame;
class GameApp;

class DeveloperSwitches {
public:
    // record: one line of the start-up record.
    DeveloperSwitches(GameApp& app, std::function<void(const std::string&)> record);
    ~DeveloperSwitches();
    DeveloperSwitches(const DeveloperSwitches&) = delete;
    DeveloperSwitches& operator=(const DeveloperSwitches&) = delete;

    // Straight to the start screen asked for, the title leaving as it does
    // when it hands over; false when none is asked or it cannot be shown.
    bool ShowStartScreen();
    // The name dialog for a first player, when the switch asks it and there
    // is no player yet.
    void AskFirstPlayer();
    // The mini-game of that id over whatever shows.
    void OpenMiniGame(int game);
    // Once per update: what the open pop-up and mini-game say.
    void Watch();

private:
    GameApp& mApp;
    std::function<void(const std::string&)> mRecord;
    // Creates the first player from the name dialog.
    std::unique_ptr<Korvo::DialogListener> mFirstPlayerPrompt;
    // The mini-game's host: the game and what is said of it are this
    // application's own.
    std::unique_ptr<DeveloperMiniGame> mMiniGame;
};
