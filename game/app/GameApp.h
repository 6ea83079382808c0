// The game's one application object. It sets the display and sound defaults,
// the program's names and title, reads the catalogs, shows the logos, runs
// the loading sequence behind them (game/app/GameLoading.h) and the
// start-up's stages (game/app/GameStartup.h), starts the game's sound
// library once loading is done and the title shows, and shuts everything
// down in order.
//
// The screens plug into the start-up through the named hooks below, which a
// test may replace; each start-up step is written to a record that the
// tests and the log read.
#pragma once

#include "framework/app/KorvoAppBase.h"
#include "game/app/AppNotices.h"
#include "game/app/AppSound.h"
#include "game/app/GameStartup.h"
#include "game/app/LateMusic.h"
#include "game/app/StartupRecord.h"
#include "game/base/GameServices.h"
#include "game/ui/ScreenSwitch.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BaseDialogWidget;
class GameCatalogs;
class GameLoading;
class HighScoresDialog;
class ComixWidget;
class GameOverWidget;
class HistoryWidjet2_t;
class LogosScreen;
class MainScreen;
class ClothesWidget_t;
class DeveloperSwitches;
class MapWidget_t;
class SimpleWidget_t;
class StageList;
class TitleScreen;

// The class of the screen this application makes for each role
// (CreateScreens and the start-up), so that a screen is reached through the
// switch that owns it, as what it is.
template <ScreenRole Role>
struct ScreenClass;
template <> struct ScreenClass<ScreenRole::Logos> { using Type = LogosScreen; };
template <> struct ScreenClass<ScreenRole::Title> { using Type = TitleScreen; };
template <> struct ScreenClass<ScreenRole::MainMenu> { using Type = MainScreen; };
// The high scores as a screen (the pop-up at the end of a game is the
// board's own).
template <> struct ScreenClass<ScreenRole::HighScores> { using Type = HighScoresDialog; };
template <> struct ScreenClass<ScreenRole::GameOver> { using Type = GameOverWidget; };
// The board is made below the application (game/board/BoardScreen.h) and
// seen here only as a screen.
template <> struct ScreenClass<ScreenRole::Board> { using Type = BaseDialogWidget; };
template <> struct ScreenClass<ScreenRole::Map> { using Type = MapWidget_t; };
template <> struct ScreenClass<ScreenRole::SimpleList> { using Type = SimpleWidget_t; };
// Made, though no screen of the game leads to it.
template <> struct ScreenClass<ScreenRole::History> { using Type = HistoryWidjet2_t; };
template <> struct ScreenClass<ScreenRole::Comix> { using Type = ComixWidget; };
template <> struct ScreenClass<ScreenRole::Clothes> { using Type = ClothesWidget_t; };

// The code below the application reaches it through GameServices
// (game/base/GameServices.h), which it implements and registers.
class GameApp : public Korvo::KorvoAppBase, public GameServices {
public:
    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;

    // programFolder: where the data lives; empty means the folder of the
    // program's own file. Either becomes the current folder.
    explicit GameApp(const std::string& programFolder = std::string());
    ~GameApp() override;

    // --- Framework hooks ----------------------------------------------------------
    void UpdateFrames() override;
    void LoadingThreadCompleted() override;
    void InitHook() override;
    void ShutdownHook() override;
    void LoadingThreadProc() override;
    // Records a display (re)initialisation that waits for loading to end.
    void PreDisplayInitHook() override;
    // The framework's own sample playback is not used: every game sound goes
    // through the game's sound library by name.
    void PlaySample(int) override {}
    void GotFocus() override;
    void LostFocus() override;
    // A footer button of any dialog closes that dialog.
    void DialogButtonDepress(int dialogId, int buttonId) override;
    // Reserved; nothing calls it.
    virtual int ExtraHook(int, int, int, int, int, int) { return 0; }

    // --- Start-up -----------------------------------------------------------------------
    // After the last logo: the cursors and the title with its loading bar,
    // once the loading thread has the title's groups (it began behind the
    // logos, or begins now when no logo was shown).
    void OnLogosFinished();
    // The start-up's stage and its steps (game/app/GameStartup.h).
    GameStartup& Startup() { return *mStartup; }
    // Releases the group "TitleScreen" once the title has handed over.
    void FreeTitleScreenResources();
    // The steps of the start-up so far, in order (both threads write it).
    std::vector<std::string> GetStartupRecord() { return mRecord.Lines(); }

