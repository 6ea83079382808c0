#include "game/app/GameApp.h"

#include "core/StringUtil.h"
#include "framework/app/RepeatedPictures.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/DeveloperMiniGame.h"
#include "game/app/DeveloperPopups.h"
#include "game/app/DeveloperStart.h"
#include "game/app/DeveloperSwitches.h"
#include "game/app/GameCatalogs.h"
#include "game/app/GameLoading.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextTable.h"
#include "game/board/BoardScreen.h"
#include "game/catalogs/BacksTable.h"
#include "game/catalogs/MusicList.h"
#include "game/catalogs/StageList.h"
#include "game/effects/EffectSprites.h"
#include "game/layout/Layouts.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/SaveFiles.h"
#include "game/profile/ScoreTable.h"
#include "game/screens/ClothesWidget.h"
#include "game/screens/ComixWidget.h"
#include "game/screens/GameOverWidget.h"
#include "game/screens/HistoryWidjet2.h"
#include "game/screens/LogosScreen.h"
#include "game/screens/MainScreen.h"
#include "game/screens/MapWidget.h"
#include "game/screens/SimpleWidget.h"
#include "game/screens/TitleScreen.h"
#include "game/ui/ScreenSwitch.h"
#include "game/ui/UIDescription.h"
#include "game/ui/dialogs/FocusPause.h"
#include "game/ui/dialogs/HighScoresDialog.h"
#include "game/ui/dialogs/MessageDialog.h"
#include "game/ui/dialogs/TipWidget.h"
#include "game/ui/dialogs/UserNameDialog.h"
#include "platform/system/Process.h"
#include "platform/system/ProgramImage.h"
#include "raster/TriRasterizer.h"

#include <cstddef>
#include <cstdlib>

using namespace Korvo;

GameApp* gApp = nullptr;

namespace {

// From this size on a block of memory has pages of its own (see
// platform::KeepLargeBlocksApart): the C library's own first threshold, kept
// fixed.
constexpr std::size_t kLargeBlockBytes = 128u << 10;

// Widgets below a modal dialog are neither clicked nor updated.
void StopUpdatesBelowModal(WidgetManager* manager)
{
    if (manager != nullptr)
        manager->mDefaultBelowModalFlagsMod.mRemoveFlags |= WIDGETFLAGS_UPDATE;
}

} // namespace

// The start-up's view of this application: the few facts and actions its
// stages need, each on the main thread; and the loading sequence's, on the
// loading thread.
class GameApp::StartupLink : public StartupHost, public LoadingHost {
public:
    explicit StartupLink(GameApp& app) : mApp(app) {}

    void Record(const std::string& step) override { mApp.Record(step); }

