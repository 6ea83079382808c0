// The application's start-up as one sequence of stages: the splash logos
// show, loading runs behind them from their first frame on the screen, the
// menu's pictures are made ready in their dark pause, the title shows when
// they end, is told once loading is done, and hands over to the screen after
// it. Each update steps the sequence once; the events from the logos, the
// loading and the title move it on.
//
// It lives on the main thread. The loading thread's facts (done, the title's
// groups failed) are read through the application, as they were.
#pragma once

#include <string>

// The few things the start-up asks of the application; a test gives a fake.
class StartupHost {
public:
    // What the splash logos show now: no logos screen (never made, or gone
    // at the exit), its first fade not begun, its dark pause, or else.
    enum class LogosView { None, NotStarted, Dark, Showing };

    virtual ~StartupHost() = default;

    // One line of the start-up record.
    virtual void Record(const std::string& step) = 0;
    // The orderly shut-down has begun.
    virtual bool IsShutDown() const = 0;
    // The main thread gives up the run (a shut-down asked from the loading
    // thread, or a failed load).
    virtual bool IsYielding() const = 0;
    virtual LogosView Logos() const = 0;
    virtual int DrawCount() const = 0;
    // The loading thread has ended.
    virtual bool LoadingThreadDone() const = 0;
    // The loading thread could not load the title's groups.
    virtual bool TitleGroupsFailed() = 0;
    // Until the loading thread has the title's groups; false when they
    // failed.
    virtual bool WaitForTitleGroups() = 0;
    // The loading thread has made the main menu.
    virtual bool MenuMade() const = 0;
    // The menu's and the title's pictures made ready to draw.
    virtual void MakeMenuReady() = 0;
    // The manifest, the sound library, then the loading thread.
    virtual void BeginLoading() = 0;
    // The run ends with the error of the title's groups.
    virtual void EndWithTitleGroupsError() = 0;
    // The loop's frames leave the loading thread its time.
    virtual void YieldToLoadingThread(bool yield) = 0;
    // The logos screen leaves the screen.
    virtual void RemoveLogos() = 0;
    // The cursors, then the title screen drawn at once.
    virtual void ShowTitle() = 0;
    // The sound library running with its volumes; false without sound.
    virtual bool StartSound() = 0;
    // Loading is done: the title is told (and what follows it is set up).
    virtual void TellLoadingDone() = 0;
    // The pictures kept while loading go.
    virtual void EndLoading() = 0;
    virtual bool SoundRunning() const = 0;
    // The late music tracks begin, behind the screen after the title.
    virtual void StartLateMusic() = 0;
    // The developer's pop-up and mini-game asked for (none: empty, -1),
    // opened over the screen after loading.
    virtual std::string DeveloperPopupAsked() = 0;
    virtual int DeveloperMiniGameAsked() = 0;
    // With the board as the developer's start screen the asked game is
    // hosted there at once: true then.
    virtual bool HostMiniGameOnBoard(int game) = 0;
    // The menu does not put its modal name question in front of them.
    virtual void SkipMenuFirstPlayerPrompt() = 0;
    virtual void OpenDeveloperPopup(const std::string& name) = 0;
    virtual void OpenDeveloperMiniGame(int game) = 0;
};

class GameStartup {
public:
    enum class Stage {
        BeforeLogos,        // nothing shown yet
        Logos,              // the logos show; loading waits for their first frame on the screen
        LoadingBehindLogos, // loading runs behind the logos
        MenuReady,          // loaded, the menu made ready in the logos' dark pause
        Title,              // the logos ended; the title shows while loading ends
        LoadingDone,        // the title was told that loading is done
        HandedOver,         // the title handed over to the screen after it
    };

    explicit GameStartup(StartupHost& host) : mHost(host) {}

    Stage GetStage() const { return mStage; }
    bool LogosFinished() const { return mStage >= Stage::Title; }

    // Once per update, before the screens' own updates. False when the run
    // ends here (the title's groups failed behind the logos): nothing else
    // of the update runs.
    bool Step();
    // After Step and the music's nudge: the developer's pop-up, then the
    // mini-game, asked for once loading was done, each opened once.
    void OpenDeveloperAsks();

    // --- Events ---------------------------------------------------------------------------
    // The logos screen is up (or, without one, the first update hands over).
    void OnLogosShown();
    // The last logo ended (or was skipped), or there is no logos screen.
    void OnLogosFinished();
    // The loading thread ended (told on the main thread); behind the logos
    // it waits for the title.
    void OnLoadingCompleted();
    // The title handed over (its groups released).
    void OnTitleHandedOver();
    // Past the logos without showing them or the title: a test that starts
    // the game where the title would be.
    void PassLogos();

private:
    // The first logo's first frame has been drawn: loading begins.
    bool LoadingBeginsBehindLogos(StartupHost::LogosView logos);

    StartupHost& mHost;
    Stage mStage = Stage::BeforeLogos;
    // The draw count when the first logo became visible: loading begins once
    // a later frame has been drawn (the logo is on the screen).
    int mFirstLogoDraw = -1;
    // Loading ended before the title showed: its completion waits for it.
    bool mCompletionDue = false;
    // The draw count after which the late tracks begin (-1: not due).
    int mLateMusicAfterDraw = -1;
    // The developer's pop-up (game/app/DeveloperPopups.h) and mini-game
    // (game/app/DeveloperMiniGame.h) still to open: empty, -1 when none.
    std::string mDeveloperPopup;
    int mDeveloperMiniGame = -1;
};