    // --- Services (GameServices) -----------------------------------------------------
    GameMode GetGameMode() const override { return mGameMode; }
    void SetGameMode(GameMode mode) override { mGameMode = mode; }
    int GetOpenTipId() override;
    // The open tip (game/ui/dialogs/TipWidget.h).
    void CloseTipWindow(bool keepYoungTip) override;
    // A line on standard error, and a message for the player while the game
    // runs (game/app/AppNotices.h).
    void TellSaveFailed(const std::string& fileName, int error) override;
    void TellFileKeptAside(const std::string& fileName, const std::string& keptPath, const std::string& lostKey,
                           const std::u16string& lostDetail) override;
    void TellFileUnreadable(const std::string& fileName, int error, const std::string& heldKey) override;
    // The player confirms each notice of a damaged file with its OK; a
    // notice never shown (the game closed before its first screen after the
    // title) leaves the file as it is for the next start to tell again.
    bool ConfirmsFileNotices() const override { return true; }
    const AppNotices& Notices() const { return mNotices; }

    // The switch of the code table (game/ui/ScreenSwitch.h); a code whose
    // screen is not built leaves the current screen and says so on the debug
    // output.
    bool SwitchScreen(int code) override;
    void KeepLateMusicNow() override;
    void TellFinalScoreRow(int row) override;
    // The name dialog from "UI/NewUser.txt", its buttons told to listener,
    // the flag kept in it; registered as dialog kUserNameDialogId.
    void ShowNewUserDialog(Korvo::DialogListener* listener, int flag) override;
    // The message box of that kind (game/ui/dialogs/MessageDialog.h), waited
    // for; true only for OK.
    bool ShowMessageBox(int kind) override;
    // The game's sounds by name (game/base/GameSound.h).
    uint32_t PlaySoundByName(const std::string& name, bool asBaseWave = false);
    // The adventure's stages in adventure mode, else the simple mode's.
    StageList* CurrentStageList() const;
    void FadeOutMusic();        // the music fades out over 500 ms
    void FadeOutEffectSounds(); // the effect sounds fade out over 300 ms
    // The game's sound library as this application runs it (it may not run:
    // no device, broken descriptions).
    AppSound& SoundLibrary() { return mSound; }

    // --- Screens --------------------------------------------------------------------------
    // The screens' switch, its overlay and the screens it owns by role,
    // which go with it; made with the widget manager. The splash logos
    // (shown first, they hand over at their end) are made on the main thread
    // before the first update, and the title there when they end; the other
    // screens on the loading thread (CreateScreens), hidden: the main thread
    // reaches those once loading is done. Null before the widget manager
    // and after the exit.
    ScreenSwitch* Screens() const { return mScreenSwitch.get(); }
    // The screen of a role as its own class (see ScreenClass above), from
    // the switch that owns it: null before it is made, and once the switch
    // has gone at the exit. A screen put in a role with SetScreen must be of
    // that class. The class must be complete where this is used.
    template <ScreenRole Role>
    typename ScreenClass<Role>::Type* Screen() const
    {
        using Type = typename ScreenClass<Role>::Type;
        return mScreenSwitch != nullptr ? static_cast<Type*>(mScreenSwitch->GetScreen(Role)) : nullptr;
    }

protected:
    // --- Hooks for the parts that plug into the start-up --------------------------------
    // Each records its step; a test may replace or hold it.
    virtual void ShowLogos();            // the logos screen, which hands over at its end
    virtual void InitLayoutGraphics();   // the four global layouts' graphics (loading thread)
    virtual void CreateScreens();        // every screen, hidden, at full size (loading thread)
    virtual void TellTitleLoadingDone(); // the title hands over to the main menu
    virtual void SaveOnExit();           // the current player and the score table
    // The late music thread's work (game/app/LateMusic.h), as a slow
    // machine would hold it.
    virtual void KeepLateMusicTracks();
    // On the loading thread, after the title's groups, players and scores:
    // the groups counted on the title's bar and what is made from them
    // (game/app/GameLoading.h).
    virtual void LoadCountedGroups();

    void Record(const std::string& step) { mRecord.Add(step); }

private:
    // What the start-up and the loading sequence ask of this application.
    class StartupLink;

    // The catalogs and the managers of their pictures, from the constructor
    // to the destructor.
    std::unique_ptr<GameCatalogs> mCatalogs;
    std::unique_ptr<ScreenSwitch> mScreenSwitch;
    StartupRecord mRecord;
    // The one copy of the game mode; the main menu sets it.
    GameMode mGameMode = GameMode::Adventure;
    // The menu's tune is kept with the sounds, before the menu shows; the
    // other tracks' files are read then too, and decoded behind the menu.
    LateMusic mLateMusic;
    // The game's sound library: opened behind the logos (or once loading is
    // done), its state and its volumes.
    AppSound mSound;
    AppNotices mNotices;
    std::unique_ptr<DeveloperSwitches> mDeveloper;
    std::unique_ptr<StartupLink> mStartupLink;
    std::unique_ptr<GameLoading> mLoading;
    std::unique_ptr<GameStartup> mStartup;
};

// The one application object, from the start of its constructor to the end
// of its destructor.
extern GameApp* gApp;