    // --- The start-up's stages (main thread) ---
    bool IsShutDown() const override { return mApp.mShutdown; }
    bool IsYielding() const override { return mApp.mYieldMainThread; }
    LogosView Logos() const override
    {
        const LogosScreen* logos = mApp.Screen<ScreenRole::Logos>();
        if (logos == nullptr)
            return LogosView::None;
        if (logos->mState == LogosScreen::kNotStarted)
            return LogosView::NotStarted;
        return logos->mState == LogosScreen::kDark ? LogosView::Dark : LogosView::Showing;
    }
    int DrawCount() const override { return mApp.mDrawCount; }
    bool LoadingThreadDone() const override { return mApp.mLoadingThreadCompleted; }
    bool TitleGroupsFailed() override
    {
        return mApp.mLoading->TitleGroups().Current() == TitleGroupsGate::State::Failed;
    }
    bool WaitForTitleGroups() override { return mApp.mLoading->TitleGroups().Wait(); }
    bool MenuMade() const override { return mApp.Screen<ScreenRole::MainMenu>() != nullptr; }
    void MakeMenuReady() override
    {
        mApp.Screen<ScreenRole::MainMenu>()->PrepareToShow();
        TitleScreen::PrepareToShow();
    }
    void BeginLoading() override
    {
        // Until loading is done, a picture file decoded twice is not decoded
        // again (button faces, list cards): start-up's biggest repeated work.
        KeepRepeatedPictures(true);
        mApp.LoadResourceManifest();
        Record("manifest");
        if (mApp.mYieldMainThread)
            return;
        // The sound library opens now (it reads only its small descriptions);
        // the loading thread reads every wave and track it will play.
        mApp.mSound.UseStorages();
        Record("sound storages");
        mApp.mSound.OpenEarly(mApp.mHWnd);
        Record("loading thread");
        mApp.StartLoadingThread();
    }
    void EndWithTitleGroupsError() override
    {
        mApp.mYieldMainThread = true;
        mApp.ShowResourceError(true);
    }
    void YieldToLoadingThread(bool yield) override { mApp.mYieldToLoadingThread = yield; }
    void RemoveLogos() override
    {
        // It stays allocated (its update is still running) and goes with the
        // application.
        LogosScreen* logos = mApp.Screen<ScreenRole::Logos>();
        if (logos != nullptr && logos->mParent != nullptr)
            logos->mParent->RemoveWidget(logos);
    }
    void ShowTitle() override;
    bool StartSound() override
    {
        AppSound& sound = mApp.mSound;
        return sound.StartAfterLoading([&sound, this] { return sound.Open(mApp.mHWnd) && sound.Keep(); },
                                       mApp.GetSfxVolume(), mApp.GetMusicVolume());
    }
    void TellLoadingDone() override
    {
        mApp.TellTitleLoadingDone();
        if (TitleScreen* title = mApp.Screen<ScreenRole::Title>())
            title->MarkDirty();
    }
    void EndLoading() override { KeepRepeatedPictures(false); }
    bool SoundRunning() const override { return mApp.mSound.Running(); }
    void StartLateMusic() override { mApp.mLateMusic.Start(); }
    std::string DeveloperPopupAsked() override { return ::DeveloperPopupAsked(); }
    int DeveloperMiniGameAsked() override { return ::DeveloperMiniGameAsked(); }
    bool HostMiniGameOnBoard(int game) override
    {
        if (devstart::Parse(std::getenv(devstart::kVariable)).code != ScreenCode::kMapToBoard)
            return false;
        ::HostMiniGameOnBoard(mApp.Screen<ScreenRole::Board>(), game);
        return true;
    }
    void SkipMenuFirstPlayerPrompt() override
    {
        if (MainScreen* menu = mApp.Screen<ScreenRole::MainMenu>())
            menu->SkipFirstPlayerPrompt();
    }
    void OpenDeveloperPopup(const std::string& name) override { ::OpenDeveloperPopup(name); }
    void OpenDeveloperMiniGame(int game) override { mApp.mDeveloper->OpenMiniGame(game); }

    // --- The loading sequence (loading thread) ---
    Korvo::ResourceManager& Resources() override { return *mApp.mResourceManager; }
    bool Stopping() const override { return mApp.mShutdown || mApp.mYieldMainThread; }
    void SetTaskTotal(int tasks) override { mApp.mNumLoadingThreadTasks = tasks; }
    void CountTask() override { ++mApp.mCompletedLoadingThreadTasks; }
    std::string DataFolder() override { return GetAppDataFolder(); }
    void InitLayoutGraphics() override { mApp.InitLayoutGraphics(); }
    void CreateScreens() override { mApp.CreateScreens(); }
    void FailLoading() override
    {
        mApp.ShowResourceError(false);
        mApp.mYieldMainThread = true;
        mApp.Shutdown();
    }
    bool KeepEarlySounds() override
    {
        if (!mApp.mSound.OpenedEarly())
            return false;
        mApp.mSound.Keep();
        return true;
    }

private:
    GameApp& mApp;
};

