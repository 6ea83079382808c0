// The in-game menu the board opens: help, options, the quit question,
// continue, and replay while a level is being played. When it has flown out
// it reports the id of the button that closed it; the board then reads the
// two result flags the quit question may have set.
#pragma once

#include "game/effects/ObjectsManager.h"
#include "game/ui/FlyWidget.h"

#include <string>

class GameMenuWidjet_t : public FlyWidget_t {
public:
    // The ids of the file's buttons.
    static constexpr int kOptions = 1;
    static constexpr int kHelp = 2;
    static constexpr int kQuit = 3;
    static constexpr int kContinue = 4;
    static constexpr int kReplay = 5;
    // The quit question's dialog id and its answers.
    static constexpr int kQuitDialogId = 301;
    static constexpr int kQuitProgram = 1;
    static constexpr int kQuitToMainMenu = 2;
    static constexpr int kQuitStay = 3;
    static constexpr int kQuitAbandonGame = 4;
    // The files of the pop-ups it opens.
    static constexpr const char* kOptionsFile = "ui/options.txt";
    static constexpr const char* kQuitFile = "UI/QuitGame.txt";
    static constexpr const char* kQuitSimpleFile = "UI/QuitGameSimple.txt";

    // boardInPlay: the board is in its play state, the only one in which a
    // level can be replayed ("Replay" is hidden otherwise).
    GameMenuWidjet_t(const std::string& uiFileName, bool boardInPlay);

    void Update() override;
    void Draw(Korvo::Graphics* g) override;

    // Still in place while none of its effects plays.
    bool StillInPlace() const override { return mEffects.IsEmpty(); }
    // Escape continues, as the button does.
    void KeyUp(int key) override;
    void ButtonDepress(int id) override;
    // The quit question, the options and the help report here; each is
    // killed once it has answered, and the menu has the keys again.
    void DialogButtonDepress(int dialogId, int buttonId) override;

    // Shows or hides "Replay" as the board's state changes.
    void SetReplayShown(bool shown);

    // The quit question's answers, for the board: back to the main menu, or
    // the game given up (its saved board dropped).
    bool mToMainMenu = false;
    bool mAbandonGame = false;
    // Effects shown over the menu; it owns them.
    ObjectsManager mEffects;

protected:
    // Opens the help pages over the menu. Nothing to open yet: the help
    // dialog plugs in here.
    virtual void OpenHelp();
    // Ends the program (the quit question's first answer).
    virtual void QuitProgram();
    // The interface wave of that name, through the description "base".
    virtual void PlayWave(const std::string& waveName);

private:
    void OpenOptions();
    void OpenQuitQuestion();
};
