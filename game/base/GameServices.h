// What the code below the game application asks of it. The application at
// the top implements this interface and registers itself; screens, pop-ups,
// the board and the mini-games call it here instead of the application
// class, so no library below the application includes it.
#pragma once

#include <string>

namespace Korvo {
class DialogListener;
}

// The two ways to play: the story campaign, or the levels one by one.
enum class GameMode {
    Simple = 0,
    Adventure = 1,
};

// What a tip window tells the application: the dialog registered under
// GameServices::kTipDialogId implements it.
class TipWindow {
public:
    virtual ~TipWindow() = default;
    virtual int GetTipId() const = 0;
};

class GameServices {
public:
    // The dialog id of the open tip window, and the tip id that means none.
    static constexpr int kTipDialogId = 1024;
    static constexpr int kNoTip = 22;

    virtual ~GameServices() = default;

    // The game mode. The application holds the one copy; the main menu sets
    // it, and whatever needs it (the stage list in use, the players'
    // progress) reads it here.
    virtual GameMode GetGameMode() const = 0;
    virtual void SetGameMode(GameMode mode) = 0;
    bool IsAdventureMode() const { return GetGameMode() == GameMode::Adventure; }

    // The tip id of the open tip window, kNoTip when none is open.
    virtual int GetOpenTipId() = 0;
    // Closes the open tip window and marks its tip seen for the current
    // player; with keepYoungTip a tip shown for 500 updates or fewer stays.
    virtual void CloseTipWindow(bool keepYoungTip) = 0;

    // A save of the player's progress or of the score table failed with the
    // errno `error`: the file named keeps what it held before. The player's
    // files call it at most once per run, on the main thread; the
    // application lets the player know.
    virtual void TellSaveFailed(const std::string& fileName, int error) = 0;
    // A file of the player's was damaged: what could be read of it is used,
    // and its bytes as they were are kept in keptPath (empty when no copy
    // could be made: the file is then never written over in this run).
    // lostKey is the text key of what was lost, lostDetail what fills its
    // "%s" (such as the names a damaged list now shows). Called once per
    // damaged file, on the main thread; the application lets the player
    // know.
    virtual void TellFileKeptAside(const std::string& fileName, const std::string& keptPath,
                                   const std::string& lostKey, const std::u16string& lostDetail) = 0;
    // A file of the player's is there but could not be read, for the errno
    // `error`: it is not written over until the game can read it. heldKey
    // is the text key of what that costs the player. Called once while it
    // stays so; the application lets the player know.
    virtual void TellFileUnreadable(const std::string& fileName, int error, const std::string& heldKey) = 0;
    // Whether the player sees each damaged file's notice and confirms it
    // (savefiles::NoticeSeen): until then no save writes over the file.
    // Where no one confirms, a notice told counts as seen.
    virtual bool ConfirmsFileNotices() const { return false; }

    // Starts the switch of the full-screen screen that the transition code
    // names (game/ui/ScreenSwitch.h); it runs over the following updates.
    // False when the code's screen does not exist: the current one stays.
    virtual bool SwitchScreen(int code) = 0;

    // The tracks of the board's playlists and the puzzles' tune are decoded
    // behind the menu, on a thread of their own. A level that starts before
    // that thread is done (a slow or busy machine) calls this in its loading
    // update: the tracks left are kept at once, on the caller's thread, and
    // the one the thread is keeping is waited for, so that no frame of play
    // reads a track's file.
    virtual void KeepLateMusicNow() {}

    // The board tells the row the final score of a finished game took in the
    // score table (-1 none): whether it entered is the high-score screen's
    // entry parameter, which the game-over pages read to choose their way
    // out, and the screen they lead to marks that row.
    virtual void TellFinalScoreRow(int row) { (void)row; }

    // The player dialogs. ShowNewUserDialog opens the name dialog (dialog
    // kUserNameDialogId) and tells listener of its buttons; flag stays in the
    // dialog for its opener to read back. ShowMessageBox asks the question of
    // message box `kind` (1 to 8, game/ui/dialogs/MessageDialog.h) and waits
    // for the answer: true for OK. It runs the application's loop meanwhile,
    // so the caller checks that it still exists before it goes on (a
    // LifeMark); without an application every question is answered "no".
    static constexpr int kUserNameDialogId = 101;
    virtual void ShowNewUserDialog(Korvo::DialogListener* listener, int flag) = 0;
    virtual bool ShowMessageBox(int kind)
    {
        (void)kind;
        return false;
    }
};

// The registered application; null while there is none (tools, and tests
// that run without one).
extern GameServices* gGameServices;

// The game mode of the registered application; adventure, the mode a game
// starts in, while there is none.
GameMode CurrentGameMode();