GameApp::GameApp(const std::string& programFolder)
    : mLateMusic([this](const std::string& step) { Record(step); }, [this] { return mSound.Running(); },
                 [this] { KeepLateMusicTracks(); }),
      mSound(mLateMusic),
      // At exit there is no screen left to tell a notice on.
      mNotices([this] { return mWidgetManager != nullptr && !mShutdown; }),
      mDeveloper(std::make_unique<DeveloperSwitches>(*this, [this](const std::string& step) { Record(step); })),
      mStartupLink(std::make_unique<StartupLink>(*this)),
      mLoading(std::make_unique<GameLoading>(*mStartupLink)),
      mStartup(std::make_unique<GameStartup>(*mStartupLink))
{
    gApp = this;
    gGameServices = this;
    // The game's pictures come and go by screens and levels, up to three
    // megabytes each: each large one keeps pages of its own, so that what it
    // leaves goes back to the system rather than stay as a hole in the heap.
    platform::KeepLargeBlocksApart(kLargeBlockBytes);

    mMusicVolume = 0.4;
    mSfxVolume = 0.85;
    mFullScreenBitDepth = 32;
    mIsWindowed = false; // the first run is full screen; "ScreenMode" overrides
    // All sound and music go through the game's sound library: the
    // framework's music player is the silent one, its sound manager has no
    // window.
    mNoSoundNeeded = true;
    mAutoEnable3D = true;
    mVSyncUpdates = true;
    mWaitForVSync = true;
    mSoftVSyncWait = false;
    mAutoStartLoadingThread = false; // started behind the first logo
    mDebugKeysEnabled = false;

    InitTriangleFillers();

    std::string folder = programFolder;
    if (folder.empty())
        folder = GetFileDir(platform::ProgramPath(), false);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    if (!folder.empty()) {
        platform::SetCurrentFolder(folder);
        // The framework's start-up makes this the current folder again.
        mChangeDirTo = folder;
    }

    // Handed to the sound library after the logos.
    mSound.OpenStorages(folder);

    mCompanyName = "Orvane";
    mProductName = "Tessaline Mahjong";
    mRegKey = "Tessaline";
    mProductVersion = "1.0";
    std::u16string title = StringToWString(mProductName);

    TextTable& texts = TextTable::Instance();
    texts.Load("termins.txt");
    // The game's own name may come from the text table; a missing or empty
    // entry keeps the product name.
    if (texts.HasText("GameName") && !texts.GetText("GameName").empty())
        title = StringToWString(WStringToString(texts.GetText("GameName")));
    title += u" - ";
    title += StringToWString(mProductVersion);
    mTitle = title;

    mWidth = kScreenWidth;
    mHeight = kScreenHeight;
    mDebugKeysEnabled = false;

    mCatalogs = std::make_unique<GameCatalogs>(this);
    Record("tileset manager, images manager, sprite cache");
}

GameApp::~GameApp()
{
    // The loading thread may still fill what is deleted below, and the
    // late tracks read from the sound storages released below.
    mLateMusic.Stop();
    WaitForLoadingThread();
    if (mLoadingThread.joinable())
        mLoadingThread.join();
    KeepRepeatedPictures(false);

    // Pop-ups and mini-games still open at the exit use the screens and the
    // catalogs freed below.
    DeleteAllDialogs();
    // The screens go with their switch, which owns them.
    mScreenSwitch.reset();

    // Then the catalogs and the managers of their pictures, in the order
    // their owner declares them.
    mCatalogs.reset();
    // The shared image fonts of the UI files are images of this application:
    // they go with it, not at the program's exit after it.
    ReleaseUiFonts();
    std::vector<MusicPlaylist>().swap(gMusicPlaylists);
    SaveOnExit();
    TextTable::Free();
    ClearResourceSlots();

    // A run that ends without the orderly shut-down (a failed load, or an
    // application simply deleted) still stops the sound library's worker,
    // which would otherwise outlive everything it uses.
    mSound.ShutdownIfRunning();
    mSound.ReleaseStorages();
    if (gGameServices == this)
        gGameServices = nullptr;
    if (gApp == this)
        gApp = nullptr;
}

// --- Start-up ------------------------------------------------------------------------------------

void GameApp::InitHook()
{
    // Paced by vertical sync in full screen only.
    mVSyncUpdates = !mIsWindowed;
    mWaitForVSync = !mIsWindowed;
    StopUpdatesBelowModal(mWidgetManager);
    mScreenSwitch = std::make_unique<ScreenSwitch>(*mWidgetManager, kScreenWidth, kScreenHeight);

    mCatalogs->LoadAll([this](const std::string& step) { Record(step); });
    ShowLogos();
    mStartup->OnLogosShown();
}

void GameApp::ShowLogos()
{
    Record("logos");
    LogosScreen* logos = mScreenSwitch->Own(
        ScreenRole::Logos,
        std::make_unique<LogosScreen>([this] { OnLogosFinished(); }, [this] { Record("logos skipped"); }));
    logos->Resize(0, 0, kScreenWidth, kScreenHeight);
    mWidgetManager->AddWidget(logos);
    mWidgetManager->SetFocus(logos);
}

void GameApp::OnLogosFinished() { mStartup->OnLogosFinished(); }

