#include "game/app/GameStartup.h"

#include <utility>

using LogosView = StartupHost::LogosView;

bool GameStartup::Step()
{
    const LogosView logos = mHost.Logos();
    // The logos screen is made before the first update, or never (no logos):
    // without it the first update hands over.
    if (mStage >= Stage::Logos && !LogosFinished() && logos == LogosView::None)
        OnLogosFinished();
    // The logos' fades keep every frame while loading runs behind them;
    // the title's bar leaves the loading thread the time.
    mHost.YieldToLoadingThread(LogosFinished());
    switch (mStage) {
    case Stage::BeforeLogos:
        break;
    case Stage::Logos:
        if (!LoadingBeginsBehindLogos(logos))
            break;
        [[fallthrough]];
    case Stage::LoadingBehindLogos:
        // Once everything has loaded, the title and the menu that follow the
        // logos make their pictures ready while the logos end in the dark,
        // where a long update shows nothing, so that the menu shows as soon
        // as they end. The menu is looked up only once loading is done: the
        // loading thread makes it.
        if (mHost.LoadingThreadDone() && !mHost.IsShutDown() && logos == LogosView::Dark && mHost.MenuMade()) {
            mStage = Stage::MenuReady;
            mHost.MakeMenuReady();
            mHost.Record("menu made ready");
        }
        [[fallthrough]];
    case Stage::MenuReady:
        // The title's groups failed behind the logos: the error ends the run
        // now, not when the logos have run out.
        if (!mHost.IsYielding() && mHost.TitleGroupsFailed()) {
            mHost.EndWithTitleGroupsError();
            return false;
        }
        break;
    case Stage::Title:
    case Stage::LoadingDone:
    case Stage::HandedOver:
        if (mCompletionDue) {
            mCompletionDue = false;
            OnLoadingCompleted();
        }
        break;
    }
    if (mLateMusicAfterDraw >= 0 && mHost.DrawCount() > mLateMusicAfterDraw) {
        mLateMusicAfterDraw = -1;
        mHost.StartLateMusic();
    }
    return true;
}

bool GameStartup::LoadingBeginsBehindLogos(LogosView logos)
{
    // Loading begins behind the logos as soon as the window has shown the
    // first of them.
    if (mHost.IsShutDown())
        return false;
    if (mFirstLogoDraw < 0) {
        if (logos != LogosView::NotStarted)
            mFirstLogoDraw = mHost.DrawCount();
        return false;
    }
    if (mHost.DrawCount() <= mFirstLogoDraw)
        return false;
    mStage = Stage::LoadingBehindLogos;
    mHost.BeginLoading();
    return true;
}

void GameStartup::OpenDeveloperAsks()
{
    if (!mDeveloperPopup.empty())
        mHost.OpenDeveloperPopup(std::exchange(mDeveloperPopup, std::string()));
    if (mDeveloperMiniGame >= 0)
        mHost.OpenDeveloperMiniGame(std::exchange(mDeveloperMiniGame, -1));
}

void GameStartup::OnLogosShown()
{
    if (mStage == Stage::BeforeLogos)
        mStage = Stage::Logos;
}

void GameStartup::OnLogosFinished()
{
    if (LogosFinished())
        return;
    const bool loadingBegun = mStage >= Stage::LoadingBehindLogos;
    mStage = Stage::Title;
    mHost.RemoveLogos();
    mHost.Record("logos finished");
    // Normally loading began behind the first logo; without a frame shown
    // (no window, or no logo to show) it begins now.
    if (!loadingBegun)
        mHost.BeginLoading();
    if (mHost.IsYielding())
        return;
    // The title's groups come first on the loading thread, long before the
    // logos end; on a machine slower than that the dark screen waits.
    if (!mHost.WaitForTitleGroups()) {
        mHost.EndWithTitleGroupsError();
        return;
    }
    mHost.ShowTitle();
}

void GameStartup::OnLoadingCompleted()
{
    // Loading that ended behind the logos waits for the title: the sound
    // library starts and the title hands over once it has shown.
    if (!LogosFinished() && !mHost.IsShutDown() && !mHost.IsYielding()) {
        mCompletionDue = true;
        return;
    }
    mHost.Record(mHost.StartSound() ? "sound" : "no sound");
    if (!mHost.IsShutDown() && !mHost.IsYielding()) {
        // Before the title is told: a developer's start screen takes its
        // place at once, and that is its hand-over.
        if (mStage == Stage::Title)
            mStage = Stage::LoadingDone;
        mHost.TellLoadingDone();
        mDeveloperPopup = mHost.DeveloperPopupAsked();
        mDeveloperMiniGame = mHost.DeveloperMiniGameAsked();
        if (mDeveloperMiniGame >= 0 && mHost.HostMiniGameOnBoard(mDeveloperMiniGame))
            mDeveloperMiniGame = -1;
        // A developer's pop-up or game opens over the menu, which must not
        // put its modal name question in front of it.
        if (!mDeveloperPopup.empty() || mDeveloperMiniGame >= 0)
            mHost.SkipMenuFirstPlayerPrompt();
    }
    // Loading is over: the kept start-up pictures go.
    mHost.EndLoading();
}

void GameStartup::OnTitleHandedOver()
{
    if (mStage == Stage::LoadingDone)
        mStage = Stage::HandedOver;
    // The late tracks begin once the screen after the title has drawn its
    // first frame, which a new screen always draws; counted from the end of
    // loading instead, a title that drew nothing more (nothing on it moves
    // once its bar is full) kept them waiting on a second frame that a still
    // screen never draws.
    if (mHost.SoundRunning())
        mLateMusicAfterDraw = mHost.DrawCount();
}

void GameStartup::PassLogos()
{
    if (!LogosFinished())
        mStage = Stage::Title;
}