void GameApp::StartupLink::ShowTitle()
{
    GameApp& app = mApp;
    app.SetCursorImage(CURSOR_POINTER, GetImageById(IMAGE_CUSTOM_POINTER));
    app.SetCursorImage(CURSOR_HAND, GetImageById(IMAGE_CUSTOM_HAND));
    app.SetCursorImage(CURSOR_DRAGGING, GetImageById(IMAGE_CUSTOM_DRAGGING));
    app.SetCursorImage(CURSOR_TEXT, GetImageById(IMAGE_CUSTOM_TEXT));
    app.SetAlwaysCustomCursor(true);
    Record("cursors");

    TitleScreen* title = app.mScreenSwitch->Own(
        ScreenRole::Title, std::make_unique<TitleScreen>([&app] { app.FreeTitleScreenResources(); }));
    title->Resize(0, 0, kScreenWidth, kScreenHeight);
    app.mWidgetManager->AddWidget(title);
    app.mWidgetManager->SetFocus(title);
    Record("title screen");
    // When loading ended behind the logos the bar shows full at once.
    // Drawn and presented at once: nothing that follows (the layouts'
    // graphics, the players, the loading thread) keeps it off the screen
    // until the next draw of the loop.
    title->MarkDirty();
    if (app.DrawDirtyStuff())
        Record("title shown");
    StopUpdatesBelowModal(app.mWidgetManager);
}

void GameApp::InitLayoutGraphics()
{
    Record("layout graphics");
    InitLayoutsGraphics();
    // The board effects' animations load their pictures with the layouts'.
    effects::RegisterEffectSprites();
}
void GameApp::CreateScreens()
{
    // The switch owns every screen; without it (no widget manager) there is
    // nothing to show them.
    if (mScreenSwitch == nullptr)
        return;
    ScreenSwitch& screens = *mScreenSwitch;
    screens.Own(ScreenRole::HighScores, std::make_unique<HighScoresDialog>(ScoreTable::Instance(), -1));
    // Hidden at full size; the switch shows each when a code leads to it.
    auto place = [&screens](ScreenRole role, auto screen) {
        auto* made = screens.Own(role, std::move(screen));
        made->Resize(0, 0, kScreenWidth, kScreenHeight);
        made->SetVisible(false);
    };
    place(ScreenRole::Map, std::make_unique<MapWidget_t>());
    place(ScreenRole::SimpleList, std::make_unique<SimpleWidget_t>());
    place(ScreenRole::Board, std::unique_ptr<BaseDialogWidget>(CreateBoardScreen()));
    place(ScreenRole::MainMenu, std::make_unique<MainScreen>());
    place(ScreenRole::Clothes, std::make_unique<ClothesWidget_t>());
    Record("screens");
    // The story screens; the game-over pages leave to the high scores when
    // the board told that screen the final score entered the table.
    place(ScreenRole::Comix, std::make_unique<ComixWidget>());
    place(ScreenRole::GameOver, std::make_unique<GameOverWidget>([this] {
              const HighScoresDialog* scores = Screen<ScreenRole::HighScores>();
              return scores != nullptr && scores->mParams[0] == 1;
          }));
    place(ScreenRole::History, std::make_unique<HistoryWidjet2_t>());
}

void GameApp::TellFinalScoreRow(int row)
{
    HighScoresDialog* scores = Screen<ScreenRole::HighScores>();
    if (scores == nullptr)
        return;
    scores->mParams[0] = row != -1 ? 1 : 0;
    scores->MarkRow(row);
}

void GameApp::SaveOnExit()
{
    // Before the players were read nothing is written over (their paths are
    // still empty); nor is a file that cannot be read, or a damaged one
    // whose notice the player has not seen (game/profile/SaveFiles.h).
    mNotices.SetExiting(true);
    ProfileManager::Instance().SaveCurrentUser();
    ProfileManager::DestroyInstance();
    ScoreTable::Instance().Save();
    ScoreTable::DestroyInstance();
    // Every save reaches the disk before the program ends.
    savefiles::Finish();
    mNotices.SetExiting(false);
    Record("saved");
}

void GameApp::TellTitleLoadingDone()
{
    Record("title told");
    if (mDeveloper->ShowStartScreen())
        return;
    if (TitleScreen* title = Screen<ScreenRole::Title>())
        title->OnLoadingDone();
    mDeveloper->AskFirstPlayer();
}

void GameApp::LoadingThreadProc()
{
    // Loading keeps the main thread's priority. Below it, on a core that a
    // busy program shares, loading had a fifth of the core behind the logos
    // and the menu came a second after them; the logos' frames take a few ms
    // each, and the main thread, asleep between them, still has the core as
    // soon as it wakes.
    if (mLoading->LoadTitleGroups())
        LoadCountedGroups();
}

void GameApp::LoadCountedGroups() { mLoading->LoadCountedGroups(); }

void GameApp::KeepLateMusicTracks() { mLateMusic.KeepTracks(); }

void GameApp::KeepLateMusicNow() { mLateMusic.KeepNow(); }

void GameApp::LoadingThreadCompleted() { mStartup->OnLoadingCompleted(); }

void GameApp::PreDisplayInitHook()
{
    // The framework waits for the loading thread before it goes over the
    // pictures: the start-up record tells the wait.
    if (mLoadingThreadStarted && !mLoadingThreadCompleted)
        Record("display waits for loading");
}

void GameApp::FreeTitleScreenResources()
{
    // The slots hold the title's pictures too: emptied first, the group's
    // unloading frees them.
    ClearTitleScreenSlots();
    if (mResourceManager != nullptr)
        mResourceManager->DeleteResources("TitleScreen");
    mStartup->OnTitleHandedOver();
}

void GameApp::ShutdownHook()
{
    // It reads from the library's storages.
    mLateMusic.Stop();
    mSound.Shutdown();
    if (mWidgetManager != nullptr)
        mWidgetManager->RemoveAllWidgets(false, false);
    gBacksTable.ReleaseCurrentImage();
    Record("shut down");
}

// --- Updates and focus ---------------------------------------------------------------------------

void GameApp::UpdateFrames()
{
    if (!mStartup->Step())
        return;
    mSound.NudgeMusic(mUpdateCount);
    mStartup->OpenDeveloperAsks();
    mDeveloper->Watch();
    // The saves reach the disk off the main thread: one that failed is
    // told within a quarter of a second, not only at the next save.
    if (mUpdateCount % 25 == 0)
        savefiles::ReportFailures();
    mNotices.SetCanShow(mScreenSwitch != nullptr && mScreenSwitch->LastCode() != 0 && !mScreenSwitch->IsSwitching());
    KorvoAppBase::UpdateFrames();
}

void GameApp::GotFocus() { mSound.OnFocusReturned(GetSfxVolume()); }

void GameApp::LostFocus()
{
    PauseBoardOnFocusLost(GetFocusPausableBoard());
}

void GameApp::DialogButtonDepress(int dialogId, int /*buttonId*/) { KillDialog(dialogId); }

// --- Services ------------------------------------------------------------------------------------

uint32_t GameApp::PlaySoundByName(const std::string& name, bool asBaseWave)
{
    return gamesound::PlayByName(name, asBaseWave);
}

StageList* GameApp::CurrentStageList() const { return StagesOfMode(GetGameMode()); }

void GameApp::FadeOutMusic() { gamesound::FadeOutMusic(); }

void GameApp::FadeOutEffectSounds() { gamesound::FadeOutEffectSounds(); }

void GameApp::TellSaveFailed(const std::string& fileName, int error) { mNotices.TellSaveFailed(fileName, error); }

void GameApp::TellFileKeptAside(const std::string& fileName, const std::string& keptPath, const std::string& lostKey,
                                const std::u16string& lostDetail)
{
    mNotices.TellFileKeptAside(fileName, keptPath, lostKey, lostDetail);
}

void GameApp::TellFileUnreadable(const std::string& fileName, int error, const std::string& heldKey)
{
    mNotices.TellFileUnreadable(fileName, error, heldKey);
}

void GameApp::ShowNewUserDialog(DialogListener* listener, int flag)
{
    auto* dialog = new UserNameDialog("UI/NewUser.txt");
    dialog->mDialogListener = listener;
    dialog->mFlag = flag;
    // Registering it replaces a name dialog still open (and deletes that
    // one after the current update).
    AddDialogWidget(dialog);
}

bool GameApp::SwitchScreen(int code)
{
    return mScreenSwitch != nullptr && mScreenSwitch->Switch(code);
}

bool GameApp::ShowMessageBox(int kind) { return RunMessageBox(kind); }

int GameApp::GetOpenTipId()
{
    Dialog* dialog = GetDialog(kTipDialogId);
    if (dialog == nullptr)
        return kNoTip;
    TipWindow* tip = dynamic_cast<TipWindow*>(dialog);
    return tip != nullptr ? tip->GetTipId() : kNoTip;
}

void GameApp::CloseTipWindow(bool keepYoungTip)
{
    CloseOpenTip(*this, keepYoungTip);
}
